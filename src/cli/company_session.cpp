#include "cli/company_session.h"

#include "cli/cli_reporter.h"
#include "cli/console.h"
#include "cli/exit_codes.h"

#include "accounts/company_store.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_paths.h"
#include "addonlib/lib.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"
#include "catalogue/product_cache.h"
#include "options/option_defaults.h"

#include <QCoreApplication>
#include <QDir>

#include <exception>
#include <optional>
#include <ostream>

namespace cli {

namespace {

// The options, the cache file name and the last data path are all keyed by the exact path text, so a relative path
// would give the command line options and a cache of its own, and leave the program a last path it cannot find.
QString AbsoluteDataPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path) || accounts::IsRemoteDataPath(path))
        return path;
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

bool NeedsSignIn(const QString& folder, QString& error)
{
    try {
        return accounts::NeedsSignIn(folder);
    } catch (const accounts::AccountsError& fault) {
        error = fault.text();
    } catch (const std::exception& fault) {
        error = QString::fromLocal8Bit(fault.what());
    }
    return false;
}

} // namespace

QString CliMessageTitle()
{
    return QStringLiteral("Stock Split");
}

CompanySession::CompanySession(const GlobalOptions& options, Console& console, CliReporter& reporter)
    : m_options(options)
    , m_console(console)
    , m_reporter(reporter)
{}

CompanySession::~CompanySession()
{
    addonlib::WipeSecret(addonlib::Lib().UserPassword);
}

int CompanySession::fail(const QString& text)
{
    m_reporter.tell(CliMessageTitle(), text, addonlib::MessageIcon::Critical);
    return kExitNoCompany;
}

int CompanySession::open(Purpose purpose, Products products)
{
    addonlib::AddOnState& lib = addonlib::Lib();

    QString path = m_options.dataPath;
    if (path.isEmpty())
        path = addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString());
    path = AbsoluteDataPath(path);
    if (path.trimmed().isEmpty())
        return fail(QCoreApplication::translate(
            "cli", "No company data has been chosen. Give the folder of the company data with --data."));
    if (!accounts::HoldsCompanyData(path)) {
        return fail(QCoreApplication::translate(
                        "cli", "There is no company data in \"%1\". Check the folder given with --data.")
                        .arg(QDir::toNativeSeparators(path)));
    }

    lib.DataPath = path;
    lib.UserName = m_options.userName.isEmpty() ? addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString())
                                                : m_options.userName;
    addonlib::WipeSecret(lib.UserPassword);
    lib.LoginSkipped = false;

    if (!takePassword())
        return kExitNoCompany;

    // The sign-in is tested before anything is stored for the company (the last path and user, first-use options),
    // so a wrong password or damaged data leaves no trace in the settings.
    try {
        const accounts::ConnectResult test = accounts::SdoConnect(lib, true, true);
        if (!test) {
            return fail(test.reason.isEmpty()
                            ? QCoreApplication::translate("cli", "The company data in \"%1\" could not be opened.")
                                  .arg(QDir::toNativeSeparators(path))
                            : test.reason);
        }
    } catch (const std::exception& fault) {
        return fail(QString::fromLocal8Bit(fault.what()));
    }

    // As the program does at start: the next start, of either, opens this company as this user.
    if (purpose == Purpose::Change) {
        addonlib::WriteSetting(addonlib::LastDataPathSetting(), lib.DataPath);
        if (!lib.UserName.isEmpty())
            addonlib::WriteSetting(addonlib::LastUserNameSetting(), lib.UserName);
    }

    if (!addonlib::LoadOptionValues(lib, QString(), QString())) {
        options::ApplyFirstUseDefaults(lib);
        m_firstUse = true;
        m_reporter.tell(CliMessageTitle(),
                        QCoreApplication::translate(
                            "cli", "No options were stored for this company data, so the first-use defaults "
                                   "have been stored (see the options command)."),
                        addonlib::MessageIcon::Information);
    }

    // The load tells of every failure itself (the connection, an error of the accounts data); nothing may be split
    // from a table it did not finish.
    if (products == Products::Load && !catalogue::LoadProducts(m_catalogue, lib, m_reporter))
        return kExitNoCompany;
    return kExitDone;
}

std::string CompanySession::passwordPrompt() const
{
    const QString& user = addonlib::Lib().UserName;
    const QString prompt = user.isEmpty() ? QCoreApplication::translate("cli", "Password: ")
                                          : QCoreApplication::translate("cli", "Password for %1: ").arg(user);
    return prompt.toStdString();
}

bool CompanySession::takePassword()
{
    addonlib::AddOnState& lib = addonlib::Lib();
    if (m_options.passwordStdin) {
        // Typed at a terminal, the line is read without echo all the same: a password is never shown. The prompt
        // says what the program is waiting for, which a silent wait at a terminal never does.
        const bool atTerminal = m_console.interactive && m_console.readSecret;
        std::optional<std::string> line =
            atTerminal ? m_console.readSecret(passwordPrompt()) : addonlib::ReadLine(m_console.in);
        if (!line) {
            fail(QCoreApplication::translate("cli",
                                             "--password-stdin was given, but standard input holds no password line."));
            return false;
        }
        lib.UserPassword = QString::fromUtf8(line->data(), static_cast<qsizetype>(line->size()));
        addonlib::WipeSecret(*line);
        return true;
    }

    QString error;
    const bool needed = NeedsSignIn(lib.DataPath, error);
    if (!error.isEmpty()) {
        fail(error);
        return false;
    }
    if (!needed)
        return true;

    if (!m_console.interactive || !m_console.readSecret) {
        fail(QCoreApplication::translate(
                 "cli", "The company data in \"%1\" needs a sign-in. Give the user name with --user and the "
                        "password on standard input with --password-stdin.")
                 .arg(QDir::toNativeSeparators(lib.DataPath)));
        return false;
    }
    if (lib.UserName.isEmpty()) {
        m_console.err << "User name: " << std::flush;
        const std::optional<std::string> user = addonlib::ReadLine(m_console.in);
        lib.UserName =
            user ? QString::fromUtf8(user->data(), static_cast<qsizetype>(user->size())).trimmed() : QString();
        if (lib.UserName.isEmpty()) {
            fail(QCoreApplication::translate(
                "cli", "No user name was given; the company data cannot be opened without a sign-in."));
            return false;
        }
    }
    std::optional<std::string> secret = m_console.readSecret(passwordPrompt());
    if (!secret) {
        fail(QCoreApplication::translate(
            "cli", "No password was entered; the company data cannot be opened without a sign-in."));
        return false;
    }
    lib.UserPassword = QString::fromUtf8(secret->data(), static_cast<qsizetype>(secret->size()));
    addonlib::WipeSecret(*secret);
    return true;
}

} // namespace cli
