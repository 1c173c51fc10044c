// The program in the desktop's language: German where the desktop asks for it and a translation is installed, the
// English texts otherwise, and a translation that says everything its English says.

#include "accounts/dialogs/login_dialog.h"
#include "addonlib/lib.h"
#include "addonlib/translation.h"
#include "app/about_window.h"
#include "app/help_window.h"
#include "options/dialog/options_dialog.h"
#include "split/split_engine.h"
#include "support/shown_window.h"
#include "support/test_environment.h"
#include "ui_common/message_box.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Takes the window by reference because the tests build their windows as locals. The search works
// on windows that were never shown, and a wrong name stops the program.
template <class T> T* control(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// One text of the translation file with the context it belongs to. finished is false when the
// entry is marked unfinished or its translation is empty.
struct Message
{
    QString context;
    QString source;
    QString translation;
    bool finished = true;
};

// Reads the file from front to back in one pass and counts on its order: a context's name before
// its messages, and in each message the source before the translation. Any fault in reading ends
// the program, so a damaged file cannot pass as a short one.
std::vector<Message> ReadTranslation(const QString& file)
{
    std::vector<Message> messages;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    QXmlStreamReader xml(&in);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            // Kept until the next name element, so it goes into each message of the same context.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            // Opens the entry that the following source and translation fill in through back().
            messages.push_back({context, {}, {}, true});
        } else if (xml.name() == u"source") {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute has to be read first, because readElementText moves the reader on to
            // the end of the element.
            const bool unfinished = xml.attributes().value(QStringLiteral("type")) == u"unfinished";
            // Reads plain text only: an element nested inside, such as a plural form, raises a
            // reader error and ends in the qFatal below.
            messages.back().translation = xml.readElementText();
            messages.back().finished = !unfinished && !messages.back().translation.isEmpty();
        }
    }
    // The loop also stops at an error, so only this check tells a complete file from a broken one.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(file), qPrintable(xml.errorString()));
    return messages;
}

// Collects the marks such as %1 or %n. As a set it ignores order and repetition: "%1 of %2" and
// "%2: %1, %1" both give {%1, %2}, so a translation may arrange them as its grammar needs.
QSet<QString> Placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%(\\d+|n)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        found << match.captured();
    return found;
}

// An access key is one "&" before a letter; "&&" shows an ampersand.
qsizetype AccessKeys(QString text)
{
    // The doubled ones go first, or each would count as two keys: "R&&D &List" becomes "RD &List"
    // and counts 1.
    text.remove(QStringLiteral("&&"));
    return text.count(u'&');
}

} // namespace

