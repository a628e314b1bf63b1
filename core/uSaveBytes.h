#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole content of the file at `path`, through QSaveFile: the file takes
// the name (replacing one there) only once every byte reached the disk, and a failure leaves
// nothing at the path and an existing file as it was. False with the reason in *error.
//
// QSaveFile alone does not guarantee it: a write the disk takes only in part (a nearly full
// disk) returns the short count without an error, and the commit's own flush does not fail
// the commit; the cut file would take the name. So the remainder is written again until the
// disk refuses it with its reason, and the flush is checked before the commit.
bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
