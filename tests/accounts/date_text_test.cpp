// The store writes the dates and times of its postings (and the split journal those of its records) digit by digit
// rather than through Qt: the text must be the one Qt writes, to the character, whatever the time.

#include "accounts/object_model_support.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DateTextTest, IsTheTextQtWritesForEveryKindOfTime)
{
    std::vector<QDateTime> times{
        QDateTime::currentDateTime(),
        QDateTime::currentDateTimeUtc(),
        QDateTime(QDate(2024, 2, 29), QTime(14, 30, 5)),
        QDateTime(QDate(2024, 2, 29), QTime(14, 30, 5, 7), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(5, 6, 7), QTime(8, 9, 10, 11), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(-1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200),
        QDateTime(QDate(2024, 7, 1), QTime(12, 0), QTimeZone("Europe/Berlin")),
        QDateTime(),
    };
    for (const QDateTime& when : times) {
        EXPECT_EQ(accounts::IsoDateTimeText(when, false), when.toString(Qt::ISODate)) << when.toString().toStdString();
        EXPECT_EQ(accounts::IsoDateTimeText(when, true), when.toString(Qt::ISODateWithMs))
            << when.toString().toStdString();
    }
}

} // namespace
