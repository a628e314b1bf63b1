/*
 * Reads a profile-style settings file into a list of lines that keep their original bytes, answers
 * typed lookups through two hash indexes over that list, and writes changes back without
 * disturbing untouched lines. The constructor detects a byte-order mark and the encoding. Parse
 * then cuts the data into Line records, ClassifyLine marks each one as a header, an entry or other
 * text, and Reindex maps folded names to the first matching line. Every write or delete edits
 * m_lines, sets m_modified and, when lines move, calls Reindex so the stored indexes stay valid.
 * Serialise rebuilds the bytes and UpdateFile commits them to disk through QSaveFile.
 */
#include "IniFile.h"

#include "uFileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// Removes one pair of matching outer quotes only: a value wrapped in double quotes loses both,
// while a value opened with a double quote and closed with a single one, or a text of one
// character, is returned unchanged.
QString StripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Cuts to the profile limit without leaving half of a surrogate pair at the end.
QString Limit(QString value)
{
    if (value.size() > IniFile::MaxValueLength) {
        qsizetype n = IniFile::MaxValueLength;
        // With MaxValueLength 2047, if code unit 2046 is a high surrogate, its low half would be
        // cut, so n drops to 2046 and the whole pair goes.
        if (value.at(n - 1).isHighSurrogate())
            --n;
        value.truncate(n);
    }
    return value;
}

bool HasLineBreak(const QString &text)
{
    // WriteString uses this to reject names that would split into two lines on disk and read back
    // as something else.
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

// m_eol starts as the platform's break; Parse replaces it with CRLF when the file uses CRLF
// anywhere. It only affects lines the program adds.
IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
#ifdef Q_OS_WIN
    m_eol = QStringLiteral("\r\n");
#else
    m_eol = QStringLiteral("\n");
#endif
    QFile file(fileName);
    // A missing file leaves the object empty but not unreadable, so UpdateFile may create it
    // later.
    if (!file.exists())
        return;
    // Flagged unreadable so that UpdateFile refuses to replace content it never loaded.
    if (file.size() > MaxFileSize) {
        m_unreadable = true;
        m_error = m_readError = QStringLiteral("%1: file too large for a settings file").arg(fileName);
        return;
    }
    // Cleared so that the errno handed to FileErrorReason comes from this open and not from an
    // earlier call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        m_error = m_readError = QStringLiteral("%1: %2").arg(fileName, FileErrorReason(file, errno));
        return;
    }
    const QByteArray data = file.readAll();
    m_exists = true;

    // The three-byte mark keeps the default UTF-8; the two-byte marks switch to UTF-16 in the
    // matching byte order. The mark is kept so Serialise can write it back in front.
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = data.left(3);
    } else if (data.startsWith("\xFF\xFE")) {
        m_bom = data.left(2);
        m_encoding = QStringConverter::Utf16LE;
    } else if (data.startsWith("\xFE\xFF")) {
        m_bom = data.left(2);
        m_encoding = QStringConverter::Utf16BE;
    }
    // With no mark, m_bom is empty and the whole data is parsed.
    Parse(QByteArrayView(data).sliced(m_bom.size()));
}

