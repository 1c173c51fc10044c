/*
 * Turns the KEY=VALUE arguments of the command line into options paired with the text to store for
 * them. One table ties each name to its option and to a kind, and the kind decides which values
 * are accepted and how the error message describes them. ParseOptionAssignments drives the rest:
 * it looks the key up in the table, normalises the value, then refuses repeats. Nothing is stored
 * here; the caller gets the complete list or an error text.
 */
#include "cli/option_names.h"

#include <QCoreApplication>
#include <set>

namespace cli {

// The table is built on the first call and lives until the program ends, so the reference stays
// good for callers to keep.
const std::vector<OptionName>& OptionNames()
{
    static const std::vector<OptionName> names{
        {QStringLiteral("field"), addonlib::Option::SplitInfoField, OptionName::Kind::Field},
        {QStringLiteral("cache"), addonlib::Option::CacheProducts, OptionName::Kind::Flag},
        {QStringLiteral("descriptions"), addonlib::Option::SearchDescriptions, OptionName::Kind::Flag},
        {QStringLiteral("min-length"), addonlib::Option::MinimumSearchLength, OptionName::Kind::MinLength},
        {QStringLiteral("calculate-cost"), addonlib::Option::CalculateCost, OptionName::Kind::Flag},
        {QStringLiteral("free-stock"), addonlib::Option::UseFreeStock, OptionName::Kind::Flag},
        {QStringLiteral("reorder"), addonlib::Option::UseReorderLevel, OptionName::Kind::Flag},
        {QStringLiteral("chains"), addonlib::Option::SplitThroughChains, OptionName::Kind::Flag},
    };
    return names;
}

// Spaces around the name are dropped before comparing, so " Cache " finds "cache". The entry is
// returned as a copy.
std::optional<OptionName> FindOptionName(const QString& name)
{
    for (const OptionName& option : OptionNames()) {
        if (option.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return option;
    }
    return std::nullopt;
}

std::optional<QString> NormaliseOptionValue(const OptionName& option, const QString& value)
{
    const QString v = value.trimmed();
    switch (option.kind) {
    case OptionName::Kind::Field:
        // The table's spelling is returned, not the user's: "custom_2" is stored as "CUSTOM_2".
        // The options dialog reads the field number from the eighth character, which the trimming
        // above keeps in place.
        for (const char* field : {"CUSTOM_1", "CUSTOM_2", "CUSTOM_3"}) {
            if (v.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(field);
        }
        return std::nullopt;
    case OptionName::Kind::Flag:
        // Only the exact "Y" counts as set, so whatever the user types is stored as "Y" or "N" and nothing else.
        if (v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0 ||
            v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Y");
        if (v.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ||
            v.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("N");
        return std::nullopt;
    case OptionName::Kind::MinLength:
        // The dialog's spinner keeps the value between 2 and 9; a search that starts at one character would list
        // nearly every product on the first keystroke.
        if (v.size() == 1 && v[0] >= u'2' && v[0] <= u'9')
            return v;
        return std::nullopt;
    }
    return std::nullopt;
}

QString AllowedValues(const OptionName& option)
{
    switch (option.kind) {
    case OptionName::Kind::Field:
        return QCoreApplication::translate("cli", "CUSTOM_1, CUSTOM_2 or CUSTOM_3");
    case OptionName::Kind::Flag:
        return QCoreApplication::translate("cli", "Y or N");
    case OptionName::Kind::MinLength:
        return QCoreApplication::translate("cli", "a whole number from 2 to 9");
    }
    return {};
}

// Stops at the first faulty argument, dropping the pairs gathered so far. No arguments give an
// empty list, not a fault, and error is left untouched on success.
std::optional<std::vector<std::pair<addonlib::Option, QString>>> ParseOptionAssignments(const QStringList& arguments,
                                                                                        QString& error)
{
    std::vector<std::pair<addonlib::Option, QString>> assignments;
    std::set<addonlib::Option> seen;
    for (const QString& argument : arguments) {
        // The first equals sign divides the argument, so a later one belongs to the value:
        // "field=a=b" has the value "a=b". "=Y" has an empty key and fails the lookup below.
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) {
            error = QStringLiteral("\"%1\" is not of the form KEY=VALUE.").arg(argument);
            return std::nullopt;
        }
        const QString key = argument.left(equals);
        const std::optional<OptionName> option = FindOptionName(key);
        if (!option) {
            QStringList names;
            for (const OptionName& known : OptionNames())
                names << known.name;
            error = QCoreApplication::translate("cli", "There is no option \"%1\"; the options are %2.")
                        .arg(key.trimmed(), names.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        const std::optional<QString> value = NormaliseOptionValue(*option, argument.mid(equals + 1));
        if (!value) {
            // Both texts go into one arg call, so a "%2" typed by the user is not taken for a
            // placeholder.
            error = QCoreApplication::translate("cli", "The option %1 takes %2, not \"%3\".")
                        .arg(option->name, AllowedValues(*option), argument.mid(equals + 1));
            return std::nullopt;
        }
        // Repeats are found by option, not by spelling, so "cache=Y" and "CACHE=N" clash instead
        // of the last one winning.
        if (seen.contains(option->option)) {
            error = QCoreApplication::translate("cli", "The option %1 is given more than once.").arg(option->name);
            return std::nullopt;
        }
        seen.insert(option->option);
        assignments.emplace_back(option->option, *value);
    }
    return assignments;
}

} // namespace cli
