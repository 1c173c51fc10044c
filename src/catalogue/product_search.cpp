/*
 * Turns the product box text into matching row numbers, and one selected row into its label texts.
 * SearchProducts normalises the text, applies the length limit, derives the pattern and lets the
 * index fill the rows; ShowResultTexts then works on one of those rows. No state is kept between
 * calls.
 */
#include "catalogue/product_search.h"

#include "addonlib/addon_state.h"
#include "addonlib/number_text.h"

#include <QByteArray>

namespace catalogue {

QString SearchResult::matchListEntry(const SearchIndex& index, qsizetype k) const
{
    if (k < 0 || k >= size())
        return {};
    return index.entry(rows[static_cast<std::size_t>(k)]);
}

QString SearchText(const QString& boxText)
{
    return boxText.trimmed().toUpper();
}

SearchResult SearchProducts(const ProductCatalogue& catalogue, const QString& boxText, const QString& option3,
                            const QString& option4)
{
    SearchResult result;
    result.text = SearchText(boxText);
    // With a limit of 0 an empty box passes, as 0 is not greater than 0. Its pattern is then "^"
    // or empty, and both match every entry but entry 0.
    if (addonlib::Val(option4) > static_cast<double>(result.text.size())) {
        result.outcome = SearchResult::Outcome::TooShort;
        return result;
    }
    result.pattern = addonlib::IsSet(option3) ? result.text : u'^' + result.text;

    const SearchIndex& index = catalogue.searchIndex();
    // Named, because the view passed below points into its bytes.
    const QByteArray pattern = result.pattern.toUtf8();
    index.findEntries(std::string_view(pattern.constData(), static_cast<std::size_t>(pattern.size())), result.rows);
    result.outcome = result.rows.empty() ? SearchResult::Outcome::NoMatch : SearchResult::Outcome::Matches;
    return result;
}

QString ChildQuantityText(const QString& factorText, const QString& quantityText)
{
    return addonlib::NumberText(addonlib::Val(factorText) * addonlib::Val(quantityText));
}

ResultTexts ShowResultTexts(const ProductCatalogue& catalogue, qint32 selectedRow, const QString& quantityText)
{
    if (!catalogue.IsSelectable(selectedRow))
        return {};
    const ProductRow& row = catalogue.row(selectedRow);
    return {ChildQuantityText(row.Factor, quantityText), row.ToText, true};
}

} // namespace catalogue
