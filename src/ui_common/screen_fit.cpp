/*
 * Fits a window, frame included, into the available area of its screen. ResizeToFit gets the free
 * room from RoomOnScreen and caps the wanted size with it.
 */
#include "ui_common/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui_common {

namespace {

// A title bar and borders as desktops draw them, in the screen's logical pixels; more than most take.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

const QScreen* ScreenOf(const QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent != nullptr ? parent->screen() : window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QSize RoomOnScreen(const QWidget& window)
{
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr)
        return {};
    const QSize available = screen->availableGeometry().size();
    QSize frame(kFrameAllowanceWidth, kFrameAllowanceHeight);
    if (window.isVisible()) {
        // Both sizes are equal while no frame is drawn; the allowance then stays in use.
        const QSize drawn = window.frameGeometry().size() - window.geometry().size();
        if (drawn.width() > 0 || drawn.height() > 0)
            frame = drawn;
    }
    return (available - frame).expandedTo(QSize(0, 0));
}

void ResizeToFit(QWidget& window, QSize wanted)
{
    const QSize room = RoomOnScreen(window);
    // Also true when just one side is zero, or for the invalid size returned without a screen.
    if (room.isEmpty()) {
        window.resize(wanted);
        return;
    }
    // The minimum comes last and wins: room 800x600, wanted 1000x100, minimum 300x200 gives
    // 800x200.
    window.resize(wanted.boundedTo(room).expandedTo(window.minimumSizeHint()));
}

} // namespace ui_common
