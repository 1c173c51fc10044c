#pragma once

#include "accounts/object_model.h"
#include "tryton/tryton_work_space.h"

#include <memory>

// Stock postings of a Tryton company through our module's methods: an adjustment, a split pair, a batch of pairs.
namespace tryton {

std::unique_ptr<accounts::StockPost> MakeStockPost(std::shared_ptr<TrytonSession> session);
std::unique_ptr<accounts::StockPairPost> MakeStockPairPost(std::shared_ptr<TrytonSession> session);
std::unique_ptr<accounts::StockPairBatch> MakeStockPairBatch(std::shared_ptr<TrytonSession> session);

} // namespace tryton
