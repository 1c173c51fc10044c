#pragma once

#include "catalogue/product_catalogue.h"

#include <QString>

#include <string>

namespace cli {

struct Console;
class CliReporter;

// The options given before the command.
struct GlobalOptions
{
    QString dataPath;           // --data; empty: the last data path the program used
    QString userName;           // --user; empty: the last user name
    bool passwordStdin = false; // --password-stdin: the first line of standard input is the password
    bool json = false;          // --json
};

// What a command does with the company it opens. Only a command that changes the company makes it the one the
// program (and a command without --data) opens next, as the program's own start does; a script that only looks at
// some company leaves the user's choice alone.
enum class Purpose { Read, Change };

// Whether the command needs the product list (loading it reads every stock record).
enum class Products { Load, Skip };

// The company data a command works on, opened as the program opens it: the same data path and user name settings,
// the sign-in, the option values of the data path (with the options dialog's first-use defaults when none are
// stored) and the products loaded from the accounts data, which also brings the product cache and option 5 up to
// date. The password lives only in the library's state while the session does and is wiped when it ends.
class CompanySession
{
public:
    CompanySession(const GlobalOptions& options, Console& console, CliReporter& reporter);
    ~CompanySession();
    CompanySession(const CompanySession&) = delete;
    CompanySession& operator=(const CompanySession&) = delete;

    // Signs in, loads the options and, when asked, the products. kExitDone, or kExitNoCompany with the reason
    // reported.
    int open(Purpose purpose, Products products);

    catalogue::ProductCatalogue& catalogue() { return m_catalogue; }
    // True when no options were stored and the first-use defaults were applied.
    bool firstUseDefaultsApplied() const { return m_firstUse; }

private:
    int fail(const QString& text);
    bool takePassword();
    // What the terminal shows while the password is read: "Password for MANAGER: ".
    std::string passwordPrompt() const;

    const GlobalOptions& m_options;
    Console& m_console;
    CliReporter& m_reporter;
    catalogue::ProductCatalogue m_catalogue;
    bool m_firstUse = false;
};

// The title of the command line's own messages: the add-on's.
QString CliMessageTitle();

} // namespace cli
