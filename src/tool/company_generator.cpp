/*
 * Fills the stock table with numbered synthetic records and the postings with split pairs that
 * match them. A record's code, child, factor and price all follow from its number, the record
 * count and splittableEvery, so nothing is read back from the database. That holds only when
 * GeneratePairs gets the same records and splittableEvery as the GenerateStock call before it.
 * Each of the two works in a transaction of its own, which rolls back when an exception leaves it
 * before the commit.
 */
#include "tool/company_generator.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>

#include <cstdio>

namespace datatool {

namespace {

// Divides by ten to count the digits, with a floor of six: 999999 records give 6, 1000000 give 7.
// The width comes from the record count, so all codes of one company have the same length.
int CodeDigits(qint64 records)
{
    int digits = 1;
    for (qint64 rest = records; rest >= 10; rest /= 10)
        ++digits;
    return digits < 6 ? 6 : digits;
}

qint64 ChildNumber(qint64 number, qint64 records)
{
    if (number > 1)
        return number - 1;
    return records > 1 ? 2 : 1;
}

bool IsSplittable(qint64 number, qint64 splittableEvery)
{
    return splittableEvery > 0 && number % splittableEvery == 0;
}

// Factors from 2 to 24, so that benchmarks see more than one factor text.
qint64 Factor(qint64 number, qint64 splittableEvery)
{
    // splittableEvery must not be zero here, so callers rule that out first. With every 10th
    // record splittable, record 10 gives 3, record 220 gives 24 and record 230 starts again at 2.
    return 2 + (number / splittableEvery) % 23;
}

constexpr size_t kCodeBufferSize = 32; // "GEN", at most 19 digits of a qint64, the terminating zero

// Writes the digits from the right; once number has run down to 0 the rest become leading zeros,
// so 42 with 6 digits gives GEN000042. digits must cover the whole number, or its higher digits
// are dropped.
void FormatCode(char (&buffer)[kCodeBufferSize], qint64 number, int digits)
{
    buffer[0] = 'G';
    buffer[1] = 'E';
    buffer[2] = 'N';
    char* end = buffer + 3 + digits;
    *end = '\0';
    for (char* digit = end; digit != buffer + 3; number /= 10)
        *--digit = static_cast<char>('0' + number % 10);
}

} // namespace

QString GeneratedCode(qint64 number, qint64 records)
{
    char buffer[kCodeBufferSize];
    FormatCode(buffer, number, CodeDigits(records));
    return QString::fromLatin1(buffer);
}

QString GeneratedSplitText(qint64 number, qint64 records, qint64 splittableEvery)
{
    if (!IsSplittable(number, splittableEvery))
        return {};
    // Record 10 of 100 with every 10th splittable gives "3 x GEN000009".
    return QString::number(Factor(number, splittableEvery)) + QStringLiteral(" x ") +
           GeneratedCode(ChildNumber(number, records), records);
}

void GenerateStock(SQLite::Database& db, qint64 records, qint64 splittableEvery, const GenerateProgress& progress)
{
    // A million records must take seconds, not minutes: one transaction (one durable commit), one prepared
    // statement, and the texts formatted into fixed buffers rather than through QString.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(db, "INSERT INTO stock (STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, "
                                 "QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, "
                                 "INACTIVE) VALUES (?1, ?2, ?3, '', '', ?4, ?5, ?6, ?7, 'STOCK', 'N')");
    const int digits = CodeDigits(records);
    constexpr qint64 kProgressStep = 10000;
    char code[kCodeBufferSize];
    char childCode[kCodeBufferSize];
    char description[96];
    char splitText[96];
    for (qint64 number = 1; number <= records; ++number) {
        FormatCode(code, number, digits);
        const bool splittable = IsSplittable(number, splittableEvery);
        if (splittable) {
            const long long factor = Factor(number, splittableEvery);
            FormatCode(childCode, ChildNumber(number, records), digits);
            std::snprintf(splitText, sizeof splitText, "%lld x %s", factor, childCode);
            std::snprintf(description, sizeof description, "Generated case of %lld x %s", factor, childCode);
        } else {
            splitText[0] = '\0';
            std::snprintf(description, sizeof description, "Generated item %s", code + 3);
        }
        // SQLite gets only the pointers here, so the buffers must stay unchanged until exec() has
        // run; the next round refills them after reset().
        insert.bindNoCopy(1, code);
        insert.bindNoCopy(2, description);
        insert.bindNoCopy(3, splitText);
        // Stock from -20 to 80 so that some children are below zero and some below the re-order level of 10.
        insert.bind(4, static_cast<double>((number * 37) % 101 - 20));
        insert.bind(5, number % 7 == 0 ? 3.0 : 0.0);
        insert.bind(6, 10.0);
        // Runs from 0.50 to 10.49 and repeats every 1000 records. GeneratePairs works out
        // parentPrice with the same formula, so the two must change together.
        insert.bind(7, 0.5 + static_cast<double>(number % 1000) / 100.0);
        insert.exec();
        insert.reset();
        if (progress && (number % kProgressStep == 0 || number == records))
            progress(number);
    }
    transaction.commit();
}

