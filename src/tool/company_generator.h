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

// Adds `pairs` split pairs to the postings, as the add-on posts them, over the splittable records in turn: an
// Adjustment Out of one parent and an Adjustment In of its factor of the child under "SPLIT001", "SPLIT002"... (round
// again after 999), one a minute from 2026-01-05 08:00; every 97th pair's Adjustment In was refused and its Adjustment
// Out reversed instead. The stock levels are left as they are: the history, not the stock, is what is wanted. Needs
// splittable records (splittableEvery from 1 to records).
void GeneratePairs(SQLite::Database& db, qint64 records, qint64 splittableEvery, qint64 pairs,
                   const GenerateProgress& progress = {});

} // namespace datatool
