#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace SQLite {
class Database;
}

// The demo company: a small wholesale catalogue of pallets, cases, packs and single items, with split texts in
// CUSTOM_1 that show every way the add-on meets them (valid and invalid texts, chains, a child short of stock, a
// child that does not exist).
namespace accounts {

class CompanyStore;

struct DemoStockRecord
{
    const char* code;
    const char* description;
    const char* custom1; // the split text
    const char* custom2; // bin location
    const char* custom3; // supplier
    double qtyInStock;
    double qtyAllocated;
    double qtyReorderLevel;
    double lastPurchasePrice;
    const char* itemType;
    const char* inactive;
};

inline constexpr const char* kDemoCompanyName = "Demo Company Ltd";

// In record-number order.
const std::vector<DemoStockRecord>& DemoCatalogue();

// Adds the catalogue to the company's stock table, in one transaction.
void AddDemoCatalogue(SQLite::Database& db);

// Makes the demo company in the folder: new company data with the demo catalogue, and whatever `more` adds (a user),
// made whole or not at all (see CompanyStore::Create).
void CreateDemoCompany(const QString& folder, const QString& name = QString::fromUtf8(kDemoCompanyName),
                       const std::function<void(CompanyStore& store)>& more = {});

} // namespace accounts
