#include "split/package_hold.h"

#include "accounts/sdo_link.h"
#include "addonlib/company_context.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace split {

namespace {

// True when the holder text names a process of this computer that is no longer running.
bool GoneFromThisComputer(const QString& holder)
{
    const QString here = u" on "_s + QSysInfo::machineHostName() + u", process "_s;
    const qsizetype at = holder.lastIndexOf(here);
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 pid = holder.mid(at + here.size()).toLongLong(&ok);
    return ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

PackageHold::PackageHold(const addonlib::CompanyContext& company)
    : m_holder(company.UserName.trimmed() + u" on "_s + QSysInfo::machineHostName() + u", process "_s +
               QString::number(QCoreApplication::applicationPid()))
{}

bool PackageHold::take(accounts::Connection& connection)
{
    if (!connection.SdoHoldsAutoSplit())
        return true;
    QString heldBy;
    bool held = connection.SdoHoldAutoSplit(m_holder, kLeaseSeconds, heldBy);
    // A run of this computer whose process is gone (stopped dead, or cut off from the server) holds nothing.
    if (!held && GoneFromThisComputer(heldBy))
        held = connection.SdoHoldAutoSplit(m_holder, kLeaseSeconds, heldBy, heldBy);
    if (!held) {
        m_refusal = QCoreApplication::translate(
                        "split", "Auto Split is already running on this company: %1. Nothing was posted; run Auto "
                                 "Split again when that run has finished.")
                        .arg(heldBy);
        return false;
    }
    m_connection = &connection;
    m_renewed.start();
    return true;
}

void PackageHold::renewIfDue()
{
    if (m_connection == nullptr || m_renewed.elapsed() < kRenewAfterMs)
        return;
    QString heldBy;
    m_connection->SdoHoldAutoSplit(m_holder, kLeaseSeconds, heldBy);
    m_renewed.start();
}

void PackageHold::release() noexcept
{
    if (m_connection == nullptr)
        return;
    try {
        m_connection->SdoReleaseAutoSplit(m_holder);
    } catch (...) {
        // The lease lapses by itself.
    }
    m_connection = nullptr;
}

} // namespace split
