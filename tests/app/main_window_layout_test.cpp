// The main window's controls and the layout routine: the pure twips arithmetic at the sizes that matter, and the
// real window applying it.

#include "main_window_fixture.h"

#include "app/main_window_layout.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>

using app::LayOutMainWindow;
using app::MainWindowGeometry;
using testing_support::WindowUnderTest;

// Lets QTest carry a whole geometry as one column of a data table and fetch it again by type. The
// macro has to stand outside every namespace.
Q_DECLARE_METATYPE(MainWindowGeometry)

namespace {

// The common baseline: one pass over a default geometry at the window's starting size, with a
// status bar 375 twips high. It should equal the row "starting size" in the data below.
MainWindowGeometry laidOutAtStart()
{
    return LayOutMainWindow(MainWindowGeometry{}, 9270, 4500, 375);
}

} // namespace

// The first tests call the layout routine as a plain function on twips, without a window; the
// later ones build a real window and compare its widgets with the same figures turned into pixels.
// A wrong formula therefore shows in the first group, and a fault in applying it in the second.
class MainWindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void layoutRoutine_data();
    void layoutRoutine();
    void wideningWidensEachProductColumnByHalf();
    void restoringATinyWindowLaysEverythingOutAgain();

    void windowAppliesTheLayoutInPixels();
    void narrowWindowKeepsTheBoxWidths();
    void controlsCarryTheirNamesAndCaptions_data();
    void controlsCarryTheirNamesAndCaptions();
    void tabOrderRunsFromTheProductBoxToHelp();
    void menuHoldsItsEntriesInOrder();
    void statusBarHasThreePanelsAndTheProgressBarLiesOverTheFirst();
    void panelsAreWideEnoughForTheirTexts();
    void idleProgressBarIsAnEmptyTroughNotATextBox();
    void windowFollowsTheDesktopsPaletteAndFont();
    void loadPlacesTheListUnderTheBoxAndTheBulbsOnOneSpot();
};

// QTest runs this before layoutRoutine and then calls that test once for each row added here. A
// row gives the geometry before the pass, the window's width and height, and the geometry expected
// after it, since a refused size keeps its earlier value.
void MainWindowLayoutTest::layoutRoutine_data()
{
    QTest::addColumn<MainWindowGeometry>("before");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<MainWindowGeometry>("expected");

    MainWindowGeometry start;
    // The panel keeps 120 twips to its right: 9270 - 3855 - 120 = 5295.
    start.picButtonsLeft = 5295;
    // The box starts at 840 and ends 120 before the panel: 5295 - 840 - 120 = 4335. Label and list
    // share that width.
    start.txtProdWidth = start.lblProdWidth = start.lstProdWidth = 4335;
    start.lviMainWidth = 9030;
    // What is left between the list view's top and the status bar, less a margin: 4500 - 375 - 960
    // - 120 = 3045.
    start.lviMainHeight = 3045;
    start.progressBarTop = 4200;
    // The quantity columns are fixed at 720. The product columns halve the rest after 360 twips
    // are set aside: (9030 - 2 x 720 - 360) / 2 = 3615.
    start.columnWidths = {720, 3615, 720, 3615};
    QTest::newRow("starting size") << MainWindowGeometry{} << 9270.0 << 4500.0 << start;

    // Step 2 goes negative: the three widths stay, everything else still moves.
    MainWindowGeometry narrow = start;
    // This gives 825, and the box would get 825 - 840 - 120 = -135, so its 4335 is kept. The limit
    // of 4935 is the sum 840 + 120 + 3855 + 120, where the box's width reaches zero.
    narrow.picButtonsLeft = 4800 - 3855 - 120;
    narrow.lviMainWidth = 4560;
    // The list view still follows the window, 4800 - 240 = 4560, and the columns with it: (4560 -
    // 1800) / 2 = 1380.
    narrow.columnWidths = {720, 1380, 720, 1380};
    QTest::newRow("narrower than 4935") << start << 4800.0 << 4500.0 << narrow;

    // The first layout ever at a narrow width copies the box's starting width to the label and the list.
    MainWindowGeometry firstNarrow = narrow;
    // 4215 is the width the box has in a default geometry. It differs from the 4335 of the row
    // before because no earlier pass at full width has replaced it.
    firstNarrow.txtProdWidth = firstNarrow.lblProdWidth = firstNarrow.lstProdWidth = 4215;
    QTest::newRow("first layout narrow") << MainWindowGeometry{} << 4800.0 << 4500.0 << firstNarrow;

    // Minimised: every size is refused, the panel, the progress bar and the columns still run.
    MainWindowGeometry minimised = start;
    // 0 - 3855 - 120. The list view's width would be -240 and is refused, so the columns are
    // worked out from the old 9030 and come to 3615 again.
    minimised.picButtonsLeft = -3975;
    minimised.progressBarTop = -300;
    QTest::newRow("minimised") << start << 0.0 << 0.0 << minimised;

    // Tiny but not empty: the list view's width is accepted, which makes the columns negative, so they stay.
    MainWindowGeometry tiny = start;
    tiny.picButtonsLeft = 300 - 3855 - 120;
    // 300 - 240 = 60 is still positive and so accepted, but the columns would be (60 - 1800) / 2 =
    // -870. The height, 200 - 375 - 960 - 120, is negative too and stays at 3045.
    tiny.lviMainWidth = 60;
    tiny.progressBarTop = 200 - 375 + 75;
    QTest::newRow("tiny") << start << 300.0 << 200.0 << tiny;

    MainWindowGeometry tall = start;
    // Only the vertical figures change with the height: the list view grows to 7545 and the
    // progress bar moves to 8700.
    tall.lviMainHeight = 9000 - 375 - 960 - 120;
    tall.progressBarTop = 9000 - 375 + 75;
    QTest::newRow("taller") << start << 9270.0 << 9000.0 << tall;
}

