/*
 * Checks how the update window reads a feed of versions, compares it with the running version and
 * reports the outcome. The tests write the feed's address to the settings before they construct
 * the window, because the constructor already starts the check; the answer arrives later through
 * the event loop. callback() collects the reports in m_results, whose length shows that each check
 * reports once, whether it succeeds, fails or is cut short. The outcome is also followed into the
 * library state and the stored settings.
 */
#include "app/update_window.h"

#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "app/modal_driver.h"
#include "support/test_environment.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

using addonlib::Lib;

namespace {

// Builds an RSS 2.0 feed with one item for each title. Titles go in unescaped, so they must not
// hold characters such as & or <. Every item has the same link, which is the download address
// expected later.
QByteArray feedWith(const QStringList& titles)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                     "<title>Brevane updates</title><link>https://example.com/</link>"
                     "<description>Versions of the add-ons</description>";
    for (const QString& title : titles) {
        xml += "<item><title>" + title.toUtf8() +
               "</title><link>https://example.com/download</link>"
               "<description>What is new</description></item>";
    }
    xml += "</channel></rss>\n";
    return xml;
}

} // namespace

class UpdateWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        // The running program is "Stock Split" 1.9.3; the rows below are newer, equal or older
        // measured against this.
        addonlib::Lib().AddOnTitle = QStringLiteral("Stock Split");
        addonlib::Lib().VersionMajor = 1;
        addonlib::Lib().VersionMinor = 9;
        addonlib::Lib().VersionRevision = 3;
        m_results.clear();
    }
    void cleanup() { m_env.reset(); }

    void feedDecidesWhetherANewerVersionIsOut_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("newVersion");

        QTest::newRow("newer revision") << feedWith({QStringLiteral("Stock Split 1.9.4")}) << true
                                        << QStringLiteral("1.9.4");
        // Compared as text, "1.10.0" would come before "1.9.3"; compared as numbers, 10 is more
        // than 9.
        QTest::newRow("numbers, not text")
            << feedWith({QStringLiteral("Stock Split 1.10.0")}) << true << QStringLiteral("1.10.0");
        // The newest stands in the middle, so taking the first or the last item would fail. Its
        // leading v is not part of the version reported.
        QTest::newRow("newest of several")
            << feedWith({QStringLiteral("Stock Split 1.9.5"), QStringLiteral("Stock Split v2.0.1"),
                         QStringLiteral("Stock Split 2.0.0")})
            << true << QStringLiteral("2.0.1");
        // An item may also go by a title other than AddOnTitle.
        QTest::newRow("by the program title")
            << feedWith({QStringLiteral("Torvikss 3.0.0")}) << true << QStringLiteral("3.0.0");
        QTest::newRow("same version") << feedWith({QStringLiteral("Stock Split 1.9.3")}) << false << QString();
        // The first number decides: 0.99.99 is older than 1.9.3, however large the others are.
        QTest::newRow("older only") << feedWith(
                                           {QStringLiteral("Stock Split 1.9.2"), QStringLiteral("Stock Split 0.99.99")})
                                    << false << QString();
        QTest::newRow("another program") << feedWith({QStringLiteral("Price Update 9.0.0")}) << false << QString();
        QTest::newRow("no version in the title")
            << feedWith({QStringLiteral("Stock Split news")}) << false << QString();
        // The item is complete, but channel and rss are never closed. A version read before the
        // error must not count.
        QTest::newRow("malformed") << QByteArray(
                                          "<rss version=\"2.0\"><channel><item><title>Stock Split 9.0.0</title></item>")
                                   << false << QString();
        // Well-formed XML, but its root is not rss.
        QTest::newRow("not a feed") << QByteArray("<html><body>Stock Split 9.0.0</body></html>") << false << QString();
        QTest::newRow("RSS of another version")
            << QByteArray(
                   "<rss version=\"0.91\"><channel><item><title>Stock Split 9.0.0</title></item></channel></rss>")
            << false << QString();
        QTest::newRow("empty file") << QByteArray() << false << QString();
    }
    void feedDecidesWhetherANewerVersionIsOut()
    {
        QFETCH(QByteArray, feed);
        QFETCH(bool, found);
        QFETCH(QString, newVersion);
        const QString file = m_env->path(QStringLiteral("feed.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(feed);
        // Closed before the window is made, so that the whole feed is on the disk when it is read.
        out.close();
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(), QUrl::fromLocalFile(file).toString());

        // The window is never shown here; constructing it is enough to start the check.
        app::UpdateWindow window(callback());
        QVERIFY(!window.isVisible());
        // Runs the event loop until the report has come, and fails if it takes too long.
        QTRY_COMPARE(m_results.size(), size_t(1));
        QCOMPARE(m_results[0], found);
        QCOMPARE(window.found(), found);
        QCOMPARE(addonlib::Lib().NewVersionText, newVersion);
        if (found) {
            QCOMPARE(addonlib::ReadSetting(QStringLiteral("NewVersionText"), QString()), newVersion);
            QCOMPARE(window.downloadUrl(), QUrl(QStringLiteral("https://example.com/download")));
        }
        // Closing afterwards reports nothing more.
        window.reject();
        // Lets waiting events run, so that a second report would be seen by the next check.
        QTest::qWait(0);
        QCOMPARE(m_results.size(), size_t(1));
    }

    void feedThatCannotBeReadKeepsWhatWasKnown_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no address set") << QString();
        // Only a marker: the table is filled before init() has made the environment, so the test
        // itself turns it into a real path.
        QTest::newRow("missing file") << QStringLiteral("MISSING");
        QTest::newRow("not a web or file address") << QStringLiteral("ftp://example.com/feed.xml");
        QTest::newRow("not an address") << QStringLiteral("http://exa mple.com/ feed");
    }
    void feedThatCannotBeReadKeepsWhatWasKnown()
    {
        QFETCH(QString, address);
        if (address == u"MISSING")
            address = QUrl::fromLocalFile(m_env->path(QStringLiteral("no-such-feed.xml"))).toString();
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(), address);
        // A version known from an earlier check. A feed that cannot be read says nothing about it,
        // so it has to survive, unlike after a feed that was read and holds nothing newer.
        addonlib::Lib().NewVersionText = QStringLiteral("1.9.9");

        app::UpdateWindow window(callback());
        // Connected only after the constructor has returned, and it still catches the signal
        // because the result comes later.
        QSignalSpy finished(&window, &app::UpdateWindow::checkFinished);
        // Never from inside the constructor: the caller has its window in hand before it hears the result.
        QVERIFY(m_results.empty());
        QTRY_COMPARE(m_results.size(), size_t(1));
        QCOMPARE(m_results[0], false);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(addonlib::Lib().NewVersionText, QStringLiteral("1.9.9"));
    }

    void aNewerVersionIsNoLongerRememberedOnceTheFeedSaysSo()
    {
        addonlib::Lib().NewVersionText = QStringLiteral("1.9.4");
        addonlib::WriteSetting(QStringLiteral("NewVersionText"), QStringLiteral("1.9.4"));
        const QString file = m_env->path(QStringLiteral("feed.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The feed offers just the running version, so the remembered 1.9.4 no longer holds.
        out.write(feedWith({QStringLiteral("Stock Split 1.9.3")}));
        out.close();
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(), QUrl::fromLocalFile(file).toString());

        app::UpdateWindow window(callback());
        QTRY_COMPARE(m_results.size(), size_t(1));
        QVERIFY(addonlib::Lib().NewVersionText.isEmpty());
        // The default "unset" tells a missing setting from an empty one: the value must have been
        // written as empty.
        QVERIFY(addonlib::ReadSetting(QStringLiteral("NewVersionText"), QStringLiteral("unset")).isEmpty());
    }

    void shownModallyItReportsAndWaitsToBeClosed()
    {
        const QString file = m_env->path(QStringLiteral("feed.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(feedWith({QStringLiteral("Stock Split 2.0.0")}));
        out.close();
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(), QUrl::fromLocalFile(file).toString());

        // Made before exec(), which does not return until the window is closed; the driver's timer
        // runs inside that loop.
        testing_support::ModalDriver driver;
        QString status;
        driver.expect(QStringLiteral("frmGetRss"), [&](QWidget* window) {
            auto* update = qobject_cast<app::UpdateWindow*>(window);
            // The window may open before the check is done, so the step waits here. The driver
            // keeps polling meanwhile but passes over this window, as it is already marked as
            // seen.
            QTRY_VERIFY(update->isFinished());
            status = window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
            QVERIFY(window->findChild<QPushButton*>(QStringLiteral("cmdDownload"))->isVisible());
            // The result does not close the window by itself; without this click exec() would go
            // on.
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        app::UpdateWindow window(callback());
        window.exec();
        QVERIFY(driver.allAnswered());
        QVERIFY(driver.unexpected().isEmpty());
        // Exactly one entry: closing after the result adds no second report.
        QCOMPARE(m_results, std::vector<bool>{true});
        QCOMPARE(status, QStringLiteral("Version 2.0.0 is available (this is version 1.9.3)."));
    }

    void closingBeforeTheAnswerCountsAsNothingFound()
    {
        // A server that takes the request and never answers.
        QTcpServer server;
        // No port is given, so the system picks a free one, and the address can be built only
        // after this call.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(),
                               QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.serverPort()));
        app::UpdateWindow window(callback());
        window.show();
        // Waits until the connection has reached the server, so that the window is closed with a
        // check under way.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
        QVERIFY(m_results.empty());
        window.reject();
        // Compared at once, without running the event loop: reject() itself has to make the report
        // before it returns.
        QCOMPARE(m_results, std::vector<bool>{false});
        QVERIFY(window.isFinished());
        // Gives the abandoned request a chance to end; its end must not count as a second result.
        QTest::qWait(0);
        QCOMPARE(m_results.size(), size_t(1));
    }

private:
    // The function keeps a pointer to this object, which outlives the windows, as they are local
    // to the tests.
    app::UpdateWindow::ExitCallback callback()
    {
        return [this](bool found) { m_results.push_back(found); };
    }

    std::unique_ptr<testing_support::TestEnvironment> m_env;
    std::vector<bool> m_results;
};

QTEST_MAIN(UpdateWindowTest)
#include "update_window_test.moc"
