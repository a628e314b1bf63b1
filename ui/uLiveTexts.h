#pragma once

#include <QString>

#include <span>

// The texts of the live readings window and of the two menu entries that go with it ("Fast
// replies" in the Communication menu, "Live readings" in the View menu), read from section
// [live] of a language file; a key the file lacks keeps its English text.
struct TLiveTexts
{
    struct TKey
    {
        const char *Key;
        const char *English; // UTF-8
        QString TLiveTexts::*Field;
    };
    static std::span<const TKey> Keys();

    TLiveTexts(); // every text in English

    QString FastReplies, LiveReadings, Caption, Temperature, Humidity, Pressure, DewPoint, Minimum, Maximum;
    QString Interval, Seconds, Pause, Resume, Keep, Clear, Waiting, NotLinked, NoReply, Readings, Limits;
};

// The texts of `langFile` (SystemIni/lang/<LangCode>.ini), English where it has none.
TLiveTexts LoadLiveTexts(const QString &langFile);
