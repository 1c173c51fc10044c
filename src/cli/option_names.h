#pragma once

#include "addonlib/option_values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace cli {

// The options a user sets, by the names the command line gives them, in the options dialog's order.
struct OptionName
{
    enum class Kind {
        Field,    // "CUSTOM_1", "CUSTOM_2" or "CUSTOM_3"
        Flag,     // "Y" or "N"
        MinLength // one digit from 2 to 9, the range the dialog's spinner allows
    };

    QString name;
    addonlib::Option option;
    Kind kind;
};

const std::vector<OptionName>& OptionNames();
// The entry of a name (letter case ignored), or empty.
std::optional<OptionName> FindOptionName(const QString& name);

// The stored text for a value given on the command line, or empty when the value is not allowed for the option.
// Flags take Y, N, yes or no in any letter case; the field takes CUSTOM_1 to CUSTOM_3 in any case; the minimum
// search length one digit from 2 to 9.
std::optional<QString> NormaliseOptionValue(const OptionName& option, const QString& value);

// What the option takes, for an error message ("Y or N").
QString AllowedValues(const OptionName& option);

// KEY=VALUE arguments, checked as a whole before anything is stored: each is an (option, stored text) pair. On a
// fault, error tells which argument and why, and nothing is returned.
std::optional<std::vector<std::pair<addonlib::Option, QString>>> ParseOptionAssignments(const QStringList& arguments,
                                                                                        QString& error);

} // namespace cli
