#pragma once

// What the tests of the split history, its undo and its export share: postings made as another program (or an older
// version) made them, and the history read back through the real store.

#include "accounts/company_store.h"
#include "accounts/object_model.h"
#include "split/split_history.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace history_testing {

// One posting through the store's own posting object, dated as given.
inline void Post(const QString& folder, const QString& code, int type, double quantity, const QString& reference,
                 const QString& details, const QDate& date = QDate(2026, 3, 14),
                 std::optional<double> costPrice = std::nullopt)
{
    accounts::CompanyStore store(folder);
    auto post = store.createWorkSpace(QStringLiteral("OTHER"))->CreateStockPost();
    post->Header().SetValue(QStringLiteral("STOCK_CODE"), code);
    accounts::FieldSet& item = post->Items().Add();
    item.SetValue(QStringLiteral("STOCK_CODE"), code);
    item.SetValue(QStringLiteral("DATE"), QDateTime(date, QTime(9, 30)));
    item.SetValue(QStringLiteral("TYPE"), type);
    item.SetValue(QStringLiteral("QUANTITY"), quantity);
    item.SetValue(QStringLiteral("REFERENCE"), reference);
    item.SetValue(QStringLiteral("DETAILS"), details);
    if (costPrice)
        item.SetValue(QStringLiteral("COST_PRICE"), *costPrice);
    ASSERT_TRUE(post->Update()) << post->LastError().toStdString();
}

// Every pair, newest first.
inline std::vector<split::HistoryPair> ReadAll(const QString& folder)
{
    accounts::CompanyStore store(folder, accounts::CompanyStore::Mode::ReadOnly);
    split::SplitHistory history(store.createWorkSpace(QString())->CreateStockTran());
    std::vector<split::HistoryPair> pairs;
    while (std::optional<split::HistoryPair> pair = history.Next())
        pairs.push_back(std::move(*pair));
    EXPECT_TRUE(history.AtEnd());
    return pairs;
}

} // namespace history_testing
