/*
 * Makes the text of every cell of the data list: the captions in row 0, then the row number, time
 * and five readings of each shown sample. TDataRows keeps only a pointer to the data set and the
 * shown indexes. AppendCell finds a row's sample through SampleOfRow and formats it when asked.
 * Times and ordinary readings are written digit by digit through TCellBuffer.
 */
#include "uDataRows.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QDate>

#include <cmath>

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
// The day zero of date-time numbers as a Julian day, so adding whole days gives the calendar date.
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();

// A cell's characters, gathered before they go into the text in one piece: appending them one
// by one costs more than making them, at half a million cells an export.
struct TCellBuffer
{
    // 48 characters hold the longest cell written here: 19 for a time, at most 18 for a reading
    // under 1e15.
    char16_t Text[48];
    int Size = 0;

    void Put(char16_t c) { Text[Size++] = c; }
    // value with at least width digits, zeros in front.
    void Digits(qint64 value, int width)
    {
        char16_t digits[24];
        int n = 0;
        // Writes a single 0 for zero; digits are gathered lowest first, then put in reverse.
        do {
            digits[n++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < width; ++i)
            Put(u'0');
        while (n > 0)
            Put(digits[--n]);
    }
    void AppendTo(QString &out) const { out.append(reinterpret_cast<const QChar *>(Text), Size); }
};

void AppendReading(QString &out, double value, QChar separator)
{
    // Infinite, NaN and very large values go through FormatFloat0_0, and only the first '.' after
    // start is replaced by the separator.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        const qsizetype start = out.size();
        out += FormatFloat0_0(value);
        const qsizetype point = out.indexOf(QLatin1Char('.'), start);
        if (point >= 0)
            out[point] = separator;
        return;
    }
    // FormatFloat0_0's digits, written in place: five readings a row, up to 65 535 rows.
    const long long tenths = Float0_0Tenths(std::fabs(value));
    TCellBuffer cell;
    // A negative value whose tenths are zero is written without a minus sign, as 0.0.
    if (value < 0 && tenths != 0)
        cell.Put(u'-');
    cell.Digits(tenths / 10, 1);
    cell.Put(separator.unicode());
    cell.Put(static_cast<char16_t>(u'0' + tenths % 10));
    cell.AppendTo(out);
}

} // namespace

void AppendSampleTime(QString &out, TDateTime value)
{
    // The same steps as DateTimeToQt, without building a QDateTime and parsing a pattern for
    // each of up to 65 535 rows.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return;
    const double whole = std::trunc(value);
    // The fraction is taken from the absolute value, so a negative number's time also counts from
    // midnight: 1.5 gives 43 200 000 ms, 12:00:00.
    qint64 msecs = std::llround(std::fabs(value - whole) * static_cast<double>(kMSecsPerDay));
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day: 0.9999999999 gives 86 400 000 ms, so the time becomes
    // 00:00:00 of the next day away from zero.
    if (msecs >= kMSecsPerDay) {
        msecs -= kMSecsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    int year = 0, month = 0, day = 0;
    QDate::fromJulianDay(kEpochJulianDay + days).getDate(&year, &month, &day);
    if (year < 1 || year > 9999) {
        // Years outside four digits are written as Qt writes them.
        out += DateTimeToQt(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return;
    }
    const int seconds = static_cast<int>(msecs / 1000);
    TCellBuffer cell;
    cell.Digits(year, 4);
    cell.Put(u'-');
    cell.Digits(month, 2);
    cell.Put(u'-');
    cell.Digits(day, 2);
    cell.Put(u' ');
    cell.Digits(seconds / 3600, 2);
    cell.Put(u':');
    cell.Digits(seconds / 60 % 60, 2);
    cell.Put(u':');
    cell.Digits(seconds % 60, 2);
    cell.AppendTo(out);
}

std::vector<int> ShownSampleIndexes(const TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
{
    std::vector<int> shown;
    shown.reserve(range ? 0 : dataSet.Values.size());
    for (size_t i = 0; i < dataSet.Values.size(); ++i)
        if (IsSampleShown(dataSet.Values[i], range))
            shown.push_back(static_cast<int>(i));
    return shown;
}

QStringList DataListCaptions(int langCode, const TLangIniObj *lang)
{
    QString number;
    switch (langCode) {
    case LangEnglish:
        number = QStringLiteral("  NO.");
        break;
    case LangSimplifiedChinese:
        number = QStringLiteral("序号");
        break;
    case LangTraditionalChinese:
        number = QStringLiteral("序號");
        break;
    default:
        break;
    }
    // Without a language object only column 0 has a caption, yet the list still has seven entries.
    if (!lang)
        return {number, {}, {}, {}, {}, {}, {}};
    return {number, lang->Datecol, lang->Ccol, lang->RHcol, lang->mpacol, lang->DPcol, lang->Fcol};
}

TDataRows::TDataRows() : m_captions(ColumnCount) {}

// Without a data set the shown list is dropped, so ShownCount is 0 and only the caption row and
// the empty row remain.
TDataRows::TDataRows(QStringList captions, const TAnalyRec *dataSet, std::vector<int> shown)
    : m_dataSet(dataSet), m_shown(dataSet ? std::move(shown) : std::vector<int>())
{
    SetCaptions(captions);
}

TDataRows::TDataRows(QStringList captions, const TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
    : TDataRows(std::move(captions), &dataSet, ShownSampleIndexes(dataSet, range))
{
}

void TDataRows::SetCaptions(const QStringList &captions)
{
    m_captions.clear();
    // QStringList::value gives an empty text for a missing index, so a short list still yields
    // seven captions and any extra ones are ignored.
    for (int column = 0; column < ColumnCount; ++column)
        m_captions << captions.value(column);
}

const TAnalyValueRec *TDataRows::SampleOfRow(int row) const
{
    if (!m_dataSet || row < 1 || row > ShownCount())
        return nullptr;
    const size_t index = static_cast<size_t>(m_shown[static_cast<size_t>(row - 1)]);
    // An index in shown beyond the data set gives no sample, so the cell stays empty instead of
    // reading outside Values.
    return index < m_dataSet->Values.size() ? &m_dataSet->Values[index] : nullptr;
}

QString TDataRows::Cell(int row, int column) const
{
    QString text;
    AppendCell(text, row, column);
    return text;
}

void TDataRows::AppendCell(QString &out, int row, int column) const
{
    if (column < 0 || column >= ColumnCount)
        return;
    if (row == 0) {
        out += m_captions[column];
        return;
    }
    const TAnalyValueRec *sample = SampleOfRow(row);
    if (!sample)
        return; // the trailing empty row, or outside the rows
    switch (column) {
    case 0: {
        TCellBuffer cell;
        cell.Put(u' ');
        cell.Put(u' ');
        cell.Digits(row, 1);
        cell.AppendTo(out);
        break;
    }
    case 1:
        AppendSampleTime(out, sample->Time);
        break;
    case 2:
        AppendReading(out, sample->TempC, m_decimalSeparator);
        break;
    case 3:
        AppendReading(out, sample->Humidity, m_decimalSeparator);
        break;
    case 4:
        AppendReading(out, sample->Pressure, m_decimalSeparator);
        break;
    case 5:
        AppendReading(out, sample->DewPoint, m_decimalSeparator);
        break;
    default:
        AppendReading(out, sample->TempF, m_decimalSeparator);
        break;
    }
}
