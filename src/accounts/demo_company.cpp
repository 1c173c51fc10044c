#include "accounts/demo_company.h"

#include "accounts/company_store.h"
#include "accounts/stock_table.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace accounts {

const std::vector<DemoStockRecord>& DemoCatalogue()
{
    // What each split text shows is noted beside it; the quantities leave some children short of stock (below zero,
    // below the re-order level, or short once allocations are taken off) so that Auto Split has work to do.
    static const std::vector<DemoStockRecord> catalogue{
        // A chain: a pallet splits into cases, a case into cans; the cans are below zero.
        {"PALLET-COLA", "Pallet of 40 cases Cola 330ml", "40 x CASE-COLA", "YARD-1", "Brightwater Drinks", 2, 0, 1,
         380.00, "STOCK", "N"},
        {"CASE-COLA", "Case of 24 Cola 330ml cans", "24X COLA-330", "A-01", "Brightwater Drinks", 5, 2, 10, 9.60,
         "STOCK", "N"},
        {"COLA-330", "Cola 330ml can", "", "A-01-S", "Brightwater Drinks", -6, 0, 48, 0.40, "STOCK", "N"},
        // A second chain with a lower-case child code; the bottles are below their re-order level.
        {"PALLET-WATER", "Pallet of 60 cases Spring Water 500ml", "60 x case-water", "YARD-2", "Highfell Springs", 1, 0,
         0, 300.00, "STOCK", "N"},
        {"CASE-WATER", "Case of 12 Spring Water 500ml", "12xWATER-500", "A-02", "Highfell Springs", 14, 0, 5, 5.40,
         "STOCK", "N"},
        {"WATER-500", "Spring Water 500ml bottle", "", "A-02-S", "Highfell Springs", 4, 0, 24, 0.45, "STOCK", "N"},
        // The child names no stock record.
        {"CASE-JUICE", "Case of 12 Orange Juice 1L", "12 x JUICE-1L", "A-03", "Brightwater Drinks", 6, 0, 2, 10.80,
         "STOCK", "N"},
        // An inactive parent with a valid split text.
        {"CASE-LEMONADE", "Case of 24 Lemonade 330ml (discontinued)", "24 x LEMONADE-330", "A-04", "Brightwater Drinks",
         3, 0, 0, 9.00, "STOCK", "Y"},
        {"LEMONADE-330", "Lemonade 330ml can", "", "A-04-S", "Brightwater Drinks", 0, 0, 0, 0.38, "STOCK", "N"},
        // Cases into packs into single batteries: the packs are short of free stock, the singles are at zero with
        // allocations against them.
        {"CASE-BATT-AA", "Case of 10 packs AA batteries", "10 X PACK-BATT-AA", "B-01", "Voltline Supplies", 4, 0, 1,
         32.00, "STOCK", "N"},
        {"PACK-BATT-AA", "Pack of 4 AA alkaline batteries", "4 x BATT-AA", "B-02", "Voltline Supplies", 12, 3, 10, 3.20,
         "STOCK", "N"},
        {"BATT-AA", "AA alkaline battery", "", "B-02-S", "Voltline Supplies", 0, 8, 20, 0.80, "STOCK", "N"},
        // Free stock below zero: more allocated than in stock.
        {"BOX-SCREW-M4", "Box of 100 M4 x 20mm pan head screws", "100 x screw-m4", "C-01", "Fixings Direct", 15, 0, 3,
         4.50, "STOCK", "N"},
        {"SCREW-M4", "M4 x 20mm pan head screw", "", "C-01-S", "Fixings Direct", 40, 120, 100, 0.05, "STOCK", "N"},
        // Only the first X separates factor and child: the child code itself holds an X.
        {"BOX-BOLT-M8", "Box of 50 M8 x 40mm hex bolts", "50XBOLT-M8X40", "C-02", "Fixings Direct", 7, 0, 2, 11.00,
         "STOCK", "N"},
        {"BOLT-M8X40", "M8 x 40mm hex bolt", "", "C-02-S", "Fixings Direct", 30, 0, 50, 0.22, "STOCK", "N"},
        // Invalid: a leading zero on the factor.
        {"BOX-NAIL-40", "Box of 1kg oval nails 40mm", "012XNAIL-40", "C-03", "Fixings Direct", 10, 0, 2, 3.10, "STOCK",
         "N"},
        {"NAIL-40", "Oval nails 40mm, per 100", "", "C-03-S", "Fixings Direct", 5, 0, 10, 0.35, "STOCK", "N"},
        // The inch mark in the parent's description; the child is below zero.
        {"ROLL-TAPE-50", "Packing tape 2\" wide, 50m roll", "50 x TAPE-1M", "D-01", "Wrap & Ship Ltd", 9, 0, 4, 2.75,
         "STOCK", "N"},
        {"TAPE-1M", "Packing tape 2in wide, per metre", "", "D-01-S", "Wrap & Ship Ltd", -12, 0, 25, 0.06, "STOCK",
         "N"},
        // Invalid: a trailing fractional zero on the factor.
        {"CASE-GLOVE", "Case of 12 pairs work gloves, large", "12.0XGLOVE-PAIR", "E-01", "SafeHands Workwear", 8, 0, 2,
         18.00, "STOCK", "N"},
        {"GLOVE-PAIR", "Work gloves, large, pair", "", "E-01-S", "SafeHands Workwear", 3, 0, 12, 1.50, "STOCK", "N"},
        // Invalid: a word between the factor and the X.
        {"PACK-BULB-LED", "Pack of 6 LED bulbs E27 9W", "6 PCS X BULB-LED", "E-02", "Lumen Trade", 11, 0, 3, 9.90,
         "STOCK", "N"},
        {"BULB-LED", "LED bulb E27 9W", "", "E-02-S", "Lumen Trade", 2, 0, 6, 1.65, "STOCK", "N"},
        // Invalid: no factor before the X.
        {"TRAY-EGG", "Tray of 12 free range eggs, large", "X12", "F-01", "Hillside Farm", 20, 0, 5, 2.40, "STOCK", "N"},
        {"EGG", "Free range egg, large", "", "F-01-S", "Hillside Farm", 6, 0, 24, 0.20, "STOCK", "N"},
        // Lower case throughout.
        {"BOX-PEN-BLUE", "Box of 10 blue ballpoint pens", "10x pen-blue", "G-01", "Office Plus", 25, 0, 5, 1.90,
         "STOCK", "N"},
        {"PEN-BLUE", "Blue ballpoint pen", "", "G-01-S", "Office Plus", 14, 4, 10, 0.19, "STOCK", "N"},
        // Invalid: a factor of zero.
        {"BOX-PEN-SAMPLE", "Sample box of pens (not for resale)", "0XPEN-BLUE", "G-02", "Office Plus", 2, 0, 0, 0.00,
         "STOCK", "N"},
        // Blanks around the whole text.
        {"CASE-PAPER-A4", "Case of 5 reams A4 copier paper 80gsm", "  5 x REAM-A4  ", "G-03", "Office Plus", 12, 0, 4,
         14.50, "STOCK", "N"},
        {"REAM-A4", "Ream of 500 sheets A4 copier paper 80gsm", "", "G-03-S", "Office Plus", 3, 2, 10, 2.95, "STOCK",
         "N"},
        // A fractional factor: a 1.5kg wheel gives 1.5kg of cheese sold by weight.
        {"WHEEL-CHEDDAR", "Mature Cheddar wheel, 1.5kg", "1.5 x CHEDDAR-KG", "H-01", "Hillside Farm", 4, 0, 1, 12.60,
         "STOCK", "N"},
        {"CHEDDAR-KG", "Mature Cheddar, per kg", "", "H-01-S", "Hillside Farm", 2, 0, 5, 8.40, "STOCK", "N"},
        // Items that are not stock, with no split text.
        {"GIFT-WRAP", "Gift wrapping, per item", "", "", "", 0, 0, 0, 0.30, "NON-STOCK", "N"},
        {"DELIVERY", "Delivery charge, local", "", "", "", 0, 0, 0, 0.00, "SERVICE", "N"},
    };
    return catalogue;
}

void AddDemoCatalogue(SQLite::Database& db)
{
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    StockTable table(db);
    for (const DemoStockRecord& record : DemoCatalogue()) {
        table.insert({QString::fromUtf8(record.code), QString::fromUtf8(record.description),
                      QString::fromUtf8(record.custom1), QString::fromUtf8(record.custom2),
                      QString::fromUtf8(record.custom3), record.qtyInStock, record.qtyAllocated, record.qtyReorderLevel,
                      record.lastPurchasePrice, QString::fromUtf8(record.itemType),
                      QString::fromUtf8(record.inactive)});
    }
    transaction.commit();
}

void CreateDemoCompany(const QString& folder, const QString& name, const std::function<void(CompanyStore& store)>& more)
{
    CompanyStore::Create(folder, name, [&more](CompanyStore& store) {
        AddDemoCatalogue(store.db());
        if (more)
            more(store);
    });
}

} // namespace accounts
