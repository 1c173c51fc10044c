/*
 * Checks the settings store both through the library's functions and by looking at the stored file
 * directly. Option values move between the array in a CompanyContext and the store, filed under
 * the context's DataPath, so a test sets DataPath before it loads or saves. StoreElsewhere changes
 * the same store without touching the context, which shows whether a save overwrites values this
 * program did not change. The fixture is built anew for each of its tests, and the flag check at
 * the end needs none of it.
 */
#include "addonlib/company_context.h"
#include "addonlib/settings.h"
#include "options/option_defaults.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

using namespace addonlib;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // Declared first, so the environment is in place before the context is built and outlives it.
    testing_support::TestEnvironment env;
    CompanyContext company;
};

TEST_F(SettingsTest, NamedSettingReadsItsDefaultUntilWritten)
{
    EXPECT_EQ(ReadSetting(u"Crashed"_qs, u"N"_qs), u"N");
    EXPECT_TRUE(WriteSetting(u"Crashed"_qs, u"Y"_qs));
    // The same default is passed again, yet the stored value wins.
    EXPECT_EQ(ReadSetting(u"Crashed"_qs, u"N"_qs), u"Y");
}

TEST_F(SettingsTest, WrittenValueIsOnDiskAtOnce)
{
    // The file itself holds the value as soon as the call returns, as the next run after a crash would read it.
    ASSERT_TRUE(WriteSetting(u"Crashed"_qs, u"Y"_qs));
    // This object serves just to learn the file's name, so its format, scope and names must match
    // those the library uses. The search for "Crashed=Y" below relies on the native format being
    // plain INI text, as it is on Linux.
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs).fileName();
    QFile onDisk(file);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(onDisk.readAll().contains("Crashed=Y"));
}

TEST_F(SettingsTest, OptionValuesAreKeptPerExactDataPath)
{
    company.DataPath = u"/data/Acme"_qs;
    EXPECT_FALSE(LoadOptionValues(company));
    // Each value depends on the option's number, so option 5 holds 55 and a mix-up between two
    // options would show after loading.
    for (Option option : kAllOptions)
        company.OptionValues[option] = QString::number(OptionNumber(option) * 11);
    ASSERT_TRUE(SaveOptionValues(company));

    // Without this the checks could pass on the values left in the array from before the save.
    company.OptionValues.clear();
    ASSERT_TRUE(LoadOptionValues(company));
    for (Option option : kAllOptions) {
        // The split number is only ever stored alone, by whoever takes a number.
        EXPECT_EQ(company.OptionValues[option],
                  option == Option::SplitNumber ? QString() : QString::number(OptionNumber(option) * 11))
            << OptionNumber(option);
    }

    // Another company, and the same path in other letters, have none.
    company.DataPath = u"/data/ACME"_qs;
    EXPECT_FALSE(LoadOptionValues(company));
    // The array still held the first company's values before this load. A load that finds nothing
    // must empty it, or one company's options would be used for another.
    EXPECT_TRUE(company.OptionValues[addonlib::Option::SplitInfoField].isEmpty());
    company.DataPath = u"/data/Other"_qs;
    EXPECT_FALSE(LoadOptionValues(company));
    EXPECT_TRUE(HasOptionValues(u"/data/Acme"_qs));
    EXPECT_FALSE(HasOptionValues(u"/data/ACME"_qs));
}

TEST_F(SettingsTest, OptionValuesSurviveARestartOfTheProgram)
{
    // A second process with the same settings folder sees what this one saved.
    company.DataPath = u"/data/Acme"_qs;
    company.OptionValues[addonlib::Option::CachedProductCount] = u"41"_qs;
    ASSERT_TRUE(SaveOptionValues(company));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs).fileName();
    QProcess grep;
    // With -c grep prints the number of matching lines, so "1" means the value was written once,
    // under option number 5. Being another process, it can't see what this one merely holds in
    // memory.
    grep.start(u"grep"_qs, {u"-c"_qs, u"Option5=41"_qs, file});
    ASSERT_TRUE(grep.waitForFinished());
    EXPECT_EQ(grep.readAllStandardOutput().trimmed(), QByteArray("1"));
}

TEST_F(SettingsTest, FirstUseDefaultsAreStoredAtOnce)
{
    company.DataPath = u"/data/New"_qs;
    ASSERT_FALSE(LoadOptionValues(company));
    EXPECT_TRUE(options::ApplyFirstUseDefaults(company));
    // Loading again shows that the defaults reached the store and were not just set in the array.
    ASSERT_TRUE(LoadOptionValues(company));
    const OptionArray& o = company.OptionValues;
    EXPECT_EQ(o[addonlib::Option::SplitInfoField], u"CUSTOM_1");
    EXPECT_EQ(o[addonlib::Option::CacheProducts], u"Y");
    EXPECT_EQ(o[addonlib::Option::SearchDescriptions], u"Y");
    EXPECT_EQ(o[addonlib::Option::MinimumSearchLength], u"3");
    EXPECT_TRUE(o[addonlib::Option::CachedProductCount].isEmpty());
    EXPECT_TRUE(o[addonlib::Option::SplitNumber].isEmpty());
    EXPECT_EQ(o[addonlib::Option::CalculateCost], u"Y");
    EXPECT_TRUE(o[addonlib::Option::SignInChecked].isEmpty());
    EXPECT_EQ(o[addonlib::Option::UseFreeStock], u"N");
    EXPECT_EQ(o[addonlib::Option::UseReorderLevel], u"N");
    // With the defaults already stored there is nothing left to fill in, and the result says so.
    EXPECT_FALSE(options::ApplyFirstUseDefaults(company));
}

