#pragma once

#include "addonlib/option_values.h"

#include <QString>

namespace addonlib {

// What work on one company needs: where its data is, who works on it, and its option values. Everything below the
// front ends is handed the context it works on, so nothing there depends on which company the program has open,
// and two companies can be worked on side by side. The front ends keep the current company's in Lib().
struct CompanyContext
{
    QString DataPath;
    QString UserName;
    // Lives only in memory, for the sign-in of each connection.
    QString UserPassword;
    // The connections to the data open now as UserName; each counts itself in while it lives.
    int OpenConnections = 0;
    bool Connected() const { return OpenConnections > 0; }

    OptionArray OptionValues;
    // The option values as they were last loaded or stored for the data path named here: a save writes only what
    // differs from them, so what another program stored in between is not overwritten with an older copy.
    OptionArray StoredOptionValues;
    QString StoredOptionValuesPath;
    bool StoredOptionValuesKnown = false;
};

// The short code of a data path in the names of the company's own files (product cache, journal, locks): 8
// upper-case hex digits of a hash of the exact path text, so each company has its own.
QString DataCodeFor(const QString& dataPath);

} // namespace addonlib
