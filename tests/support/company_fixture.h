#pragma once

// Company data for tests, made through the real store in a test's own folder.

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace testing_support {

struct StockRow
{
    QString code{};
    QString description{};
    QString custom1{};
    QString custom2{};
    QString custom3{};
    double qtyInStock = 0;
    double qtyAllocated = 0;
    double qtyReorderLevel = 0;
    double lastPurchasePrice = 0;
    QString itemType = QStringLiteral("STOCK");
    QString inactive = QStringLiteral("N");
};

struct TranRow
{
    qint64 tranNumber = 0;
    QString stockCode{};
    int type = 0;
    QString date{};
    double quantity = 0;
    std::optional<double> costPrice;
    QString reference{};
    QString details{};
    QString userName{};
};

// Creates company data in the folder with the rows, in this order (record numbers follow it).
void CreateCompany(const QString& folder, const std::vector<StockRow>& rows,
                   const QString& name = QStringLiteral("Test Company"));
// Adds rows to existing company data.
void AddStock(const QString& folder, const std::vector<StockRow>& rows);
// Sets one field of a stock record directly (bypassing postings), for example QTY_IN_STOCK.
void SetStockField(const QString& folder, const QString& code, const QString& field, const QVariant& value);
// A company setting (COST_PRICE_DP, ALLOW_NEGATIVE_STOCK).
void SetCompanyValue(const QString& folder, const QString& key, const QString& value);
void AddUser(const QString& folder, const QString& userName, const QString& password);

// Company data that cannot be trusted, as a disk fault or another tool leaves it. DamageFirstPage overwrites the first
// page of a table or index with bytes no page holds, leaving the rest of the file as it is; DropColumn takes a
// column out of a table.
void DamageFirstPage(const QString& folder, const QString& tableOrIndex);
void DropColumn(const QString& folder, const QString& table, const QString& column);

// QTY_IN_STOCK of the record, or empty when there is no such record.
std::optional<double> QtyInStock(const QString& folder, const QString& code);
// All postings, in posting order.
std::vector<TranRow> Transactions(const QString& folder);
// QTY_IN_STOCK of every record, by its code in upper case.
std::map<QString, double> Levels(const QString& folder);

} // namespace testing_support
