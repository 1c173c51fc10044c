#pragma once

#include <QSize>

class QWidget;

namespace ui_common {

// The room a window has on the screen it opens on (its parent's, else its own): the screen's available area, where
// panels and docks are not, less the window manager's frame. The frame is known only once a window is on the
// screen; before that an allowance is kept for a title bar and borders.
QSize RoomOnScreen(const QWidget& window);

// Resizes a window to the size it would like, or smaller where its screen has less room, so that its frame and
// its buttons stay on the screen at any scale; what it shows scrolls inside it. Never below the window's minimum
// size, which its layout keeps small.
void ResizeToFit(QWidget& window, QSize wanted);

} // namespace ui_common
