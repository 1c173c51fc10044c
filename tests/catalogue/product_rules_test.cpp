/*
 * Holds the rules that turn a product's code, description and field text into the four columns of
 * a row to tables of examples, along with the containers that keep the rows. The rules can be
 * reached through QString (ParseSplitInfo, BuildProductRow, CodesOfRow) and through UTF-8 bytes
 * (RowBuilder, ProductRowTable), and the parameterized tests feed a case to both and compare. Data
 * runs from field text to a parsed factor and child code, then to a built row, then into a table
 * and back out as the codes it came from. A RowBuilder has to parse a field before its factor,
 * child code or four-argument build is used. Tables and catalogues count rows from 1, and number 0
 * stands for the empty row or entry.
 */
#include "catalogue/product_catalogue.h"
#include "catalogue/row_rules.h"
#include "support/recording_reporter.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace catalogue;

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// Takes the length from the view, which need not end in a zero byte, and copies the bytes, so the
// QString stays good after the builder or table behind the view has changed.
QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

struct SplitInfoCase
{
    // Also becomes the last part of the test's name through the generator at the end of the suite,
    // so it may hold letters, digits and underscores and must be unique within the suite.
    const char* name;
    QString fieldText;
    // No value means that the field text has to be rejected.
    std::optional<SplitInfo> expected;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SplitInfoCase& c, std::ostream* out)
{
    *out << c.name;
}

class SplitInfoRules : public ::testing::TestWithParam<SplitInfoCase>
{
};

// Runs a field text through the QString parser first and then uses that result as the yardstick
// for the byte filter and the byte parser.
TEST_P(SplitInfoRules, AcceptOrRejectTheFieldText)
{
    const SplitInfoCase& c = GetParam();
    const std::optional<SplitInfo> parsed = ParseSplitInfo(c.fieldText);
    // Has to be an ASSERT: the comparisons below dereference both optionals after testing only the
    // parsed one, so a mismatch must end the test here.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.fieldText.toStdString();
    if (parsed) {
        EXPECT_EQ(parsed->factorText, c.expected->factorText);
        EXPECT_EQ(parsed->childCode, c.expected->childCode);
    }

    // A load reads the field's bytes, and a field without an x not at all; both must agree.
    const std::string field = Utf8(c.fieldText);
    // The filter is tested in one direction. A field it turns away must be one the parser rejects,
    // but a field it lets through may still be rejected by the parser.
    if (!MayHoldSplitInfo(field)) {
        EXPECT_FALSE(parsed);
    }
    RowBuilder builder;
    // The field is a named string that lives to the end of the test, so the factor and child code
    // can be read below even if the builder refers to its bytes.
    ASSERT_EQ(builder.parse(field), parsed.has_value());
    if (parsed) {
        EXPECT_EQ(Text(builder.factorText()), parsed->factorText);
        EXPECT_EQ(Text(builder.childCode()), parsed->childCode);
    }
}

// Decodes the literals as UTF-8, so an expected child code such as CAFé compares by character with
// the parsed one.
SplitInfo accepted(const char* factor, const char* child)
{
    return {QString::fromUtf8(factor), QString::fromUtf8(child)};
}

