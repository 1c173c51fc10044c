/*
 * Checks the help window's page text, its two page buttons and its printing. Each test builds its
 * own window, and the text it shows follows the translation installed when the window is made, so
 * the German test installs one first and the English check comes after it is gone. A test
 * environment is renewed around every test run and also supplies the path the printed PDF is
 * written to.
 */
#include "app/help_window.h"

#include "addonlib/lib.h"
#include "addonlib/translation.h"
#include "support/test_environment.h"

#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <memory>

using app::HelpWindow;

class HelpWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so rows share
    // nothing; a _data function runs earlier, while m_env is still null.
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    // Reset here rather than by the next init, where make_unique would build the new environment
    // before the assignment destroyed the old one.
    void cleanup() { m_env.reset(); }

    // Each text is both the row's name and the passage looked for, so a failing row names what the
    // guide lacks.
    void guideExplainsEveryMessage_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* text :
             {"ERROR - Stock Split Failed", "ERROR - Not Enough Stock.", "ERROR - Adjustment Out Failed",
              "ERROR - Adjustment In Failed",
              "SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed",
              "ERROR - Invalid Quantity", "The user name or the password is not right", "No company data was found at",
              "Auto Split", "The split text", "The product cache", "Finding a product"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    // A window made without arguments must open on the user guide; the search is case-sensitive,
    // so the guide has to quote each message exactly.
    void guideExplainsEveryMessage()
    {
        QFETCH(QString, text);
        HelpWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("frmHelp"));
        QVERIFY(window.page() == HelpWindow::Page::UserGuide);
        QVERIFY2(window.pageText().contains(text), qPrintable(text));
    }

    // A German desktop gets the guide written in German, naming the messages as the German program shows them;
    // without the translation the English guide comes back.
    void germanHelpShowsTheGermanGuide()
    {
        {
            // Declared before the window, so it is destroyed after it; the end of this block
            // removes the translation for the English check below.
            const addonlib::InstalledTranslation german(QLocale(QStringLiteral("de_DE")));
            QVERIFY(german.installed());
            HelpWindow window;
            QVERIFY2(window.pageText().startsWith(QStringLiteral("Stock Split – Benutzerhandbuch")),
                     qPrintable(window.pageText().left(80)));
            // The umlauts and the dashes take several bytes each in UTF-8, hence fromUtf8 and not
            // the fromLatin1 that serves the plain English texts.
            for (const char* text :
                 {"FEHLER – Aufteilung fehlgeschlagen", "FEHLER – Nicht genug Bestand.",
                  "FEHLER – Lagerabgang fehlgeschlagen", "FEHLER – Lagerzugang fehlgeschlagen",
                  "SCHWERER FEHLER – Lagerzugang fehlgeschlagen und Lagerabgang konnte nicht storniert werden",
                  "FEHLER – Ungültige Menge", "FEHLER – Automatische Aufteilung angehalten",
                  "FEHLER – Rückgängigmachen abgelehnt", "Vorschau der automatischen Aufteilung", "Aufteilungsverlauf",
                  "Über Ketten aufteilen"}) {
                QVERIFY2(window.pageText().contains(QString::fromUtf8(text)), text);
            }
            // The licence stays as it is written.
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdLicence")), Qt::LeftButton);
            // Clicked only after the guide was searched, since the click replaces the page text.
            QVERIFY(window.pageText().contains(QStringLiteral("End-User Licence Agreement")));
        }
        HelpWindow english;
        QVERIFY(english.pageText().startsWith(QStringLiteral("Stock Split user guide")));
    }

    // Starts on the licence, so that each of the two clicks has to change the page; a click on the
    // button of the page already shown would prove nothing.
    void switchesBetweenGuideAndLicence()
    {
        HelpWindow window(HelpWindow::Page::Licence);
        QVERIFY(window.pageText().contains(QStringLiteral("End-User Licence Agreement")));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdGuide")), Qt::LeftButton);
        QVERIFY(window.page() == HelpWindow::Page::UserGuide);
        QVERIFY(window.pageText().startsWith(QStringLiteral("Stock Split user guide")));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdLicence")), Qt::LeftButton);
        QVERIFY(window.page() == HelpWindow::Page::Licence);
    }

    void printsThePageShown()
    {
        HelpWindow window(HelpWindow::Page::Licence);
        const QString pdf = m_env->path(QStringLiteral("licence.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The printer writes to a file, so no print dialog or real printer takes part; the PDF is
        // read back straight after the call.
        window.printTo(&printer);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // The signature alone would pass for a document with nothing in it, so the file must also
        // be larger than 1000 bytes.
        QVERIFY(file.size() > 1000);
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