void GeneratePairs(SQLite::Database& db, qint64 records, qint64 splittableEvery, qint64 pairs,
                   const GenerateProgress& progress)
{
    // Whole division counts the splittable records. The return on 0 also keeps i % parents below
    // from dividing by zero.
    const qint64 parents = splittableEvery > 0 ? records / splittableEvery : 0;
    if (pairs <= 0 || parents <= 0)
        return;
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(db, "INSERT INTO stock_tran (STOCK_CODE, TYPE, DATE, QUANTITY, COST_PRICE, REFERENCE, "
                                 "DETAILS, USER_NAME, POSTED_AT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'GENERATOR', ?8)");
    const auto post = [&](const char* code, int type, const QByteArray& date, double quantity, double cost,
                          const char* reference, const char* details, const QByteArray& postedAt) {
        insert.bindNoCopy(1, code);
        insert.bind(2, type);
        insert.bindNoCopy(3, date.constData());
        insert.bind(4, quantity);
        insert.bind(5, cost);
        insert.bindNoCopy(6, reference);
        insert.bindNoCopy(7, details);
        insert.bindNoCopy(8, postedAt.constData());
        insert.exec();
        insert.reset();
    };
    const int digits = CodeDigits(records);
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    constexpr qint64 kProgressStep = 10000;
    char parentCode[kCodeBufferSize];
    char childCode[kCodeBufferSize];
    char reference[16];
    char outDetails[96];
    char inDetails[96];
    for (qint64 i = 0; i < pairs; ++i) {
        // With 100 records and every 10th splittable there are 10 parents: i = 0 gives record 10,
        // i = 9 record 100, and i = 10 record 10 again.
        const qint64 parent = (i % parents + 1) * splittableEvery;
        const long long factor = Factor(parent, splittableEvery);
        FormatCode(parentCode, parent, digits);
        FormatCode(childCode, ChildNumber(parent, records), digits);
        std::snprintf(reference, sizeof reference, "SPLIT%03lld", static_cast<long long>(i % 999 + 1));
        std::snprintf(outDetails, sizeof outDetails, "Split to create %lld %s", factor, childCode);
        const QDateTime when = first.addSecs(60 * i);
        // Nineteen characters keep the date and time to the second and cut the Z that UTC adds:
        // 2026-01-05T08:00:00.
        const QByteArray date = when.toString(Qt::ISODate).left(19).toLatin1();
        const QByteArray postedAt = when.toString(Qt::ISODateWithMs).toLatin1();
        const double parentPrice = 0.5 + static_cast<double>(parent % 1000) / 100.0;
        post(parentCode, 2, date, 1, parentPrice, reference, outDetails, postedAt);
        // i = 96 is the 97th pair; putting the same quantity back at the same price cancels the
        // Adjustment Out.
        if (i % 97 == 96) {
            post(parentCode, 1, date, 1, parentPrice, reference, "Reverse previous AO due to AI failing", postedAt);
        } else {
            std::snprintf(inDetails, sizeof inDetails, "Created by Splitting 1 %s", parentCode);
            // Dividing the price by the factor keeps the value equal on both sides: record 10 at
            // 0.60 with factor 3 becomes 3 of record 9 at 0.20 each.
            post(childCode, 1, date, static_cast<double>(factor), parentPrice / static_cast<double>(factor), reference,
                 inDetails, postedAt);
        }
        if (progress && ((i + 1) % kProgressStep == 0 || i + 1 == pairs))
            progress(i + 1);
    }
    transaction.commit();
}

} // namespace datatool