// The first x divides the field, so 6X6X gives factor 6 and child 6X, and in 6 x axe the later x
// belongs to the child. The factor must already stand in its plain form: 012, 12.0, +12, 1E2 and
// .5 are numbers, yet they are rejected because they would be written differently. Fifteen digits
// pass and sixteen do not, which also rules out 62.99999999999999. Blanks around either part are
// dropped, and an empty child code is accepted while an empty factor is not.
INSTANTIATE_TEST_SUITE_P(
    FieldTexts, SplitInfoRules,
    ::testing::Values(SplitInfoCase{"NoBlanks", u"12XEACH"_qs, accepted("12", "EACH")},
                      SplitInfoCase{"BlanksAroundTheX", u"12 x EACH"_qs, accepted("12", "EACH")},
                      SplitInfoCase{"LowerCaseWithBlanksAround", u"   12x each  "_qs, accepted("12", "EACH")},
                      SplitInfoCase{"LargerFactor", u"250 X BOX"_qs, accepted("250", "BOX")},
                      SplitInfoCase{"OnlyTheFirstXCounts", u"6X6X"_qs, accepted("6", "6X")},
                      SplitInfoCase{"ChildCodeHoldingAnX", u"6 x axe"_qs, accepted("6", "AXE")},
                      SplitInfoCase{"EmptyChildCode", u"12X"_qs, accepted("12", "")},
                      SplitInfoCase{"FractionalFactor", u"0.5XHALF"_qs, accepted("0.5", "HALF")},
                      // Written back in plain form, these read back as themselves.
                      SplitInfoCase{"HundredThousand", u"100000 x EACH"_qs, accepted("100000", "EACH")},
                      SplitInfoCase{"FifteenDigits", u"123456789012345 x EACH"_qs, accepted("123456789012345", "EACH")},
                      SplitInfoCase{"SixteenDigits", u"1234567890123456 x EACH"_qs, std::nullopt},
                      SplitInfoCase{"BinaryNoise", u"62.99999999999999 x EACH"_qs, std::nullopt},
                      // Only the letters a to z are upper-cased, as the company data folds codes.
                      SplitInfoCase{"AccentedChildCode", u"6 x café"_qs, accepted("6", "CAFé")},
                      SplitInfoCase{"SharpS", u"2 x maß"_qs, accepted("2", "MAß")},
                      SplitInfoCase{"XFirst", u"X12"_qs, std::nullopt}, SplitInfoCase{"NoX", u"EACH"_qs, std::nullopt},
                      SplitInfoCase{"Empty", QString(), std::nullopt},
                      SplitInfoCase{"OnlyBlanks", u"    "_qs, std::nullopt},
                      SplitInfoCase{"BlanksBeforeTheX", u"   X EACH"_qs, std::nullopt},
                      SplitInfoCase{"ZeroFactor", u"0XEACH"_qs, std::nullopt},
                      SplitInfoCase{"LeadingZero", u"012XEACH"_qs, std::nullopt},
                      SplitInfoCase{"TrailingFractionalZero", u"12.0XEACH"_qs, std::nullopt},
                      SplitInfoCase{"WordsAfterTheNumber", u"12 PCS X EACH"_qs, std::nullopt},
                      SplitInfoCase{"LettersJoinedToTheNumber", u"12PCSXEACH"_qs, std::nullopt},
                      SplitInfoCase{"PlusSign", u"+12XEACH"_qs, std::nullopt},
                      SplitInfoCase{"Exponent", u"1E2XEACH"_qs, std::nullopt},
                      SplitInfoCase{"NegativeFactor", u"-12XEACH"_qs, std::nullopt},
                      SplitInfoCase{"NoLeadingDigit", u".5XEACH"_qs, std::nullopt},
                      SplitInfoCase{"NotANumber", u"ABCXEACH"_qs, std::nullopt},
                      // Tabs and line ends are blanks to the rules; other control characters are not.
                      SplitInfoCase{"TabsAndLineEnds", u"\t 12\tx\vEACH \r\n"_qs, accepted("12", "EACH")},
                      SplitInfoCase{"FormFeedAroundTheChild", u"2 x\f each\f"_qs, accepted("2", "EACH")},
                      SplitInfoCase{"UnitSeparatorBeforeTheFactor",
                                    u"\x1f"
                                    u"12 x EACH"_qs,
                                    std::nullopt},
                      SplitInfoCase{"UnitSeparatorInTheChild", u"12 x EA\x1f"_qs, accepted("12", "EA\x1f")},
                      SplitInfoCase{"NoBreakSpaceAroundTheFactor", u"\u00a012\u00a0x EACH"_qs, accepted("12", "EACH")}),
    [](const ::testing::TestParamInfo<SplitInfoCase>& param) { return std::string(param.param.name); });

// German writes the decimal sign as a comma and groups digits with a dot, so a parser that
// followed the default locale could misread 0.5 or refuse it.
TEST(SplitInfoLocale, FractionalFactorIsAcceptedUnderACommaLocale)
{
    // A default-constructed QLocale is a copy of the current default, taken before the next line
    // replaces it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<SplitInfo> parsed = ParseSplitInfo(u"0.5 x half"_qs);
    // The default locale belongs to the whole process. It is put back before the ASSERT, which
    // returns on failure and would otherwise leave the German locale to the tests that run later.
    QLocale::setDefault(previous);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->factorText, u"0.5");
}

