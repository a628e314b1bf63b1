/*
 * Tests IniFile against the reading rules of profile files: comments, trimmed names compared
 * without regard to case, quotes, duplicate keys, encodings, line breaks, number and date parsing,
 * and the value length limit. It also tests writing. An edit replaces or adds single lines, so
 * untouched lines keep their bytes, encoding and BOM, while names that could not be read back are
 * refused. When the folder is missing, the path is a folder or the disk is full, UpdateFile fails
 * and leaves the file as it was. Each test writes its input with TempAppDir::Put and checks the
 * bytes written with Get.
 */
#include "CoreTestUtil.h"

#include "FileSizeLimit.h"
#include "IniFile.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Each line feeds one case below: a bracketed name with blanks inside and around it, quotes that
// pair or do not, a key repeated within and across a repeated section, lines without "=" or
// without a key, a header without "]", and a last line without a line break.
const QByteArray kSample = "; comment line\n"
                           "# another comment\n"
                           "\n"
                           "  [ Sys ]  \n"
                           "LangCode = 1033  \n"
                           "Name=  \"  quoted  \"  \n"
                           "Single='x'\n"
                           "Mixed=\"abc'\n"
                           "Lone=\"\n"
                           "Empty=\n"
                           "Dup=first\n"
                           "Dup=second\n"
                           "novalue line\n"
                           "=orphan\n"
                           "Eq=a=b\n"
                           "Inline=value ; not a comment\n"
                           "Wide=温度 ℃\n"
                           "\n"
                           "[sys]\n"
                           "Later=from second block\n"
                           "Dup=third\n"
                           "[Other]\n"
                           "Key=other\n"
                           "[NoClose\n"
                           "k=v";

class IniFileTest : public TempAppDir
{
};

} // namespace

