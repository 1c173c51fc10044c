#pragma once

#include "catalogue/product_catalogue.h"

#include <iosfwd>
#include <vector>

namespace cli {

enum class ListFormat {
    Text, // "ROW<tab>FROM TEXT<tab>TO TEXT", one row a line
    Json  // a JSON array of json::ProductJson
};

// Writes the rows of the product table, in the order given, straight from the table's UTF-8 as they come: the list of
// a large company is never held a second time, as text or as JSON.
void WriteProducts(std::ostream& out, const catalogue::ProductRowTable& table, const std::vector<qint32>& rows,
                   ListFormat format);

} // namespace cli
