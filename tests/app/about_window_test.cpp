/*
 * Checks the About window through its named child widgets: the texts it shows, the update and
 * licence windows its buttons open, and how it records a request to close the program. Every test
 * works in a fresh test environment and shares the state behind Lib() with the window, which shows
 * the newer version held there. Where a button opens a further window, the answers are given to a
 * ModalDriver beforehand, and the test then checks that each was used.
 */
#include "app/about_window.h"

#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "app/help_window.h"
#include "app/modal_driver.h"
#include "app/update_window.h"
#include "support/test_environment.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

using addonlib::Lib;

class AboutWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and cleanup() after it, also when the test
    // failed, so no environment outlives its test.
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        addonlib::Lib().AddOnTitle = QStringLiteral("Stock Split");
    }
    void cleanup() { m_env.reset(); }

    void showsTitleVersionAndANewerVersion()
    {
        // Set before the window is constructed, since the test expects the label to be filled
        // without any update check.
        addonlib::Lib().NewVersionText = QStringLiteral("4.5.6");
        app::AboutWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Torvikss"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Version ") + addonlib::VersionText(addonlib::Lib()));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblNewVersion"))->text(),
                 QStringLiteral("Version 4.5.6 is available."));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdUpdate"))->text(),
                 QStringLiteral("Check for Update"));
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdEula"))->text(), QStringLiteral("EULA"));
    }

    void checkForUpdateRunsTheUpdateWindow()
    {
        const QString file = m_env->path(QStringLiteral("feed.xml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<rss version=\"2.0\"><channel><item><title>Stock Split 99.0.0</title></item></channel></rss>");
        out.close();
        // The feed is a local file, so the check needs no network: the item title ending in 99.0.0
        // must come back as NewVersionText "99.0.0".
        addonlib::WriteSetting(app::UpdateWindow::FeedUrlSetting(), QUrl::fromLocalFile(file).toString());

        app::AboutWindow window;
        auto* lblNewVersion = window.findChild<QLabel*>(QStringLiteral("lblNewVersion"));
        // isHidden() tells whether the label itself is hidden; isVisible() would be false here
        // anyway, as its window is not shown yet.
        QVERIFY(lblNewVersion->isHidden());
        testing_support::ModalDriver driver;
        driver.expect(QStringLiteral("frmAbout"), [](QWidget* about) {
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
            about->close();
        });
        driver.expect(QStringLiteral("frmGetRss"), [](QWidget* update) {
            QTRY_VERIFY(qobject_cast<app::UpdateWindow*>(update)->isFinished());
            update->close();
        });
        // Blocks until the About window closes, so both answers must be registered before it.
        window.exec();
        QVERIFY(driver.allAnswered());
        QVERIFY(driver.unexpected().isEmpty());
        QCOMPARE(addonlib::Lib().NewVersionText, QStringLiteral("99.0.0"));
        QCOMPARE(lblNewVersion->text(), QStringLiteral("Version 99.0.0 is available."));
        QVERIFY(!lblNewVersion->isHidden());
        // An ordinary close of the window must not count as a request to end the program.
        QVERIFY(!window.closeRequested());
    }

    void eulaShowsTheLicence()
    {
        app::AboutWindow window;
        testing_support::ModalDriver driver;
        QString shown;
        driver.expect(QStringLiteral("frmHelp"), [&](QWidget* help) {
            auto* helpWindow = qobject_cast<app::HelpWindow*>(help);
            QVERIFY(helpWindow->page() == app::HelpWindow::Page::Licence);
            // Copied out while the help window is still open, for the check after the click.
            shown = helpWindow->pageText();
            help->close();
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdEula")), Qt::LeftButton);
        QVERIFY(driver.allAnswered());
        QVERIFY(shown.contains(QStringLiteral("End-User Licence Agreement")));
    }

    void closeRequestIsLeftForTheMainWindow()
    {
        app::AboutWindow window;
        window.show();
        QVERIFY(!window.closeRequested());
        window.requestProgramClose();
        QVERIFY(window.closeRequested());
        QVERIFY(!window.isVisible());
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
