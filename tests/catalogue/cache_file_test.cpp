#include "catalogue/cache_file.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using catalogue::CacheFile;

// The file's identity on the disk: a file put in place by a rename is another file, whatever it holds.
std::optional<ino_t> Inode(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

struct WriteCase
{
    const char* name;
    std::optional<QByteArray> old;  // none: no file yet
    std::vector<QByteArray> writes; // in the sizes the load's buffer would give them
    bool unchanged;                 // the old file is left as it was
};

class CacheFileTest : public ::testing::TestWithParam<WriteCase>
{
protected:
    testing_support::TestEnvironment m_env;
    QString m_path = m_env.path(QStringLiteral("cache.dta"));
};

TEST_P(CacheFileTest, HoldsWhatWasWrittenAndIsReplacedOnlyWhenItDiffers)
{
    const WriteCase& c = GetParam();
    if (c.old) {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*c.old);
    }
    const std::optional<ino_t> before = Inode(m_path);
    QByteArray expected;
    for (const QByteArray& part : c.writes)
        expected += part;

    CacheFile cache(m_path);
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    for (const QByteArray& part : c.writes)
        ASSERT_EQ(cache.write(part), part.size());
    ASSERT_TRUE(cache.commit());

    EXPECT_EQ(cache.unchanged(), c.unchanged);
    EXPECT_EQ(Content(m_path), expected);
    if (c.unchanged)
        EXPECT_EQ(Inode(m_path), before);
    else
        EXPECT_NE(Inode(m_path), before);
    // Nothing is left beside the cache.
    EXPECT_EQ(QDir(m_env.path(QString())).entryList({QStringLiteral("cache.dta*")}, QDir::Files),
              QStringList{QStringLiteral("cache.dta")});
}

const QByteArray kLines = QByteArrayLiteral("\"A\",\"1\",\"B\",\"A^\"\r\n\"C\",\"2\",\"D\",\"C^\"\r\n");

INSTANTIATE_TEST_SUITE_P(
    Catalogue, CacheFileTest,
    ::testing::Values(
        WriteCase{"NoFileYet", std::nullopt, {kLines}, false}, WriteCase{"SameInOneWrite", kLines, {kLines}, true},
        WriteCase{"SameInUnevenWrites", kLines, {kLines.left(5), kLines.mid(5, 20), kLines.mid(25)}, true},
        WriteCase{"BothEmpty", QByteArray(), {}, true},
        // The bytes before the first difference come from the old file, the rest from the writes.
        WriteCase{"DiffersInTheSecondWrite", kLines, {kLines.left(10), QByteArray("X") + kLines.mid(11)}, false},
        WriteCase{"DiffersInTheFirstByte", kLines, {QByteArray("!") + kLines.mid(1)}, false},
        WriteCase{"ShorterThanTheOldFile", kLines, {kLines.left(20)}, false},
        WriteCase{"LongerThanTheOldFile", kLines.left(20), {kLines}, false},
        WriteCase{"NothingWhereTheOldFileHadLines", kLines, {}, false}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

// A load stopped half-way leaves the cache of the last complete load, whether or not it had begun a new file.
TEST(CacheFileCancelTest, CancelledWritingLeavesTheOldFile)
{
    testing_support::TestEnvironment env;
    const QString path = env.path(QStringLiteral("cache.dta"));
    for (const QByteArray& written : {kLines.left(12), QByteArray("different")}) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kLines);
        }
        const std::optional<ino_t> before = Inode(path);
        {
            CacheFile cache(path);
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
            ASSERT_EQ(cache.write(written), written.size());
            cache.cancelWriting();
        }
        EXPECT_EQ(Content(path), kLines);
        EXPECT_EQ(Inode(path), before);
        EXPECT_EQ(QDir(env.path(QString())).entryList({QStringLiteral("cache.dta*")}, QDir::Files).size(), 1);
    }
}

// A cache that cannot be written is known at open, before a load writes anything, as with a plain file.
TEST(CacheFileCancelTest, OpenFailsWhenThereIsNoFileAndNoneCanBeMade)
{
    testing_support::TestEnvironment env;
    CacheFile cache(env.path(QStringLiteral("no such folder/cache.dta")));
    EXPECT_FALSE(cache.open(QIODevice::WriteOnly));
}

} // namespace
