#pragma once

#include <future>
#include <mutex>
#include <thread>

namespace app {

// On Linux, Qt finds its fonts through fontconfig, which reads its configuration (some forty files) and its caches
// at the first text the program lays out; Qt then lists every font it can find into its font database. Both happen
// in the middle of the main window's build, on the thread that builds it, for several milliseconds each.
//
// fontconfig keeps its configuration for the whole process and lets any thread read it first, and every function of
// QFontDatabase may be called from any thread (the database is filled once, under its own lock). So a thread of its
// own reads the configuration while the application object is made and, once it exists, fills the font database
// while the start-up settings are read; the window then finds both ready, or waits for the lock rather than doing the
// work twice.
//
// A new thread of this machine may take a millisecond or two to begin, by which time the window may be about to lay out
// its first text. fontconfig does not make a second thread wait while the first reads its configuration: it reads it
// again. So the window asks for the configuration just before its first text (ConfigurationNeeded): it waits for the
// thread if the thread is reading it, or reads it itself if the thread has not begun, and the thread then finds it
// read. What the window builds before its first text (its icons, drawn from SVG) is built meanwhile.
//
// The configuration is read only through the fontconfig that Qt itself loaded; this links nothing of its own.
class FontWarmUp
{
public:
    // Starts reading fontconfig's configuration.
    FontWarmUp();
    // Joins the thread: call finish() before the application object goes.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The application object exists: the font database may be filled.
    void applicationMade();
    // The first text is about to be laid out: the configuration is read by the time this returns.
    void configurationNeeded();
    // The same for the warm-up of this process's start, made on this thread (the window's); nothing without one.
    static void ConfigurationNeeded();
    // Waits for the thread (at once if the database was never asked for). Must come before the application object is
    // destroyed, which the database belongs to.
    void finish();

private:
    int (*m_loadConfiguration)() = nullptr; // fontconfig's FcInit, where Qt has loaded it
    std::once_flag m_configurationLoaded;
    std::promise<bool> m_fillDatabase;
    bool m_told = false;
    std::thread m_thread;
};

} // namespace app
