/*
 * Pins down how numbers pass between text and value: Val reads a leading number, NumberText and
 * ExactNumberText write a double as plain digits, and RoundToInt32 and QuantityToSplit give a
 * 32-bit integer or nothing. Tables of cases feed parameterised bodies, so a new case is one more
 * row. Separate tests cover round trips from writer back to reader, the ends of the double range
 * and a changed locale. The tests share no state but Qt's default locale, which the test that
 * changes it puts back.
 */
#include "addonlib/number_text.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using addonlib::NumberText;
using addonlib::RoundToInt32;
using addonlib::Val;

namespace {

struct ValCase
{
    // UTF-8 text, decoded in the test body. The rows keep bare pointers until the tests run, so
    // they have to point at string literals.
    const char* text;
    double expected;
};

class ValTest : public ::testing::TestWithParam<ValCase>
{
};

TEST_P(ValTest, ReadsTheLongestLeadingNumber)
{
    // This comparison allows a few units in the last place, enough for a decimal fraction such as
    // 0.1. The round-trip tests below compare with EXPECT_EQ instead, because there the value must
    // be the same to the bit.
    EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Blanks are skipped even between digits, so "1 2" reads as 12, while another foreign character
// ends the number: "12PCS" gives 12, "1,5" gives 1 and "0x10" gives 0. An exponent counts only
// with digits of its own, so "1E+" is 1 but "1E2" is 100. A text without a leading number gives 0,
// and 1e-400 is too small for a double and also becomes 0.
INSTANTIATE_TEST_SUITE_P(Texts, ValTest,
                         ::testing::Values(ValCase{"12", 12}, ValCase{"  12  ", 12}, ValCase{"1 2", 12},
                                           ValCase{"12PCS", 12}, ValCase{"12.5", 12.5}, ValCase{".5", 0.5},
                                           ValCase{"-3", -3}, ValCase{"+3", 3}, ValCase{"1E2", 100},
                                           ValCase{"1e-1", 0.1}, ValCase{"1E", 1}, ValCase{"1E+", 1}, ValCase{"abc", 0},
                                           ValCase{"", 0}, ValCase{"-", 0}, ValCase{".", 0}, ValCase{"1,5", 1},
                                           ValCase{"0x10", 0}, ValCase{"12.0", 12}, ValCase{"3.5.1", 3.5},
                                           ValCase{"\t7\n", 7}, ValCase{"1e-400", 0}));

TEST(ValTest, TooLargeForADoubleReadsAsInfinity)
{
    // The largest double is about 1.8e308, so 1e400 overflows to infinity instead of falling back
    // to 0. The rounding step then refuses it, and an oversized text can't end up as an integer.
    EXPECT_TRUE(std::isinf(Val(u"1e400")));
    EXPECT_FALSE(RoundToInt32(Val(u"1e400")).has_value());
}

struct TextCase
{
    double value;
    const char* expected;
};

class NumberTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(NumberTextTest, WritesTheShortestPlainForm)
{
    EXPECT_EQ(NumberText(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// Never an exponent, and no more than the 15 significant digits a double holds: the texts the labels show and the
// postings carry read as plain numbers, and a product computed in binary shows the number meant.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTest,
    ::testing::Values(TextCase{12, "12"}, TextCase{250, "250"}, TextCase{0.5, "0.5"}, TextCase{1.5, "1.5"},
                      TextCase{-3, "-3"}, TextCase{0, "0"}, TextCase{-0.0, "0"}, TextCase{36, "36"},
                      TextCase{99999, "99999"}, TextCase{100000, "100000"}, TextCase{-150000, "-150000"},
                      TextCase{123456789, "123456789"}, TextCase{1e15, "1000000000000000"},
                      TextCase{1e16, "10000000000000000"}, TextCase{1e17, "100000000000000000"},
                      TextCase{1e18, "1000000000000000000"}, TextCase{1e19, "10000000000000000000"},
                      TextCase{1e20, "100000000000000000000"}, TextCase{0.7 * 90, "63"}, TextCase{0.1 + 0.2, "0.3"},
                      TextCase{1.0 / 3.0, "0.333333333333333"}, TextCase{2.0 / 3.0, "0.666666666666667"},
                      TextCase{1e-7, "0.0000001"}, TextCase{-2.5e-5, "-0.000025"}, TextCase{123456.789, "123456.789"},
                      TextCase{9999999999999999.0, "10000000000000000"},
                      TextCase{1234567890123456.0, "1234567890123460"},
                      TextCase{std::numeric_limits<double>::infinity(), "inf"}));

TEST(NumberTextTest, TheLargestDoublesReadBackAsThemselves)
{
    // Rounded to fifteen digits they would pass the largest double and read back as an infinity.
    const double largest = std::numeric_limits<double>::max();
    // The largest double has 309 digits before the point: the 17 written out and 292 zeros. The
    // last case below needs just 14 digits and stays under the limit, so it is padded with 295
    // zeros to the same length.
    EXPECT_EQ(NumberText(-largest), u"-17976931348623157"_qs + QString(292, u'0'));
    EXPECT_EQ(Val(NumberText(largest)), largest);
    EXPECT_EQ(NumberText(1.7976931348623e308), u"17976931348623"_qs + QString(295, u'0'));
}

TEST(ExactNumberTextTest, ReadsBackToExactlyTheSameValue)
{
    // The binary sum lies just beside 0.3 and needs 17 digits to be told apart from it. NumberText
    // gives "0.3" for the same value, so the two writers can't stand in for each other where exact
    // values matter.
    EXPECT_EQ(addonlib::ExactNumberText(0.1 + 0.2), u"0.30000000000000004");
    EXPECT_EQ(addonlib::ExactNumberText(1e20), u"100000000000000000000");
    EXPECT_EQ(addonlib::ExactNumberText(0.5), u"0.5");
    EXPECT_EQ(addonlib::ExactNumberText(-0.0), u"0");
    // The list includes both ends of the range: 5e-324 is the smallest double above zero, and the
    // negated maximum is the lowest finite one.
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 1.1111111111111111e51, 5e-324, -std::numeric_limits<double>::max(),
                     123456.789, 6.0 / 7.0})
        EXPECT_EQ(Val(addonlib::ExactNumberText(v)), v) << addonlib::ExactNumberText(v).toStdString();
}

TEST(NumberTextTest, IgnoresACommaLocale)
{
    // A default-constructed QLocale copies the current default. It has to be kept because
    // setDefault changes the whole process and would otherwise leak into later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German writes this value as "1,5", which Val would read as 1, so a writer that followed the
    // locale would lose the fraction.
    EXPECT_EQ(NumberText(1.5), u"1.5");
    EXPECT_DOUBLE_EQ(Val(NumberText(1.5)), 1.5);
    QLocale::setDefault(saved);
}

TEST(NumberTextTest, ReadsBackToTheSameValueUpToFifteenDigits)
{
    // These values have at most fifteen significant digits, so rounding to fifteen loses nothing
    // and exact equality can be asked for. A value such as 0.1 + 0.2 would fail here, since it is
    // written as "0.3".
    for (double v : {0.1, 0.333333333333333, 123456.789, 1e-7, 2.5e15, 100000.0, 1e20, 123456789012345.0})
        EXPECT_EQ(Val(NumberText(v)), v) << NumberText(v).toStdString();
}

struct QuantityCase
{
    const char* text;
    // Empty means the text is refused, which the comparison keeps apart from a quantity of 0.
    std::optional<qint32> expected;
};

class QuantityToSplitTest : public ::testing::TestWithParam<QuantityCase>
{
};

// Only digits make a quantity to split: whatever the leading-number rule would read out of anything else is not the
// number the user wrote.
TEST_P(QuantityToSplitTest, TakesDigitsOnly)
{
    EXPECT_EQ(addonlib::QuantityToSplit(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Leading zeros are allowed, so "012" is 12, but zero itself is refused however it is written.
// 2147483648 is one past the 32-bit limit, and the twenty nines overflow even 64 bits. In the last
// row the literal is split because the hex escape would otherwise take in the digits of "12" as
// well.
INSTANTIATE_TEST_SUITE_P(Texts, QuantityToSplitTest,
                         ::testing::Values(QuantityCase{"12", 12}, QuantityCase{"1", 1}, QuantityCase{"  12  ", 12},
                                           QuantityCase{"\t7\n", 7}, QuantityCase{"012", 12},
                                           QuantityCase{"2147483647", 2147483647},
                                           QuantityCase{"2147483648", std::nullopt},
                                           QuantityCase{"99999999999999999999", std::nullopt},
                                           QuantityCase{"0", std::nullopt}, QuantityCase{"000", std::nullopt},
                                           QuantityCase{"", std::nullopt}, QuantityCase{"   ", std::nullopt},
                                           QuantityCase{"12abc", std::nullopt}, QuantityCase{"1 2", std::nullopt},
                                           QuantityCase{"1,5", std::nullopt}, QuantityCase{"1.5", std::nullopt},
                                           QuantityCase{"12.0", std::nullopt}, QuantityCase{"1e2", std::nullopt},
                                           QuantityCase{"+3", std::nullopt}, QuantityCase{"-3", std::nullopt},
                                           QuantityCase{"0x10", std::nullopt},
                                           QuantityCase{"\xd9\xa3", std::nullopt} /* an Arabic-Indic three */,
                                           // Only the blanks the leading-number rule skips: it reads these as 0.
                                           QuantityCase{"\v8", std::nullopt},
                                           QuantityCase{"\xc2\xa0"
                                                        "12",
                                                        std::nullopt}));

struct RoundCase
{
    double value;
    std::optional<qint32> expected;
};

class RoundTest : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundTest, RoundsHalvesToEvenAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(RoundToInt32(GetParam().value), GetParam().expected);
}

// The range is judged after rounding. 2147483647.5 goes to the even 2147483648 and is refused,
// while -2147483648.5 goes to the even -2147483648 and still fits; -2147483648.6 rounds one
// further and does not. The lowest value is spelled -2147483647 - 1 because 2147483648 by itself
// is too large for an int.
INSTANTIATE_TEST_SUITE_P(Values, RoundTest,
                         ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                                           RoundCase{10.5, 10}, RoundCase{11.5, 12}, RoundCase{10.4, 10},
                                           RoundCase{10.6, 11}, RoundCase{0.5, 0}, RoundCase{2147483647.0, 2147483647},
                                           RoundCase{2147483647.4, 2147483647}, RoundCase{2147483647.5, std::nullopt},
                                           RoundCase{-2147483648.0, -2147483647 - 1},
                                           RoundCase{-2147483649.0, std::nullopt}, RoundCase{1e12, std::nullopt},
                                           RoundCase{0.0, 0}, RoundCase{-0.0, 0}, RoundCase{42.0, 42},
                                           RoundCase{-42.0, -42}, RoundCase{-2147483648.4, -2147483647 - 1},
                                           RoundCase{-2147483648.5, -2147483647 - 1},
                                           RoundCase{-2147483648.6, std::nullopt},
                                           RoundCase{std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                                           RoundCase{std::numeric_limits<double>::infinity(), std::nullopt}));

} // namespace
