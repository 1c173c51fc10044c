#include "catalogue/ascii_row_builder.h"
#include "catalogue/cache_file.h"
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"

#include "accounts/accounts_error.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/company_lock.h"
#include "addonlib/file_services.h"
#include "addonlib/number_text.h"
#include "addonlib/progress_steps.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace catalogue {

namespace {

// The shortest line a cache file can hold: four empty quoted fields, three commas and CR LF.
constexpr qint64 kShortestCacheLine = 13;
// Another program replacing the same cache holds its lock for one rename and two small settings writes.
constexpr std::chrono::milliseconds kCacheLockWait{10000};

using addonlib::Option;

// The part of LoadProducts that talks to the accounts data, between opening and closing the connection.
struct ScanOutcome
{
    std::optional<ProductRowTable> table; // set once the table was allocated for the stock records
    bool completed = false;               // every record was read
    bool cacheWriteFailed = false;
    QString error; // the text of an error of the accounts data, when one ended the scan
};

// The fields of the two records a load reads, obtained once: reading through a held field costs no name look-up.
struct LoadFields
{
    accounts::Field& splitInfo;
    accounts::Field& code;
    accounts::Field& description;
    accounts::Field& childCode;
    accounts::Field& childDescription;
};

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The row of the scan's current record by the QString rules, for records with texts beyond ASCII; empty when the
// record does not split.
std::optional<ProductRow> GeneralRow(std::string_view field, std::string_view code, std::string_view description,
                                     LoadFields& fields, accounts::StockRecord& lookUp, bool searchDescriptions)
{
    const std::optional<SplitInfo> info = ParseSplitInfo(Text(field));
    if (!info)
        return std::nullopt;
    const QString parentCode = Text(code);
    if (SplitsIntoItself(parentCode, *info))
        return std::nullopt;
    fields.childCode.SetValue(info->childCode);
    std::optional<QString> childText;
    if (lookUp.Find(false))
        childText = fields.childDescription.Value().toString();
    return BuildProductRow(parentCode, Text(description), *info, childText, searchDescriptions);
}

ScanOutcome scanStockRecords(accounts::WorkSpace& workSpace, const addonlib::OptionArray& options, QIODevice* cacheFile,
                             addonlib::Reporter& reporter)
{
    ScanOutcome outcome;
    std::optional<CacheWriter> writer;
    bool stopped = false;
    try {
        // The scan record walks every record; the look-up record finds children without moving it.
        const std::unique_ptr<accounts::StockRecord> scan = workSpace.CreateStockRecord();
        const std::unique_ptr<accounts::StockRecord> lookUp = workSpace.CreateStockRecord();

        // Every field read is a call into the accounts package: take each field once, read the split information
        // of every record and the rest only for the records that split.
        LoadFields fields{scan->Fields(options[Option::SplitInfoField]), scan->Fields(QStringLiteral("STOCK_CODE")),
                          scan->Fields(QStringLiteral("DESCRIPTION")), lookUp->Fields(QStringLiteral("STOCK_CODE")),
                          lookUp->Fields(QStringLiteral("DESCRIPTION"))};
        const bool searchDescriptions = addonlib::IsSet(options[Option::SearchDescriptions]);

        const qint32 records = std::max(scan->Count(), 0);
        outcome.table.emplace(records);
        ProductRowTable& table = *outcome.table;
        if (cacheFile != nullptr)
            writer.emplace(cacheFile);

        // The texts are read as UTF-8 and, when they are ASCII, go into the table and the cache as they are.
        AsciiRowBuilder builder;
        std::array<std::string, 4> scratch;
        const auto append = [&](const CacheColumns& columns) {
            if (writer)
                writer->write(columns);
            table.appendValidUtf8(columns[0], columns[1], columns[2], columns[3]);
        };
        const auto appendRow = [&](const ProductRow& row) {
            if (writer)
                writer->write(row);
            table.append(row);
        };

        if (records > 0) {
            reporter.setProgressMaximum(records);
            addonlib::ProgressSteps progress(reporter, records);
            for (qint32 i = 1; i <= records; ++i) {
                // The count decides how far to go; a move that finds no record means records went away since it
                // was taken, and reading on would only repeat the last one.
                const bool moved = i == 1 ? scan->MoveFirst() : scan->MoveNext();
                if (!moved)
                    break;
                // Asked only as often as the bar moves: the window lets a close through only then.
                if (progress.set(i) && reporter.stopRequested()) {
                    stopped = true;
                    break;
                }
                const std::string_view field = fields.splitInfo.Utf8(scratch[0]);
                if (!MayHoldSplitInfo(field))
                    continue;
                const std::string_view code = fields.code.Utf8(scratch[1]);
                const std::string_view description = fields.description.Utf8(scratch[2]);
                if (!IsAscii(field) || !IsAscii(code) || !IsAscii(description)) {
                    if (const std::optional<ProductRow> row =
                            GeneralRow(field, code, description, fields, *lookUp, searchDescriptions))
                        appendRow(*row);
                    continue;
                }
                if (!builder.parse(field) || builder.splitsIntoItself(code))
                    continue;
                fields.childCode.SetUtf8(builder.childCode());
                std::optional<std::string_view> childText;
                if (lookUp->Find(false))
                    childText = fields.childDescription.Utf8(scratch[3]);
                if (childText && !IsAscii(*childText)) {
                    const SplitInfo info{Text(builder.factorText()), Text(builder.childCode())};
                    appendRow(
                        BuildProductRow(Text(code), Text(description), info, Text(*childText), searchDescriptions));
                    continue;
                }
                append(builder.build(code, description, childText, searchDescriptions));
            }
        }
        outcome.completed = !stopped;
    } catch (const accounts::AccountsError& error) {
        outcome.error = error.text();
    } catch (const std::exception& error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    }
    if (writer)
        outcome.cacheWriteFailed = !writer->finish();
    return outcome;
}

// Puts the new cache file in place of the old one, and its count into option 5, so that no start-up ever reads a
// cache with the count of another: a changed count is first stored empty (a start-up then reads the accounts data),
// and set only once the file is in place. Another program loading the same company waits meanwhile. False when the
// new file could not be put in place; the old one is then removed, as its count is no longer stored.
bool ReplaceCache(addonlib::CompanyContext& company, CacheFile& cache, qint32 count)
{
    const QString countText = addonlib::NumberText(static_cast<qint64>(count));
    addonlib::CompanyLock lock(company, addonlib::CompanyLock::Kind::Cache);
    const bool locked = lock.lock(kCacheLockWait);
    bool placed = false;
    const bool sameCount = addonlib::ReadStoredOptionValue(company, Option::CachedProductCount, QString()) == countText;
    if (sameCount || addonlib::StoreOptionValue(company, Option::CachedProductCount, QString()))
        placed = cache.commit();
    else
        cache.cancelWriting();
    if (!placed)
        QFile::remove(CacheFileName(company));
    // A failed store leaves an empty or old count with the next start-up, which then reads the accounts data or at
    // most the lines that are there; nothing is lost, so the load carries on.
    if (!sameCount)
        addonlib::StoreOptionValue(company, Option::CachedProductCount, countText);
    company.OptionValues[Option::CachedProductCount] = countText;
    if (locked)
        lock.unlock();
    return placed;
}

} // namespace

