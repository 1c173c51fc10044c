#pragma once

#include "addonlib/option_values.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace addonlib {

class Reporter;

// The library's shared state: the add-on's identity, the option values and connection values of the current
// company, and the flags the main window and the library's windows share. One instance lives for the program.
struct AddOnState
{
    // Identity handed over by the entry point.
    QString AddOnTitle;
    QString AddOnArea;
    bool CheckUpdatesAtStart = false;
    bool AboutAfterUpdateCheck = false;
    QString ProgramTitle = QStringLiteral("Torvikss");
    int VersionMajor = STOCKSPLIT_VERSION_MAJOR;
    int VersionMinor = STOCKSPLIT_VERSION_MINOR;
    int VersionRevision = STOCKSPLIT_VERSION_PATCH;

    OptionArray OptionValues;
    // The option values as this program last loaded or stored them, for the data path named here: a save writes only
    // what differs from them, so what another program stored in between is not overwritten with an older copy.
    OptionArray StoredOptionValues;
    QString StoredOptionValuesPath;
    bool StoredOptionValuesKnown = false;

    // Connection values. The password lives only here, in memory.
    QString DataPath;
    QString UserName;
    QString UserPassword;
    bool Connected = false;
    bool LoginSkipped = false;

    QString NewVersionText;

    // Main window flags.
    bool Busy = false;
    bool MainWindowLoaded = false;
    bool AboutAfterThisCheck = false;
    bool CloseRequested = false;
    bool StopRequested = false;

    // Arguments given to the program (--data DIR, --user NAME) that replace the stored values at start.
    QStringList StartArguments;
};

AddOnState& Lib();

// Resets the shared state to a fresh start; tests use it between cases.
void ResetLib();

// "1.0.0": major, minor and revision as plain whole numbers.
QString VersionText();

// The short code in the product cache file name of the current data path: 8 upper-case hex digits of a hash of
// the exact path text, so each company has its own cache file.
QString DataCode();
QString DataCodeFor(const QString& dataPath);

// The text shown after " - " in the main window caption: the company name kept in the company data when it can be
// read, otherwise the folder name.
QString DataPathTitle(const QString& dataPath);

// The accounts layer supplies how a company name is read from company data (empty when it cannot be).
void SetCompanyNameReader(std::function<QString(const QString& dataPath)> reader);

} // namespace addonlib
