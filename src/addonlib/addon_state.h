#pragma once

#include "addonlib/company_context.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace addonlib {

// The library's shared state: the add-on's identity, the current company (its context: data path, sign-in, option
// values). The program keeps one, reached through Lib() by the front ends only; everything below them is handed the
// company context it works on.
struct AddOnState : CompanyContext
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

    bool LoginSkipped = false;

    QString NewVersionText;

    // Arguments given to the program (--data DIR, --user NAME) that replace the stored values at start.
    QStringList StartArguments;
};

// "1.0.0": major, minor and revision as plain whole numbers.
QString VersionText(const AddOnState& state);

// The text shown after " - " in the main window caption: the company name kept in the company data when it can be
// read, otherwise the folder name.
QString DataPathTitle(const QString& dataPath);
// The same for a company name already read (empty when it could not be).
QString DataPathTitle(const QString& dataPath, const QString& companyName);

// The accounts layer supplies how a company name is read from company data (empty when it cannot be).
void SetCompanyNameReader(std::function<QString(const QString& dataPath)> reader);

} // namespace addonlib
