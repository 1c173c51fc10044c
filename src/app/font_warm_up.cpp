#include "app/font_warm_up.h"

#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace app {

namespace {

#if defined(__linux__)
// fontconfig's FcInit: loads the default configuration once per process; a later call, Qt's own, finds it loaded.
// Called through the library Qt has already loaded (never loading it anew), so the program needs no fontconfig of its
// own to build or to run.
void LoadFontConfiguration()
{
    void* const library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (void* const symbol = ::dlsym(library, "FcInit")) {
        using Init = int (*)();
        const auto init = reinterpret_cast<Init>(reinterpret_cast<std::uintptr_t>(symbol));
        init();
    }
    ::dlclose(library);
}
#endif

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
{
#if defined(__linux__)
    try {
        m_thread = std::thread(LoadFontConfiguration);
    } catch (const std::system_error&) {
        // No thread: Qt reads the configuration itself, as it always did.
    }
#endif
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace app
