#include "addonlib/addon_state.h"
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
    testing_support::TestEnvironment env;
};

TEST_F(SettingsTest, NamedSettingReadsItsDefaultUntilWritten)
{
    EXPECT_EQ(ReadSetting(u"Crashed"_qs, u"N"_qs), u"N");
    EXPECT_TRUE(WriteSetting(u"Crashed"_qs, u"Y"_qs));
    EXPECT_EQ(ReadSetting(u"Crashed"_qs, u"N"_qs), u"Y");
}

TEST_F(SettingsTest, WrittenValueIsOnDiskAtOnce)
{
    // The file itself holds the value as soon as the call returns, as the next run after a crash would read it.
    ASSERT_TRUE(WriteSetting(u"Crashed"_qs, u"Y"_qs));
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs).fileName();
    QFile onDisk(file);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(onDisk.readAll().contains("Crashed=Y"));
}

TEST_F(SettingsTest, OptionValuesAreKeptPerExactDataPath)
{
    Lib().DataPath = u"/data/Acme"_qs;
    EXPECT_FALSE(LoadOptionValues());
    for (int i = 1; i <= 10; ++i)
        Lib().OptionValues[static_cast<size_t>(i)] = QString::number(i * 11);
    ASSERT_TRUE(SaveOptionValues());

    Lib().OptionValues.fill(QString());
    ASSERT_TRUE(LoadOptionValues());
    for (int i = 1; i <= 10; ++i) {
        // The split number is only ever stored alone, by whoever takes a number.
        EXPECT_EQ(Lib().OptionValues[static_cast<size_t>(i)], i == 6 ? QString() : QString::number(i * 11)) << i;
    }

    // Another company, and the same path in other letters, have none.
    Lib().DataPath = u"/data/ACME"_qs;
    EXPECT_FALSE(LoadOptionValues());
    EXPECT_TRUE(Lib().OptionValues[1].isEmpty());
    Lib().DataPath = u"/data/Other"_qs;
    EXPECT_FALSE(LoadOptionValues());
    EXPECT_TRUE(HasOptionValues(u"/data/Acme"_qs));
    EXPECT_FALSE(HasOptionValues(u"/data/ACME"_qs));
}

TEST_F(SettingsTest, OptionValuesSurviveARestartOfTheProgram)
{
    // A second process with the same settings folder sees what this one saved.
    Lib().DataPath = u"/data/Acme"_qs;
    Lib().OptionValues[5] = u"41"_qs;
    ASSERT_TRUE(SaveOptionValues());
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs).fileName();
    QProcess grep;
    grep.start(u"grep"_qs, {u"-c"_qs, u"Option5=41"_qs, file});
    ASSERT_TRUE(grep.waitForFinished());
    EXPECT_EQ(grep.readAllStandardOutput().trimmed(), QByteArray("1"));
}

TEST_F(SettingsTest, FirstUseDefaultsAreStoredAtOnce)
{
    Lib().DataPath = u"/data/New"_qs;
    ASSERT_FALSE(LoadOptionValues());
    EXPECT_TRUE(options::ApplyFirstUseDefaults());
    ASSERT_TRUE(LoadOptionValues());
    const OptionArray& o = Lib().OptionValues;
    EXPECT_EQ(o[1], u"CUSTOM_1");
    EXPECT_EQ(o[2], u"Y");
    EXPECT_EQ(o[3], u"Y");
    EXPECT_EQ(o[4], u"3");
    EXPECT_TRUE(o[5].isEmpty());
    EXPECT_TRUE(o[6].isEmpty());
    EXPECT_EQ(o[7], u"Y");
    EXPECT_TRUE(o[8].isEmpty());
    EXPECT_EQ(o[9], u"N");
    EXPECT_EQ(o[10], u"N");
    EXPECT_FALSE(options::ApplyFirstUseDefaults());
}

TEST_F(SettingsTest, OptionsStoredBeforeAutoSplitGetOnlyTheAutoSplitDefaults)
{
    Lib().DataPath = u"/data/Old"_qs;
    OptionArray& o = Lib().OptionValues;
    o[1] = u"CUSTOM_3"_qs;
    o[2] = u"N"_qs;
    o[4] = u"5"_qs;
    ASSERT_TRUE(SaveOptionValues());
    EXPECT_TRUE(options::ApplyFirstUseDefaults());
    ASSERT_TRUE(LoadOptionValues());
    EXPECT_EQ(o[1], u"CUSTOM_3");
    EXPECT_EQ(o[2], u"N");
    EXPECT_EQ(o[4], u"5");
    EXPECT_TRUE(o[3].isEmpty());
    EXPECT_EQ(o[9], u"N");
    EXPECT_EQ(o[10], u"N");
}

// Another program on the same company, writing straight into the settings store.
void StoreElsewhere(const QString& dataPath, int index, const QString& value)
{
    QSettings other(QSettings::NativeFormat, QSettings::UserScope, u"Brevane"_qs, u"Stock Split"_qs);
    other.setValue(u"OptionValues/"_qs + QString::fromLatin1(dataPath.toUtf8().toHex()) + u"/Option"_qs +
                       QString::number(index),
                   value);
    other.sync();
}

TEST_F(SettingsTest, ASaveWritesOnlyWhatThisProgramChangedAndNeverTheSplitNumber)
{
    Lib().DataPath = u"/data/Acme"_qs;
    OptionArray& o = Lib().OptionValues;
    o[1] = u"CUSTOM_1"_qs;
    o[2] = u"Y"_qs;
    o[3] = u"Y"_qs;
    o[6] = u"1"_qs;
    o[10] = u"N"_qs;
    ASSERT_TRUE(SaveOptionValues());
    ASSERT_TRUE(StoreOptionValue(6, u"1"_qs));
    ASSERT_TRUE(LoadOptionValues());

    // Meanwhile the command line splits twice and changes an option.
    StoreElsewhere(Lib().DataPath, 6, u"2"_qs);
    StoreElsewhere(Lib().DataPath, 10, u"Y"_qs);
    // This program changes one option of its own and saves, holding its old copies of the others.
    o[3] = u"N"_qs;
    ASSERT_TRUE(SaveOptionValues());
    // Saving again without a change writes nothing either.
    ASSERT_TRUE(SaveOptionValues());

    EXPECT_EQ(ReadStoredOptionValue(3, QString()), u"N");
    EXPECT_EQ(ReadStoredOptionValue(6, QString()), u"2");
    EXPECT_EQ(ReadStoredOptionValue(10, QString()), u"Y");
    EXPECT_EQ(ReadStoredOptionValue(2, QString()), u"Y");
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsReportedByName)
{
    Lib().DataPath = u"/data/Acme"_qs;
    const QString file = SettingsFilePath();
    // A folder where the settings file belongs: nobody can write it, the administrator neither.
    ASSERT_TRUE(QDir().mkpath(file));
    QString error;
    EXPECT_FALSE(StoreOptionValue(6, u"7"_qs, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    EXPECT_FALSE(SaveOptionValues());
}

TEST(FlagTest, OnlyCapitalYIsSet)
{
    EXPECT_TRUE(IsSet(u"Y"_qs));
    for (const QString& text : {u"y"_qs, u"yes"_qs, QString(), u"N"_qs, u" Y"_qs})
        EXPECT_FALSE(IsSet(text)) << text.toStdString();
}

} // namespace
