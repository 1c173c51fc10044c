#pragma once

// The memory of a load from the accounts data, taken before the load.
//
// A new process gets each page of its memory from the kernel at the first write to it, which on a virtual machine
// costs a few microseconds a page: the first load of a process writes some 4,300 pages of rows, texts and keys at
// 100,000 splittable products, in the thread the user waits for. The program builds its window for 10-20 ms before
// its load starts; a LoadRoom made then takes the room the load is likely to need and has a second core write each
// of its pages once, so the load writes into memory it already has. Nothing of the allocator is changed: the room
// is the table's own blocks, which the load takes as they are and which it would have taken itself.

#include "catalogue/product_catalogue.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace addonlib {
struct CompanyContext;
} // namespace addonlib

namespace catalogue {

// What the last complete load left suggests of the next: its rows, and the bytes of their texts and keys. Empty
// (no rows) where there is no cache with its count to judge by.
struct LoadEstimate
{
    qint32 rows = 0;
    std::size_t textBytesPerRow = 0;
    std::size_t keyBytesPerRow = 0;
};
LoadEstimate EstimateFromCache(const addonlib::CompanyContext& company);

// While a LoadRoom lives, the next LoadProducts of this process for the same company data takes its room; a
// LoadProductsFromCache gives it back unused. What no load took is given back when the LoadRoom goes.
class LoadRoom
{
public:
    // Takes the room the company's next load is likely to need, and starts supplying its pages.
    explicit LoadRoom(const addonlib::CompanyContext& company);
    ~LoadRoom();
    LoadRoom(const LoadRoom&) = delete;
    LoadRoom& operator=(const LoadRoom&) = delete;

    // True while its room waits for a load.
    bool waiting() const;

    struct Prepared;

private:
    std::unique_ptr<Prepared> m_prepared;
};

// An empty table with the room for the company's next load: a LoadRoom's, supplied as far as it got, where one
// waits for this company, else taken now.
ProductRowTable TableForLoad(const addonlib::CompanyContext& company);
// Gives back the room a LoadRoom holds, for a start that did not need it; its memory is freed on the second core.
void GiveBackLoadRoom();

} // namespace catalogue
