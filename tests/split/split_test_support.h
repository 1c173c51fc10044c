#pragma once

// What the split tests share: company data and product tables.

#include "support/company_fixture.h"
#include "support/recording_reporter.h"
#include "support/test_environment.h"
#include "support/work_space_doubles.h"

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"
#include "addonlib/text_services.h"
#include "catalogue/product_catalogue.h"
#include "catalogue/product_search.h"
#include "split/split_engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace split_testing {

using Message = testing_support::ReportedMessage;
using testing_support::FieldWrite;
using testing_support::InjectedFault;
using testing_support::Injection;
using testing_support::RecordingReporter;
using testing_support::ScopedInjection;

// The case of twelve and its child that most split tests post against: the texts the window shows and the table's
// row behind them, whose codes the split posts against.
inline const QString kCase = QStringLiteral("CASE12 - Case of 12 widgets (12 x EACH)");
inline const QString kEach = QStringLiteral("EACH - Single widget");
inline const catalogue::ProductRow kCaseRow{kCase, QStringLiteral("12"), kEach,
                                            QStringLiteral("CASE12^CASE OF 12 WIDGETS")};

// The request the window makes when row is chosen and quantity typed: the row's values, with productText (the row's
// FromText unless given) as the product box shows it.
inline split::SplitRequest RequestFor(const catalogue::ProductRow& row, const QString& quantity,
                                      const std::optional<QString>& productText = std::nullopt)
{
    catalogue::ProductRowTable table;
    table.append(row);
    return split::RequestForRow(table, 1, productText.value_or(row.FromText), quantity);
}

// The split the window makes of row with qty typed, where it shows childQty as the child quantity.
inline split::SplitResult SplitOf(split::SplitEngine& engine, const catalogue::ProductRow& row, const QString& qty,
                                  const QString& childQty, qint32 productCount)
{
    EXPECT_EQ(catalogue::ChildQuantityText(row.Factor, qty), childQty);
    return engine.ManualSplit(RequestFor(row, qty), productCount);
}

// A product table row as the catalogue builds it.
inline catalogue::ProductRow TableRow(const QString& parent, const QString& factor, const QString& child)
{
    return {parent + QStringLiteral(" - ") + parent + QStringLiteral(" pack (") + factor + QStringLiteral(" x ") +
                child + u')',
            factor, child + QStringLiteral(" - ") + child + QStringLiteral(" unit"), parent + u'^'};
}

// Row 0 stays empty, as in the program's table.
inline std::vector<catalogue::ProductRow> Table(std::vector<catalogue::ProductRow> rows)
{
    rows.insert(rows.begin(), catalogue::ProductRow{});
    return rows;
}

inline testing_support::StockRow Stock(const QString& code, double inStock, double lastPurchasePrice = 1.0,
                                       double allocated = 0, double reorderLevel = 0)
{
    testing_support::StockRow row;
    row.code = code;
    row.description = code + QStringLiteral(" item");
    row.qtyInStock = inStock;
    row.qtyAllocated = allocated;
    row.qtyReorderLevel = reorderLevel;
    row.lastPurchasePrice = lastPurchasePrice;
    return row;
}

// A test with its own folder, company data at company.DataPath and option values stored for it.
class SplitTestBase : public ::testing::Test
{
protected:
    void MakeCompany(const std::vector<testing_support::StockRow>& rows)
    {
        testing_support::CreateCompany(companyFolder(), rows);
        company.DataPath = companyFolder();
    }
    QString companyFolder() const { return env.path(QStringLiteral("company")); }

    double Level(const QString& code) const
    {
        return testing_support::QtyInStock(companyFolder(), code).value_or(-1e300);
    }
    std::vector<testing_support::TranRow> Trans() const { return testing_support::Transactions(companyFolder()); }

    // Gives the parents of the table the split information their rows show, as a product list read from the
    // accounts data would have it (the first row of a parent counts); a split checks it again before posting.
    void StoreSplitTexts(const std::vector<catalogue::ProductRow>& table) const
    {
        if (!accounts::CompanyStore::Exists(companyFolder()))
            return;
        QStringList done;
        for (size_t r = 1; r < table.size(); ++r) {
            const QString parent = addonlib::CodeFromText(table[r].FromText);
            if (done.contains(parent, Qt::CaseInsensitive) || !testing_support::QtyInStock(companyFolder(), parent))
                continue;
            done << parent;
            const QString splitText = table[r].Factor + QStringLiteral(" x ") + addonlib::CodeFromText(table[r].ToText);
            testing_support::SetStockField(companyFolder(), parent, QStringLiteral("CUSTOM_1"), splitText);
        }
    }

    testing_support::TestEnvironment env;
    addonlib::CompanyContext company;
};

} // namespace split_testing
