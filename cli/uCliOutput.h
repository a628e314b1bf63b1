#pragma once

#include "uCliExit.h"
#include "uDateTimeNum.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

class TCliTexts;

// Writes to stdout as it is (UTF-8); data never goes anywhere else.
void PrintData(const QByteArray &bytes);
void PrintData(const QString &text);
// A JSON document, indented, with a final newline.
void PrintJson(const QJsonValue &value);
// Label-value lines, the labels padded to one width.
void PrintFields(const QList<QPair<QString, QString>> &fields);

// A time as the logger's clock shows it, "yyyy-MM-dd HH:mm:ss", no time zone.
QString TimeText(TDateTime value);
// A value with one decimal ("#0.0", "." whatever the locale) as a JSON number.
QJsonValue OneDecimal(double value);

// Writes `bytes` to a new file (SaveNewFile), or to stdout for "-". A file that exists is left
// as it is (exCantCreate); a failed write leaves nothing behind (exIoErr). The message is
// printed.
int WriteNewFile(const QString &path, const QByteArray &bytes, const TCliTexts &texts);
// Whether `path` is taken already (a dangling link too); prints the refusal when it is.
bool RefuseExisting(const QString &path);