void IniFile::Parse(QByteArrayView data)
{
    m_lines.clear();
    // Lines are cut in the file's own code units, so that each keeps its exact bytes: a line the
    // program does not change is written back as it was read, even where it is not valid text in
    // the file's encoding (a name saved by an older program in a legacy code page).
    const qsizetype unit = m_encoding == QStringConverter::Utf8 ? 1 : 2;
    // Reads one code unit at byte offset i; for UTF-16 it joins two bytes in the file's order, so
    // bytes 0x0A 0x00 in a little-endian file give a line feed.
    const auto codeAt = [&](qsizetype i) -> char16_t {
        if (unit == 1)
            return uchar(data[i]);
        return m_encoding == QStringConverter::Utf16LE ? char16_t(uchar(data[i]) | uchar(data[i + 1]) << 8)
                                                       : char16_t(uchar(data[i]) << 8 | uchar(data[i + 1]));
    };
    // Each line is decoded on its own, with no state carried over from the previous line.
    QStringDecoder decoder(m_encoding, QStringDecoder::Flag::Stateless);
    bool crlf = false;
    // Index of the latest header line; -1 means the entries come before any header.
    int section = -1;
    qsizetype start = 0;
    while (start < data.size()) {
        // The end of the line's text and the start of the next line; a last line needs no break.
        qsizetype end = start;
        // Steps one code unit at a time and stops at CR or LF, or when no full unit remains.
        while (end + unit <= data.size() && codeAt(end) != u'\r' && codeAt(end) != u'\n')
            end += unit;
        // In a 5-byte UTF-16 slice, end reaches 4, and 4 + 2 > 5, so end becomes 5 and the stray
        // byte stays in the line's text.
        if (end + unit > data.size())
            end = data.size(); // an odd last byte of a UTF-16 file stays with its line
        qsizetype next = end;
        // CR LF counts as one break, a lone CR or LF as one break each. LF followed by CR ends
        // this line and then an empty next line.
        if (next < data.size()) {
            const bool cr = codeAt(next) == u'\r';
            next += unit;
            if (cr && next + unit <= data.size() && codeAt(next) == u'\n') {
                next += unit;
                // One CRLF in the file makes CRLF the break for every line the program adds.
                crlf = true;
            }
        }
        Line line;
        // bytes and eol keep the exact file bytes for Serialise; raw is the decoded text used for
        // classification and for rewriting a line.
        line.bytes = data.sliced(start, end - start).toByteArray();
        line.eol = data.sliced(end, next - end).toByteArray();
        line.raw = decoder.decode(line.bytes);
        ClassifyLine(line, section);
        // The header is not yet pushed, so m_lines.size() is the index it is about to get.
        if (line.kind == Kind::Section)
            section = int(m_lines.size());
        m_lines.push_back(std::move(line));
        start = next;
    }
    if (crlf)
        m_eol = QStringLiteral("\r\n");
    // Reindex also sets each entry's section field again, so it stays right after later inserts.
    Reindex();
}

// A header takes the name between "[" and the first "]", or the rest of the line when there is no
// "]": "[ Main ]x" gives "Main", and "[abc" gives "abc".
void IniFile::ClassifyLine(Line &line, int section)
{
    const QString trimmed = line.raw.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = Kind::Section;
        line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
        // eq > 0 needs text before the first "=", so a line starting with "=" stays Other.
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq > 0) {
            line.kind = Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
            // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; the value is
            // trimmed before one pair of quotes is removed.
            line.value = StripQuotes(trimmed.mid(eq + 1).trimmed());
            line.section = section;
            if (line.name.isEmpty())
                line.kind = Kind::Other;
        }
    }
}

QString IniFile::Fold(const QString &name)
{
    // Trimming and case folding make "  Sys " and "SYS" the same name.
    return name.trimmed().toCaseFolded();
}

void IniFile::Reindex()
{
    // The first occurrence of a section or of a key wins.
    m_sections.clear();
    m_entries.clear();
    int section = -1;
    // Entries before any header use the empty section name. Lines are split on CR and LF, and
    // WriteString rejects breaks in names, so the "\n" separator in the entry id cannot occur
    // inside either name.
    for (int i = 0; i < int(m_lines.size()); ++i) {
        Line &line = m_lines[i];
        if (line.kind == Kind::Section) {
            section = i;
            const QString folded = Fold(line.name);
            // The contains check keeps the earliest line when a name comes back.
            if (!m_sections.contains(folded))
                m_sections.insert(folded, i);
        } else if (line.kind == Kind::Entry) {
            line.section = section;
            const QString id = Fold(section < 0 ? QString() : m_lines[section].name) + u'\n' + Fold(line.name);
            if (!m_entries.contains(id))
                m_entries.insert(id, i);
        }
    }
}

