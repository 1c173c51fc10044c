#pragma once

// The product box's search and the result labels' texts, free of any window: the main window feeds them the box
// text and the options and shows what comes back.

#include "catalogue/product_catalogue.h"

#include <QString>

#include <vector>

namespace catalogue {

struct SearchResult
{
    enum class Outcome {
        TooShort, // the trimmed text is shorter than option 4: no search was made
        NoMatch,
        Matches // one or more entries matched; exactly one selects that row at once
    };

    Outcome outcome = Outcome::TooShort;
    // The search text and the pattern looked for (s, or "^" + s when descriptions are not searched).
    QString text;
    QString pattern;
    // MatchList as the row number of each match k, in SearchIndex order, read from the front of its entry (entry i
    // of SearchIndex names row i).
    std::vector<qint32> rows;

    qsizetype size() const { return static_cast<qsizetype>(rows.size()); }
    bool isSingle() const { return rows.size() == 1; }
    // MatchList entry k as text ("7^CASE12^CASE OF 12 WIDGETS").
    QString matchListEntry(const SearchIndex& index, qsizetype k) const;
};

// The text the product box is searched with: trimmed and upper case.
QString SearchText(const QString& boxText);

// The search of the product box: with option 4 (the minimum length, read as a number) greater than the length of the
// search text, TooShort; otherwise every SearchIndex entry that contains the pattern, comparing exactly, in order.
// option3 "Y" searches for the text anywhere in an entry (codes, upper-cased descriptions and the row numbers at the
// front of the entries); otherwise for "^" and the text, which finds the codes that begin with it.
SearchResult SearchProducts(const ProductCatalogue& catalogue, const QString& boxText, const QString& option3,
                            const QString& option4);

// lblQty for a row: the number of the factor times the number of the quantity text, written by the number rules
// ("36" for "12" and "3", "1.5" for "0.5" and "3", "0" for "12" and "abc").
QString ChildQuantityText(const QString& factorText, const QString& quantityText);

// What ShowResult puts on the window for the selected row and the quantity box text.
struct ResultTexts
{
    QString lblQty;
    QString lblProd;
    bool splitEnabled = false;

    friend bool operator==(const ResultTexts&, const ResultTexts&) = default;
};

// A selected row (1 <= selectedRow <= ProductCount) shows its child quantity and ToText and enables Split; anything
// else shows two empty labels and disables it.
ResultTexts ShowResultTexts(const ProductCatalogue& catalogue, qint32 selectedRow, const QString& quantityText);

} // namespace catalogue