void MainWindowLayoutTest::layoutRoutine()
{
    QFETCH(MainWindowGeometry, before);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(MainWindowGeometry, expected);

    // The status bar's height is the same for every row; the rows vary the window's size and the
    // starting geometry. Comparing field by field makes a failure point at the field that is
    // wrong.
    const MainWindowGeometry g = LayOutMainWindow(before, width, height, 375);
    QCOMPARE(g.picButtonsLeft, expected.picButtonsLeft);
    QCOMPARE(g.txtProdWidth, expected.txtProdWidth);
    QCOMPARE(g.lblProdWidth, expected.lblProdWidth);
    QCOMPARE(g.lstProdWidth, expected.lstProdWidth);
    QCOMPARE(g.lviMainWidth, expected.lviMainWidth);
    QCOMPARE(g.lviMainHeight, expected.lviMainHeight);
    QCOMPARE(g.progressBarTop, expected.progressBarTop);
    for (std::size_t column = 0; column < 4; ++column)
        QCOMPARE(g.columnWidths[column], expected.columnWidths[column]);
    // Nothing outside the routine's steps moves.
    QCOMPARE(g.picButtonsWidth, 3855.0);
    QCOMPARE(g.txtProdLeft, 840.0);
    QCOMPARE(g.lviMainTop, 960.0);
}

void MainWindowLayoutTest::wideningWidensEachProductColumnByHalf()
{
    const MainWindowGeometry before = laidOutAtStart();
    // 15 twips are one pixel at 96 dpi. The columns go from 3615 to 3622.5, so the routine must
    // keep fractions: rounding here would lose half a pixel with each small drag.
    const MainWindowGeometry after = LayOutMainWindow(before, 9270 + 15, 4500, 375);
    QCOMPARE(after.columnWidths[1], before.columnWidths[1] + 7.5);
    QCOMPARE(after.columnWidths[3], before.columnWidths[3] + 7.5);
    QCOMPARE(after.columnWidths[0], 720.0);
    QCOMPARE(after.columnWidths[2], 720.0);
}

