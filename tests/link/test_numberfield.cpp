// The one reading of a typed number that the setup dialog, the calibration window and the
// command line share: what is a number, and what is refused instead of being read as 0.
#include "uNumberField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(NumberField, WholeNumbers)
{
    using K = ENumberField;
    struct Case
    {
        const char *text;
        K kind;
        int64_t value; // when a number
    };
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    const Case cases[] = {
        {"42", K::Number, 42},
        {" 42 ", K::Number, 42},
        {"-40", K::Number, -40},
        {"+7", K::Number, 7},
        {"007", K::Number, 7},
        {"", K::Empty, 0},
        {"  ", K::Empty, 0},
        // Texts the dialog's filters let in, or a command line gives, that hold no one number.
        {"4-0", K::NotANumber, 0},
        {"--1", K::NotANumber, 0},
        {"-", K::NotANumber, 0},
        {"4x", K::NotANumber, 0},
        {"1.5", K::NotANumber, 0},
        {"1 2", K::NotANumber, 0},
        {"٤", K::NotANumber, 0}, // a digit of another script is not taken for 4
        // Beyond 64 bits: saturated, never 0.
        {"9223372036854775807", K::Number, max},
        {"9223372036854775808", K::Number, max},
        {"-9223372036854775808", K::Number, min},
        {"-99999999999999999999", K::Number, min},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = -123;
        EXPECT_EQ(ReadWholeNumber(QString::fromUtf8(c.text), &value), c.kind);
        EXPECT_EQ(value, c.kind == K::Number ? c.value : -123) << "untouched unless a number";
    }
}

TEST(NumberField, DecimalNumbersWithTheGivenMark)
{
    using K = ENumberField;
    struct Case
    {
        std::string text;
        const char *mark;
        K kind;
        double value; // when a number
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0.5", ".", K::Number, 0.5},
        {"-0.25", ".", K::Number, -0.25},
        {"+6", ".", K::Number, 6.0},
        {"5.", ".", K::Number, 5.0},
        {".5", ".", K::Number, 0.5},
        {"-.5", ".", K::Number, -0.5},
        {" 1.5 ", ".", K::Number, 1.5},
        // The user's mark, and "." beside it.
        {"0,5", ",", K::Number, 0.5},
        {"-0,2", ",", K::Number, -0.2},
        {"0.5", ",", K::Number, 0.5},
        // Where "," is no decimal mark it is never a group separator either: "1,5" is not 15.
        {"1,5", ".", K::NotANumber, 0},
        {"1,000", ".", K::NotANumber, 0},
        {"1,2.5", ",", K::NotANumber, 0},
        {"", ".", K::Empty, 0},
        {" ", ",", K::Empty, 0},
        {"-", ".", K::NotANumber, 0},
        {".", ".", K::NotANumber, 0},
        {",", ",", K::NotANumber, 0},
        {"-.", ".", K::NotANumber, 0},
        {"--1", ".", K::NotANumber, 0},
        {"1.2.3", ".", K::NotANumber, 0},
        {"1..5", ".", K::NotANumber, 0},
        {"4-0", ".", K::NotANumber, 0},
        {"1e3", ".", K::NotANumber, 0},
        {"inf", ".", K::NotANumber, 0},
        {"nan", ".", K::NotANumber, 0},
        {"0x10", ".", K::NotANumber, 0},
        // Beyond a double: infinite of its sign, so a range check refuses it; a tiny one is 0.
        {"1" + std::string(400, '0'), ".", K::Number, inf},
        {"-1" + std::string(400, '0') + ".5", ".", K::Number, -inf},
        {"0." + std::string(400, '0') + "1", ".", K::Number, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " with " << c.mark);
        double value = -123;
        EXPECT_EQ(ReadDecimalNumber(QString::fromStdString(c.text), &value, QString::fromUtf8(c.mark)), c.kind);
        EXPECT_EQ(value, c.kind == K::Number ? c.value : -123) << "untouched unless a number";
    }
}
