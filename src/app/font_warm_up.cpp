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

using ConfigurationLoader = int (*)();

// fontconfig's FcInit: loads the default configuration once per process; a later call, Qt's own, finds it loaded.
// Found in the library Qt has already loaded (never loading it anew), so the program needs no fontconfig of its own to
// build or to run. It is looked up on the thread that starts the warm-up, before the application object exists: the
// thread itself would wait for the dynamic loader's lock while the application object loads Qt's plugins.
ConfigurationLoader FindConfigurationLoader()
{
#if defined(__linux__)
    void* const library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    ConfigurationLoader init = nullptr;
    if (void* const symbol = ::dlsym(library, "FcInit"))
        init = reinterpret_cast<ConfigurationLoader>(reinterpret_cast<std::uintptr_t>(symbol));
    // Qt holds the library for the whole process, so what was found stays valid.
    ::dlclose(library);
    return init;
#else
    return nullptr;
#endif
}

// The warm-up of the start, which the window asks for the configuration; made and ended on the window's thread, the
// only one that reads it.
FontWarmUp* g_startWarmUp = nullptr;

} // namespace

FontWarmUp::FontWarmUp()
    : m_loadConfiguration(FindConfigurationLoader())
{
    if (g_startWarmUp == nullptr)
        g_startWarmUp = this;
    try {
        m_thread = std::thread([this, fill = m_fillDatabase.get_future()]() mutable {
            configurationNeeded();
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
    if (g_startWarmUp == this)
        g_startWarmUp = nullptr;
}

void FontWarmUp::applicationMade()
{
    if (m_told)
        return;
    m_told = true;
    m_fillDatabase.set_value(true);
}

void FontWarmUp::configurationNeeded()
{
    std::call_once(m_configurationLoaded, [this] {
        if (m_loadConfiguration != nullptr)
            m_loadConfiguration();
    });
}

void FontWarmUp::ConfigurationNeeded()
{
    if (g_startWarmUp != nullptr)
        g_startWarmUp->configurationNeeded();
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
