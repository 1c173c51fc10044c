// The fonts the program's start reads on a second core while its window is built: the window's own text must not
// wait on or race the thread, and a start that ends early must not wait for a database it never asked for.

#include "app/font_warm_up.h"
#include "app/main_window_controls.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

class FontWarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void theWindowsTextIsLaidOutWhileTheDatabaseIsFilled()
    {
        const QString caption = QStringLiteral("Split");
        const int expected = QFontMetrics(app::DesignFont(true)).horizontalAdvance(caption);
        for (int round = 0; round < 5; ++round) {
            app::FontWarmUp fonts;
            fonts.applicationMade();
            // Read here or by the thread, whichever comes first; asked again, it is already read.
            fonts.configurationNeeded();
            fonts.configurationNeeded();
            // The thread is filling the database (or reading the configuration) now: the same text, measured here
            // at the same moment, comes out the same.
            QLabel label(caption);
            label.setFont(app::DesignFont(true));
            label.adjustSize();
            QCOMPARE(QFontMetrics(label.font()).horizontalAdvance(caption), expected);
            fonts.finish();
            QVERIFY(!QFontDatabase::families().isEmpty());
        }
    }

    void aStartEndedBeforeItsApplicationNeverWaitsForTheDatabase()
    {
        // Told nothing, or finished twice, or left to its destructor: each ends once the configuration is read (a
        // thread left waiting would hang the test here).
        {
            app::FontWarmUp neverTold;
            neverTold.finish();
            neverTold.finish();
        }
        {
            app::FontWarmUp leftToItsDestructor;
        }
        {
            app::FontWarmUp configurationOnly;
            configurationOnly.configurationNeeded();
        }
        {
            app::FontWarmUp toldTwice;
            toldTwice.applicationMade();
            toldTwice.applicationMade();
        }
    }
};

QTEST_MAIN(FontWarmUpTest)
#include "font_warm_up_test.moc"