int IniFile::FindEntry(const QString &section, const QString &key) const
{
    // An empty section finds the entries that stand before the first header.
    return m_entries.value(Fold(section) + u'\n' + Fold(key), -1);
}

int IniFile::FindSection(const QString &section) const
{
    return m_sections.value(Fold(section), -1);
}

bool IniFile::SectionExists(const QString &section) const
{
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindEntry(section, key) >= 0;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    // A header is listed only if it is the first line with its folded name, so "[A]" followed
    // later by "[a]" gives just "A".
    for (const Line &line : m_lines)
        if (line.kind == Kind::Section && FindSection(line.name) == int(&line - m_lines.data()))
            names.append(line.name);
    return names;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const QString folded = Fold(section);
    // Collects entries under every header with the folded name, so a second block of the same
    // section adds its keys. The FindEntry check adds each key only once, at its first occurrence.
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Entry || line.section < 0 || Fold(m_lines[line.section].name) != folded)
            continue;
        if (FindEntry(section, line.name) == i)
            keys.append(line.name);
    }
    return keys;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int i = FindEntry(section, key);
    // Limit applies only to stored values; the default is returned as given.
    return i < 0 ? defaultValue : Limit(m_lines[i].value);
}

// "-$1F" gives sign minus, base 16, digits "1F", so 31 and then -31. A bare "0x" leaves no digits,
// toLongLong fails and the default is returned.
int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // Only plain digits: toLongLong alone would also take blanks and a second sign.
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return defaultValue;
    bool ok = false;
    // ok is false when the digits do not fit in a qlonglong.
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return defaultValue;
    const qlonglong value = negative ? -magnitude : magnitude;
    // "-2147483648" fits as the smallest int and is returned; "2147483648" is out of range and
    // gives the default.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

double IniFile::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    // No pass takes group separators: the C locale would read a decimal comma as one, so that
    // "0,125" written on a German machine became 125.
    bool ok = false;
    QLocale own = QLocale::c();
    own.setNumberOptions(QLocale::RejectGroupSeparator);
    // The C locale goes first so "1.5" reads the same on every machine; the system locale is tried
    // only when that fails, for texts like "1,5".
    double value = own.toDouble(text, &ok);
    if (!ok) {
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(text, &ok);
    }
    // Non-finite results such as an infinity give the default.
    return ok && std::isfinite(value) ? value : defaultValue;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The smallest int marks "no integer", so a stored -2147483648 reads as the default and not as
    // true.
    constexpr int unset = std::numeric_limits<int>::min();
    const int value = ReadInteger(section, key, unset);
    if (value == unset)
        return defaultValue;
    return value != 0;
}

QDateTime IniFile::ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;

    // The program's own form, taken apart by hand so that no time zone can move it.
    static const QRegularExpression own(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$)"));
    // Month, day and hour take one or two digits; seconds and the fraction are optional, and a
    // missing capture reads as 0.
    const QRegularExpressionMatch m = own.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Without a time part the result is midnight.
        QTime time(0, 0);
        if (m.hasCaptured(4)) {
            QString msec = m.captured(7);
            // Padding on the right makes the fraction a decimal part: ".5" becomes "500", so 500
            // ms, not 5.
            msec = msec.leftJustified(3, u'0');
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec.toInt());
        }
        // A text in the program's form with an impossible field, such as month 13, gives the
        // default without trying the locale forms.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
        return defaultValue;
    }

    // Texts written by other programs in the user's locale forms.
    const QLocale locale = QLocale::system();
    // For a short form with only a two-digit year, a copy with a four-digit year is added, so
    // "dd.MM.yy" also yields "dd.MM.yyyy". Each date form is tried with the long time, the short
    // time, each without the zone letter, and then alone.
    QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    QStringList dateForms{shortDate};
    if (!shortDate.contains(QLatin1String("yyyy")))
        dateForms << shortDate.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QStringList forms;
    for (const QString &dateForm : dateForms) {
        for (const QString &timeForm :
             {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat)}) {
            forms << dateForm + u' ' + timeForm;
            QString withoutZone = timeForm;
            withoutZone.remove(u't');
            forms << dateForm + u' ' + withoutZone.trimmed();
        }
        forms << dateForm;
    }
    // Common Windows short-date forms with a four-digit year.
    for (const char *form : {"yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d", "d.M.yyyy H:mm:ss", "d.M.yyyy",
                             "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm:ss", "M/d/yyyy", "d/M/yyyy H:mm:ss"})
        forms << QString::fromLatin1(form);
    // The first form that parses wins, in list order; the result is rebuilt from its date and time
    // fields only.
    for (const QString &form : forms) {
        const QDateTime value = locale.toDateTime(text, form);
        if (value.isValid())
            return QDateTime(value.date(), value.time());
    }
    return defaultValue;
}