void MainWindowLayoutTest::restoringATinyWindowLaysEverythingOutAgain()
{
    const MainWindowGeometry tiny = LayOutMainWindow(laidOutAtStart(), 0, 0, 375);
    // Tests that sizes kept from the minimised pass leave no trace. At the starting size each
    // figure is accepted and worked out afresh, so the whole geometry must match the baseline.
    QCOMPARE(LayOutMainWindow(tiny, 9270, 4500, 375), laidOutAtStart());
}

void MainWindowLayoutTest::windowAppliesTheLayoutInPixels()
{
    WindowUnderTest t;
    t.load();
    app::MainWindow& w = *t.window;
    // Expected pixels are worked out with the window's own resolution, so the test does not depend
    // on one screen. At 96 dpi the starting size of 9270 by 4500 twips is 618 by 300 pixels.
    const double dpiX = w.logicalDpiX();
    const double dpiY = w.logicalDpiY();
    auto x = [dpiX](double twips) { return app::TwipsToPixels(twips, dpiX); };
    auto y = [dpiY](double twips) { return app::TwipsToPixels(twips, dpiY); };

    QCOMPARE(w.size(), QSize(x(9270), y(4500)));
    QCOMPARE(w.layoutGeometry(), laidOutAtStart());
    QCOMPARE(t.control("picButtons")->geometry(), QRect(x(5295), y(120), x(3855), y(780)));
    QCOMPARE(t.txtProd()->geometry(), QRect(x(840), y(135), x(4335), y(315)));
    QCOMPARE(t.lblProd()->geometry(), QRect(x(840), y(555), x(4335), y(315)));
    QCOMPARE(t.control("lstProd")->width(), x(4335));
    QCOMPARE(t.lviMain()->geometry(), QRect(x(120), y(960), x(9030), y(3045)));
    QCOMPARE(t.control("ProgressBar")->geometry(), QRect(x(60), y(4200), x(2205), y(255)));
    // The bar's top is the difference of two rounded pixel values, not the rounded difference,
    // which can be one pixel off at some resolutions.
    QCOMPARE(t.control("StatusBar")->geometry(), QRect(0, y(4500) - y(375), x(9270), y(375)));
    QCOMPARE(t.lviMain()->columnWidth(0), x(720));
    QCOMPARE(t.lviMain()->columnWidth(1), x(3615));
    QCOMPARE(t.lviMain()->columnWidth(2), x(720));
    // The last column is at least its width and runs on to the right edge: the header has no empty stub.
    QVERIFY(t.lviMain()->columnWidth(3) >= x(3615));
    // The position and width of the last column must add up to the visible width. At 96 dpi the
    // four columns take 578 of the list view's 602 pixels, and the last one fills what remains
    // inside the frame.
    QCOMPARE(t.lviMain()->header()->sectionViewportPosition(3) + t.lviMain()->columnWidth(3),
             t.lviMain()->viewport()->width());
}

void MainWindowLayoutTest::narrowWindowKeepsTheBoxWidths()
{
    WindowUnderTest t;
    t.load();
    const int boxWidth = t.txtProd()->width();
    // 4800 twips is below the 4935 at which the box's width would reach zero, so the panel moves
    // left while box and label keep their widths.
    t.window->resize(app::TwipsToPixels(4800, t.window->logicalDpiX()), t.window->height());
    QCOMPARE(t.txtProd()->width(), boxWidth);
    QCOMPARE(t.lblProd()->width(), boxWidth);
    QCOMPARE(t.window->layoutGeometry().picButtonsLeft, 4800.0 - 3855 - 120);
    QCOMPARE(t.control("picButtons")->x(), app::TwipsToPixels(825, t.window->logicalDpiX()));
}

