/*
 * Checks the text helpers on fixed inputs and the numbered-file functions on real files in a test
 * environment. A file number is taken with FreeFile, opened for output or input, used through
 * OpenFile and given back with CloseFile. The company name reader is shared by the whole process,
 * so the test that installs one removes it at the end.
 */
#include "addonlib/addon_state.h"
#include "addonlib/file_services.h"
#include "addonlib/text_services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace addonlib;

namespace {

TEST(CodeFromTextTest, TakesTheTrimmedTextBeforeTheFirstSeparator)
{
    EXPECT_EQ(CodeFromText(u"CASE12 - Case of 12 widgets (12 x EACH)"_qs), u"CASE12");
    // The first separator ends the code. It includes the blanks around the hyphen, which is why
    // "A-B" below stays whole.
    EXPECT_EQ(CodeFromText(u"  EACH - Single - widget"_qs), u"EACH");
    EXPECT_EQ(CodeFromText(u" EACH "_qs), u"EACH");
    EXPECT_EQ(CodeFromText(u"36"_qs), u"36");
    EXPECT_EQ(CodeFromText(u"A-B"_qs), u"A-B");
    EXPECT_EQ(CodeFromText(QString()), QString());
}

TEST(FormatFixedWidthTest, PadsWithZerosToTheWidth)
{
    EXPECT_EQ(FormatFixedWidth(1, 3), u"001");
    EXPECT_EQ(FormatFixedWidth(42, 3), u"042");
    EXPECT_EQ(FormatFixedWidth(999, 3), u"999");
    // A number too long for the width loses its leading digits, so numbers 1000 apart give the
    // same text.
    EXPECT_EQ(FormatFixedWidth(1234, 3), u"234");
    EXPECT_EQ(u"SPLIT"_qs + FormatFixedWidth(1, 3), u"SPLIT001");
}

TEST(GetFieldTest, ReturnsTheNthFieldOrEmpty)
{
    EXPECT_EQ(GetField(u"7^CASE12^CASE OF 12"_qs, 1, u"^"_qs), u"7");
    EXPECT_EQ(GetField(u"7^CASE12^CASE OF 12"_qs, 2, u"^"_qs), u"CASE12");
    // A field that is empty and one past the end both give an empty text, so a caller can't tell
    // them apart.
    EXPECT_EQ(GetField(u"7^CASE12^"_qs, 3, u"^"_qs), QString());
    EXPECT_EQ(GetField(u"7^CASE12^"_qs, 4, u"^"_qs), QString());
    EXPECT_EQ(GetField(u"plain"_qs, 1, u"^"_qs), u"plain");
}

TEST(DataCodeTest, IsShortStableAndDiffersByLetterCase)
{
    const QString a = DataCodeFor(u"/srv/Companies/Acme"_qs);
    EXPECT_EQ(a.size(), 8);
    EXPECT_EQ(a, DataCodeFor(u"/srv/Companies/Acme"_qs));
    EXPECT_NE(a, DataCodeFor(u"/srv/Companies/ACME"_qs));
}

TEST(DataPathTitleTest, FallsBackToTheFolderName)
{
    // An empty reader makes the title come from the last folder of the path, with or without a
    // closing slash.
    SetCompanyNameReader({});
    EXPECT_EQ(DataPathTitle(u"/srv/Companies/Acme"_qs), u"Acme");
    EXPECT_EQ(DataPathTitle(u"/srv/Companies/Acme/"_qs), u"Acme");
    SetCompanyNameReader([](const QString&) { return u"Acme Trading Ltd"_qs; });
    EXPECT_EQ(DataPathTitle(u"/srv/Companies/Acme"_qs), u"Acme Trading Ltd");
    SetCompanyNameReader({});
}

TEST(FileServicesTest, OutputReplacesEarlierContentAndInputReadsIt)
{
    testing_support::TestEnvironment env;
    const QString folder = CacheFolder(u"/any"_qs);
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(folder.startsWith(env.cacheFolder()));
    const QString file = folder + u"x.dta"_qs;

    const int n = FreeFile();
    ASSERT_TRUE(OpenForOutput(file, n));
    OpenFile(n)->write("long earlier content\r\n");
    CloseFile(n);
    // The second text is shorter on purpose: if opening did not clear the file, the tail of the
    // first would remain behind it.
    ASSERT_TRUE(OpenForOutput(file, n));
    OpenFile(n)->write("new\r\n");
    // While a number is open it must not be handed out again, or two files would share it.
    EXPECT_NE(FreeFile(), n);
    CloseFile(n);

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder + u"missing.dta"_qs));
    EXPECT_FALSE(FileExists(folder)); // a folder is not a file
    ASSERT_TRUE(OpenForInput(file, n));
    EXPECT_EQ(OpenFile(n)->readAll(), QByteArray("new\r\n"));
    CloseFile(n);
    // Once closed, the number has no file behind it, and the next open can use it again.
    EXPECT_EQ(OpenFile(n), nullptr);
    EXPECT_FALSE(OpenForInput(folder + u"missing.dta"_qs, n));
}

} // namespace
