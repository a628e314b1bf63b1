/*
 * Tests TStdParaObj, which holds standard values for six points (time, temperature, humidity,
 * pressure) and six limits, loads them from SystemIni/lang/para.ini on construction and writes
 * them back with Save. Moment and Number convert between the program's day numbers and QDateTime.
 * The tests check defaults when keys are missing, an exact round trip through Save, reading of
 * locale-formatted numbers and dates, and failure to save into a missing folder.
 */
#include "CoreTestUtil.h"

#include "IniFile.h"
#include "uPubShareInfo.h"
#include "uStdParaObj.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// The same numbers the program uses: days since 1899-12-30 plus the fraction of the day.
QDateTime Moment(double value)
{
    // llround keeps millisecond precision, so 1.5 gives 1899-12-31 12:00:00.000 and a 125 ms
    // fraction survives.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(std::llround(value * 86400000.0));
}

double Number(const QDateTime &moment)
{
    // The whole days between the two Julian day numbers plus the day's fraction: 1899-12-31 12:00
    // gives 1 + 0.5 = 1.5.
    return (moment.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
           moment.time().msecsSinceStartOfDay() / 86400000.0;
}

class StdParaTest : public TempAppDir
{
protected:
    void SetUp() override
    {
        TempAppDir::SetUp();
        // para.ini lives in SystemIni/lang, so this folder must exist for Save to succeed.
        ASSERT_TRUE(QDir().mkpath(Path("SystemIni/lang")));
        // Runs under a foreign locale are only meaningful when that locale is in effect.
        if (qEnvironmentVariable("ZR907_EXPECT_DECIMAL") == QStringLiteral(",")) {
            ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
        }
        // Each test gets a fresh share object built after the folders exist; the para objects hold
        // a pointer to it, so it must outlive them.
        m_share = std::make_unique<TPubShareInfo>(ExeName());
    }

    std::unique_ptr<TPubShareInfo> m_share;
};

} // namespace

TEST_F(StdParaTest, WithoutParaIniTheConstructorValuesStand)
{
    const TStdParaObj para(m_share.get());
    EXPECT_EQ(para.ParaFile, m_share->SysIniDir + "/lang/para.ini");
    // The indexed accessors are called through a non-const reference; they return assignable
    // values, as the save test shows.
    TStdParaObj &p = const_cast<TStdParaObj &>(para);
    // Point indices run from 1 to PointCount, which is six, matching the six keys per kind in the
    // file.
    for (int i = 1; i <= TStdParaObj::PointCount; ++i) {
        EXPECT_EQ(p.StdTime(i), 0.0);
        EXPECT_EQ(p.StdT(i), 0.0);
        EXPECT_EQ(p.StdRh(i), 0.0);
        EXPECT_EQ(p.Stdhpa(i), 0.0);
    }
    // Default limits are ±0.4 for temperature and ±2.4 for humidity and pressure.
    EXPECT_EQ(para.mint, -0.4);
    EXPECT_EQ(para.maxt, 0.4);
    EXPECT_EQ(para.minrh, -2.4);
    EXPECT_EQ(para.maxRH, 2.4);
    EXPECT_EQ(para.minhpc, -2.4);
    EXPECT_EQ(para.maxHpc, 2.4);
    EXPECT_FALSE(QFileInfo::exists(para.ParaFile)); // made, never written
}

TEST_F(StdParaTest, MissingKeysTakeTheReadDefaults)
{
    // Uppercase section and key names still match, so MAXT sets maxt. An unparsable temperature
    // reads as 0, and an impossible time is treated like a missing one.
    Put("SystemIni/lang/para.ini", "[PARA]\nMAXT=0.5\nFStdTG2=not a number\nFstdTimeG3=31/12/99 25:00\n");
    // One-second margins on each side bracket the moment of loading, within which every unread
    // time must fall.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TStdParaObj para(m_share.get());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(para.maxt, 0.5);
    EXPECT_EQ(para.mint, -0.4);
    EXPECT_EQ(para.maxHpc, 2.4);
    for (int i = 1; i <= TStdParaObj::PointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(para.StdT(i), 0.0);
        // Missing and unreadable moments are the time of loading.
        const QDateTime moment = Moment(para.StdTime(i));
        EXPECT_GE(moment, QDateTime(before.date(), before.time()));
        EXPECT_LE(moment, QDateTime(after.date(), after.time()));
    }
}

