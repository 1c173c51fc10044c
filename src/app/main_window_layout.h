#pragma once

// The main window's geometry in twips and the layout routine that runs on every resize. Pure arithmetic, so the
// rules can be tested without a window; the window converts to pixels when it applies the result.

#include <array>

namespace app {

// 1440 twips to the inch: 15 twips per pixel at 96 dots per inch.
constexpr double kTwipsPerInch = 1440.0;

int TwipsToPixels(double twips, double logicalDpi);
double PixelsToTwips(int pixels, double logicalDpi);

// The values the layout routine reads and writes, at their starting values. Everything else on the window keeps
// the place it was given when the window was built.
struct MainWindowGeometry
{
    double picButtonsLeft = 5160;
    double picButtonsWidth = 3855;
    double txtProdLeft = 840;
    double txtProdWidth = 4215;
    double lblProdWidth = 4215;
    double lstProdWidth = 1455;
    double lviMainTop = 960;
    double lviMainWidth = 1695;
    double lviMainHeight = 1455;
    double progressBarTop = 4200;
    // "Qty", "From Product", "Qty", "To Product". The product columns may take fractions of a twip.
    std::array<double, 4> columnWidths{720, 2880, 720, 2880};

    friend bool operator==(const MainWindowGeometry&, const MainWindowGeometry&) = default;
};

// The layout for an inner (client) size of innerWidth x innerHeight twips with a status bar statusBarHeight twips
// high, starting from the values now in place. Each step reads what the steps before it left. A step that would
// give a negative width or height is skipped and the others still run, so a tiny or minimised window keeps the
// last sizes that made sense and the next resize lays everything out again.
MainWindowGeometry LayOutMainWindow(MainWindowGeometry geometry, double innerWidth, double innerHeight,
                                    double statusBarHeight);

} // namespace app
