#pragma once

#include <QIODevice>
#include <QString>

class QFile;
class QFileDevice;

// Why a file could not be read or written, in the system's own words ("No space left on
// device"), for every message that reports a failed file.
//
// Qt does not always give its device an error text: a write the disk takes only in part returns
// a short count, and a commit that fails on an earlier failed write returns false, both with the
// device's text left at "Unknown error". The C library's errno still holds the reason then. So
// the device's own text is taken when it has one, else the text for `errorNumber`: pass errno
// straight after the failed call, before anything else can change it.
QString FileErrorReason(const QFileDevice &file, int errorNumber);

// The C library's text for an errno value; for 0, a plain statement that the system gave none.
QString SystemErrorText(int errorNumber);

// Opens `file` (its name set) with `mode` when it names a regular file, following links.
// Anything else (a folder, a named pipe, a device, a socket) is refused at once with *notAFile
// set: a named pipe without a writer would hold the open until some process writes to it. The
// file is opened without waiting and checked on the open descriptor, so a pipe put in the
// file's place between a look and the open cannot slip through. False with *reason otherwise.
bool OpenRegularFile(QFile &file, QIODevice::OpenMode mode, bool *notAFile, QString *reason);
