/*
 * Compares each point passed with the one named in the environment and kills the process at the
 * chosen pass; without the build macro, the same functions compile to stubs.
 */
#include "split/fault_points.h"

#ifdef STOCKSPLIT_FAULT_INJECTION

#include "addonlib/process_state.h"

#include <QByteArray>

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace split {

namespace {

struct KillPoint
{
    QByteArray name;
    // Passes count from 1, so a name given alone stops at its first pass.
    long pass = 1;
    long reached = 0;
};

KillPoint FromEnvironment()
{
    KillPoint configured;
    const QByteArray value = qgetenv("STOCKSPLIT_KILL_AT").trimmed();
    const qsizetype colon = value.indexOf(':');
    configured.name = colon < 0 ? value : value.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const long pass = value.mid(colon + 1).toLong(&ok);
        // "after-ao:3" gives 3; "after-ao:0" and "after-ao:x" both fall back to 1.
        configured.pass = ok && pass > 0 ? pass : 1;
    }
    return configured;
}

// Read once per process; a reset reads the environment again and counts the passes anew.
KillPoint& Configured()
{
    static addonlib::ProcessWide<KillPoint> point(FromEnvironment);
    return *point;
}

} // namespace

void FaultPoint(const char* name)
{
    KillPoint& point = Configured();
    if (point.name.isEmpty() || std::strcmp(point.name.constData(), name) != 0)
        return;
    // Only passes of the named point are counted, since others have returned above.
    if (++point.reached == point.pass)
        ::kill(::getpid(), SIGKILL);
}

bool FaultInjectionBuilt()
{
    return true;
}

} // namespace split

#else

namespace split {

void FaultPoint(const char*) {}

bool FaultInjectionBuilt()
{
    return false;
}

} // namespace split

#endif
