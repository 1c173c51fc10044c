// What the window paints while it works: the start-up load on screen before its first record, a progress bar that
// moves as the records go by at the cost of a few hundred bar updates, and Auto Split's rows in the split log as
// they are posted.

#include "main_window_fixture.h"

#include "support/work_space_doubles.h"

#include <QProgressBar>
#include <QThread>
#include <QWindow>

using testing_support::StockRow;
using testing_support::WindowUnderTest;

namespace {

// Records what a widget showed each time it was painted.
class PaintLog : public QObject
{
public:
    PaintLog(QWidget* widget, std::function<QString()> shown)
        : m_shown(std::move(shown))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted << m_shown();
        return false;
    }

    QStringList painted;

private:
    std::function<QString()> m_shown;
};

} // namespace

class MainWindowPaintTest : public QObject
{
    Q_OBJECT

private slots:
    void startUpLoadIsOnScreenBeforeItsFirstRecord();
    void longLoadMovesTheBarAtTheCostOfAFewUpdates();
    void autoSplitShowsItsRowsAsTheyArePosted();
    void closingTheWindowEndsALoadAtItsNextStep();
};

void MainWindowPaintTest::startUpLoadIsOnScreenBeforeItsFirstRecord()
{
    WindowUnderTest t(testing_support::BulkStock(20, 4));
    auto* panel2 = t.control<QLabel>("StatusPanel2");
    PaintLog status(panel2, [panel2] { return panel2->text(); });
    PaintLog bar(t.control("ProgressBar"), [] { return QString(); });

    testing_support::ScopedInjection injection;
    bool exposed = false;
    QStringList statusBeforeFirstRecord;
    qsizetype barPaintsBeforeFirstRecord = 0;
    injection->onMove = [&](int move) {
        if (move != 1)
            return;
        exposed = t.window->windowHandle() != nullptr && t.window->windowHandle()->isExposed();
        statusBeforeFirstRecord = status.painted;
        barPaintsBeforeFirstRecord = bar.painted.size();
    };
    t.load();

    QVERIFY(exposed);
    QVERIFY2(statusBeforeFirstRecord.contains(QStringLiteral("Loading Products")),
             qPrintable(statusBeforeFirstRecord.join(QStringLiteral(" | "))));
    QVERIFY(barPaintsBeforeFirstRecord > 0);
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 20 Splittable Products"));
}

void MainWindowPaintTest::longLoadMovesTheBarAtTheCostOfAFewUpdates()
{
    constexpr int kProducts = 3000;
    WindowUnderTest t(testing_support::BulkStock(kProducts, 4));
    t.load();
    auto* progress = t.control<QProgressBar>("ProgressBar");
    PaintLog bar(progress, [progress] { return QString::number(progress->value()); });
    int updates = 0;
    connect(progress, &QProgressBar::valueChanged, this, [&updates] { ++updates; });

    t.window->refreshProducts();

    QCOMPARE(t.window->statusText(2), QStringLiteral("There are %1 Splittable Products").arg(kProducts));
    QCOMPARE(progress->value(), 0);
    // The bar was seen at many places between its ends...
    QSet<QString> places(bar.painted.cbegin(), bar.painted.cend());
    places.remove(QStringLiteral("0"));
    QVERIFY2(places.size() >= 10, qPrintable(QString::number(places.size())));
    // ...but set about once per pixel it can fill, not once per record.
    const int pixels = static_cast<int>(progress->width() * progress->devicePixelRatioF());
    QVERIFY2(updates <= pixels + 4, qPrintable(QStringLiteral("%1 updates, %2 pixels").arg(updates).arg(pixels)));
}

void MainWindowPaintTest::autoSplitShowsItsRowsAsTheyArePosted()
{
    std::vector<StockRow> rows = testing_support::StandardStock();
    rows[3].qtyInStock = -30; // EACH: CASE12 tops it up
    rows[4].qtyInStock = -5;  // GADGET: BOX6 tops it up
    WindowUnderTest t(rows);
    t.load();
    QTreeWidget* log = t.lviMain();
    PaintLog logPaints(log->viewport(), [log] { return QString::number(log->topLevelItemCount()); });

    testing_support::ScopedInjection injection;
    QStringList paintedAtEachPosting;
    injection->onUpdate = [&](int) {
        paintedAtEachPosting << (logPaints.painted.isEmpty() ? QStringLiteral("-") : logPaints.painted.last());
        // A posting takes a while, as it does on a busy company.
        QThread::msleep(60);
    };
    t.window->runAutoSplit();

    QCOMPARE(log->topLevelItemCount(), 2);
    QCOMPARE(paintedAtEachPosting.size(), 4);
    // By the second pair's first posting the first pair's row is on the screen.
    QVERIFY2(paintedAtEachPosting[2] == QStringLiteral("1"), qPrintable(paintedAtEachPosting.join(u',')));
}

// A window closed during a long load (the start-up load of a big company) ends the program at once, not when the
// load would have ended.
void MainWindowPaintTest::closingTheWindowEndsALoadAtItsNextStep()
{
    WindowUnderTest t(testing_support::BulkStock(3000, 4));
    t.load();
    int wholeLoad = 0;
    {
        testing_support::ScopedInjection injection;
        t.window->refreshProducts();
        wholeLoad = injection->moves;
    }

    testing_support::ScopedInjection injection;
    injection->onMove = [&](int move) {
        if (move == 100)
            t.window->close();
    };
    t.window->refreshProducts();

    QVERIFY(!t.window->isVisible());
    QVERIFY2(wholeLoad >= 3000 && injection->moves < 120,
             qPrintable(QStringLiteral("%1 of %2 records read").arg(injection->moves).arg(wholeLoad)));
}

QTEST_MAIN(MainWindowPaintTest)
#include "main_window_paint_test.moc"
