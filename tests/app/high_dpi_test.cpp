// The main window on a scaled (high-DPI) desktop, run at the scale factor CTest sets (1.5 and 2): the layout's
// twips are logical pixels of the screen's logical dpi, so the window keeps its design at every scale, and the
// pictures are drawn at the screen's device pixels, so they stay sharp.

#include "main_window_fixture.h"

#include "app/main_window_layout.h"

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

using testing_support::WindowUnderTest;

class HighDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void windowKeepsItsDesignAndItsPicturesSharp();
    void measuringLabelNeverShowsAboveTheSplitLog();
};

void HighDpiTest::windowKeepsItsDesignAndItsPicturesSharp()
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    WindowUnderTest t;
    t.load();
    app::MainWindow& w = *t.window;
    QCOMPARE(w.devicePixelRatioF(), scale);

    const auto x = [&w](double twips) { return app::TwipsToPixels(twips, w.logicalDpiX()); };
    const auto y = [&w](double twips) { return app::TwipsToPixels(twips, w.logicalDpiY()); };
    QCOMPARE(w.size(), QSize(x(9270), y(4500)));
    QCOMPARE(t.control("picButtons")->geometry(), QRect(x(5295), y(120), x(3855), y(780)));
    QCOMPARE(t.lviMain()->geometry(), QRect(x(120), y(960), x(9030), y(3045)));

    // The bulbs: as many device pixels as the screen shows for them.
    for (const char* name : {"picBulbY", "picBulbR"}) {
        const QPixmap bulb = t.control<QLabel>(name)->pixmap();
        QCOMPARE(bulb.devicePixelRatio(), scale);
        QCOMPARE(bulb.width(), qRound(x(480) * scale));
    }
    // The window is drawn at the screen's pixels.
    const QImage drawn = w.grab().toImage();
    QCOMPARE(drawn.width(), qRound(w.width() * scale));
}

void HighDpiTest::measuringLabelNeverShowsAboveTheSplitLog()
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    // A dark style, under which the label's border shows light.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    WindowUnderTest t;
    t.load();
    QWidget* label = t.control("lblSize");
    const QImage drawn = t.window->grab().toImage();
    label->hide();
    const QImage withoutTheLabel = t.window->grab().toImage();
    label->show();
    QApplication::setPalette(before);

    // Where the label lies, the window looks as it would without it: the split log covers it, also at the scales
    // where the log's top border leaves a row of pixels to what lies under it.
    const QRect area(static_cast<int>(std::floor((label->x() - 2) * scale)),
                     static_cast<int>(std::floor((label->y() - 2) * scale)),
                     static_cast<int>(std::ceil((label->width() + 4) * scale)),
                     static_cast<int>(std::ceil((label->height() + 4) * scale)));
    QCOMPARE(drawn.copy(area), withoutTheLabel.copy(area));
}

QTEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
