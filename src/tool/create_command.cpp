/*
 * Carries out the two commands that make new company data: an empty or demo company, and a
 * generated one. Both check their arguments first, then refuse a folder that already holds data,
 * and only after that create anything. The creation runs inside Guarded, which turns an exception
 * into a message and an exit code. The callback handed to the creating function sets created, and
 * that flag decides whether a failure is followed by the line saying that nothing was left.
 */
#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "accounts/stock_fields.h"
#include "addonlib/secret_memory.h"
#include "addonlib/text_services.h"
#include "tool/command_support.h"
#include "tool/company_generator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <limits>

namespace datatool {

using accounts::CompanyStore;

namespace {

// The accounts package's company name box holds one line of this many characters.
constexpr int kMaxCompanyNameLength = 60;

} // namespace

int CreateCommand(const CreateRequest& request, ToolIo& io)
{
    const QString folder = request.folder;
    QString name = request.name.trimmed();
    // Making the path absolute and clean gives it a last part to take: "." yields the current
    // folder's name and "data/acme/" yields "acme". The check below covers this default too, so a
    // folder name over 60 characters is refused.
    if (name.isEmpty())
        name = request.demo ? QString::fromUtf8(accounts::kDemoCompanyName)
                            : QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    if (accounts::HasControlCharacter(name) || addonlib::CharacterCount(name) > kMaxCompanyNameLength) {
        Fail(io,
             QStringLiteral("The company name must be one line of at most %1 characters.").arg(kMaxCompanyNameLength));
        return kExitBadInput;
    }
    const QString userName = request.userName.value_or(QString()).trimmed();
    if (request.userName) {
        if (const QString error = UserNameError(*request.userName); !error.isEmpty()) {
            Fail(io, error);
            return kExitBadInput;
        }
    }
    if (RefuseExisting(folder, io))
        return kExitRefused;
    // The password is read before anything is created, so a missing one leaves no company behind.
    std::optional<QString> password;
    if (request.userName) {
        password = ReadPassword(io);
        if (!password)
            return kExitBadInput;
    }

    // Stays false when the creation fails before the callback, and then the closing message about
    // the folder is left out.
    bool created = false;
    const int code = Guarded(folder, io, [&] {
        // Whatever fails once the company data exists takes it away again, so a failed create leaves nothing behind
        // that a second attempt would refuse to overwrite.
        const auto addUser = [&](CompanyStore& store) {
            created = true;
            if (password) {
                store.setUser(userName, *password);
                // Wiping clears the text but leaves the optional holding a value, so the summary
                // below can still test password to tell whether a user was added.
                addonlib::WipeSecret(*password);
            }
        };
        if (request.demo)
            accounts::CreateDemoCompany(folder, name, addUser);
        else
            CompanyStore::Create(folder, name, addUser);
        QString what = request.demo ? QStringLiteral("%1 demo stock records").arg(accounts::DemoCatalogue().size())
                                    : QStringLiteral("no stock records");
        what += password ? QStringLiteral(", user %1").arg(userName) : QStringLiteral(", no sign-in");
        // One arg() call fills all places at once, so a "%2" inside the company name is not taken
        // for a place holder.
        Say(io.out, QStringLiteral("Created company \"%1\" in \"%2\" (%3).").arg(name, Shown(folder), what));
        return int(kExitDone);
    });
    if (code != kExitDone && created) {
        Fail(io,
             QStringLiteral("Nothing was left in \"%1\"; correct the cause and create it again.").arg(Shown(folder)));
    }
    return code;
}

int GenerateCommand(const QString& folder, qint64 records, qint64 splittableEvery, ToolIo& io, qint64 pairs)
{
    if (records < 0 || records > std::numeric_limits<qint32>::max()) {
        Fail(io, QStringLiteral("--records must be from 0 to %1.").arg(std::numeric_limits<qint32>::max()));
        return kExitBadInput;
    }
    if (splittableEvery < 0) {
        Fail(io, QStringLiteral("--splittable-every must be 0 (none) or more."));
        return kExitBadInput;
    }
    if (pairs < 0 || pairs > std::numeric_limits<qint32>::max()) {
        Fail(io, QStringLiteral("--pairs must be from 0 to %1.").arg(std::numeric_limits<qint32>::max()));
        return kExitBadInput;
    }
    // GeneratePairs returns without a word when there is no parent, so the case is told here: 3
    // pairs from 5 records with every 10th splittable are refused.
    if (pairs > 0 && (splittableEvery == 0 || splittableEvery > records)) {
        Fail(io, QStringLiteral("--pairs needs splittable records to split: give --splittable-every from 1 to the "
                                "number of records."));
        return kExitBadInput;
    }
    if (RefuseExisting(folder, io))
        return kExitRefused;

    bool created = false;
    const int code = Guarded(folder, io, [&] {
        QElapsedTimer timer;
        timer.start();
        // No real percentage is -1, so the first call draws the bar even at 0%, and a value still
        // at -1 after GenerateStock means that no bar was drawn.
        int shownPercent = -1;
        const auto progress = [&](qint64 written) {
            const int percent = records ? static_cast<int>(written * 100 / records) : 100;
            // GenerateStock reports every 10000 records; with 5 million of them only about every
            // fifth report changes the percentage and redraws the line.
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            constexpr int kBarWidth = 40;
            const int filled = percent * kBarWidth / 100;
            // The carriage return goes back to the start of the line, and the new text covers the
            // old because its numbers never get shorter. Drawing on io.err keeps io.out to the
            // result line.
            io.err << "\rGenerating [" << std::string(static_cast<size_t>(filled), '#')
                   << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] " << percent << "% " << written
                   << " of " << records << std::flush;
        };
        // A company left half generated is taken away again.
        CompanyStore::Create(folder, QStringLiteral("Generated Company (%1 records)").arg(records),
                             [&](CompanyStore& store) {
                                 created = true;
                                 // The stock comes first because the pairs refer to its codes and
                                 // prices. An empty function turns the reports off; the pairs are
                                 // written without reports, since the bar counts stock records.
                                 GenerateStock(store.db(), records, splittableEvery,
                                               io.showProgress ? GenerateProgress(progress) : nullptr);
                                 if (io.showProgress && shownPercent >= 0)
                                     io.err << '\n';
                                 GeneratePairs(store.db(), records, splittableEvery, pairs);
                             });
        const qint64 splittable = splittableEvery > 0 ? records / splittableEvery : 0;
        const QString withPairs = pairs > 0 ? QStringLiteral(" and %1 split pairs").arg(pairs) : QString();
        Say(io.out, QStringLiteral("Generated %1 stock records (%2 splittable)%3 in \"%4\" in %5 s.")
                        .arg(QString::number(records), QString::number(splittable), withPairs, Shown(folder),
                             QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 1)));
        return int(kExitDone);
    });
    if (code != kExitDone && created) {
        Fail(io,
             QStringLiteral("Nothing was left in \"%1\"; correct the cause and generate again.").arg(Shown(folder)));
    }
    return code;
}

} // namespace datatool