void MainWindowLayoutTest::controlsCarryTheirNamesAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // The row is named after the control, so a failure says which one it was. Captions are
    // compared for labels, buttons and line edits; for the other classes the column stays empty
    // and is not looked at.
    auto row = [](const char* name, const char* className, const char* caption, const char* tip, bool enabled,
                  bool visible) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                            << QString::fromLatin1(caption) << QString::fromLatin1(tip) << enabled << visible;
    };
    row("lblLabel0", "QLabel", "Split", "", true, true);
    row("lblLabel1", "QLabel", "Result", "", true, true);
    row("lblLabel2", "QLabel", "Qty", "", true, true);
    row("lblLabel3", "QLabel", "Qty", "", true, true);
    row("txtProd", "QLineEdit", "", "", true, true);
    row("lblProd", "QLabel", "", "", true, true);
    row("lstProd", "QListView", "", "", true, false);
    row("lblSize", "QLabel", "X", "", true, true);
    row("txtQty", "QLineEdit", "1", "", true, true);
    row("cmdSplit", "QPushButton", "Split", "", false, true);
    row("cmdExit", "QPushButton", "Exit", "", true, true);
    row("cmdMenu", "QPushButton", "Menu", "", true, true);
    row("cmdHelp", "QPushButton", "Help", "", true, true);
    row("lblQty", "QLabel", "", "", true, true);
    // Both bulbs and the product list exist from the start but are hidden.
    row("picBulbY", "QLabel", "", "", true, false);
    row("picBulbR", "QLabel", "", "Checking RSS feed for update", true, false);
    row("lviMain", "QTreeWidget", "", "", true, true);
    row("StatusBar", "QStatusBar", "", "", true, true);
    row("ProgressBar", "QProgressBar", "", "", true, true);
}

void MainWindowLayoutTest::controlsCarryTheirNamesAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    WindowUnderTest t;
    // Before the load: as the window is built. No products are loaded, so Split stays disabled.
    t.window->show();
    QWidget* control = t.window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // The exact class name is compared, so a subclass with its own Q_OBJECT would not pass for its
    // base class.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), caption);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        QCOMPARE(box->text(), caption);
    QCOMPARE(control->toolTip(), toolTip);
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->isVisible(), visible);
    if (name.startsWith(QLatin1String("lblLabel")))
        QVERIFY(control->font().bold());
}

