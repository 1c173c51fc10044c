// The main window's load: caption, the choice between the product cache and the accounts data with the "Crashed"
// marker, and the update bulb it starts with.

#include "main_window_fixture.h"

#include "catalogue/product_cache.h"

#include <QFile>

using testing_support::StockRow;
using testing_support::TestOptions;
using testing_support::WindowUnderTest;

namespace {

// A splittable product the cache does not know about: a load that reads the accounts data counts 4 products, one
// that reads the cache counts 3.
StockRow productAddedLater()
{
    StockRow row;
    row.code = QStringLiteral("CRATE8");
    row.description = QStringLiteral("Crate of 8 gadgets");
    row.custom1 = QStringLiteral("8 x GADGET");
    return row;
}

QString crashedMarker()
{
    return addonlib::ReadSetting(QStringLiteral("Crashed"), QStringLiteral("N"));
}

} // namespace

class MainWindowLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void loadShowsTheCaptionAndTheDataPath();
    void productsComeFromTheCacheOrTheAccountsData_data();
    void productsComeFromTheCacheOrTheAccountsData();
    void bulbAtLoad_data();
    void bulbAtLoad();
    void closingTheWindowUnloadsIt();
};

void MainWindowLoadTest::loadShowsTheCaptionAndTheDataPath()
{
    WindowUnderTest t;
    t.load();
    QCOMPARE(t.window->windowTitle(), QString(QStringLiteral("Torvikss v") + addonlib::VersionText(addonlib::Lib()) +
                                              QStringLiteral(" - Test Company")));
    QVERIFY(t.window->windowTitle().startsWith(QLatin1String("Torvikss v1.")));
    QCOMPARE(t.control("lblLabel0")->toolTip(), t.companyPath);
    QVERIFY(t.window->isVisible());
    QVERIFY(t.window->isLoaded());
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are 3 Splittable Products"));
    QCOMPARE(t.window->focusWidget(), t.txtProd());
    QCOMPARE(crashedMarker(), QStringLiteral("N"));
}

void MainWindowLoadTest::productsComeFromTheCacheOrTheAccountsData_data()
{
    QTest::addColumn<QString>("useCache");    // option 2
    QTest::addColumn<bool>("countKnown");     // option 5 holds the cache's count
    QTest::addColumn<QString>("marker");      // "Crashed" before the load
    QTest::addColumn<bool>("cacheFileThere"); // the cache file written by the first run is still there
    QTest::addColumn<int>("products");

    QTest::newRow("cache") << QStringLiteral("Y") << true << QStringLiteral("N") << true << 3;
    QTest::newRow("cache off") << QStringLiteral("N") << true << QStringLiteral("N") << true << 4;
    QTest::newRow("cache option empty") << QString() << true << QStringLiteral("N") << true << 4;
    QTest::newRow("lower-case y") << QStringLiteral("y") << true << QStringLiteral("N") << true << 4;
    QTest::newRow("first start, no count") << QStringLiteral("Y") << false << QStringLiteral("N") << true << 4;
    QTest::newRow("crashed while reading") << QStringLiteral("Y") << true << QStringLiteral("Y") << true << 4;
    QTest::newRow("cache file gone") << QStringLiteral("Y") << true << QStringLiteral("N") << false << 4;
}

void MainWindowLoadTest::productsComeFromTheCacheOrTheAccountsData()
{
    QFETCH(QString, useCache);
    QFETCH(bool, countKnown);
    QFETCH(QString, marker);
    QFETCH(bool, cacheFileThere);
    QFETCH(int, products);

    WindowUnderTest t;
    // A first run reads the accounts data and writes the cache with the three products there are now.
    t.load();
    QCOMPARE(addonlib::Lib().OptionValues[addonlib::Option::CachedProductCount], QStringLiteral("3"));
    const QString cacheFile = catalogue::CacheFileName(addonlib::Lib());
    QVERIFY(QFile::exists(cacheFile));
    t.window.reset();

    testing_support::AddStock(t.companyPath, {productAddedLater()});
    addonlib::Lib().OptionValues[addonlib::Option::CacheProducts] = useCache;
    if (!countKnown)
        addonlib::Lib().OptionValues[addonlib::Option::CachedProductCount].clear();
    addonlib::WriteSetting(QStringLiteral("Crashed"), marker);
    if (!cacheFileThere)
        QVERIFY(QFile::remove(cacheFile));

    t.window = std::make_unique<app::MainWindow>();
    t.window->setDialogs(t.recordingDialogs());
    t.load();
    QCOMPARE(t.window->catalogue().ProductCount(), products);
    QCOMPARE(t.window->statusText(2), QStringLiteral("There are %1 Splittable Products").arg(products));
    // Whatever the source, a completed load leaves the marker at "N".
    QCOMPARE(crashedMarker(), QStringLiteral("N"));
    // Only a load from the accounts data rewrites the cache's count.
    QCOMPARE(addonlib::Lib().OptionValues[addonlib::Option::CachedProductCount],
             products == 4 ? QStringLiteral("4") : QStringLiteral("3"));
}

void MainWindowLoadTest::bulbAtLoad_data()
{
    QTest::addColumn<bool>("checkAtStart");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<bool>("updateWindowThere");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<int>("updateWindowsLoaded");

    QTest::newRow("no check, nothing known") << false << QString() << true << false << false << 0;
    QTest::newRow("no check, newer version known") << false << QStringLiteral("2.0.0") << true << false << true << 0;
    // The check runs in the hidden update window until it reports.
    QTest::newRow("check running") << true << QString() << true << true << false << 1;
    // Without an update window nothing checks, so the red bulb goes at once.
    QTest::newRow("check without an update window") << true << QString() << false << false << false << 0;
}

void MainWindowLoadTest::bulbAtLoad()
{
    QFETCH(bool, checkAtStart);
    QFETCH(QString, newVersion);
    QFETCH(bool, updateWindowThere);
    QFETCH(bool, red);
    QFETCH(bool, yellow);
    QFETCH(int, updateWindowsLoaded);

    WindowUnderTest t;
    addonlib::Lib().CheckUpdatesAtStart = checkAtStart;
    addonlib::Lib().NewVersionText = newVersion;
    if (!updateWindowThere) {
        app::MainWindowDialogs dialogs = t.recordingDialogs();
        dialogs.updateHidden = nullptr;
        t.window->setDialogs(dialogs);
    }
    t.load();
    QCOMPARE(t.control("picBulbR")->isVisible(), red);
    QCOMPARE(t.control("picBulbY")->isVisible(), yellow);
    QCOMPARE(t.dialogLog.updateHidden, updateWindowsLoaded);
    if (yellow)
        QCOMPARE(t.control("picBulbY")->toolTip(),
                 QStringLiteral("A program update to 2.0.0 is available - Click the Bulb for details"));
    QCOMPARE(t.dialogLog.about, 0);
}

void MainWindowLoadTest::closingTheWindowUnloadsIt()
{
    WindowUnderTest t;
    t.load();
    QTest::mouseClick(t.control("cmdExit"), Qt::LeftButton);
    QVERIFY(!t.window->isVisible());
    QVERIFY(!t.window->isLoaded());
}

QTEST_MAIN(MainWindowLoadTest)
#include "main_window_load_test.moc"
