#pragma once

// Contract for the split engine. The helper building the engine owns this file and may refine it, keeping the names.

#include <QString>

namespace split {

// One row of the split log: the texts of its four columns ("Qty", "From Product", "Qty", "To Product").
struct LogRow
{
    QString qty;
    QString fromProduct;
    QString childQty;
    QString toProduct;
};

} // namespace split