void MainWindowLayoutTest::tabOrderRunsFromTheProductBoxToHelp()
{
    WindowUnderTest t;
    t.load();
    QWidget* w = t.txtProd();
    QStringList order{w->objectName()};
    // Follows Qt's focus chain for six steps and skips widgets that do not take the Tab key. The
    // chain is a ring and the product box itself takes Tab, so the inner loop ends. Only the focus
    // policy is looked at, which is why the hidden product list turns up as the last entry.
    for (int i = 0; i < 6; ++i) {
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    QCOMPARE(order, (QStringList{QStringLiteral("txtProd"), QStringLiteral("txtQty"), QStringLiteral("cmdSplit"),
                                 QStringLiteral("cmdExit"), QStringLiteral("cmdMenu"), QStringLiteral("cmdHelp"),
                                 QStringLiteral("lstProd")}));
    // The quantity's up-down control and the split log must stay out of the Tab order.
    QCOMPARE(t.control("updQty")->focusPolicy(), Qt::NoFocus);
    QVERIFY(!(t.lviMain()->focusPolicy() & Qt::TabFocus));
}

void MainWindowLayoutTest::menuHoldsItsEntriesInOrder()
{
    WindowUnderTest t;
    QMenu* context = t.window->findChild<QMenu*>(QStringLiteral("mnuContext"));
    QVERIFY(context != nullptr);
    QCOMPARE(context->title(), QStringLiteral("Context"));
    QMenu* menu = t.window->menu();
    QCOMPARE(menu->objectName(), QStringLiteral("mnuMenu"));
    QCOMPARE(menu->title(), QStringLiteral("Menu"));
    // The visible menu hangs as first entry under the context menu. value(0) gives null on an
    // empty list, so a missing entry fails the comparison instead of reading out of range.
    QCOMPARE(context->actions().value(0), menu->menuAction());

    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->objectName() + u'=' + action->text();
    QCOMPARE(entries, (QStringList{QStringLiteral("mnuRefresh=&Refresh"), QStringLiteral("mnuAutoSplit=Auto &Split"),
                                   QStringLiteral("mnuOptions=&Options"), QStringLiteral("mnuPath=&Data Path"),
                                   QStringLiteral("mnuUser=&User Name"), QStringLiteral("mnuAbout=&About"),
                                   QStringLiteral("mnuHelp=&Help"), QStringLiteral("mnuHistory=Split H&istory"),
                                   QStringLiteral("mnuPreview=Auto Split Pre&view")}));
}

void MainWindowLayoutTest::statusBarHasThreePanelsAndTheProgressBarLiesOverTheFirst()
{
    WindowUnderTest t;
    t.load();
    const double dpiX = t.window->logicalDpiX();
    auto* bar = t.control<QStatusBar>("StatusBar");
    auto* panel1 = t.control<QLabel>("StatusPanel1");
    auto* panel2 = t.control<QLabel>("StatusPanel2");
    auto* panel3 = t.control<QLabel>("StatusPanel3");
    QCOMPARE(panel1->width(), app::TwipsToPixels(2280, dpiX));
    QCOMPARE(panel3->toolTip(), QStringLiteral("Sage User Name when logged in"));
    QVERIFY(panel2->minimumWidth() >= app::TwipsToPixels(1440, dpiX));

    // Panel 2 takes what the others leave, also after a resize.
    const int before = panel2->width();
    t.window->resize(t.window->width() + 100, t.window->height());
    // The status bar lays its panels out again when events are processed, so the check is retried
    // instead of made once. All 100 extra pixels must go to panel 2.
    QTRY_COMPARE(panel2->width(), before + 100);
    QCOMPARE(panel1->width(), app::TwipsToPixels(2280, dpiX));

    auto* progress = t.control<QProgressBar>("ProgressBar");
    QCOMPARE(progress->minimum(), 0);
    // A widget's geometry is relative to its parent. The panel's area is therefore mapped to the
    // window's coordinates before it is compared with the progress bar's.
    const QRect panelArea(panel1->mapTo(t.window.get(), QPoint(0, 0)), panel1->size());
    QVERIFY(progress->geometry().intersects(panelArea));
    QVERIFY(progress->geometry().bottom() <= bar->geometry().bottom());
}

void MainWindowLayoutTest::panelsAreWideEnoughForTheirTexts()
{
    WindowUnderTest t;
    t.load();
    // Checks the panel's text as well as its width, so a panel that fits because its text was
    // shortened still fails.
    const auto fits = [&t](const char* name, const QString& text) {
        auto* panel = t.control<QLabel>(name);
        return panel->text() == text &&
               panel->contentsRect().width() - panel->indent() >= panel->fontMetrics().horizontalAdvance(text);
    };
    // A user name of 30 characters beside the count, at the window's starting size.
    const QString user = QStringLiteral("ALEXANDRA-CHRISTINA MONTGOMERY");
    QCOMPARE(user.size(), 30);
    t.window->showSignedInUser(user);
    // Signing a user in changes the panels' widths, and the new layout comes with later events;
    // hence the retry. The count beside it must still fit, so panel 3 may not take its room from
    // panel 2.
    QTRY_VERIFY(fits("StatusPanel3", user));
    QVERIFY(fits("StatusPanel2", QStringLiteral("There are 3 Splittable Products")));

    // Without a user, the count of a big company fits; panel 3 keeps its least width.
    const QString count = QStringLiteral("There are 1000000 Splittable Products");
    t.window->setStatusText(2, count);
    t.window->showSignedInUser(QString());
    t.window->setStatusText(3, QString());
    QTRY_VERIFY(fits("StatusPanel2", count));
    // 360 twips are 24 pixels at 96 dpi; an empty panel does not shrink to nothing.
    QCOMPARE(t.control("StatusPanel3")->width(), app::TwipsToPixels(360, t.window->logicalDpiX()));
}

void MainWindowLayoutTest::idleProgressBarIsAnEmptyTroughNotATextBox()
{
    WindowUnderTest t;
    t.load();
    auto* progress = t.control<QProgressBar>("ProgressBar");
    QCOMPARE(progress->value(), 0);
    // The middle of the idle bar shows the window's colour, where a text box such as the quantity box is white.
    const QImage bar = progress->grab().toImage();
    const QColor inside = bar.pixelColor(bar.rect().center());
    const QImage box = t.txtQty()->grab().toImage();
    // Four pixels in from the right edge at half height, to hit the box's background and not its
    // frame.
    const QColor textBox = box.pixelColor(box.width() - 4, box.height() / 2);
    // Needed beside the next check: on a desktop whose window colour equals that of text boxes,
    // the bar could match the palette and still look like a text box.
    QVERIFY2(inside != textBox, qPrintable(inside.name()));
    QCOMPARE(inside, t.window->palette().color(QPalette::Window));
}

void MainWindowLayoutTest::windowFollowsTheDesktopsPaletteAndFont()
{
    const QFont desktopFont = QApplication::font();
    const QPalette desktopPalette = QApplication::palette();
    // A dark desktop with a font of its own.
    const QString family = QStringLiteral("DejaVu Serif");
    // With the same family before and after, the test could not tell whether the window had
    // followed the change.
    if (!QFontDatabase::families().contains(family) || QFontInfo(desktopFont).family() == family)
        QSKIP("DejaVu Serif is not installed, or is the desktop's font already");
    // Font and palette are set for the whole application before the window is built. The 11 points
    // differ from the design's size on purpose, so a caption that took the desktop's size would be
    // noticed.
    QApplication::setFont(QFont(family, 11));
    QPalette dark = desktopPalette;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    {
        // The window lives in a block of its own, so that it is gone before the desktop's font and
        // palette are put back.
        WindowUnderTest t;
        t.load();
        auto* caption = t.control<QLabel>("lblLabel0");
        // The design's size, which the twips are measured for, in the desktop's face where the design's is missing.
        QCOMPARE(caption->font().pointSizeF(), 8.25);
        // QFontInfo tells which font is really used, not which was asked for, so both sides are
        // compared after any substitution.
        if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
            QCOMPARE(QFontInfo(caption->font()).family(), QFontInfo(QFont(family)).family());
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(t.window->palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30));
        const QImage bar = t.control("ProgressBar")->grab().toImage();
        QCOMPARE(bar.pixelColor(bar.rect().center()), QColor(0x30, 0x30, 0x30));
        // The result labels keep the design's light yellow with dark text on any desktop.
        QCOMPARE(t.lblProd()->palette().color(QPalette::Window), QColor(255, 255, 192));
        QCOMPARE(t.lblProd()->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    QApplication::setFont(desktopFont);
    QApplication::setPalette(desktopPalette);
}

void MainWindowLayoutTest::loadPlacesTheListUnderTheBoxAndTheBulbsOnOneSpot()
{
    WindowUnderTest t;
    t.load();
    QWidget* list = t.control("lstProd");
    // The list opens with its top edge directly at the box's lower edge and lines up with it on
    // the left.
    QCOMPARE(list->pos(), QPoint(t.txtProd()->x(), t.txtProd()->y() + t.txtProd()->height()));
    QCOMPARE(t.control("picBulbR")->pos(), t.control("picBulbY")->pos());
    // 1440 twips are one inch, so at 96 dpi the spot is (96, 10).
    QCOMPARE(t.control("picBulbY")->pos(), QPoint(app::TwipsToPixels(1440, t.window->logicalDpiX()),
                                                  app::TwipsToPixels(150, t.window->logicalDpiY())));
}

QTEST_MAIN(MainWindowLayoutTest)
#include "main_window_layout_test.moc"
