#pragma once

// Real stocksplit-cli processes on company data, for the tests that are about processes: killed ones, and several
// working on one company at once.

#include "support/company_fixture.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

namespace testing_support {

struct ProcessRun
{
    bool started = false;
    bool killed = false; // ended by a signal: SIGKILL from the test or from the program's own fault point
    int exitCode = -1;
    QString out;
    QString err;
};

// The stocksplit-cli built beside the running program.
QString CliProgram();

// Starts stocksplit-cli --data DATA ARGUMENTS with this process's environment (settings, cache and data folders
// included) and the variables given on top.
std::unique_ptr<QProcess> StartCli(const QString& dataPath, const QStringList& arguments,
                                   const QMap<QString, QString>& environment = {});
// Waits for it (killing it with SIGKILL when killAfter passes first, counted from now) and collects what it wrote.
ProcessRun FinishCli(QProcess& process, std::optional<std::chrono::milliseconds> killAfter = std::nullopt,
                     std::chrono::milliseconds timeout = std::chrono::minutes(2));
ProcessRun RunCli(const QString& dataPath, const QStringList& arguments, const QMap<QString, QString>& environment = {},
                  std::optional<std::chrono::milliseconds> killAfter = std::nullopt);

// One of several users who share a company, as on several computers: a home, settings, cache and data folders of
// their own, a name in the postings, and (where the tests run as root and unshare and setpriv are there) an operating
// system user of their own in the company's group and a host name of their own.
struct CompanyUser
{
    QString name; // the accounts user name (--user)
    QString home; // the folder holding the user's HOME and XDG folders
    QString host;
    unsigned uid = 0; // 0: the test's own user
};

// The group the users share, and whether the processes really run as separate users on separate hosts here.
inline constexpr unsigned kCompanyGroup = 60000;
bool SeparateUsersAvailable();
// Users named USER1... with homes under root, uids from 60001 and hosts office-pc-1... where that is available.
std::vector<CompanyUser> CompanyUsers(const QString& root, int count);
// Gives the company data folder (and its files) to the users' group, writable by the group, as a shared company
// folder is set up, and lets every user reach the folders above it.
void ShareCompanyWithUsers(const QString& folder);
std::unique_ptr<QProcess> StartCliAs(const CompanyUser& user, const QString& dataPath, const QStringList& arguments,
                                     const QMap<QString, QString>& environment = {});
ProcessRun RunCliAs(const CompanyUser& user, const QString& dataPath, const QStringList& arguments,
                    const QMap<QString, QString>& environment = {},
                    std::optional<std::chrono::milliseconds> killAfter = std::nullopt);

// A company whose children are all short: parents P001... ("12 x C001"..., 50 in stock) of children C001... at -30,
// so each child takes one pair of 3 parents. With refusingLast, a last parent PX of an inactive child CX (-5): its
// Adjustment In is refused, so an Auto Split run that reaches it reverses its Adjustment Out and stops there.
void CreateShortCompany(const QString& folder, int children, bool refusingLast);
// The children of such a company still short.
int ShortChildren(const QString& folder, int children);

} // namespace testing_support
