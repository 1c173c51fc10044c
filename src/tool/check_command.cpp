#include "tool/data_tool.h"

#include "accounts/company_store.h"
#include "tool/command_support.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace datatool {

using accounts::CompanyStore;

int CheckCommand(const QString& folder, ToolIo& io)
{
    if (!RequireCompany(folder, io))
        return kExitDataFault;
    return Guarded(folder, io, [&] {
        CompanyStore store(folder, CompanyStore::Mode::ReadOnly);
        // The full check reads every page: the structure of every table and index, and the rows against the
        // indexes. It reports up to a hundred faults, one per row, or the single row "ok".
        SQLite::Statement check(store.db(), "PRAGMA integrity_check");
        QStringList faults;
        while (check.executeStep()) {
            const QString line = QString::fromUtf8(check.getColumn(0).getText());
            if (line != QLatin1String("ok"))
                faults << line;
        }
        const QString file = Shown(CompanyStore::DatabasePath(folder));
        if (faults.isEmpty()) {
            Say(io.out, QStringLiteral("The company data file \"%1\" is sound: the full integrity check found no "
                                       "fault.")
                            .arg(file));
            return int(kExitDone);
        }
        for (const QString& fault : faults)
            Fail(io, fault);
        Fail(io, QStringLiteral("The company data file \"%1\" is damaged: the integrity check found %2 (listed "
                                "above). Post nothing to it; restore the company data from a backup.")
                     .arg(file, faults.size() == 1 ? QStringLiteral("1 fault")
                                                   : QStringLiteral("%1 faults").arg(faults.size())));
        return int(kExitDataFault);
    });
}

} // namespace datatool
