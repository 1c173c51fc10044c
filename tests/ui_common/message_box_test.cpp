/*
 * Runs real message boxes and checks two things: the answer that comes back with what the box
 * showed, and how its text falls into lines. Each test first sets up a helper whose callback runs
 * once the box is up, then calls MessageBox::show. The callback reads the box into local variables
 * and closes it, and the checks follow when show has returned. The data functions supply the rows,
 * and a new test environment is made around each row.
 */
#include "ui_common/message_box.h"

#include "support/shown_window.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>

using addonlib::MessageAnswer;
using addonlib::MessageButtons;
using addonlib::MessageIcon;
using ui_common::MessageBox;

// The data tables hold these enums in QVariant columns, which need them as metatypes. The macro
// has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(MessageAnswer)
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageIcon)

namespace {

// The lines of the box's text as its label lays them out at its width, with the marks that keep names whole taken
// out again.
QStringList laidOutLines(QMessageBox* box)
{
    // This is the object name that Qt gives the text label inside a QMessageBox. If no such label
    // is found the list comes back empty, which the caller checks for.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr)
        return {};
    QString text = label->text();
    // QTextLayout doesn't start a new line at a newline character, only at a line separator. One
    // character replaces one, so "\r\n" becomes "\r" and a separator, both stripped from the
    // result below.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, since it decides how
        // much text the line takes and where the next one begins.
        line.setLineWidth(label->contentsRect().width());
        // U+2060 is the word joiner and U+00A0 the no-break space. With the first dropped and the
        // second made a plain space, a line can be compared with the text as the test wrote it.
        // The changes are made to a copy, so the offsets of later lines still fit.
        lines << text.mid(line.textStart(), line.textLength())
                     .remove(QChar(0x2060))
                     .replace(QChar(0x00A0), u' ')
                     .remove(QChar::LineSeparator)
                     .remove(u'\r')
                     .trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    void cleanup()
    {
        // The answerer and the list of shown messages are static and would otherwise carry over
        // into the next row.
        MessageBox::clearAnswerer();
        MessageBox::clearShown();
        m_env.reset();
    }

    // Escape (or the close box) must give the answer that changes nothing: No to a question, Cancel to OK/Cancel.
    void theBoxShowsTheMessageAndGivesTheButtonPressed_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<int>("qtIcon");
        QTest::newRow("ok") << MessageButtons::Ok << MessageIcon::Information << int(QMessageBox::Ok)
                            << MessageAnswer::Ok << int(QMessageBox::Information);
        // With a single button, Escape has only Ok to give.
        QTest::newRow("ok, escape") << MessageButtons::Ok << MessageIcon::Critical << 0 << MessageAnswer::Ok
                                    << int(QMessageBox::Critical);
        QTest::newRow("yes") << MessageButtons::YesNo << MessageIcon::Question << int(QMessageBox::Yes)
                             << MessageAnswer::Yes << int(QMessageBox::Question);
        QTest::newRow("no") << MessageButtons::YesNo << MessageIcon::Question << int(QMessageBox::No)
                            << MessageAnswer::No << int(QMessageBox::Question);
        QTest::newRow("yes/no, escape") << MessageButtons::YesNo << MessageIcon::Exclamation << 0 << MessageAnswer::No
                                        << int(QMessageBox::Warning);
        QTest::newRow("ok/cancel, ok") << MessageButtons::OkCancel << MessageIcon::None << int(QMessageBox::Ok)
                                       << MessageAnswer::Ok << int(QMessageBox::NoIcon);
        QTest::newRow("ok/cancel, escape") << MessageButtons::OkCancel << MessageIcon::Exclamation << 0
                                           << MessageAnswer::Cancel << int(QMessageBox::Warning);
    }
    void theBoxShowsTheMessageAndGivesTheButtonPressed()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(MessageIcon, icon);
        QFETCH(int, press);
        QFETCH(MessageAnswer, answer);
        QFETCH(int, qtIcon);
        QString shownTitle;
        QString shownText;
        // No QMessageBox icon has the value -1 (NoIcon is 0), so a box that never appeared can't
        // pass for the row that expects no icon.
        int shownIcon = -1;
        // This has to exist before show is called, because show returns only once the box has been
        // answered, and the answer comes from here.
        testing_support::OnFirstShown<QMessageBox> answerer([&](QMessageBox* box) {
            shownTitle = box->windowTitle();
            shownText = box->text();
            shownIcon = int(box->icon());
            // Zero is QMessageBox::NoButton, so it can't be mistaken for a real button. If the
            // wanted button is missing, the box is still closed, so that the test fails rather
            // than waits.
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton* button = box->button(QMessageBox::StandardButton(press)))
                button->click();
            else
                box->done(-1); // the test fails below on the answer
        });
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("Stock Split"), QStringLiteral("Go on?"), icon, buttons),
                 answer);
        QCOMPARE(shownTitle, QStringLiteral("Stock Split"));
        QCOMPARE(shownText, QStringLiteral("Go on?"));
        QCOMPARE(shownIcon, qtIcon);
        // The message went to a real box, so the list must have stayed empty.
        QVERIFY(MessageBox::shown().empty());
    }

    // A text that breaks its own lines keeps them whole, and a name in quotes is never broken, however long.
    void theBoxBreaksNoLineItsTextLaidOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("whole"); // texts each of which must lie on one line of the box
        // The empty entry gives a blank line after the question.
        const QStringList lines{
            QStringLiteral("Are you sure that you want to run the Auto Split routine ?"), QString(),
            QStringLiteral("This routine will find all products that have a negative free stock level"),
            QStringLiteral("less than their reorder level and attempt to split enough parent stock to"),
            QStringLiteral("bring their free stock levels back up to their reorder level or higher.")};
        QTest::newRow("lines of its own") << lines.join(QStringLiteral("\r\n")) << lines;
        const QString path =
            QStringLiteral("/home/someone/.local/share/Brevane/Stock Split/Companies/Practice Company");
        // The path has spaces at which a line could wrap. The expected piece takes in both quotes
        // and the full stop, so these must stay on the path's line too.
        QTest::newRow("a path in quotes")
            << QStringLiteral("The user name or the password is not right for the company data at \"%1\". Check both "
                              "(letter case counts in the password) and sign in again.")
                   .arg(path)
            << QStringList{QLatin1Char('"') + path + QStringLiteral("\".")};
    }

    void theBoxBreaksNoLineItsTextLaidOut()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, whole);
        QStringList laidOut;
        QString shownText;
        testing_support::OnFirstShown<QMessageBox> answerer([&](QMessageBox* box) {
            // The lines are read while the box is up and its label has its width, before accept
            // closes it.
            laidOut = laidOutLines(box);
            box->accept();
        });
        MessageBox::show(nullptr, QStringLiteral("Stock Split"), text, MessageIcon::Critical);
        QVERIFY(!laidOut.isEmpty());
        for (const QString& piece : whole) {
            const bool onOneLine = std::any_of(laidOut.cbegin(), laidOut.cend(),
                                               [&](const QString& line) { return line.contains(piece); });
            // On failure the message gives the missing piece first, then the lines as laid out,
            // parted by bars.
            QVERIFY2(onOneLine, qPrintable(piece + QStringLiteral(" | ") + laidOut.join(QStringLiteral(" | "))));
        }
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
