#pragma once

#include <QString>

#include <optional>

// Faults the emulated logger can be told to show, so that the program's receive path, its retries
// and its handling of a vanished port can be exercised against a real device node.
enum class TFaultKind {
    NoReply, // the request is lost on the way: nothing changes and nothing is sent
    BadCrc,  // the reply's CRC (the download's additive checksum) is corrupted
    WrongN,  // the download's N (a framed reply's len byte) is off by Value
    Split,   // the reply is sent in chunks of Value bytes, GapMs apart
    Garbage, // Value bytes of noise follow the reply
    Status,  // an acknowledgement carries the status Value instead of 0
    Unplug,  // the cable is pulled after Value bytes of the reply
};

struct TSimFault
{
    TFaultKind Kind = TFaultKind::NoReply;
    int Command = -1; // request code it applies to; -1 for any request
    int Count = 1;    // how many replies it affects; 0 for every one
    int Skip = 0;     // matching replies passed over before it starts
    int Value = 0;    // delta, chunk size, garbage bytes, status or unplug point (see the kinds)
    int GapMs = 0;    // Split only
};

// Parses "kind[,key=value...]", for example "split,cmd=download,chunk=512,gap=300,count=always".
// Kinds: no-reply, bad-crc (alias bad-checksum), wrong-n, split, garbage, status, unplug.
// Keys: cmd (a request name or code, or any), count (a number or always), skip, and per kind
// delta (wrong-n), chunk and gap (split), bytes (garbage), value (status), after (unplug).
std::optional<TSimFault> ParseFault(const QString &faultText, QString *error = nullptr);

// The request code for a name such as "readinfo", "download" or "0x19"; -1 for "any"; empty
// when the text names no request.
std::optional<int> ParseCommandName(const QString &text);
QString CommandName(int command);

// What --help says about faults.
QString FaultHelpText();