// Most tests install a translation as a local object, build windows or ask for texts while it
// lives, and compare the captions.
class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        // The about window puts this title into its add-on line, which one of the tests reads.
        addonlib::Lib().AddOnTitle = QStringLiteral("Stock Split");
    }
    void cleanup() { m_env.reset(); }

    // Austria and Switzerland have to find the same German translation as Germany.
    void aGermanDesktopGetsTheGermanTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("de_AT") << QStringLiteral("de_AT");
        QTest::newRow("de_CH") << QStringLiteral("de_CH");
    }
    void aGermanDesktopGetsTheGermanTexts()
    {
        QFETCH(QString, locale);
        // Made before the windows so that they are built with German texts. The braces matter:
        // with round brackets C++ would read the line as the declaration of a function.
        const addonlib::InstalledTranslation translation{QLocale(locale)};
        QVERIFY(translation.installed());

        // The braces in QString{} are needed for the same reason; empty round brackets would
        // declare a function called login.
        accounts::LoginDialog login(QString{});
        QCOMPARE(login.windowTitle(), QStringLiteral("Anmeldung"));
        QCOMPARE(control<QPushButton>(login, "cmdCancel")->text(), QStringLiteral("Abbrechen"));
        app::AboutWindow about;
        QCOMPARE(control<QPushButton>(about, "cmdUpdate")->text(), QStringLiteral("Nach Updates suchen"));
        // A text with its number put in, in the German order.
        QCOMPARE(options::CachedRecordsText(QStringLiteral("1234")),
                 QStringLiteral("(1234 Datensätze zwischengespeichert)"));
        // The number goes in as text, yet 1 must still choose the singular: "1 Datensatz" as
        // against "1234 Datensätze".
        QCOMPARE(options::CachedRecordsText(QStringLiteral("1")), QStringLiteral("(1 Datensatz zwischengespeichert)"));
        // The engine's texts, which link Qt Core alone: the Auto Split question keeps its lines (the preview shows
        // the rule from the third on), and a count.
        addonlib::OptionArray options;
        // Switches on the rule about the reorder level, whose German word is looked for in the
        // question below.
        options[addonlib::Option::UseReorderLevel] = QStringLiteral("Y");
        // The lines are parted by "\r\n". The five are checked by position: the question at 0, an
        // empty line at 1, and the reorder rule at 3.
        const QStringList question = split::AutoSplitConfirmationText(options).split(QStringLiteral("\r\n"));
        QCOMPARE(question.size(), 5);
        QCOMPARE(question.first(), QStringLiteral("Möchten Sie die automatische Aufteilung wirklich ausführen?"));
        QVERIFY(question.at(1).isEmpty());
        QVERIFY(question.at(3).contains(QStringLiteral("Mindestbestand")));
        QCOMPARE(split::AutoSplitCountText(2), QStringLiteral("2 Artikel wurden aufgeteilt"));
    }

    // English needs no translation file, as the texts in the source are English already. C and
    // French take the same way because nothing is installed for them.
    void otherDesktopsKeepTheEnglishTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_GB") << QStringLiteral("en_GB");
        QTest::newRow("en_US") << QStringLiteral("en_US");
        QTest::newRow("C") << QStringLiteral("C");
        // A language with no translation yet.
        QTest::newRow("fr_FR") << QStringLiteral("fr_FR");
    }
    void otherDesktopsKeepTheEnglishTexts()
    {
        QFETCH(QString, locale);
        const addonlib::InstalledTranslation translation{QLocale(locale)};
        // Not finding a translation is an ordinary result here; the object exists but changes no
        // text.
        QVERIFY(!translation.installed());
        accounts::LoginDialog login(QString{});
        QCOMPARE(login.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(options::CachedRecordsText(QStringLiteral("1234")), QStringLiteral("(1234 Records Cached)"));
        QCOMPARE(split::AutoSplitCountText(2), QStringLiteral("2 Products were split"));
    }

    // The message box's buttons follow the program's language, whatever translations of Qt the desktop has.
    void theMessageBoxButtonsSpeakTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        // The order is that of the loop in the test below, which reads Yes and No from the first
        // box and OK and Cancel from the second.
        QTest::addColumn<QStringList>("captions"); // Yes, No, OK, Cancel
        QTest::newRow("German") << QStringLiteral("de_DE")
                                << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("OK"),
                                               QStringLiteral("Abbrechen")};
        QTest::newRow("English") << QStringLiteral("en_GB")
                                 << QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("OK"),
                                                QStringLiteral("Cancel")};
    }
    void theMessageBoxButtonsSpeakTheProgramsLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, captions);
        const addonlib::InstalledTranslation translation{QLocale(locale)};
        QStringList shown;
        // Gathers the captions of one box. button() gives null for a button the box does not have,
        // so the YesNo box adds two captions and the OkCancel box the other two.
        const auto read = [&shown](QMessageBox* box) {
            for (const QMessageBox::StandardButton which :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
                if (QAbstractButton* button = box->button(which))
                    shown << button->text();
            }
            // Closes the box so that the blocked show() returns. The captions are already read,
            // and the answer itself is not used.
            box->done(-1);
        };
        {
            // Has to be in place before show(), which does not return while the box is open. Each
            // box gets its own block, so the first answerer is gone before the second box opens.
            testing_support::OnFirstShown<QMessageBox> answerer(read);
            ui_common::MessageBox::show(nullptr, QStringLiteral("Stock Split"), QStringLiteral("?"),
                                        addonlib::MessageIcon::Question, addonlib::MessageButtons::YesNo);
        }
        {
            testing_support::OnFirstShown<QMessageBox> answerer(read);
            ui_common::MessageBox::show(nullptr, QStringLiteral("Stock Split"), QStringLiteral("?"),
                                        addonlib::MessageIcon::Question, addonlib::MessageButtons::OkCancel);
        }
        // Compares all four at once, so a button that is missing or out of place fails just like a
        // wrong caption.
        QCOMPARE(shown, captions);
    }

    // Texts once joined from pieces and now one text with placeholders, which no other test reads: in English they
    // are the pieces joined as before.
    void theEnglishOfTextsWithPlaceholdersIsAsBefore()
    {
        // Set before the windows are built, as it goes into their titles.
        addonlib::Lib().ProgramTitle = QStringLiteral("Torvikss");
        app::HelpWindow help(app::HelpWindow::Page::UserGuide);
        QCOMPARE(help.windowTitle(), QStringLiteral("Torvikss - Help"));
        app::HelpWindow licence(app::HelpWindow::Page::Licence);
        QCOMPARE(licence.windowTitle(), QStringLiteral("Torvikss - Licence Agreement"));
        app::AboutWindow about;
        // This line carries the add-on's title from init, while the window title below carries the
        // program's title; the two must not be exchanged.
        QCOMPARE(control<QLabel>(about, "lblAddOn")->text(),
                 QStringLiteral("Stock Split - an add-on for Sage 50 Accounts"));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Torvikss"));
    }

    // The inner block ends the life of the translation. The window built after it must be English
    // again, which shows that the installed object takes its texts away with it.
    void theEnglishComesBackWhenTheTranslationGoes()
    {
        {
            const addonlib::InstalledTranslation translation{QLocale(QStringLiteral("de_DE"))};
            QVERIFY(translation.installed());
        }
        app::AboutWindow about;
        QCOMPARE(control<QPushButton>(about, "cmdUpdate")->text(), QStringLiteral("Check for Update"));
    }

    // Each German text says what its English says: every number and name put into the English has its place in the
    // German, an access key stays an access key, a file filter keeps its pattern; and nothing is left untranslated.
    void theGermanTranslationIsCompleteAndKeepsWhatTheTextsCarry()
    {
        // Reads the translation's source file in the project's folder, given when the test is
        // built, and not the compiled file the program loads.
        const std::vector<Message> messages =
            ReadTranslation(QStringLiteral(STOCKSPLIT_SOURCE_DIR "/translations/stocksplit_de.ts"));
        // An empty list would pass the loop without a single check.
        QVERIFY(!messages.empty());
        for (const Message& m : messages) {
            // Names the entry when a check fails. It is a named variable because the checks use
            // its raw pointer, which would not outlive a temporary.
            const QByteArray where = (m.context + u": " + m.source).toUtf8();
            QVERIFY2(m.finished, where.constData());
            QVERIFY2(Placeholders(m.translation) == Placeholders(m.source), where.constData());
            // Only the number of keys has to agree, not the letter: "&Yes" may become "&Ja".
            QVERIFY2(AccessKeys(m.translation) == AccessKeys(m.source), where.constData());
            // A line break more or fewer would change the layout of the text, or a rule that is
            // found by its line.
            QVERIFY2(m.translation.count(u'\n') == m.source.count(u'\n'), where.constData());
            // The pattern must stay at the end and unchanged; only the words before it are
            // translated.
            if (m.source.contains(QStringLiteral("(*.csv)")))
                QVERIFY2(m.translation.endsWith(QStringLiteral("(*.csv)")), where.constData());
        }
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
