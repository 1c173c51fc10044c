#pragma once

#include <QString>

#include <functional>

namespace SQLite {
class Database;
}

// Synthetic company data for benchmarks and load tests: many plain stock records, every K-th of them splittable into
// another record that exists.
namespace datatool {

// Called now and then with the number of records written so far.
using GenerateProgress = std::function<void(qint64 written)>;

// The stock code of generated record `number` (1 = first) of a company of `records` records: "GEN" and the number with
// leading zeros to at least six digits, so that codes sort in record order.
QString GeneratedCode(qint64 number, qint64 records);

// The CUSTOM_1 text of generated record `number`: "factor x child code" when the record is splittable (every
// `splittableEvery`-th record; 0 for none), otherwise empty. The child is the record before it (the second record for
// the first one, or itself in a company of one record), so it always exists.
QString GeneratedSplitText(qint64 number, qint64 records, qint64 splittableEvery);

// Adds the records to the company's (empty) stock table in one transaction with one prepared statement.
void GenerateStock(SQLite::Database& db, qint64 records, qint64 splittableEvery, const GenerateProgress& progress = {});

} // namespace datatool
