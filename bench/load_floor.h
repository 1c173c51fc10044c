#pragma once

// The floor of a product load, shared by the benchmarks that measure a load against it.

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench_support {

// The four column texts of each row the floor builds, one after the other; ends[i] is where text i ends.
struct FloorRows
{
    std::string text;
    std::vector<std::size_t> ends;

    void end() { ends.push_back(text.size()); }
};

inline std::string_view Column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The least a load can do on the same SQLite: one pass over the records in record-number order, one prepared look-up
// of the child per splittable record, and the four column texts of its row built. The split text rules are cut down
// to what the generated company needs (the first x, blanks around the parts, the child upper-cased).
inline bool FloorLoad(const std::string& file, FloorRows& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT CUSTOM_1, STOCK_CODE, DESCRIPTION FROM stock ORDER BY RECORD_NUMBER", -1, &scan,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT RECORD_NUMBER, STOCK_CODE, DESCRIPTION FROM stock WHERE STOCK_CODE = ? COLLATE NOCASE "
                       "ORDER BY RECORD_NUMBER LIMIT 1",
                       -1, &find, nullptr);
    std::string child;
    while (sqlite3_step(scan) == SQLITE_ROW) {
        const std::string_view split = Column(scan, 0);
        const std::size_t x = split.find_first_of("xX");
        if (x == 0 || x == std::string_view::npos)
            continue;
        const std::string_view factor = TrimBlanks(split.substr(0, x));
        child.clear();
        for (const char c : TrimBlanks(split.substr(x + 1)))
            child.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
        const std::string_view code = Column(scan, 1);
        const std::string_view description = Column(scan, 2);
        rows.text.append(code).append(" - ").append(description).append(" (").append(factor).append(" x ");
        rows.text.append(child).push_back(')');
        rows.end();
        rows.text.append(factor);
        rows.end();
        rows.text.append(child);
        sqlite3_bind_text(find, 1, child.data(), static_cast<int>(child.size()), SQLITE_STATIC);
        if (sqlite3_step(find) == SQLITE_ROW)
            rows.text.append(" - ").append(Column(find, 2));
        sqlite3_reset(find);
        rows.end();
        rows.text.append(code).push_back('^');
        for (const char c : description)
            rows.text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
        rows.end();
    }
    sqlite3_finalize(find);
    sqlite3_finalize(scan);
    sqlite3_close(db);
    return true;
}

} // namespace bench_support