bool LoadProducts(ProductCatalogue& catalogue, addonlib::CompanyContext& company, addonlib::Reporter& reporter)
{
    reporter.SetBusy(true);
    reporter.showStatus(QStringLiteral("Loading Products"));
    catalogue.setProductCount(0);
    reporter.setProgressValue(0);
    reporter.refreshDisplay();

    // The rows go to a new file beside the cache, which takes the cache's place only once the load is complete: a
    // load that is stopped, by a fault or by the end of the program, leaves the cache of the last complete load; and
    // a load that finds the rows the cache already holds leaves it alone.
    const QString cacheName = CacheFileName(company);
    CacheFile cache(cacheName);
    const bool cacheOpen = cache.open(QIODevice::WriteOnly);

    QString error;
    accounts::ConnectResult opened;
    bool completed = false;
    try {
        // Loading only reads, so company data that may be read but not changed still lists its products.
        opened = accounts::SdoConnect(company, false, true);
        if (!opened)
            reporter.tell(QStringLiteral("Stock Split"), opened.reason, addonlib::MessageIcon::Critical);
    } catch (const std::exception& connectError) {
        error = QString::fromLocal8Bit(connectError.what());
    }
    const bool connected = static_cast<bool>(opened);
    if (connected) {
        reporter.showSignedInUser(company.UserName.toUpper());
        company.OptionValues[Option::SignInChecked] =
            opened.connection->SdoFlag() ? QStringLiteral("Y") : QStringLiteral("N");
        reporter.setWaiting(true);

        ScanOutcome outcome = scanStockRecords(opened.connection->workSpace(), company.OptionValues,
                                               cacheOpen ? &cache : nullptr, reporter);
        if (outcome.table) {
            const qint32 count = outcome.table->filledRows();
            SearchIndex index = BuildSearchIndex(*outcome.table, count);
            catalogue.replace(std::move(*outcome.table), std::move(index), count);
        }
        completed = outcome.completed;
        if (outcome.completed) {
            if (cacheOpen && !outcome.cacheWriteFailed) {
                ReplaceCache(company, cache, catalogue.ProductCount());
            } else {
                // No new cache could be written, and the old one does not hold this load's rows.
                if (cacheOpen)
                    cache.cancelWriting();
                QFile::remove(cacheName);
                company.OptionValues[Option::CachedProductCount] =
                    addonlib::NumberText(static_cast<qint64>(catalogue.ProductCount()));
            }
            // The cache's count is stored with the cache; this stores the sign-in flag, and whatever else this program
            // changed.
            addonlib::SaveOptionValues(company, QString());
        } else {
            // Option 5 keeps the count of the last complete load, which the cache still holds.
            error = outcome.error;
        }
        try {
            accounts::SdoDisconnect(opened.connection);
        } catch (const std::exception& disconnectError) {
            if (error.isEmpty())
                error = QString::fromLocal8Bit(disconnectError.what());
        }
        reporter.showSignedInUser(QString());
    }
    if (cacheOpen && !completed)
        cache.cancelWriting();

    if (!error.isEmpty()) {
        reporter.setWaiting(false);
        reporter.tell(QStringLiteral("Stock Split Error"), error, addonlib::MessageIcon::Critical);
    }

    reporter.setProgressValue(0);
    reporter.showStatus(CountText(catalogue.ProductCount()));
    reporter.SetBusy(false);
    reporter.setWaiting(false);
    reporter.readyForNextProduct();
    return connected && completed && error.isEmpty();
}