QString IniFile::EncodeValue(const QString &value)
{
    // " a" becomes a quoted text with the blank kept. A value already in double quotes gets a
    // second pair, so reading it back strips only the outer pair. An empty value stays empty.
    QString text = value;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    if (text != text.trimmed() || StripQuotes(text) != text)
        text = u'"' + text + u'"';
    return text;
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // These are the names ClassifyLine would read differently: a key starting with "[" would be a
    // header, one starting with ";" or "#" a comment, an "=" would move the split, and a "]" would
    // cut the section name.
    if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u'[') || keyName.startsWith(u';') ||
        keyName.startsWith(u'#') || HasLineBreak(keyName) || sectionName.contains(u']') || HasLineBreak(sectionName))
        return false;

    const QString encoded = EncodeValue(value);
    // stored is what ClassifyLine would produce when reading the line back. Comparing against it
    // skips rewriting an unchanged value and leaves m_modified alone.
    const QString stored = StripQuotes(encoded.trimmed());
    const int existing = FindEntry(sectionName, keyName);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        if (line.value == stored)
            return true;
        // The rebuilt line uses the name as first read and drops the original indentation and
        // spacing around "="; it keeps its old line break.
        line.raw = line.name + u'=' + encoded;
        line.bytes.clear(); // written from its text now
        line.changed = true;
        line.value = stored;
        m_modified = true;
        return true;
    }

    Line entry;
    entry.changed = true;
    // The section field is filled by the Reindex call at the end.
    entry.eol = EncodedEol();
    entry.kind = Kind::Entry;
    entry.name = keyName;
    entry.value = stored;
    entry.raw = keyName + u'=' + encoded;

    int header = FindSection(sectionName);
    if (header < 0) {
        // A blank separator goes before a new header unless the file is empty or already ends in a
        // blank line.
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty()) {
            Line blank;
            blank.changed = true;
            blank.eol = EncodedEol();
            m_lines.push_back(std::move(blank));
        }
        Line head;
        head.changed = true;
        head.eol = EncodedEol();
        head.kind = Kind::Section;
        head.name = sectionName;
        head.raw = u'[' + sectionName + u']';
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(entry));
    } else {
        // After the section's last entry, so trailing blank lines and comments stay in place.
        int at = header + 1;
        // With a header at 3, entries at 4 and 5, a blank line at 6, a comment at 7 and the next
        // header at 8, at becomes 6. With no entries, the key goes right after the header.
        for (int i = header + 1; i < int(m_lines.size()) && m_lines[i].kind != Kind::Section; ++i)
            if (m_lines[i].kind == Kind::Entry)
                at = i + 1;
        m_lines.insert(m_lines.begin() + at, std::move(entry));
    }
    m_modified = true;
    // Inserting shifts every later line, so both indexes and the entries' section fields are
    // rebuilt.
    Reindex();
    return true;
}