TEST_F(StdParaTest, SaveAndLoadGiveBackAllThirtyValues)
{
    TStdParaObj para(m_share.get());
    // EXPECT_EQ demands bit-exact doubles, so the text Save writes must restore each one,
    // including the 125 ms and the negative value.
    const double moments[] = {0.0,
                              Number(QDateTime(QDate(2024, 5, 17), QTime(9, 3, 7))),
                              Number(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59))),
                              Number(QDateTime(QDate(1950, 6, 1), QTime(12, 30, 0, 125))),
                              -1.25, // 1899-12-29 06:00
                              Number(QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1)))};
    for (int i = 1; i <= TStdParaObj::PointCount; ++i) {
        para.StdTime(i) = moments[i - 1];
        para.StdT(i) = 20.0 + i / 10.0;
        para.StdRh(i) = 45.35 + i;
        para.Stdhpa(i) = 1013.25 - i * 0.1;
    }
    para.mint = -0.35;
    // A tiny and a large limit check that numbers are written without losing digits.
    para.maxt = 1e-9;
    para.minrh = -3;
    para.maxRH = 2.45;
    para.minhpc = -1.1;
    para.maxHpc = 123456.789;
    QString error;
    ASSERT_TRUE(para.Save(&error)) << error.toStdString();

    // A second object reads back what Save wrote; the loop below must find every value unchanged.
    const TStdParaObj back(m_share.get());
    TStdParaObj &b = const_cast<TStdParaObj &>(back);
    for (int i = 1; i <= TStdParaObj::PointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.StdTime(i), para.StdTime(i));
        EXPECT_EQ(b.StdT(i), para.StdT(i));
        EXPECT_EQ(b.StdRh(i), para.StdRh(i));
        EXPECT_EQ(b.Stdhpa(i), para.Stdhpa(i));
    }
    EXPECT_EQ(back.mint, para.mint);
    EXPECT_EQ(back.maxt, para.maxt);
    EXPECT_EQ(back.minrh, para.minrh);
    EXPECT_EQ(back.maxRH, para.maxRH);
    EXPECT_EQ(back.minhpc, para.minhpc);
    EXPECT_EQ(back.maxHpc, para.maxHpc);

    // One section, the thirty keys in reading order; the full year always stands.
    const IniFile ini(para.ParaFile);
    QStringList keys;
    for (int i = 1; i <= 6; ++i)
        keys << QStringLiteral("FstdTimeG%1").arg(i);
    for (int i = 1; i <= 6; ++i)
        keys << QStringLiteral("FStdTG%1").arg(i) << QStringLiteral("FStdRhG%1").arg(i)
             << QStringLiteral("FStdhpaG%1").arg(i);
    keys << "mint"
         << "maxt"
         << "minrh"
         << "maxRH"
         << "minhpc"
         << "maxHpc";
    EXPECT_EQ(ini.ReadSections(), QStringList{"para"});
    EXPECT_EQ(ini.ReadSection("para"), keys);
    EXPECT_EQ(ini.ReadString("para", "FstdTimeG2", ""), "2024-05-17 09:03:07");
    EXPECT_EQ(ini.ReadString("para", "FstdTimeG1", ""), "1899-12-30 00:00:00");
    // The number is written with a dot even under a comma locale, which the ZR907_EXPECT_DECIMAL
    // run checks.
    EXPECT_EQ(ini.ReadString("para", "mint", ""), "-0.35");
}

TEST_F(StdParaTest, ReadsTheLocaleFormsOfOtherWriters)
{
    // A file written in the user's own forms, as the classic writer did.
    const QLocale locale = QLocale::system();
    const QDateTime when(QDate(2024, 5, 17), QTime(9, 3, 7));
    // The locale's short date, with the full year (a two-digit year cannot say its century).
    QString dateForm = locale.dateFormat(QLocale::ShortFormat);
    if (!dateForm.contains("yyyy"))
        dateForm.replace("yy", "yyyy");
    // The long time format carries seconds; its zone letter 't' is removed and the result trimmed
    // so the text holds no zone name.
    QString timeForm = locale.timeFormat(QLocale::LongFormat);
    timeForm.remove(u't');
    const QString moment = locale.toString(when, dateForm + " " + timeForm.trimmed());
    // Three decimals as well: "0,125" looks like a grouped thousand to a reader that allows groups.
    const QString text =
        QStringLiteral("[para]\nFstdTimeG1=%1\nFStdTG1=%2\nmaxt=%3\nFStdTG2=%4\nmint=%5\n"
                       "FStdRhG3=%6\n")
            .arg(moment, locale.toString(21.5, 'f', 1), locale.toString(0.45, 'f', 2), locale.toString(23.125, 'f', 3),
                 locale.toString(-0.125, 'f', 3), locale.toString(1.5, 'f', 3));
    SCOPED_TRACE(text.toStdString());
    Put("SystemIni/lang/para.ini", text.toUtf8());
    const TStdParaObj para(m_share.get());
    // The locale text carries whole seconds only, so the moment must read back exactly as
    // Number(when).
    EXPECT_EQ(para.FstdTimeG1, Number(when));
    EXPECT_EQ(para.FStdTG1, 21.5);
    EXPECT_EQ(para.maxt, 0.45);
    EXPECT_EQ(para.FStdTG2, 23.125);
    EXPECT_EQ(para.mint, -0.125);
    EXPECT_EQ(para.FStdRhG3, 1.5);
}

TEST_F(StdParaTest, SaveReportsAMissingFolder)
{
    // The "nowhere" folder is never created, so Save cannot write para.ini.
    TPubShareInfo elsewhere(Path("nowhere/ZR907ABC"));
    TStdParaObj para(&elsewhere);
    QString error;
    EXPECT_FALSE(para.Save(&error));
    EXPECT_FALSE(error.isEmpty());
    // Without a share object there is no file to write, so Save fails even with no error text
    // requested.
    TStdParaObj none(nullptr);
    EXPECT_FALSE(none.Save());
}
