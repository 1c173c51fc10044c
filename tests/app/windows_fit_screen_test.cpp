// Every window on a screen of 1280x1024 pixels at the scale CTest sets (1, 1.5 and 2): its frame lies inside the
// screen's available area and every button it shows lies inside it, so nothing a user must press is off the screen.

#include "every_window.h"

#include <QAbstractButton>
#include <QScreen>

#include <functional>
#include <memory>

using testing_support::WindowMaker;
using testing_support::WindowUnderTest;

class WindowsFitScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void frameAndButtonsLieInsideTheScreen_data();
    void frameAndButtonsLieInsideTheScreen();
};

void WindowsFitScreenTest::frameAndButtonsLieInsideTheScreen_data()
{
    testing_support::AddEveryWindow();
}

void WindowsFitScreenTest::frameAndButtonsLieInsideTheScreen()
{
    QFETCH(WindowMaker, make);
    WindowUnderTest t;
    t.load();
    std::unique_ptr<QWidget> made;
    QWidget* window = testing_support::ShowWindowOfRow(make, t, made);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QRect screen = window->screen()->availableGeometry();
    const double scale = testing_support::ScaleFactorOfRun();
    QCOMPARE(window->devicePixelRatioF(), scale);
    QCOMPARE(screen.size(), QSize(qRound(1280 / scale), qRound(1024 / scale)));
    const QRect frame = window->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window)
            continue;
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(button->objectName() + u' ' + button->text()));
    }
}

int main(int argc, char* argv[])
{
    // A screen of the size the windows were found too large for, instead of the offscreen platform's 800x600.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" STOCKSPLIT_SCREEN_CONFIG);
    QApplication app(argc, argv);
    WindowsFitScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "windows_fit_screen_test.moc"