TEST_F(IniFileTest, ReadsProfileSemantics)
{
    Put("a.ini", kSample);
    const IniFile ini(Path("a.ini"));
    ASSERT_TRUE(ini.Exists());
    const QString def = QStringLiteral("DEF");
    struct Case
    {
        const char *section, *key, *expected;
    };
    // Every read passes "DEF" as the default, so a row expecting DEF shows the entry was not
    // found.
    const Case cases[] = {
        {"sys", "LangCode", "1033"},           // outer blanks of names and value
        {"SYS", "LANGCODE", "1033"},           // names without regard to case
        {" sys ", " langcode ", "1033"},       // asked names are trimmed too
        {"sys", "Name", "  quoted  "},         // enclosing quotes go, blanks inside stay
        {"sys", "Single", "x"},                // single quotes as well
        {"sys", "Mixed", "\"abc'"},            // quotes that do not match stay
        {"sys", "Lone", "\""},                 // one quote is no pair
        {"sys", "Empty", ""},                  // present and empty is not the default
        {"sys", "Dup", "first"},               // the first of a key wins ...
        {"sys", "Later", "from second block"}, // ... across a repeated section as well
        {"sys", "novalue line", "DEF"},        // a line without "=" is no entry
        {"sys", "", "DEF"},                    // nor is one without a key
        {"sys", "Eq", "a=b"},                  // the value is everything after the first "="
        {"sys", "Inline", "value ; not a comment"},
        {"sys", "Wide", "温度 ℃"},
        {"sys", "; comment line", "DEF"},
        {"other", "key", "other"},
        {"other", "Dup", "DEF"}, // keys belong to their section
        {"NoClose", "k", "v"},   // a header without "]" still opens a section
        {"missing", "LangCode", "DEF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), def),
                  QString::fromUtf8(c.expected));
    }
    // Sections are listed once each in the spelling first seen ("Sys", although "[sys]" opens a
    // second block). The keys of both blocks are listed, each duplicate once, without the line
    // that has no "=" and without the one that has no key.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Sys", "Other", "NoClose"}));
    EXPECT_EQ(ini.ReadSection("SYS"), (QStringList{"LangCode", "Name", "Single", "Mixed", "Lone", "Empty", "Dup", "Eq",
                                                   "Inline", "Wide", "Later"}));
    EXPECT_TRUE(ini.ValueExists("sys", "empty"));
    EXPECT_FALSE(ini.ValueExists("sys", "absent"));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    const IniFile ini(Path("none.ini"));
    EXPECT_FALSE(ini.Exists());
    // A missing file is no error: ErrorString stays empty and every read returns its default.
    EXPECT_TRUE(ini.ErrorString().isEmpty());
    EXPECT_EQ(ini.ReadString("sys", "LangCode", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("sys", "LangCode", 2052), 2052);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFileTest, EncodingsAndLineBreaks)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const QString text = QStringLiteral("[s]\r\nk=關於 ℉\r\n");
    QByteArray utf16le("\xFF\xFE");
    // Builds UTF-16LE by hand: the BOM FF FE, then each code unit low byte first. Every character
    // of the text is a single unit.
    for (QChar c : text)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // Every encoding and break style must yield the same value. The last row shows that bytes
    // which are not valid UTF-8 in a comment do not spoil the lines after it.
    const Case cases[] = {
        {"utf8", text.toUtf8()},
        {"utf8 bom", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf16le bom", utf16le},
        {"cr only", QStringLiteral("[s]\rk=關於 ℉\r").toUtf8()},
        {"no final break", QStringLiteral("[s]\nk=關於 ℉").toUtf8()},
        {"stray bytes in a comment", "[s]\n; \xC0\xFF\x80\n" + QStringLiteral("k=關於 ℉\n").toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put("e.ini", c.bytes);
        const IniFile ini(Path("e.ini"));
        EXPECT_EQ(ini.ReadString("s", "k", ""), QStringLiteral("關於 ℉"));
    }
}

TEST_F(IniFileTest, LongValuesAreCutAtTheProfileLimit)
{
    // A value cut in the middle of a surrogate pair would end in half a character.
    const QString pair = QStringLiteral("𝄞");
    // The cut at MaxValueLength falls between the two units of the surrogate pair, so the whole
    // pair goes and MaxValueLength - 1 units remain.
    const QString value = QString(IniFile::MaxValueLength - 1, u'a') + pair + QStringLiteral("tail");
    Put("l.ini", ("[s]\nk=" + value + "\nshort=" + QString(IniFile::MaxValueLength, u'b') + "\n").toUtf8());
    const IniFile ini(Path("l.ini"));
    EXPECT_EQ(ini.ReadString("s", "k", ""), QString(IniFile::MaxValueLength - 1, u'a'));
    // A value of exactly the limit keeps its full length.
    EXPECT_EQ(ini.ReadString("s", "short", "").size(), IniFile::MaxValueLength);
}

TEST_F(IniFileTest, NumbersAndDefaults)
{
    Put("n.ini", "[n]\nd=12\nneg= -7 \nplus=+5\nhex=0x1F\ndollar=$ff\nbad=12abc\nfrac=1.5\nhuge=99999999999\n"
                 "space=- 5\nempty=\nf1=1.5\nf2=-2.4e3\nfinf=inf\nfnan=nan\nfbad=1.5x\nzero=0\none=1\n");
    const IniFile ini(Path("n.ini"));
    struct IntCase
    {
        const char *key;
        int expected;
    };
    // Integers take a sign, outer blanks, and hex as 0x or $ (0x1F is 31, $ff is 255). Trailing
    // text, a fraction, a value beyond int, a blank after the sign, an empty value and a missing
    // key all give the default -1.
    for (const IntCase &c : {IntCase{"d", 12}, IntCase{"neg", -7}, IntCase{"plus", 5}, IntCase{"hex", 31},
                             IntCase{"dollar", 255}, IntCase{"bad", -1}, IntCase{"frac", -1}, IntCase{"huge", -1},
                             IntCase{"space", -1}, IntCase{"empty", -1}, IntCase{"absent", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("n", c.key, -1), c.expected);
    }
    struct FloatCase
    {
        const char *key;
        double expected;
    };
    // Floats refuse inf, nan, trailing text and empty values, giving 9.0; an integer such as 12
    // reads as 12.0.
    for (const FloatCase &c :
         {FloatCase{"f1", 1.5}, FloatCase{"f2", -2400.0}, FloatCase{"finf", 9.0}, FloatCase{"fnan", 9.0},
          FloatCase{"fbad", 9.0}, FloatCase{"empty", 9.0}, FloatCase{"d", 12.0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadFloat("n", c.key, 9.0), c.expected);
    }
    EXPECT_FALSE(ini.ReadBool("n", "zero", true));
    EXPECT_TRUE(ini.ReadBool("n", "one", false));
    // The default is true here, so this only shows that "12abc" does not read as false.
    EXPECT_TRUE(ini.ReadBool("n", "bad", true));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    // A BOM, CRLF breaks, a comment ahead of the first section and a comment plus a blank line at
    // the end of [Sys].
    Put("w.ini", "\xEF\xBB\xBF; settings\r\n[Sys]\r\nLangCode=1033\r\n; trailing comment\r\n\r\n[Other]\r\nx=1\r\n");
    IniFile ini(Path("w.ini"));
    EXPECT_TRUE(ini.WriteInteger("SYS", "langcode", 2052));   // replaces in place, keeps the file's spelling
    EXPECT_TRUE(ini.WriteInteger("sys", "InterFaceCode", 2)); // after the section's last entry
    EXPECT_TRUE(ini.WriteString("New", "k", "v"));            // a new section at the end
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
    // The new key goes right after the last entry, before the trailing comment. The new section
    // follows one blank line, and the BOM and CRLF are kept.
    EXPECT_EQ(Get("w.ini"), QByteArray("\xEF\xBB\xBF; settings\r\n[Sys]\r\nLangCode=2052\r\nInterFaceCode=2\r\n"
                                       "; trailing comment\r\n\r\n[Other]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"));

    IniFile again(Path("w.ini"));
    EXPECT_EQ(again.ReadInteger("sys", "LangCode", 0), 2052);
    EXPECT_TRUE(again.WriteInteger("sys", "LangCode", 2052));
    EXPECT_FALSE(again.Modified()); // the same value again changes nothing

    // Names match without regard to case. The expected bytes show [Other], its entry and the blank
    // line after it gone.
    again.DeleteKey("SYS", "interfacecode");
    again.EraseSection("other");
    ASSERT_TRUE(again.UpdateFile());
    EXPECT_EQ(Get("w.ini"), QByteArray("\xEF\xBB\xBF; settings\r\n[Sys]\r\nLangCode=2052\r\n"
                                       "; trailing comment\r\n\r\n[New]\r\nk=v\r\n"));
}

// A file holding bytes the program cannot decode (a name written by an older program in a legacy
// code page, a UTF-16 file from a Windows editor) is rewritten with only the changed line
// changed: every other line keeps its bytes, and the file keeps its encoding and BOM.
TEST_F(IniFileTest, LinesItDoesNotChangeKeepTheirBytes)
{
    // Builds text with a BOM, in little- or big-endian order.
    const auto utf16 = [](const QString &text, bool little) {
        QByteArray bytes(little ? "\xFF\xFE" : "\xFE\xFF");
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes.append(little ? low : high).append(little ? high : low);
        }
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray before, after;
    };
    // Each "after" differs from "before" only in the changed or added line. The bytes of the first
    // two rows are not valid UTF-8 and must pass through untouched.
    const Case cases[] = {
        {"GBK bytes in a comment and a value", "; \xC9\xE8\xD6\xC3\n[sys]\nName=\xB2\xE2\xCA\xD4\nLangCode=1033\n",
         "; \xC9\xE8\xD6\xC3\n[sys]\nName=\xB2\xE2\xCA\xD4\nLangCode=2052\n"},
        {"stray bytes, CR only, no final break", "[sys]\rLangCode=1033\rX=\x80\xFF",
         "[sys]\rLangCode=2052\rX=\x80\xFF"},
        {"a key added after a line without break", "[sys]\nX=\xFE", "[sys]\nX=\xFE\nNew=v\n"},
        {"UTF-16 little-endian", utf16(QStringLiteral("[sys]\r\nLangCode=1033\r\n; 設定\r\n"), true),
         utf16(QStringLiteral("[sys]\r\nLangCode=2052\r\n; 設定\r\n"), true)},
        {"UTF-16 big-endian", utf16(QStringLiteral("[sys]\nLangCode=1033\n"), false),
         utf16(QStringLiteral("[sys]\nLangCode=2052\n"), false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Put("b.ini", c.before);
        IniFile ini(Path("b.ini"));
        // Rows whose result contains New=v add a key; the others change LangCode.
        if (c.after.contains("New=v"))
            ASSERT_TRUE(ini.WriteString("sys", "New", "v"));
        else
            ASSERT_TRUE(ini.WriteInteger("sys", "LangCode", 2052));
        ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorString().toStdString();
        // Comparing hex keeps byte differences readable in a failure.
        EXPECT_EQ(Get("b.ini").toHex(' '), c.after.toHex(' '));
        // Rows that only add a key have no LangCode, so the default 0 is expected.
        EXPECT_EQ(IniFile(Path("b.ini")).ReadInteger("sys", "LangCode", 0), c.after.contains("New=v") ? 0 : 2052);
    }
}

TEST_F(IniFileTest, WrittenValuesReadBackUnchanged)
{
    // Values with outer blanks, quotes, an empty text, "=" and ";", or a leading "#" would be
    // trimmed, unquoted or taken for comments if stored as they are. The writer must store them so
    // that reading gives them back.
    const QString values[] = {"plain",  "  outer blanks  ", "\"quoted\"", "'single'", "",
                              "a=b; c", "温度 ℃",           "\"",         "x\"",      "#not a comment"};
    {
        IniFile ini(Path("r.ini"));
        int i = 0;
        for (const QString &v : values)
            ASSERT_TRUE(ini.WriteString("s", QStringLiteral("k%1").arg(i++), v));
        ASSERT_TRUE(ini.WriteString("s", "lines", "one\r\ntwo\nthree"));
        ASSERT_TRUE(ini.WriteFloat("s", "tenth", 0.1));
        ASSERT_TRUE(ini.WriteFloat("s", "tiny", 1e-300));
        ASSERT_TRUE(ini.WriteFloat("s", "neg", -2.4));
        ASSERT_TRUE(ini.UpdateFile());
    }
    const IniFile ini(Path("r.ini"));
    int i = 0;
    for (const QString &v : values)
        EXPECT_EQ(ini.ReadString("s", QStringLiteral("k%1").arg(i++), "DEF"), v);
    // A line break in a value must not start a new key.
    EXPECT_EQ(ini.ReadString("s", "lines", ""), "one two three");
    EXPECT_FALSE(ini.ValueExists("s", "two"));
    // 0.1 is written in its short form, and 1e-300 and -2.4 read back exactly.
    EXPECT_EQ(ini.ReadString("s", "tenth", ""), "0.1");
    EXPECT_EQ(ini.ReadFloat("s", "tiny", 0), 1e-300);
    EXPECT_EQ(ini.ReadFloat("s", "neg", 0), -2.4);
}

TEST_F(IniFileTest, RefusesNamesItCannotStore)
{
    IniFile ini(Path("bad.ini"));
    // Refused: an empty key, a key holding "=" or a line break, or one starting with ";" or "[",
    // and a section name holding "]" or a line break.
    EXPECT_FALSE(ini.WriteString("s", "", "v"));
    EXPECT_FALSE(ini.WriteString("s", "a=b", "v"));
    EXPECT_FALSE(ini.WriteString("s", "a\nb", "v"));
    EXPECT_FALSE(ini.WriteString("s", ";k", "v"));
    EXPECT_FALSE(ini.WriteString("s", "[k", "v"));
    EXPECT_FALSE(ini.WriteString("a]b", "k", "v"));
    EXPECT_FALSE(ini.WriteString("a\nb", "k", "v"));
    // Refused writes record nothing.
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFileTest, FailedWritesLeaveNothingBehind)
{
    // The folder does not exist: an error, and no file appears.
    IniFile missing(Path("nofolder/x.ini"));
    // The write is only held in memory and succeeds; the missing folder shows at UpdateFile.
    ASSERT_TRUE(missing.WriteString("s", "k", "v"));
    EXPECT_FALSE(missing.UpdateFile());
    EXPECT_FALSE(missing.ErrorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path("nofolder/x.ini")));

    // A path that exists but cannot be read as a file is not replaced by the few keys written.
    ASSERT_TRUE(QDir().mkpath(Path("dir.ini")));
    // A folder opened as a file reports an error at once, and UpdateFile later leaves the folder
    // in place.
    IniFile dir(Path("dir.ini"));
    EXPECT_FALSE(dir.ErrorString().isEmpty());
    ASSERT_TRUE(dir.WriteString("s", "k", "v"));
    EXPECT_FALSE(dir.UpdateFile());
    EXPECT_TRUE(QFileInfo(Path("dir.ini")).isDir());
}

// The disk refusing the bytes (a file size limit stands for a full disk): the settings file as it
// was stays whole, the failure is reported, and the changes stay pending for a later write.
TEST_F(IniFileTest, AFullDiskKeepsTheFileAsItWas)
{
    const QByteArray before = "[Sys]\nLangCode=2052\n";
    Put("sys.ini", before);
    IniFile ini(Path("sys.ini"));
    ASSERT_TRUE(ini.WriteString("Sys", "Note", QString(200, u'x')));
    {
        // The new file (header, LangCode line and a 200-character Note) is larger than 64 bytes,
        // so the write fails. The limit ends with the block.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_FALSE(ini.ErrorString().isEmpty());
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Get("sys.ini"), before);
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file remains";
    // Without the limit, the same object writes the changes it still holds.
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(IniFile(Path("sys.ini")).ReadString("Sys", "Note", ""), QString(200, u'x'));
}

TEST_F(IniFileTest, DateTimesKeepTheirCentury)
{
    // 1899 and 1950 check that years are not cut to two digits, and 250 ms checks the fraction.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 5, 17), QTime(9, 3, 7)), QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59, 250)), QDateTime(QDate(1950, 1, 2), QTime(12, 0))};
    {
        IniFile ini(Path("d.ini"));
        int i = 0;
        for (const QDateTime &m : moments)
            ASSERT_TRUE(ini.WriteDateTime("d", QStringLiteral("m%1").arg(i++), m));
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Written as yyyy-MM-dd HH:mm:ss, with milliseconds only when they are not zero (m0 has none,
    // m2 ends in .250).
    EXPECT_TRUE(Get("d.ini").contains("m0=2024-05-17 09:03:07\n"));
    EXPECT_TRUE(Get("d.ini").contains("m2=2031-12-31 23:59:59.250\n"));

    Put("d2.ini", "[d]\niso=2024-05-17T09:03:07\ndateonly=2024-05-17\nzh=2024/5/17 9:03:07\nde=17.05.2024 09:03:07\n"
                  "us=5/17/2024 9:03:07 AM\nbadday=2023-02-29 00:00:00\nbadtime=2024-05-17 25:00:00\njunk=yesterday\n");
    const IniFile ini(Path("d.ini"));
    int i = 0;
    for (const QDateTime &m : moments)
        EXPECT_EQ(ini.ReadDateTime("d", QStringLiteral("m%1").arg(i++), {}), m);

    const IniFile other(Path("d2.ini"));
    const QDateTime expected(QDate(2024, 5, 17), QTime(9, 3, 7));
    const QDateTime def(QDate(2000, 1, 1), QTime(1, 2, 3));
    // Other written forms read back as the same moment: ISO with "T", year/month/day with slashes,
    // day.month.year, and month/day/year with AM.
    for (const char *key : {"iso", "zh", "de", "us"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(other.ReadDateTime("d", key, def), expected);
    }
    EXPECT_EQ(other.ReadDateTime("d", "dateonly", def), QDateTime(QDate(2024, 5, 17), QTime(0, 0)));
    // A day that does not exist (2023 is no leap year), hour 25, free text and a missing key all
    // give the default.
    for (const char *key : {"badday", "badtime", "junk", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(other.ReadDateTime("d", key, def), def);
    }
}
