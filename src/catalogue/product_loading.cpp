#include "catalogue/cache_file.h"
#include "catalogue/child_look_ups.h"
#include "catalogue/load_room.h"
#include "catalogue/product_cache.h"
#include "catalogue/product_catalogue.h"
#include "catalogue/row_rules.h"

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

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace catalogue {

namespace {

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

// Rows wait for their children's descriptions in runs of this many: enough that handing a run over costs little per
// row, and few enough that the rows of a load stopped part way are not held back long.
constexpr std::size_t kRowsPerBatch = 512;
// Runs handed to the look-ups at once. A thread woken from sleep may wait a millisecond and more for its processor
// (on a virtual machine, for the host to run it), so the scan reads several runs ahead rather than waiting for each
// run it handed over: the look-ups rarely keep it waiting, and their thread sleeps only when it has caught up.
constexpr std::size_t kRunsInFlight = 8;

// The splittable rows of one run, as the scan read them, until their children have been looked up.
class PendingRows
{
public:
    enum Part : std::size_t { Code, Description, Factor, Child, kParts };

    void clear()
    {
        m_text.clear();
        m_rows.clear();
        children.clear();
        submitted = false;
    }
    void add(const std::array<std::string_view, kParts>& parts)
    {
        Row row{};
        for (std::size_t k = 0; k < kParts; ++k) {
            m_text.append(parts[k]);
            row.ends[k] = static_cast<std::uint32_t>(m_text.size());
        }
        m_rows.push_back(row);
        children.add(parts[Child]);
    }
    std::size_t size() const { return m_rows.size(); }
    std::string_view part(std::size_t i, Part k) const
    {
        const Row& row = m_rows[i];
        const std::size_t begin = k > 0 ? row.ends[k - 1] : i > 0 ? m_rows[i - 1].ends[kParts - 1] : 0;
        return std::string_view(m_text).substr(begin, row.ends[k] - begin);
    }

    ChildBatch children;
    bool submitted = false;

private:
    struct Row
    {
        std::array<std::uint32_t, kParts> ends;
    };
    std::string m_text;
    std::vector<Row> m_rows;
};

// A connection reading beside the load's own, at the same moment of the data, or none where that cannot be had: the
// look-ups then run in the load's own thread, as they always may. The version is taken before the scan's reading
// begins; the same version once the second connection reads shows that nothing was committed between the two.
class ReaderBeside
{
public:
    explicit ReaderBeside(const accounts::Connection& connection)
    {
        try {
            m_reader = connection.OpenReaderBeside();
            m_version = m_reader->DataVersion();
        } catch (const std::exception&) {
            m_reader.reset();
        }
    }
    // Once the scan reads: the look-ups beside it, or none.
    std::unique_ptr<ChildLookUps> start()
    {
        if (!m_reader)
            return nullptr;
        try {
            m_reader->BeginReading();
            if (m_reader->DataVersion() == m_version)
                return std::make_unique<ChildLookUps>(std::move(m_reader));
        } catch (const std::exception&) {
        }
        if (m_reader)
            m_reader->EndReading();
        m_reader.reset();
        return nullptr;
    }

private:
    std::unique_ptr<accounts::Connection> m_reader;
    std::int64_t m_version = -1;
};

// One read of every stock record into the product table (and the cache file): the records are read in turn, the
// rows that split are gathered in runs whose children are looked up beside the read, and each run is built into rows,
// in the order read, once its look-ups are answered.
class StockScan
{
public:
    StockScan(const addonlib::CompanyContext& company, QIODevice* cacheFile, addonlib::Reporter& reporter)
        : m_options(company.OptionValues)
        , m_company(company)
        , m_cacheFile(cacheFile)
        , m_reporter(reporter)
    {}

    ScanOutcome run(accounts::Connection& connection);

private:
    // Opens the records and the table; reads every record, gathering the rows that split.
    void readRecords(accounts::Connection& connection);
    // The rows read before the end, or before a fault, are built in the order read; a look-up that fails ends them.
    void buildTheRest();
    void buildRow(const PendingRows& batch, std::size_t i);
    void submit(PendingRows& batch);
    // Builds the rows whose children were found, in the order read; false when the accounts data failed part way.
    bool finish(PendingRows& batch);

    const addonlib::OptionArray& m_options;
    const addonlib::CompanyContext& m_company;
    QIODevice* m_cacheFile;
    addonlib::Reporter& m_reporter;

    ScanOutcome m_outcome;
    std::optional<CacheWriter> m_writer;
    bool m_stopped = false;
    // Declared before the look-ups, which may still be answering one of them when the scan ends early.
    std::array<PendingRows, kRunsInFlight> m_batches;
    std::size_t m_filling = 0;
    // Set once a look-up fails: the rows read after it are never built.
    bool m_lookUpFailed = false;
    std::unique_ptr<ChildLookUps> m_lookUps;
    std::unique_ptr<accounts::StockRecord> m_lookUp;
    std::optional<LoadFields> m_fields;
    RowBuilder m_builder;
    bool m_searchDescriptions = false;
    std::string m_fixedChild;
};

void StockScan::buildRow(const PendingRows& batch, std::size_t i)
{
    using Part = PendingRows::Part;
    std::optional<std::string_view> childText = batch.children.description(i);
    if (childText)
        childText = ValidUtf8(*childText, m_fixedChild);
    const CacheColumns& columns =
        m_builder.build(batch.part(i, Part::Code), batch.part(i, Part::Description), batch.part(i, Part::Factor),
                        batch.part(i, Part::Child), childText, m_searchDescriptions);
    if (m_writer)
        m_writer->write(columns);
    m_outcome.table->appendBuilt(columns, {m_builder.parentCodeSize(), batch.part(i, Part::Child).size()});
}

void StockScan::submit(PendingRows& batch)
{
    if (batch.submitted || batch.size() == 0)
        return;
    batch.submitted = true;
    if (m_lookUps)
        m_lookUps->submit(batch.children);
    else
        batch.children.answer(*m_lookUp, m_fields->childCode, m_fields->childDescription);
}

bool StockScan::finish(PendingRows& batch)
{
    if (!batch.submitted)
        return !m_lookUpFailed;
    if (m_lookUps)
        m_lookUps->wait(batch.children);
    if (!m_lookUpFailed) {
        for (std::size_t i = 0; i < batch.children.answered(); ++i)
            buildRow(batch, i);
    }
    const QString error = batch.children.error();
    batch.clear();
    if (m_lookUpFailed)
        return false;
    if (error.isEmpty())
        return true;
    m_lookUpFailed = true;
    // A fault of the scan itself, when there was one, is the one told.
    if (m_outcome.error.isEmpty())
        m_outcome.error = error;
    return false;
}

ScanOutcome StockScan::run(accounts::Connection& connection)
{
    try {
        readRecords(connection);
        m_outcome.completed = !m_stopped;
    } catch (const accounts::AccountsError& error) {
        m_outcome.error = error.text();
    } catch (const std::exception& error) {
        m_outcome.error = QString::fromLocal8Bit(error.what());
    }
    if (m_outcome.table)
        buildTheRest();
    if (!m_outcome.error.isEmpty())
        m_outcome.completed = false;
    m_lookUps.reset();
    if (m_writer)
        m_outcome.cacheWriteFailed = !m_writer->finish();
    return std::move(m_outcome);
}

void StockScan::readRecords(accounts::Connection& connection)
{
    connection.ReadingThrough();
    // The scan record walks every record; the look-up record finds children without moving it.
    const std::unique_ptr<accounts::StockRecord> scan = connection.workSpace().CreateStockRecord();
    m_lookUp = connection.workSpace().CreateStockRecord();

    // Every field read is a call into the accounts package: take each field once, read the split information of
    // every record and the rest only for the records that split.
    m_fields.emplace(LoadFields{scan->Fields(m_options[Option::SplitInfoField]),
                                scan->Fields(QStringLiteral("STOCK_CODE")), scan->Fields(QStringLiteral("DESCRIPTION")),
                                m_lookUp->Fields(QStringLiteral("STOCK_CODE")),
                                m_lookUp->Fields(QStringLiteral("DESCRIPTION"))});
    m_searchDescriptions = addonlib::IsSet(m_options[Option::SearchDescriptions]);

    const qint32 records = std::max(scan->Count(), 0);
    // The room the rows are likely to need, taken at once; what it lacks grows as the rows come.
    m_outcome.table.emplace(TableForLoad(m_company));
    m_outcome.table->setAllocatedRows(records);
    if (m_cacheFile != nullptr)
        m_writer.emplace(m_cacheFile);
    if (records == 0)
        return;

    // The texts are read as UTF-8 and go into the table and the cache as they are; only bytes that are not UTF-8
    // are made so first.
    std::array<std::string, 3> scratch;
    std::array<std::string, 3> fixed;
    ReaderBeside beside(connection);
    m_reporter.setProgressMaximum(records);
    addonlib::ProgressSteps progress(m_reporter, records);
    for (qint32 i = 1; i <= records; ++i) {
        // The count decides how far to go; a move that finds no record means records went away since it was taken,
        // and reading on would only repeat the last one.
        const bool moved = i == 1 ? scan->MoveFirst() : scan->MoveNext();
        if (!moved)
            break;
        if (i == 1)
            m_lookUps = beside.start();
        // Asked only as often as the bar moves: the window lets a close through only then.
        if (progress.set(i) && m_reporter.stopRequested()) {
            m_stopped = true;
            break;
        }
        const std::string_view read = m_fields->splitInfo.Utf8(scratch[0]);
        if (!MayHoldSplitInfo(read))
            continue;
        const std::string_view field = ValidUtf8(read, fixed[0]);
        const std::string_view code = ValidUtf8(m_fields->code.Utf8(scratch[1]), fixed[1]);
        if (!m_builder.parse(field) || m_builder.splitsIntoItself(code))
            continue;
        const std::string_view description = ValidUtf8(m_fields->description.Utf8(scratch[2]), fixed[2]);
        PendingRows& batch = m_batches[m_filling];
        batch.add({code, description, m_builder.factorText(), m_builder.childCode()});
        if (batch.size() < kRowsPerBatch)
            continue;
        // This run is looked up while the ones before it are and the next ones are read; the oldest is built once
        // its turn to be filled comes round again.
        submit(batch);
        m_filling = (m_filling + 1) % m_batches.size();
        if (!finish(m_batches[m_filling]))
            break;
    }
}

void StockScan::buildTheRest()
{
    try {
        submit(m_batches[m_filling]);
        // Oldest first, which is the one after the run being filled.
        for (std::size_t k = 1; k <= m_batches.size(); ++k) {
            if (!finish(m_batches[(m_filling + k) % m_batches.size()]))
                break;
        }
    } catch (const std::exception& error) {
        if (m_outcome.error.isEmpty())
            m_outcome.error = QString::fromLocal8Bit(error.what());
    }
}

ScanOutcome scanStockRecords(accounts::Connection& connection, const addonlib::CompanyContext& company,
                             QIODevice* cacheFile, addonlib::Reporter& reporter)
{
    return StockScan(company, cacheFile, reporter).run(connection);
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
    return LoadProducts(catalogue, company, reporter, nullptr);
}

bool LoadProducts(ProductCatalogue& catalogue, addonlib::CompanyContext& company, addonlib::Reporter& reporter,
                  std::unique_ptr<accounts::Connection> connection)
{
    reporter.SetBusy(true);
    reporter.showStatus(QCoreApplication::translate("catalogue", "Loading Products"));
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
        if (connection)
            opened.connection = std::move(connection);
        else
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

        ScanOutcome outcome = scanStockRecords(*opened.connection, company, cacheOpen ? &cache : nullptr, reporter);
        if (outcome.table) {
            const qint32 count = outcome.table->filledRows();
            outcome.table->shrinkToFit();
            catalogue.replace(std::move(*outcome.table), count);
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
        reporter.tell(QCoreApplication::translate("catalogue", "Stock Split Error"), error,
                      addonlib::MessageIcon::Critical);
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
    reporter.showStatus(QCoreApplication::translate("catalogue", "Loading Products from Cache"));
    catalogue.setProductCount(0);
    reporter.setProgressValue(0);
    reporter.refreshDisplay();
    // The rows are read into the file's own bytes.
    GiveBackLoadRoom();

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
        table.keysToFill().reserve(expected, bytesPerLine / 2);
        addonlib::ProgressSteps progress(reporter, count);
        if (count > 0)
            ReadCacheRows(*file, fileSize, count, table, progress);
        // A file that ends early, or breaks off at a line that is not well formed, is not the list its count
        // promises (a load stopped half-way, a damaged disk): it is not used, and the start-up reads the accounts
        // data instead.
        if (table.filledRows() == count)
            catalogue.replace(std::move(table), count);
        else
            catalogue.replace(ProductRowTable(0), 0);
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
