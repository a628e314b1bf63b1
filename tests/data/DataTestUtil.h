/*
 * Helpers for the data tests: turn hex text into bytes, build paths to fixtures in the test data
 * folder, and read a whole file, giving an empty array if it cannot be opened.
 */
#pragma once

#include "SampleDataSet.h"
#include "uZR907PubFunc.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

inline QString FixturePath(const char *name)
{
    return QStringLiteral(ZR907_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

inline QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
