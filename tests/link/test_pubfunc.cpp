#include "uZR907PubFunc.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PubFunc, FahrenheitAndDewPoint)
{
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(25.0), 77.0);
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(-40.0), -40.0);
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(0.1 * 253), 77.5);

    struct Case
    {
        double t, rh, dew;
    };
    for (const Case &c : {Case{25.0, 50.0, 13.9}, Case{20.0, 60.0, 12.0}, Case{0.0, 100.0, 0.0}}) {
        SCOPED_TRACE(c.t);
        const auto dew = DewPoint(c.t, c.rh);
        ASSERT_TRUE(dew.has_value());
        EXPECT_DOUBLE_EQ(*dew, c.dew);
    }
    EXPECT_FALSE(DewPoint(25.0, 0.0).has_value());
    EXPECT_FALSE(DewPoint(-237.3, 50.0).has_value());
}

TEST(PubFunc, FormatAndRoundOneDecimal)
{
    // Half away from zero on the decimal digits, not on the binary value: 77.05 is stored as
    // 77.0499999... yet shows as 77.1.
    struct Case
    {
        double value;
        const char *text;
    };
    for (const Case &c :
         {Case{77.05, "77.1"}, Case{-77.05, "-77.1"}, Case{0.05, "0.1"}, Case{0.04, "0.0"}, Case{-0.04, "0.0"},
          Case{13.857, "13.9"}, Case{12.0, "12.0"}, Case{0.25, "0.3"}, Case{2.45, "2.5"}, Case{1234567.85, "1234567.9"},
          Case{-1e-20, "0.0"}, Case{99.95, "100.0"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatFloat0_0(c.value), QString(c.text));
        EXPECT_DOUBLE_EQ(Round1(c.value), QString(c.text).toDouble());
    }
    // The fast rounding and the text agree over a dense sweep of tenths-derived values.
    for (int raw = -4000; raw <= 4000; ++raw) {
        const double f = raw * 0.1 * 9 / 5 + 32;
        ASSERT_DOUBLE_EQ(Round1(f), FormatFloat0_0(f).toDouble()) << raw;
    }
}

TEST(PubFunc, DateTimeNumbers)
{
    // Known values of the classic encoding.
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0).value(), 0.0);
    EXPECT_EQ(EncodeDateTime(2024, 1, 1, 0, 0, 0).value(), 45292.0);
    EXPECT_EQ(EncodeDateTime(2024, 1, 1, 12, 0, 0).value(), 45292.5);
    EXPECT_EQ(EncodeDateTime(2024, 5, 17, 9, 3, 7).value(),
              45429.0 + (9 * 3600000.0 + 3 * 60000.0 + 7000.0) / 86400000.0);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0).value(), -1.25);

    for (auto bad :
         {std::array{2024, 0, 1, 0, 0, 0}, std::array{2023, 2, 29, 0, 0, 0}, std::array{2024, 1, 1, 24, 0, 0},
          std::array{2024, 1, 1, 0, 60, 0}, std::array{2024, 1, 32, 0, 0, 0}, std::array{0, 1, 1, 0, 0, 0}})
        EXPECT_FALSE(EncodeDateTime(bad[0], bad[1], bad[2], bad[3], bad[4], bad[5]).has_value());

    const QDateTime moment(QDate(2031, 7, 4), QTime(23, 59, 59));
    EXPECT_EQ(DateTimeToQt(DateTimeFromQt(moment)).date(), moment.date());
    EXPECT_EQ(DateTimeToQt(DateTimeFromQt(moment)).time(), moment.time());
    // A logger knows no daylight saving: a time in the gap of a spring-forward night is kept.
    qputenv("TZ", "Europe/Berlin");
    const QDateTime gap = DateTimeToQt(EncodeDateTime(2024, 3, 31, 2, 30, 10).value());
    EXPECT_EQ(gap.toString("yyyy-MM-dd hh:mm:ss"), QString("2024-03-31 02:30:10"));
    qunsetenv("TZ");
    EXPECT_FALSE(DateTimeToQt(std::nan("")).isValid());
}

TEST(PubFunc, ShortStringsKeepWholeCharacters)
{
    EXPECT_EQ(CutShortString("ABCDEFGHIJKL", 10), QByteArray("ABCDEFGHIJ"));
    EXPECT_EQ(CutShortString("ABC", 10), QByteArray("ABC"));
    // Ten bytes would end inside the fourth three-byte character.
    const QByteArray chinese = QString::fromUtf8("温湿度记录").toUtf8();
    EXPECT_EQ(CutShortString(chinese, 10), chinese.left(9));
}