struct RowCase
{
    const char* name;
    QString code;
    QString description;
    QString fieldText;
    // No value means that no description was found for the child, and ToText is then the bare
    // child code. With a value it becomes code and description, as in EACH - Single widget.
    std::optional<QString> childDescription;
    // Decides whether the upper-cased description follows the caret in SearchKey. When false the
    // key still ends in the caret, as in CASE12^.
    bool searchDescriptions;
    ProductRow expected;
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisplayTexts : public ::testing::TestWithParam<RowCase>
{
};

// Builds the row from QStrings and checks it column by column, so that a failure names the column,
// then builds it from bytes and compares it with that row as a whole.
TEST_P(DisplayTexts, RowColumnsFollowTheRecord)
{
    const RowCase& c = GetParam();
    const std::optional<SplitInfo> parsed = ParseSplitInfo(c.fieldText);
    // The parsed value is dereferenced in the next statement, so a case whose field text is not
    // accepted must stop here.
    ASSERT_TRUE(parsed);
    const ProductRow row = BuildProductRow(c.code, c.description, *parsed, c.childDescription, c.searchDescriptions);
    EXPECT_EQ(row.FromText, c.expected.FromText);
    EXPECT_EQ(row.Factor, c.expected.Factor);
    EXPECT_EQ(row.ToText, c.expected.ToText);
    EXPECT_EQ(row.SearchKey, c.expected.SearchKey);

    // The same row built from the bytes, as a load builds the rows.
    const std::string code = Utf8(c.code);
    const std::string description = Utf8(c.description);
    const std::string field = Utf8(c.fieldText);
    // Owns the bytes of the child description. The optional view passed to build points into this
    // string, so it must be a named variable that outlives the call.
    const std::optional<std::string> child =
        c.childDescription ? std::optional<std::string>(Utf8(*c.childDescription)) : std::nullopt;
    RowBuilder builder;
    // The build call below is given neither factor nor child code; it takes both from this parse.
    ASSERT_TRUE(builder.parse(field));
    const auto& columns = builder.build(
        code, description, child ? std::optional<std::string_view>(*child) : std::nullopt, c.searchDescriptions);
    // The columns come in the order FromText, Factor, ToText, SearchKey, the same order as the
    // members of ProductRow. The extra parentheses keep the macro from splitting the braces at
    // their commas.
    EXPECT_EQ((ProductRow{Text(columns[0]), Text(columns[1]), Text(columns[2]), Text(columns[3])}), row);
}

// In ChildFound, CASE12 with its description and 12 x EACH becomes CASE12 - Case of 12 widgets (12
// x EACH), and the key becomes CASE12^CASE OF 12 WIDGETS. The field's own spacing does not
// survive: 12XEACH gives the same suffix. The parent code is trimmed but keeps its case, while the
// child code has its letters a to z upper-cased, so été becomes éTé. The description in the key is
// upper-cased by the full Unicode rules, so Straße becomes STRASSE. A double quote in a
// description turns into two single quotes in the display texts and in the key alike.
INSTANTIATE_TEST_SUITE_P(
    Records, DisplayTexts,
    ::testing::Values(
        RowCase{"ChildFound",
                u"CASE12"_qs,
                u"Case of 12 widgets"_qs,
                u"12 x EACH"_qs,
                u"Single widget"_qs,
                true,
                {u"CASE12 - Case of 12 widgets (12 x EACH)"_qs, u"12"_qs, u"EACH - Single widget"_qs,
                 u"CASE12^CASE OF 12 WIDGETS"_qs}},
        RowCase{"ChildNotAStockCode",
                u"CASE12"_qs,
                u"Case of 12 widgets"_qs,
                u"12XEACH"_qs,
                std::nullopt,
                true,
                {u"CASE12 - Case of 12 widgets (12 x EACH)"_qs, u"12"_qs, u"EACH"_qs, u"CASE12^CASE OF 12 WIDGETS"_qs}},
        RowCase{"DescriptionsNotSearched",
                u"CASE12"_qs,
                u"Case of 12 widgets"_qs,
                u"12XEACH"_qs,
                u"Single widget"_qs,
                false,
                {u"CASE12 - Case of 12 widgets (12 x EACH)"_qs, u"12"_qs, u"EACH - Single widget"_qs, u"CASE12^"_qs}},
        RowCase{"InchMarksBecomeTwoSingleQuotes",
                u"PIPE2"_qs,
                u"Pipe 2\" wide, 6\" long"_qs,
                u"6XPIPE2S"_qs,
                u"Pipe 2\" single"_qs,
                true,
                {u"PIPE2 - Pipe 2'' wide, 6'' long (6 x PIPE2S)"_qs, u"6"_qs, u"PIPE2S - Pipe 2'' single"_qs,
                 u"PIPE2^PIPE 2'' WIDE, 6'' LONG"_qs}},
        RowCase{"CodeAndDescriptionsTrimmedCodeCaseKept",
                u"  Case12 "_qs,
                u"  Case of 12  "_qs,
                u"12 x each"_qs,
                u"  Single  "_qs,
                true,
                {u"Case12 - Case of 12 (12 x EACH)"_qs, u"12"_qs, u"EACH - Single"_qs, u"Case12^CASE OF 12"_qs}},
        RowCase{"EmptyChildCode",
                u"CASE12"_qs,
                u"Case"_qs,
                u"12X"_qs,
                std::nullopt,
                true,
                {u"CASE12 - Case (12 x )"_qs, u"12"_qs, QString(), u"CASE12^CASE"_qs}},
        RowCase{"AccentedDescriptionUpperCased",
                u"CAFE6"_qs,
                u"Café crème"_qs,
                u"6XCAFE"_qs,
                std::nullopt,
                true,
                {u"CAFE6 - Café crème (6 x CAFE)"_qs, u"6"_qs, u"CAFE"_qs, u"CAFE6^CAFÉ CRÈME"_qs}},
        RowCase{"BlanksOfEveryKindTrimmed",
                u"\tCase12\r\n"_qs,
                u"\v Case \"of\" 12\f"_qs,
                u"12 x each"_qs,
                u"\t\"Single\"\t"_qs,
                true,
                {u"Case12 - Case ''of'' 12 (12 x EACH)"_qs, u"12"_qs, u"EACH - ''Single''"_qs,
                 u"Case12^CASE ''OF'' 12"_qs}},
        // Blanks beyond ASCII are trimmed and letters beyond ASCII upper-cased as QString does, one letter into
        // two where its upper case is two; the codes keep theirs.
        RowCase{"TextsBeyondAscii",
                u"\u3000Café\u00a0"_qs,
                u"\u2003Straße, \"große\" ﬁsh – Ελλάδα ΐ\u2029"_qs,
                u"\u00a02\u2002x été\u00a0"_qs,
                u"\u00a0Été ☀\u00a0"_qs,
                true,
                {u"Café - Straße, ''große'' ﬁsh – Ελλάδα ΐ (2 x éTé)"_qs, u"2"_qs, u"éTé - Été ☀"_qs,
                 u"Café^STRASSE, ''GROSSE'' FISH \u2013 \u0395\u039b\u039b\u0386\u0394\u0391 \u0399\u0308\u0301"_qs}},
        RowCase{"QuotesOnly",
                u"Q"_qs,
                u"\"\""_qs,
                u"2XC"_qs,
                u"\""_qs,
                false,
                {u"Q - '''' (2 x C)"_qs, u"2"_qs, u"C - ''"_qs, u"Q^"_qs}}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

// The parent code is trimmed and its letters a to z are upper-cased before it is compared with the
// child code, which parsing has already treated in the same way.
TEST(SplitsIntoItself, WhenTheChildIsTheParentsOwnRecord)
{
    const SplitInfo self = *ParseSplitInfo(u"2 x self"_qs);
    EXPECT_TRUE(SplitsIntoItself(u"SELF"_qs, self));
    EXPECT_TRUE(SplitsIntoItself(u" self "_qs, self));
    EXPECT_FALSE(SplitsIntoItself(u"SELF2"_qs, self));
    // "é" and "É" are two records to the company data.
    EXPECT_FALSE(SplitsIntoItself(u"CAFÉ"_qs, *ParseSplitInfo(u"2 x café"_qs)));
    // Folding turns cAFé into CAFé, which is what parsing makes of café. The CAFÉ above keeps its
    // capital É and so stays a different code.
    EXPECT_TRUE(SplitsIntoItself(u"cAFé"_qs, *ParseSplitInfo(u"2 x café"_qs)));

    // The same by the bytes of the codes.
    RowBuilder builder;
    // The child code that the calls below compare with comes from this parse.
    ASSERT_TRUE(builder.parse("2 x self"));
    EXPECT_TRUE(builder.splitsIntoItself("SELF"));
    EXPECT_TRUE(builder.splitsIntoItself("\t self \r"));
    EXPECT_FALSE(builder.splitsIntoItself("SELF2"));
    // SEL is the start of SELF and SELF2 goes on past it, so the two checks together demand equal
    // length as well as equal bytes.
    EXPECT_FALSE(builder.splitsIntoItself("SEL"));
}

// The rules trim and upper-case UTF-8 themselves; QString is the reference they are held to, for every character.
TEST(RowRulesUtf8, TrimAndUpperCaseEveryCharacterAsQStringDoes)
{
    // One instance serves the whole loop, so a result it kept for an earlier character would show
    // up as a mismatch if it were given back for a later one.
    UpperCaser upper;
    std::string bytes;
    std::string ours;
    // Covers the Unicode range from U+0001 to its last code point; the zero character is left out.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of UTF-16 pairs and not characters, so they have no valid UTF-8
        // form to compare.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // Characters above U+FFFF become two QChars here, which toUpper treats as one character.
        const QString character = QString::fromUcs4(&c, 1);
        bytes = Utf8(character);
        // append adds to the end of the string, so the previous result has to be cleared first.
        ours.clear();
        upper.append(ours, bytes);
        // An ASSERT, so that the first wrong character ends the loop instead of reporting what
        // could be over a million of them.
        ASSERT_EQ(ours, Utf8(character.toUpper())) << "U+" << std::hex << static_cast<unsigned>(c);
        // Asked again, from what was kept of the first time.
        ours.clear();
        upper.append(ours, bytes);
        ASSERT_EQ(ours, Utf8(character.toUpper())) << "U+" << std::hex << static_cast<unsigned>(c);
        // Puts the character on both sides of a letter to test both ends at once. A blank such as
        // U+00A0 must leave just the a, and any other character must leave the text as it is.
        const QString padded = character + u"a"_qs + character;
        ASSERT_EQ(Text(TrimmedUtf8(Utf8(padded))), padded.trimmed()) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    // Whole texts of letters of every length in UTF-8, the ASCII between them upper-cased in runs.
    const QString mixed = u"abc Straße ﬁ ΐ ǆ ﬃ 𐐨𐐩 Ωmega ὒ  end"_qs;
    ours.clear();
    // The upper case may differ in length from the input: ß becomes SS and ﬃ becomes FFI. The text
    // also has letters of two, three and four bytes next to ASCII, so a run that ended one byte
    // off would spoil its neighbour.
    upper.append(ours, Utf8(mixed));
    EXPECT_EQ(Text(ours), mixed.toUpper());
}

// Bytes that are not UTF-8 are read as QString reads them before the rules see them.
TEST(RowRulesUtf8, BytesThatAreNotUtf8BecomeWhatQStringReads)
{
    // Passed to each call as the place for a repaired text. It is declared outside the calls
    // because the result may refer to it.
    std::string fixed;
    EXPECT_EQ(ValidUtf8("plain", fixed), "plain");
    EXPECT_EQ(ValidUtf8("caf\xc3\xa9", fixed), "caf\xc3\xa9");
    // The byte FF does not occur in UTF-8, and C3 opens a two-byte character that the end of the
    // text cuts short, so both an impossible byte and an unfinished character are covered.
    const std::string_view bad = "ab\xff\xc3";
    // The expected bytes come from decoding with QString and encoding again, which puts Qt's
    // replacement character where the input cannot be read.
    EXPECT_EQ(ValidUtf8(bad, fixed), Utf8(QString::fromUtf8(bad.data(), static_cast<qsizetype>(bad.size()))));
}

struct CodesCase
{
    const char* name;
    QString parent;
    QString description;
    QString fieldText;
    std::optional<QString> childDescription;
    bool searchDescriptions;
    // The codes as the row holds them, so the child is in its upper-cased form: A - B (6 x A in
    // the field is expected back as A - B (6 X A.
    RowCodes expected;
};

void PrintTo(const CodesCase& c, std::ostream* out)
{
    *out << c.name;
}

class CodesOfRows : public ::testing::TestWithParam<CodesCase>
{
};

// Whatever the codes and descriptions hold, the row gives back the codes it was built from.
TEST_P(CodesOfRows, AreTheCodesTheRowWasBuiltFrom)
{
    const CodesCase& c = GetParam();
    const std::optional<SplitInfo> info = ParseSplitInfo(c.fieldText);
    // The parsed value is dereferenced from here on, so a case with an unacceptable field text
    // must stop here.
    ASSERT_TRUE(info);
    const ProductRow row = BuildProductRow(c.parent, c.description, *info, c.childDescription, c.searchDescriptions);
    EXPECT_EQ(CodesOfRow(row), c.expected) << row.FromText.toStdString() << " | " << row.ToText.toStdString();
    // The same codes from the table's UTF-8.
    ProductRowTable table;
    // The first row appended has number 1, the number the lookups below ask for.
    table.append(row);
    const std::optional<RowCodeViews> views = CodesOfRow(table, 1);
    ASSERT_TRUE(views);
    EXPECT_EQ(views->parent, c.expected.parent.toStdString());
    EXPECT_EQ(views->child, c.expected.child.toStdString());

    // A row built from its values keeps them, and makes the end of its FromText from them: the same row.
    RowBuilder builder;
    // Kept in a variable because it is used twice: as an argument of build and for the size handed
    // to appendBuilt.
    const std::string child = Utf8(info->childCode);
    const std::optional<std::string> childDescription =
        c.childDescription ? std::optional<std::string>(Utf8(*c.childDescription)) : std::nullopt;
    // This form of build is given the factor and the child code directly, so no parse comes before
    // it.
    const std::array<std::string_view, 4>& columns = builder.build(
        Utf8(c.parent), Utf8(c.description), Utf8(info->factorText), child,
        childDescription ? std::optional<std::string_view>(*childDescription) : std::nullopt, c.searchDescriptions);
    ProductRowTable built;
    // The sizes are in bytes and tell the table where the codes lie in the columns. The parent's
    // size is asked of the builder because build trims the code, so the text passed in may be
    // longer than the one in the row.
    built.appendBuilt(columns, {builder.parentCodeSize(), child.size()});
    EXPECT_EQ(built.row(1), row);
    // Compares the bytes of the text the table puts together again with those the builder made,
    // and not just the decoded row.
    EXPECT_EQ(built.utf8(1, Column::FromText), columns[0]);
    EXPECT_EQ(built.codesText(1), c.expected);
}

// No single column settles where a code ends. BOX - 6 - Six (6 x EACH) cut at its first separator
// would give the parent BOX, but the key starts with BOX - 6 and a caret. A ToText of BOX - 6
// could be the code BOX described as 6, until (6 x BOX - 6) at the end of FromText shows that the
// whole text is the code. Carets are no surer: the key of A^B starts with A^B^, so its first caret
// lies inside the code.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodesOfRows,
    ::testing::Values(
        CodesCase{"Plain", u"CASE12"_qs, u"Case"_qs, u"12 x EACH"_qs, u"Single"_qs, true, {u"CASE12"_qs, u"EACH"_qs}},
        CodesCase{
            "ChildNotFound", u"CASE12"_qs, u"Case"_qs, u"12 x EACH"_qs, std::nullopt, true, {u"CASE12"_qs, u"EACH"_qs}},
        CodesCase{"ParentHoldingASeparator",
                  u"BOX - 6"_qs,
                  u"Six"_qs,
                  u"6 x EACH"_qs,
                  u"One"_qs,
                  true,
                  {u"BOX - 6"_qs, u"EACH"_qs}},
        CodesCase{"ChildHoldingASeparatorFound",
                  u"BOX"_qs,
                  u"Box"_qs,
                  u"6 x BOX - 6"_qs,
                  u"Six"_qs,
                  true,
                  {u"BOX"_qs, u"BOX - 6"_qs}},
        CodesCase{"ChildHoldingASeparatorNotFound",
                  u"BOX"_qs,
                  u"Box"_qs,
                  u"6 x BOX - 6"_qs,
                  std::nullopt,
                  false,
                  {u"BOX"_qs, u"BOX - 6"_qs}},
        CodesCase{"DescriptionsHoldingSeparatorsAndTheSuffix",
                  u"CASE"_qs,
                  u"Case - of (12 x EACH) - big"_qs,
                  u"12 x EACH"_qs,
                  u"One - single"_qs,
                  true,
                  {u"CASE"_qs, u"EACH"_qs}},
        CodesCase{"CaretInTheParentCode", u"A^B"_qs, u"Caret"_qs, u"2 x C"_qs, u"See"_qs, true, {u"A^B"_qs, u"C"_qs}},
        CodesCase{"CaretInTheDescriptionsNotSearched",
                  u"A"_qs,
                  u"x^y - z"_qs,
                  u"2 x C"_qs,
                  u"See"_qs,
                  false,
                  {u"A"_qs, u"C"_qs}},
        // Texts arranged to look like the end of FromText: the child code is upper-cased, so it never holds the
        // " x " of the texts around it, and only its own reading fits.
        CodesCase{"ChildCodeMimickingTheEnd",
                  u"P"_qs,
                  u"D"_qs,
                  u"6 x A - B (6 x A"_qs,
                  std::nullopt,
                  false,
                  {u"P"_qs, u"A - B (6 X A"_qs}},
        CodesCase{"ChildDescriptionMimickingTheEnd",
                  u"P"_qs,
                  u"D - B (6 x A"_qs,
                  u"6 x A"_qs,
                  u"B (6 x A"_qs,
                  false,
                  {u"P"_qs, u"A"_qs}},
        CodesCase{"EmptyChildCode", u"CASE12"_qs, u"Case"_qs, u"12X"_qs, std::nullopt, true, {u"CASE12"_qs, QString()}},
        CodesCase{
            "EmptyDescription", u"CASE12"_qs, QString(), u"0.5 x HALF"_qs, QString(), true, {u"CASE12"_qs, u"HALF"_qs}},
        // Characters of two and three bytes in UTF-8 shift every position the search compares.
        CodesCase{"TextsBeyondAscii",
                  u"CAFÉ-€"_qs,
                  u"Crème - brûlée (2 x ÉTÉ)"_qs,
                  u"2 x été - €"_qs,
                  u"Été - ☃"_qs,
                  true,
                  {u"CAFÉ-€"_qs, u"éTé - €"_qs}}),
    [](const ::testing::TestParamInfo<CodesCase>& param) { return std::string(param.param.name); });

// The first row is wholly empty, and the last has no separator between code and description. The
// others break one agreement each, so a lookup that skipped one comparison would return codes for
// that row.
TEST(CodesOfRow, ColumnsThatDoNotFitTogetherGiveNone)
{
    // A SearchKey of another code, a factor that is not the one in FromText, a ToText of another child.
    const ProductRow rows[] = {ProductRow{},
                               {u"A - a (2 x B)"_qs, u"2"_qs, u"B"_qs, u"C^"_qs},
                               {u"A - a (2 x B)"_qs, u"3"_qs, u"B"_qs, u"A^"_qs},
                               {u"A - a (2 x B)"_qs, u"2"_qs, u"D - d"_qs, u"A^"_qs},
                               {u"A (2 x B)"_qs, u"2"_qs, u"B"_qs, u"A^"_qs}};
    ProductRowTable table;
    for (const ProductRow& row : rows) {
        EXPECT_FALSE(CodesOfRow(row)) << row.FromText.toStdString();
        table.append(row);
        // After an append the filled count is also the number of the new row, so this asks for the
        // row just added.
        EXPECT_FALSE(CodesOfRow(table, table.filledRows())) << row.FromText.toStdString();
    }
    // Nor does a row the table does not hold.
    EXPECT_FALSE(CodesOfRow(table, table.filledRows() + 1));
}

// Blanks go from the ends only, those inside stay, and each double quote becomes two single
// quotes. The text \"Big\" 3\" pipe with blanks around it therefore comes out as ''Big'' 3'' pipe.
TEST(CleanDescription, TrimsAndReplacesEveryDoubleQuote)
{
    EXPECT_EQ(CleanDescription(u"  \"Big\" 3\" pipe  "_qs), u"''Big'' 3'' pipe");
    EXPECT_EQ(CleanDescription(u"plain"_qs), u"plain");
    EXPECT_EQ(CleanDescription(QString()), QString());
}

TEST(CountText, SingularOnlyForExactlyOne)
{
    EXPECT_EQ(CountText(0), u"There are 0 Splittable Products");
    EXPECT_EQ(CountText(1), u"There is 1 Splittable Product");
    EXPECT_EQ(CountText(2), u"There are 2 Splittable Products");
    EXPECT_EQ(CountText(25), u"There are 25 Splittable Products");
}

TEST(ProductRowTable, RowsOutsideTheFilledOnesAreEmpty)
{
    // The argument sets aside room for ten rows without filling any, so the allocated and filled
    // counts start out different.
    ProductRowTable table(10);
    EXPECT_EQ(table.allocatedRows(), 10);
    EXPECT_EQ(table.filledRows(), 0);
    table.append({u"A - a (1 x B)"_qs, u"1"_qs, u"B"_qs, u"A^"_qs});
    EXPECT_EQ(table.filledRows(), 1);
    EXPECT_EQ(table.row(1).Factor, u"1");
    // Rows 2 and 10 are allocated but not filled, 11 lies past the allocation, and 0 and -1 lie
    // before the first row. Reading any of them gives an empty row and no failure.
    for (qint32 r : {0, 2, 10, 11, -1})
        EXPECT_EQ(table.row(r), ProductRow{}) << r;

    table.append({u"C - c (2 x D)"_qs, u"2"_qs, u"D"_qs, u"C^C"_qs});
    // Allocating fewer rows than are filled drops those at the end: row 2 goes and row 1 must stay
    // as it was.
    table.setAllocatedRows(1);
    EXPECT_EQ(table.allocatedRows(), 1);
    EXPECT_EQ(table.row(1), (ProductRow{u"A - a (1 x B)"_qs, u"1"_qs, u"B"_qs, u"A^"_qs}));
    // The keys of the rows dropped go from the table's index with them.
    ASSERT_EQ(table.keys().size(), 2);
    // The two entries left are the empty entry 0 and the one for row 1, which is made of the row
    // number, a caret and the key A^.
    EXPECT_EQ(table.keys().entry(1), u"1^A^");
    table.setAllocatedRows(0);
    EXPECT_EQ(table.filledRows(), 0);
    // Entry 0 stays when the last row has gone, so an index without rows still has size 1.
    EXPECT_EQ(table.keys().size(), 1);
    EXPECT_EQ(table.row(1), ProductRow{});
}

// Codes and lines too long for a row's short places are kept in full, and read as every other row.
TEST(ProductRowTable, RowsTooLongForTheShortPlacesReadAsTheOthers)
{
    const std::string longCode(300, 'L');
    // A length of 300 does not fit in one byte and 70,000 does not fit in two, so a length cut
    // down to either size would read back wrong.
    const std::string longDescription(70'000, 'd');
    struct Values
    {
        std::string parent, description, factor, child, childDescription;
    };
    // Long values sit in rows 2 to 4, one kind in each: the parent code, the child code, and both
    // descriptions. Short rows stand before and after them, so a long row that disturbed its
    // neighbours would be noticed.
    const std::vector<Values> values{{"A", "Short", "2", "B", "Bee"},
                                     {longCode, "Long code", "3", "C", "Sea"},
                                     {"D", "Long child", "4", longCode, "Long"},
                                     {"E", longDescription, "5", "F", longDescription},
                                     {"G", "Short again", "6", "H", "Aitch"}};
    // Filled from the builder's columns with known code sizes, while the second table has to find
    // the codes in the finished texts. Both must answer alike.
    ProductRowTable built;
    ProductRowTable fromTexts;
    std::vector<ProductRow> rows;
    RowBuilder builder;
    for (const Values& v : values) {
        const std::array<std::string_view, 4>& columns =
            builder.build(v.parent, v.description, v.factor, v.child, v.childDescription, true);
        // The columns are copied to QStrings before the next turn of the loop uses the builder
        // again.
        rows.push_back({Text(columns[0]), Text(columns[1]), Text(columns[2]), Text(columns[3])});
        built.appendBuilt(columns, {builder.parentCodeSize(), v.child.size()});
        fromTexts.append(rows.back());
    }
    // Compares the first count rows of both tables with the expected values. A failing ASSERT in
    // here leaves the lambda and not the test, so the later checks still run.
    const auto check = [&](qint32 count) {
        for (const ProductRowTable* table : {&built, &fromTexts}) {
            ASSERT_EQ(table->filledRows(), count);
            for (qint32 r = 1; r <= count; ++r) {
                const Values& v = values[static_cast<std::size_t>(r - 1)];
                EXPECT_EQ(table->row(r), rows[static_cast<std::size_t>(r - 1)]) << r;
                const std::optional<RowCodeViews> codes = table->codes(r);
                ASSERT_TRUE(codes) << r;
                EXPECT_EQ(codes->parent, v.parent) << r;
                EXPECT_EQ(codes->child, v.child) << r;
            }
            // The row just past the count must read as empty, which after a cut shows that a
            // dropped row cannot be read any more.
            EXPECT_EQ(table->row(count + 1), ProductRow{});
        }
    };
    check(5);
    // Cuts off rows 4 and 5, the one with the long descriptions among them, and keeps the rows
    // with a long parent and a long child code.
    built.setAllocatedRows(3);
    fromTexts.setAllocatedRows(3);
    check(3);
    // Giving up spare room must not change what the remaining rows read as, so the same check runs
    // once more.
    built.shrinkToFit();
    check(3);
}

// The search index has one entry although there are no products. Neither row 0, which that entry
// stands for, nor row 1, which does not exist yet, can be selected.
TEST(ProductCatalogue, StartsWithOnlyTheEmptyRowAndEntry)
{
    const ProductCatalogue catalogue;
    EXPECT_EQ(catalogue.ProductCount(), 0);
    EXPECT_EQ(catalogue.ProductTable().allocatedRows(), 0);
    EXPECT_EQ(catalogue.searchIndex().size(), 1);
    EXPECT_EQ(catalogue.searchIndex().entry(0), QString());
    EXPECT_FALSE(catalogue.IsSelectable(0));
    EXPECT_FALSE(catalogue.IsSelectable(1));
}

TEST(ProductCatalogue, SearchIndexEntriesCarryTheirRowNumbers)
{
    ProductCatalogue catalogue;
    // The second row has a key without a description, so its entry ends in the caret: 2^BOX6^.
    catalogue.assign({{u"CASE12 - Case (12 x EACH)"_qs, u"12"_qs, u"EACH"_qs, u"CASE12^CASE"_qs},
                      {u"BOX6 - Box (6 x EACH)"_qs, u"6"_qs, u"EACH"_qs, u"BOX6^"_qs}});
    const SearchIndex& index = catalogue.searchIndex();
    ASSERT_EQ(catalogue.ProductCount(), 2);
    ASSERT_EQ(index.size(), 3);
    EXPECT_EQ(index.entry(0), QString());
    EXPECT_EQ(index.entry(1), u"1^CASE12^CASE");
    EXPECT_EQ(index.entry(2), u"2^BOX6^");
    // An entry number past the end gives an empty text, the same as entry 0.
    EXPECT_EQ(index.entry(3), QString());
    EXPECT_EQ(index.rowOfEntry(2), 2);
    EXPECT_EQ(index.rowOfEntry(0), 0);
    EXPECT_TRUE(catalogue.IsSelectable(2));
    EXPECT_FALSE(catalogue.IsSelectable(3));
}

} // namespace