bool LoadProductsFromCache(ProductCatalogue& catalogue, const addonlib::CompanyContext& company,
                           addonlib::Reporter& reporter)
{
    reporter.setWaiting(true);
    reporter.SetBusy(true);
    reporter.showStatus(QStringLiteral("Loading Products from Cache"));
    catalogue.setProductCount(0);
    reporter.setProgressValue(0);
    reporter.refreshDisplay();

    const QString cacheName = CacheFileName(company);
    const int fileNumber = addonlib::FreeFile();
    if (addonlib::FileExists(cacheName) && addonlib::OpenForInput(cacheName, fileNumber)) {
        QFile* file = addonlib::OpenFile(fileNumber);
        const qint64 fileSize = file->size();
        qint32 count = 0;
        if (fileSize > 0)
            count = std::max(addonlib::TextToInt32(company.OptionValues[Option::CachedProductCount]).value_or(0), 0);
        if (count > 0)
            reporter.setProgressMaximum(count);

        // A count larger than the file can hold is not taken at its word for the allocation.
        const qint32 expected = static_cast<qint32>(std::min<qint64>(count, fileSize / kShortestCacheLine + 1));
        const std::size_t bytesPerLine = expected > 0 ? static_cast<std::size_t>(fileSize / expected) : 0;
        ProductRowTable table(count);
        table.reserve(expected, 0);
        SearchIndex index;
        index.reserve(expected, bytesPerLine / 2);
        addonlib::ProgressSteps progress(reporter, count);
        if (count > 0)
            ReadCacheRows(*file, fileSize, count, table, index, progress);
        // A file that ends early, or breaks off at a line that is not well formed, is not the list its count
        // promises (a load stopped half-way, a damaged disk): it is not used, and the start-up reads the accounts
        // data instead.
        if (table.filledRows() == count) {
            catalogue.replace(std::move(table), std::move(index), count);
        } else {
            ProductRowTable none(0);
            SearchIndex noIndex = BuildSearchIndex(none, 0);
            catalogue.replace(std::move(none), std::move(noIndex), 0);
        }
        addonlib::CloseFile(fileNumber);
    }
    const bool loaded = catalogue.ProductCount() > 0;

    reporter.setProgressValue(0);
    reporter.showStatus(CountText(catalogue.ProductCount()));
    reporter.SetBusy(false);
    reporter.setWaiting(false);
    reporter.readyForNextProduct();
    return loaded;
}

} // namespace catalogue
