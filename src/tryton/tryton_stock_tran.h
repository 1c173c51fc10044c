#pragma once

#include "accounts/object_model.h"
#include "tryton/tryton_work_space.h"

#include <memory>

// The stock transactions of a Tryton company: the done moves that carry a split reference, walked by id.
namespace tryton {

std::unique_ptr<accounts::StockTran> MakeStockTran(std::shared_ptr<TrytonSession> session);

} // namespace tryton
