#include "app/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace app {

namespace {

// fontconfig's FcInit: loads the default configuration once per process; a later call, Qt's own, finds it loaded.
// Called through the library Qt has already loaded (never loading it anew), so the program needs no fontconfig of its
// own to build or to run.
void LoadFontConfiguration()
{
#if defined(__linux__)
    void* const library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (void* const symbol = ::dlsym(library, "FcInit")) {
        using Init = int (*)();
        const auto init = reinterpret_cast<Init>(reinterpret_cast<std::uintptr_t>(symbol));
        init();
    }
    ::dlclose(library);
#endif
}

} // namespace

FontWarmUp::FontWarmUp()
{
    try {
        m_thread = std::thread([fill = m_fillDatabase.get_future()]() mutable {
            LoadFontConfiguration();
            // Asking for the families fills the database; the list itself is not wanted.
            if (fill.get())
                (void)QFontDatabase::families();
        });
    } catch (const std::system_error&) {
        // No thread: Qt reads the configuration and fills its database itself, as it always did.
    }
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::applicationMade()
{
    if (m_told)
        return;
    m_told = true;
    m_fillDatabase.set_value(true);
}

void FontWarmUp::finish()
{
    if (!m_told) {
        m_told = true;
        m_fillDatabase.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace app
