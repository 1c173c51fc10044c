#include "app/main_window_layout.h"

#include <QtGlobal>

namespace app {

namespace {

// A negative size is refused; the control keeps the size it had.
void setSize(double& size, double value)
{
    if (value >= 0)
        size = value;
}

} // namespace

int TwipsToPixels(double twips, double logicalDpi)
{
    return qRound(twips * logicalDpi / kTwipsPerInch);
}

double PixelsToTwips(int pixels, double logicalDpi)
{
    return pixels * kTwipsPerInch / logicalDpi;
}

MainWindowGeometry LayOutMainWindow(MainWindowGeometry g, double innerWidth, double innerHeight, double statusBarHeight)
{
    // A position may go negative (the panel slides off the left edge of a narrow window); only sizes are refused.
    g.picButtonsLeft = innerWidth - g.picButtonsWidth - 120;
    setSize(g.txtProdWidth, g.picButtonsLeft - g.txtProdLeft - 120);
    // Copied even when the box kept its width, so the three widths stay equal from the first layout on.
    setSize(g.lblProdWidth, g.txtProdWidth);
    setSize(g.lstProdWidth, g.txtProdWidth);
    setSize(g.lviMainWidth, innerWidth - 240);
    setSize(g.lviMainHeight, innerHeight - statusBarHeight - g.lviMainTop - 120);
    g.progressBarTop = innerHeight - statusBarHeight + 75;
    // The two product columns share the list's spare width equally; not rounded, so widening the window by any
    // amount widens each by exactly half of it.
    setSize(g.columnWidths[1], (g.lviMainWidth - g.columnWidths[0] - g.columnWidths[2] - 360) / 2);
    setSize(g.columnWidths[3], g.columnWidths[1]);
    return g;
}

} // namespace app
