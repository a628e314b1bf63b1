#pragma once

#include <QByteArrayView>

// Whether the received bytes already hold the whole reply to a request of kind `kind`
// (TPendingKind), so that it can be taken without waiting for the line to fall silent.
//
// The framed replies (Connect, ReadInfo, ReadOffset) and the acknowledgement are complete at
// len + 3 bytes when their CRC-16 checks; the acknowledgement must also be the 7-byte frame.
// The download reply is complete at the length its own header gives (N + 8) when its additive
// checksum checks (or it announces no record, which has no checksum to look at).
//
// Answers the length of that frame, counted from the first byte, or 0 when the bytes are not
// (yet) such a frame: too few, not starting with AB CD, or a full-length frame that fails its
// check. Those wait for the silence, which decides as it always has.
qsizetype CompleteReplyLength(int kind, QByteArrayView bytes);
