#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"

#include "accounts/accounts_error.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/addon_state.h"
#include "addonlib/file_services.h"
#include "addonlib/number_text.h"
#include "addonlib/reporter.h"
#include "addonlib/settings.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <string>

namespace catalogue {

namespace {

// Option indices.
constexpr std::size_t kSplitInfoField = 1;
constexpr std::size_t kSearchDescriptions = 3;
constexpr std::size_t kCacheCount = 5;
constexpr std::size_t kConnectionFlag = 8;

// The shortest line a cache file can hold: four empty quoted fields, three commas and CR LF.
constexpr qint64 kShortestCacheLine = 13;

QString& option(std::size_t index)
{
    return addonlib::Lib().OptionValues[index];
}

// The part of LoadProducts that talks to the accounts data, between opening and closing the connection.
struct ScanOutcome
{
    std::optional<ProductRowTable> table; // set once the table was allocated for the stock records
    bool completed = false;               // every record was read
    bool cacheWriteFailed = false;
    QString error; // the text of an error of the accounts data, when one ended the scan
};

ScanOutcome scanStockRecords(QIODevice* cacheFile, addonlib::Reporter& reporter)
{
    ScanOutcome outcome;
    std::optional<CacheWriter> writer;
    try {
        accounts::WorkSpace* workSpace = accounts::CurrentWorkSpace();
        if (workSpace == nullptr)
            throw accounts::AccountsError(accounts::AccountsError::Kind::Usage,
                                          QStringLiteral("The accounts data is not open."));
        // The scan record walks every record; the look-up record finds children without moving it.
        const std::unique_ptr<accounts::StockRecord> scan = workSpace->CreateStockRecord();
        const std::unique_ptr<accounts::StockRecord> lookUp = workSpace->CreateStockRecord();

        // Every field read is a call into the accounts package: take each field once, read the split information
        // of every record and the rest only for the records that split.
        accounts::Field& splitInfo = scan->Fields(option(kSplitInfoField));
        accounts::Field& code = scan->Fields(QStringLiteral("STOCK_CODE"));
        accounts::Field& description = scan->Fields(QStringLiteral("DESCRIPTION"));
        accounts::Field& childCode = lookUp->Fields(QStringLiteral("STOCK_CODE"));
        accounts::Field& childDescription = lookUp->Fields(QStringLiteral("DESCRIPTION"));
        const bool searchDescriptions = addonlib::IsSet(option(kSearchDescriptions));

        const qint32 records = std::max(scan->Count(), 0);
        outcome.table.emplace(records);
        ProductRowTable& table = *outcome.table;
        if (cacheFile != nullptr)
            writer.emplace(cacheFile);

        if (records > 0) {
            reporter.setProgressMaximum(records);
            for (qint32 i = 1; i <= records; ++i) {
                // The count decides how far to go; a move that finds no record means records went away since it
                // was taken, and reading on would only repeat the last one.
                const bool moved = i == 1 ? scan->MoveFirst() : scan->MoveNext();
                if (!moved)
                    break;
                reporter.setProgressValue(i);
                const std::optional<SplitInfo> info = ParseSplitInfo(splitInfo.Value().toString());
                if (!info)
                    continue;
                const QString parentCode = code.Value().toString();
                if (SplitsIntoItself(parentCode, *info))
                    continue;
                childCode.SetValue(info->childCode);
                std::optional<QString> childText;
                if (lookUp->Find(false))
                    childText = childDescription.Value().toString();
                ProductRow row =
                    BuildProductRow(parentCode, description.Value().toString(), *info, childText, searchDescriptions);
                if (writer)
                    writer->write(row);
                table.append(row);
            }
        }
        outcome.completed = true;
    } catch (const accounts::AccountsError& error) {
        outcome.error = error.text();
    } catch (const std::exception& error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    }
    if (writer)
        outcome.cacheWriteFailed = !writer->finish();
    return outcome;
}

} // namespace

bool LoadProducts(ProductCatalogue& catalogue, addonlib::Reporter& reporter)
{
    addonlib::AddOnState& lib = addonlib::Lib();
    reporter.SetBusy(true);
    reporter.setStatusText(2, QStringLiteral("Loading Products"));
    catalogue.setProductCount(0);
    reporter.setProgressValue(0);
    reporter.pumpEvents();

    // The cache is emptied before the accounts data is opened, so whatever happens next it never holds rows that
    // this load did not write.
    const QString cacheName = CacheFileName();
    const int fileNumber = addonlib::FreeFile();
    const bool cacheOpen = addonlib::OpenForOutput(cacheName, fileNumber);
    QFile* cacheFile = cacheOpen ? addonlib::OpenFile(fileNumber) : nullptr;

    bool keepCache = true;
    QString error;
    bool connected = false;
    bool completed = false;
    try {
        // Loading only reads, so company data that may be read but not changed still lists its products.
        connected = accounts::SdoConnect(false, true, &reporter);
    } catch (const std::exception& connectError) {
        error = QString::fromLocal8Bit(connectError.what());
        accounts::SdoDisconnect(); // whatever the failed attempt left open
    }
    if (connected) {
        reporter.setStatusText(3, lib.Connected ? lib.UserName.toUpper() : QString());
        option(kConnectionFlag) = accounts::SdoFlag() ? QStringLiteral("Y") : QStringLiteral("N");
        reporter.setWaitCursor(true);

        ScanOutcome outcome = scanStockRecords(cacheFile, reporter);
        if (outcome.table) {
            const qint32 count = outcome.table->filledRows();
            SearchIndex index = BuildSearchIndex(*outcome.table, count);
            catalogue.replace(std::move(*outcome.table), std::move(index), count);
        }
        completed = outcome.completed;
        if (outcome.completed) {
            option(kCacheCount) = addonlib::NumberText(static_cast<qint64>(catalogue.ProductCount()));
            // A failed store leaves the old count with the next start-up, which then reads at most the lines that
            // are there; nothing is lost, so the load carries on.
            addonlib::SaveOptionValues(QString());
        } else {
            // Option 5 keeps the count of the last complete load; a cache holding part of this one would be read
            // at the next start-up as if it were complete.
            keepCache = false;
            error = outcome.error;
        }
        if (outcome.cacheWriteFailed)
            keepCache = false;
        try {
            accounts::SdoDisconnect();
        } catch (const std::exception& disconnectError) {
            if (error.isEmpty())
                error = QString::fromLocal8Bit(disconnectError.what());
        }
        reporter.setStatusText(3, QString());
    }

    if (cacheOpen) {
        if (cacheFile != nullptr && !cacheFile->flush())
            keepCache = false;
        addonlib::CloseFile(fileNumber);
        // An incomplete cache is left empty, so the next start-up loads from the accounts data.
        if (!keepCache && addonlib::OpenForOutput(cacheName, fileNumber))
            addonlib::CloseFile(fileNumber);
    }

    if (!error.isEmpty()) {
        reporter.setWaitCursor(false);
        reporter.message(QStringLiteral("Stock Split Error"), error, addonlib::MessageIcon::Critical);
    }

    reporter.setProgressValue(0);
    reporter.setStatusText(2, CountText(catalogue.ProductCount()));
    reporter.SetBusy(false);
    reporter.setWaitCursor(false);
    reporter.focusProductBox();
    return connected && completed && error.isEmpty();
}

bool LoadProductsFromCache(ProductCatalogue& catalogue, addonlib::Reporter& reporter)
{
    reporter.setWaitCursor(true);
    reporter.SetBusy(true);
    reporter.setStatusText(2, QStringLiteral("Loading Products from Cache"));
    catalogue.setProductCount(0);
    reporter.setProgressValue(0);
    reporter.pumpEvents();

    const QString cacheName = CacheFileName();
    const int fileNumber = addonlib::FreeFile();
    if (addonlib::FileExists(cacheName) && addonlib::OpenForInput(cacheName, fileNumber)) {
        QFile* file = addonlib::OpenFile(fileNumber);
        const qint64 fileSize = file->size();
        qint32 count = 0;
        if (fileSize > 0)
            count = std::max(addonlib::TextToInt32(option(kCacheCount)).value_or(0), 0);
        if (count > 0)
            reporter.setProgressMaximum(count);

        // A count larger than the file can hold is not taken at its word for the allocation.
        const qint32 expected = static_cast<qint32>(std::min<qint64>(count, fileSize / kShortestCacheLine + 1));
        const std::size_t bytesPerLine = expected > 0 ? static_cast<std::size_t>(fileSize / expected) : 0;
        ProductRowTable table(count);
        table.reserve(expected, bytesPerLine);
        SearchIndex index;
        index.reserve(expected, bytesPerLine / 3);

        CacheReader reader(file);
        CacheColumns columns;
        for (qint32 i = 1; i <= count; ++i) {
            if (!reader.next(columns))
                break;
            table.appendUtf8(columns[0], columns[1], columns[2], columns[3]);
            index.appendUtf8(table.utf8(i, Column::SearchKey));
            reporter.setProgressValue(i);
        }
        // A file that ends early, or breaks off at a line that is not well formed, gives the rows before it and
        // nothing more: the count never promises rows that are not there.
        const qint32 read = table.filledRows();
        if (read < count)
            table.setAllocatedRows(read);
        catalogue.replace(std::move(table), std::move(index), read);
        addonlib::CloseFile(fileNumber);
    }
    const bool loaded = catalogue.ProductCount() > 0;

    reporter.setProgressValue(0);
    reporter.setStatusText(2, CountText(catalogue.ProductCount()));
    reporter.SetBusy(false);
    reporter.setWaitCursor(false);
    reporter.focusProductBox();
    return loaded;
}

} // namespace catalogue
