#include "addonlib/secret_memory.h"

#include <sodium.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace addonlib {

void KeepMemoryOutOfCoreDumps()
{
#if !defined(_WIN32)
    const struct rlimit none
    {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
#endif
#if defined(__linux__)
    // A core limit of 0 does not stop a core_pattern pipe (systemd-coredump, apport); a process that is not dumpable
    // is dumped by nobody.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

// The whole buffer is overwritten, not only the text in use: a shorter text written over a longer one leaves the
// rest of the longer one behind it. Growing the text to its capacity never moves it.
void WipeSecret(std::string& secret)
{
    secret.resize(secret.capacity());
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

void WipeSecret(QString& secret)
{
    if (secret.isDetached()) {
        secret.resize(secret.capacity());
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()) * sizeof(QChar));
    }
    secret.clear();
}

void WipeSecret(QByteArray& secret)
{
    if (secret.isDetached()) {
        secret.resize(secret.capacity());
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    }
    secret.clear();
}

} // namespace addonlib