bool IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // The C locale keeps "." as the decimal point, which ReadFloat's first pass accepts.
    return WriteString(section, key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

bool IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    // "1" and "0" go through ReadInteger when read, so ReadBool gets them back.
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::DateTimeText(const QDateTime &value)
{
    const QTime time = value.time();
    // Only the date and time fields are written, never the time spec; 250 ms gives the suffix
    // ".250".
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

bool IniFile::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    return WriteString(section, key, DateTimeText(value));
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    // Removes every entry for the key under every header of that section, not just the first, so
    // no later duplicate can surface once the key is deleted.
    const QString folded = Fold(section);
    const QString foldedKey = Fold(key);
    std::vector<bool> drop(m_lines.size(), false);
    bool any = false;
    // Marking before moving matters: line.section holds old positions, and they must be read
    // before any line moves.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        drop[i] = line.kind == Kind::Entry && Fold(line.name) == foldedKey &&
                  Fold(line.section < 0 ? QString() : m_lines[line.section].name) == folded;
        any = any || drop[i];
    }
    if (!any)
        return;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(m_lines[i]));
    m_lines = std::move(kept);
    m_modified = true;
    Reindex();
}

// Drops each header with the folded name and every line up to the next header, comments and blanks
// included. Lines before the first header are never dropped, because inside starts false.
void IniFile::EraseSection(const QString &section)
{
    const QString folded = Fold(section);
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    bool inside = false;
    for (Line &line : m_lines) {
        if (line.kind == Kind::Section)
            inside = Fold(line.name) == folded;
        if (!inside)
            kept.push_back(std::move(line));
    }
    // m_modified is set only when something was removed; Reindex runs either way.
    if (kept.size() != m_lines.size())
        m_modified = true;
    m_lines = std::move(kept);
    Reindex();
}

QByteArray IniFile::EncodedEol() const
{
    // In UTF-16, "\r\n" becomes four bytes.
    return QStringEncoder(m_encoding, QStringEncoder::Flag::Stateless).encode(m_eol);
}

QByteArray IniFile::Serialise() const
{
    // Written in the encoding it was read in, behind the same byte-order mark. Lines keep the
    // line breaks they were read with, and lines the program did not change keep their bytes.
    QStringEncoder encoder(m_encoding, QStringEncoder::Flag::Stateless);
    QByteArray data = m_bom;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // Lines added or rewritten by the program are encoded from raw; all others go out as their
        // original bytes.
        data += line.changed ? QByteArray(encoder.encode(line.raw)) : line.bytes;
        // A last line read without a break stays so until a line follows it.
        data += !line.eol.isEmpty() || i + 1 == m_lines.size() ? line.eol : EncodedEol();
    }
    return data;
}

bool IniFile::UpdateFile()
{
    // Without changes nothing is written and the result is true, even for an unreadable file.
    if (!m_modified)
        return true;
    if (m_unreadable) {
        m_error = m_readError; // why it could not be read is why it is not overwritten
        return false;
    }
    QSaveFile file(m_fileName);
    const QByteArray data = Serialise();
    // Cleared so that FileErrorReason sees only errno set by these calls.
    errno = 0;
    // A settings file is small and stays in the write buffer until the commit, whose own flush
    // does not fail it when the disk refuses the bytes: the truncated file would take the name.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush()) {
        m_error = QStringLiteral("%1: %2").arg(m_fileName, FileErrorReason(file, errno));
        // Cancelling leaves the file already on disk as it was.
        file.cancelWriting();
        return false;
    }
    // commit puts the new file in place of the old one; on failure m_modified stays true, so a
    // later call tries again.
    if (!file.commit()) {
        m_error = QStringLiteral("%1: %2").arg(m_fileName, FileErrorReason(file, errno));
        return false;
    }
    m_error.clear();
    m_modified = false;
    // A file created by this call now counts as existing.
    m_exists = true;
    return true;
}