TEST_F(SettingsTest, OptionsStoredBeforeAutoSplitGetOnlyTheAutoSplitDefaults)
{
    company.DataPath = u"/data/Old"_qs;
    // A reference to the context's own array, so the checks after the load see the loaded values.
    OptionArray& o = company.OptionValues;
    o[addonlib::Option::SplitInfoField] = u"CUSTOM_3"_qs;
    o[addonlib::Option::CacheProducts] = u"N"_qs;
    o[addonlib::Option::MinimumSearchLength] = u"5"_qs;
    ASSERT_TRUE(SaveOptionValues(company));
    EXPECT_TRUE(options::ApplyFirstUseDefaults(company));
    ASSERT_TRUE(LoadOptionValues(company));
    EXPECT_EQ(o[addonlib::Option::SplitInfoField], u"CUSTOM_3");
    EXPECT_EQ(o[addonlib::Option::CacheProducts], u"N");
    EXPECT_EQ(o[addonlib::Option::MinimumSearchLength], u"5");
    // A first use would set this to "Y". Here the path already has stored values, so the missing
    // one is left empty and only the two options checked below are filled in.
    EXPECT_TRUE(o[addonlib::Option::SearchDescriptions].isEmpty());
    EXPECT_EQ(o[addonlib::Option::UseFreeStock], u"N");
    EXPECT_EQ(o[addonlib::Option::UseReorderLevel], u"N");
}

// Another program on the same company, writing straight into the settings store.
void StoreElsewhere(const QString& dataPath, Option option, const QString& value)
{
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs);
    // The path is stored as the hex of its UTF-8 bytes, because QSettings would treat its slashes
    // as group separators. "/data" becomes 2f64617461, and upper and lower case stay distinct. The
    // key must match the library's layout exactly, or the test would write where nobody reads.
    other.setValue(u"OptionValues/"_qs + QString::fromLatin1(dataPath.toUtf8().toHex()) + u"/Option"_qs +
                       QString::number(OptionNumber(option)),
                   value);
    // Writes the change out now, so that the program under test can meet it at its next save.
    other.sync();
}

TEST_F(SettingsTest, ASaveWritesOnlyWhatThisProgramChangedAndNeverTheSplitNumber)
{
    company.DataPath = u"/data/Acme"_qs;
    OptionArray& o = company.OptionValues;
    o[addonlib::Option::SplitInfoField] = u"CUSTOM_1"_qs;
    o[addonlib::Option::CacheProducts] = u"Y"_qs;
    o[addonlib::Option::SearchDescriptions] = u"Y"_qs;
    o[addonlib::Option::SplitNumber] = u"1"_qs;
    o[addonlib::Option::UseReorderLevel] = u"N"_qs;
    ASSERT_TRUE(SaveOptionValues(company));
    // Stored on its own because the save above leaves the split number out, though the array holds
    // one.
    ASSERT_TRUE(StoreOptionValue(company, addonlib::Option::SplitNumber, u"1"_qs));
    ASSERT_TRUE(LoadOptionValues(company));

    // Meanwhile the command line splits twice and changes an option.
    StoreElsewhere(company.DataPath, Option::SplitNumber, u"2"_qs);
    StoreElsewhere(company.DataPath, Option::UseReorderLevel, u"Y"_qs);
    // This program changes one option of its own and saves, holding its old copies of the others.
    o[addonlib::Option::SearchDescriptions] = u"N"_qs;
    ASSERT_TRUE(SaveOptionValues(company));
    // Saving again without a change writes nothing either.
    ASSERT_TRUE(SaveOptionValues(company));

    // Read from the store, not from the array. The array still holds "1" and "N" for the split
    // number and the reorder option, and writing those back would undo the other program's "2" and
    // "Y".
    EXPECT_EQ(ReadStoredOptionValue(company, Option::SearchDescriptions, QString()), u"N");
    EXPECT_EQ(ReadStoredOptionValue(company, addonlib::Option::SplitNumber, QString()), u"2");
    EXPECT_EQ(ReadStoredOptionValue(company, Option::UseReorderLevel, QString()), u"Y");
    EXPECT_EQ(ReadStoredOptionValue(company, Option::CacheProducts, QString()), u"Y");
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsReportedByName)
{
    company.DataPath = u"/data/Acme"_qs;
    const QString file = SettingsFilePath();
    // A folder where the settings file belongs: nobody can write it, the administrator neither.
    ASSERT_TRUE(QDir().mkpath(file));
    QString error;
    EXPECT_FALSE(StoreOptionValue(company, addonlib::Option::SplitNumber, u"7"_qs, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    EXPECT_FALSE(SaveOptionValues(company));
}

TEST(FlagTest, OnlyCapitalYIsSet)
{
    EXPECT_TRUE(IsSet(u"Y"_qs));
    // The comparison neither trims nor ignores case, so " Y" and "y" count as not set.
    for (const QString& text : {u"y"_qs, u"yes"_qs, QString(), u"N"_qs, u" Y"_qs})
        EXPECT_FALSE(IsSet(text)) << text.toStdString();
}

} // namespace
