#pragma once

#include <thread>

namespace app {

// On Linux, Qt finds its fonts through fontconfig, which reads its configuration (some forty files) and its caches
// at the first text the program lays out: several milliseconds in the middle of the main window's build, on the
// thread that builds it. fontconfig keeps that configuration for the whole process and lets any thread read it
// first; this reads it on a thread of its own while the application object is made, so the window finds it ready.
//
// Only where the fontconfig that Qt itself loaded is there; it links nothing of its own.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    // Waits for the thread, long finished by the time the window is built.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace app
