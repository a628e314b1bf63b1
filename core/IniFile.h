#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <vector>

// The program's INI reader and writer (sys.ini, the language files, para.ini).
//
// Classic profile semantics: section and key names are compared without regard to case and
// trimmed; a value is the rest of the line after the first "=", trimmed; a value wholly enclosed
// in matching quotes (" or ') loses them; a value is read up to MaxValueLength characters. Lines
// starting with ";" or "#" are comments; lines without "=" outside a section header are ignored.
// When a key stands twice in a section (or a section twice in the file), the first one wins.
//
// The file is read once, when the object is made; a missing file reads as empty. Writes change
// the text in memory and keep every other line, comment and blank line byte for byte as it was
// (also bytes that are not valid in the file's encoding); UpdateFile puts the result on disk
// through QSaveFile, so a failed write never leaves half a file.
//
// Files are UTF-8 with or without BOM; a UTF-16 file with BOM is read too, and written back in
// UTF-16 with the same BOM.
class IniFile
{
public:
    static constexpr int MaxValueLength = 2047;
    // A file bigger than this is not a settings file: it is not read and never overwritten.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    explicit IniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    // Whether the file existed and could be read when the object was made.
    bool Exists() const { return m_exists; }
    // Why the file could not be read, or why the last UpdateFile failed; empty otherwise.
    const QString &ErrorString() const { return m_error; }
    bool Modified() const { return m_modified; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Section names and the keys of one section, in file order, each once.
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;

    // A key that is present with an empty value reads as the empty text, not as the default.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal with optional sign, or hexadecimal with "0x" or "$"; anything else (also a number
    // that does not fit) gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // The program's own form ("1.5") or the user's locale form ("1,5"); non-finite values and
    // unconvertible text give the default.
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
    // "0" is false, any other integer true; other text gives the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // The program's own form "yyyy-MM-dd HH:mm:ss[.zzz]" (also with "T"), or the user's locale
    // short-date and time forms; unconvertible text gives the default. The result carries the
    // date and time as written; no time-zone arithmetic takes place.
    QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) const;

    // False when the name cannot be stored (empty key, "=" in a key, "]" in a section, a line
    // break in either). Line breaks in a value become spaces; a value with outer blanks or outer
    // quotes is written quoted so that it reads back unchanged.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    // Shortest text that reads back to the same double, with "." whatever the locale.
    bool WriteFloat(const QString &section, const QString &key, double value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    // "yyyy-MM-dd HH:mm:ss", with ".zzz" when the milliseconds are not zero: the full year
    // always stands, whatever the locale.
    bool WriteDateTime(const QString &section, const QString &key, const QDateTime &value);

    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Writes the text when something changed. False (with ErrorString) when the file cannot be
    // written, or when it existed but could not be read (writing it would lose its content).
    bool UpdateFile();

    // The canonical text of a date-time as WriteDateTime stores it.
    static QString DateTimeText(const QDateTime &value);

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        Kind kind = Kind::Other;
        QString raw;          // the line as written, without its line break
        QByteArray bytes;     // the line as read from the file, without its line break
        QByteArray eol;       // the line break it was read with (none for a last line without one)
        bool changed = false; // written by the program: encoded from raw
        QString name;         // section name or key, trimmed
        QString value;        // an entry's value: trimmed, quotes removed
        int section = -1;     // index of the section header line an entry belongs to
    };

    // `data` is the file without its byte-order mark, in m_encoding.
    void Parse(QByteArrayView data);
    static void ClassifyLine(Line &line, int section);
    void Reindex();
    // Index of the first entry line of the key, or -1.
    int FindEntry(const QString &section, const QString &key) const;
    int FindSection(const QString &section) const;
    static QString Fold(const QString &name);
    static QString EncodeValue(const QString &value);
    QByteArray Serialise() const;
    QByteArray EncodedEol() const; // m_eol in the file's encoding

    QString m_fileName;
    QString m_error;
    QString m_readError; // why the file could not be read, when it could not
    bool m_exists = false;
    bool m_unreadable = false;
    bool m_modified = false;
    QByteArray m_bom; // the byte-order mark the file began with
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    QString m_eol;
    std::vector<Line> m_lines;
    QHash<QString, int> m_sections; // folded section name -> first header line
    QHash<QString, int> m_entries;  // folded "section\nkey" -> first entry line
};
