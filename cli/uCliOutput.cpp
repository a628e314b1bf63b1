#include "uCliOutput.h"

#include "uCliSession.h"
#include "uCliTexts.h"
#include "uDataSetName.h"
#include "uLogFile.h"
#include "uTextFormat.h"
#include "uZR907PubFunc.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

void PrintData(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintData(const QString &text)
{
    PrintData(text.toUtf8());
}

void PrintJson(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    PrintData(document.toJson(QJsonDocument::Indented));
}

namespace {

// Columns a text takes on a terminal: Chinese characters take two.
qsizetype DisplayWidth(const QString &text)
{
    qsizetype width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace

void PrintFields(const QList<QPair<QString, QString>> &fields)
{
    qsizetype width = 0;
    for (const auto &field : fields)
        width = std::max(width, DisplayWidth(field.first));
    QString text;
    for (const auto &field : fields)
        text += field.first + QString(width + 2 - DisplayWidth(field.first), QLatin1Char(' ')) + field.second +
                QLatin1Char('\n');
    PrintData(text);
}

QString TimeText(TDateTime value)
{
    return DateTimeToQt(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonValue OneDecimal(double value)
{
    return FormatFloat0_0(value).toDouble();
}

bool RefuseExisting(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    PrintMessage(FileExistsText() + QStringLiteral(" ") + QDir::toNativeSeparators(path));
    return true;
}

int WriteNewFile(const QString &path, const QByteArray &bytes, const TCliTexts &texts)
{
    if (path == QLatin1String("-")) {
        PrintData(bytes);
        return exOk;
    }
    if (RefuseExisting(path))
        return exCantCreate;
    // The file takes its name only when whole, and never the name of a file that appeared
    // meanwhile.
    const TLogFileStatus saved = SaveNewFile(path, bytes);
    switch (saved.Error) {
    case TLogFileError::None:
        return exOk;
    case TLogFileError::AlreadyExists:
        RefuseExisting(path);
        return exCantCreate;
    default:
        PrintMessage(FormatText(texts.cannotWrite, {path, saved.Detail}));
        return exIoErr;
    }
}
