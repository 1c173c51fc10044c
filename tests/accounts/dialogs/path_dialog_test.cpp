/*
 * Drives the data path dialog the way a user would: controls are found by object name, filled and
 * clicked, and then the controls, the dialog's result and the stored settings are compared.
 * Companies are built on disk under an environment made new for each test, so settings and folders
 * do not pass from one test to the next. Messages go to a list held by the test object once a
 * messenger is set, which has to happen before the click that may raise one. The message box and
 * file dialog services are shared by the whole program and are put back after each test.
 */
#include "accounts/dialogs/path_dialog.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "addonlib/company_paths.h"
#include "addonlib/settings.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "tryton/tryton_backend.h"
#include "ui_common/file_dialog.h"
#include "ui_common/message_box.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using accounts::PathDialog;

namespace {

// One message the dialog gave its messenger. The messengers fill it as {title, text}, so the order
// of the two members matters.
struct Told
{
    QString title;
    QString text;
};

// Looks through all descendants for a widget of type T with this object name. Both must match, so
// a line edit called cmdOk would not be found as a push button. A miss ends the program at once,
// because callers use the result without a null check.
template <class T> T* control(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// The press and release are delivered before this returns, so a test can compare results on the
// next line. The dialog need not be shown for it.
void click(QWidget& dialog, const char* button)
{
    QTest::mouseClick(control<QPushButton>(dialog, button), Qt::LeftButton);
}

// Reads the top-level rows from top to bottom, so comparing the result checks the order of the
// list as well as its contents.
QStringList column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which run around every test
// and every data row, and the slots ending in _data, which supply the rows for the test of the
// same name.
class PathDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // One object serves all the tests, so what the last one left in the members has to be replaced
    // here.
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        m_told.clear();
    }
    // Runs even when a QCOMPARE has left the test early, which is why the services are put back
    // here and not at the end of a test. The environment goes last, since a file dialog answerer
    // may still refer to it.
    void cleanup()
    {
        ui_common::MessageBox::clearAnswerer();
        ui_common::MessageBox::clearShown();
        ui_common::FileDialog::clearAnswerer();
        ui_common::FileDialog::clearAsked();
        m_env.reset();
    }

    void opensOnTheCurrentCompany()
    {
        const QString folder = m_env->path(QStringLiteral("acme"));
        testing_support::CreateCompany(folder, {}, QStringLiteral("Acme Wholesale Ltd"));
        PathDialog dialog(folder);
        QCOMPARE(dialog.objectName(), QStringLiteral("frmPath"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sage Line 50 Data Path"));
        QCOMPARE(control<QLineEdit>(dialog, "txtPath")->text(), folder);
        QCOMPARE(control<QLineEdit>(dialog, "txtCompany")->text(), QStringLiteral("Acme Wholesale Ltd"));
        // Compared with the store's own constant, so a new schema version needs no change here.
        QCOMPARE(control<QLineEdit>(dialog, "txtVer")->text(), QString::number(accounts::CompanyStore::kSchemaVersion));
        QVERIFY(control<QLineEdit>(dialog, "txtCompany")->isReadOnly());
        QVERIFY(control<QLineEdit>(dialog, "txtVer")->isReadOnly());
        QVERIFY(control<QPushButton>(dialog, "cmdOk")->isDefault());
        QCOMPARE(control<QTreeWidget>(dialog, "lviQuick")->headerItem()->text(2), QStringLiteral("Data Path"));
    }

    void okSetsTheDataPathOfACompanyFolder()
    {
        const QString folder = m_env->path(QStringLiteral("acme"));
        testing_support::CreateCompany(folder, {}, QStringLiteral("Acme Wholesale Ltd"));
        // Opened on a different path that holds no company, so the path accepted below can only be
        // the one typed.
        PathDialog dialog(m_env->path(QStringLiteral("before")));
        watch(dialog);
        // Two spaces before and one after: the chosen path and the stored setting must both come
        // out without them.
        control<QLineEdit>(dialog, "txtPath")->setText(QStringLiteral("  ") + folder + QStringLiteral(" "));
        click(dialog, "cmdOk");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenPath(), folder);
        QCOMPARE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()), folder);
        QVERIFY(m_told.empty());
    }

    // A Tryton server's address is taken as it is written (not made a folder path), its database named as the
    // company; the connection checks the rest when it signs in.
    void okSetsTheAddressOfATrytonServer()
    {
        // Done before the dialog is made, and nothing in this test takes the registration back.
        tryton::RegisterTrytonBackend();
        const QString address = QStringLiteral("tryton://127.0.0.1:8000/stocksplit");
        PathDialog dialog(m_env->path(QStringLiteral("before")));
        watch(dialog);
        control<QLineEdit>(dialog, "txtPath")->setText(QStringLiteral(" ") + address);
        // The name appears as soon as the text is set, before OK is pressed: it is the last part
        // of the address.
        QCOMPARE(control<QLineEdit>(dialog, "txtCompany")->text(), QStringLiteral("stocksplit"));
        click(dialog, "cmdOk");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenPath(), address);
        QCOMPARE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()), address);
        QVERIFY(m_told.empty());
    }

    // Each row names a kind of bad path and a piece of the message it must give. "missing" has no
    // branch in the test below, because a folder that is never made needs no preparing. An empty
    // folder and a missing one share the same words, while a blank path has its own.
    void okRefusesAFolderWithoutCompanyData_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty folder") << QStringLiteral("empty") << QStringLiteral("There is no company data in");
        QTest::newRow("no such folder") << QStringLiteral("missing") << QStringLiteral("There is no company data in");
        QTest::newRow("no path") << QStringLiteral("blank") << QStringLiteral("Enter the folder of the company data");
        QTest::newRow("damaged data") << QStringLiteral("damaged") << QStringLiteral("damaged");
    }
    void okRefusesAFolderWithoutCompanyData()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString folder = m_env->path(QStringLiteral("folder"));
        if (kind == u"empty") {
            QDir().mkpath(folder);
        } else if (kind == u"blank") {
            // Spaces only, so this also shows that a path is trimmed before it is judged to be
            // empty.
            folder = QStringLiteral("   ");
        } else if (kind == u"damaged") {
            QDir().mkpath(folder);
            // The text has to lie exactly where the store keeps its database. Anywhere else the
            // folder would count as one without company data and give the other message.
            QFile file(accounts::CompanyStore::DatabasePath(folder));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a company database, only some text that happens to be here");
        }
        const QString before = m_env->path(QStringLiteral("current"));
        PathDialog dialog(before);
        watch(dialog);
        // Needed for the isVisible check below: a dialog that was never shown is invisible whether
        // or not OK closed it.
        dialog.show();
        control<QLineEdit>(dialog, "txtPath")->setText(folder);
        click(dialog, "cmdOk");

        QVERIFY(dialog.isVisible());
        // A new QDialog already has the result Rejected, so this only rules out acceptance. That
        // the dialog stayed open is shown by the line before.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.chosenPath().isEmpty());
        QCOMPARE(m_told.size(), size_t(1));
        QCOMPARE(m_told[0].title, QStringLiteral("Sage Line 50 Data Path"));
        QVERIFY2(m_told[0].text.contains(message, Qt::CaseInsensitive), qPrintable(m_told[0].text));
    }

    void cancelKeepsTheDataPath()
    {
        // A valid company is typed, so the path can only stay unchosen because of Cancel.
        const QString folder = m_env->path(QStringLiteral("acme"));
        testing_support::CreateCompany(folder, {});
        PathDialog dialog(m_env->path(QStringLiteral("current")));
        control<QLineEdit>(dialog, "txtPath")->setText(folder);
        click(dialog, "cmdCancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.chosenPath().isEmpty());
    }

    // Only the demo company comes with stock; the practice company starts without the item looked
    // for.
    void practiceAndDemoAreMadeOnFirstUse_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withStock");
        QTest::newRow("Demo") << QStringLiteral("cmdDemo") << QString::fromUtf8(accounts::kDemoCompanyName) << true;
        QTest::newRow("Practice") << QStringLiteral("cmdPractice") << QStringLiteral("Practice Company") << false;
    }
    void practiceAndDemoAreMadeOnFirstUse()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(bool, withStock);
        // The standard folder lies inside this test's own folder, so it is asked for only now.
        const QString folder = button == u"cmdDemo" ? addonlib::DemoCompanyPath() : addonlib::PracticeCompanyPath();
        // Checked before any button is pressed, since the press creates files in this folder and
        // they must stay within the test's own data.
        QVERIFY(folder.startsWith(m_env->dataFolder()));
        // If the company were there already, the first press would not show that it gets made.
        QVERIFY(!accounts::CompanyStore::Exists(folder));

        // Braces are needed here: with round brackets the line would declare a function taking a
        // function, not a dialog.
        PathDialog dialog{QString()};
        watch(dialog);
        click(dialog, button.toLatin1().constData());
        QVERIFY(accounts::CompanyStore::Exists(folder));
        QCOMPARE(control<QLineEdit>(dialog, "txtPath")->text(), folder);
        QCOMPARE(control<QLineEdit>(dialog, "txtCompany")->text(), name);
        // The look-up gives an optional, and only whether the item exists is compared, not its
        // level.
        QCOMPARE(testing_support::QtyInStock(folder, QStringLiteral("CASE-COLA")).has_value(), withStock);

        // A second press uses the company as it now is: nothing is made again or added twice.
        testing_support::StockRow mine;
        mine.code = QStringLiteral("MINE");
        // Written straight to the company data, past the dialog. If the second press made the
        // company again, this item would be gone.
        testing_support::AddStock(folder, {mine});
        click(dialog, button.toLatin1().constData());
        QVERIFY(testing_support::QtyInStock(folder, QStringLiteral("MINE")).has_value());
        QVERIFY(m_told.empty());

        click(dialog, "cmdOk");
        QCOMPARE(dialog.chosenPath(), folder);
    }

    void quickAccessListIsKeptInTheSettings()
    {
        const QString first = m_env->path(QStringLiteral("north"));
        const QString second = m_env->path(QStringLiteral("south"));
        testing_support::CreateCompany(first, {}, QStringLiteral("North Ltd"));
        testing_support::CreateCompany(second, {}, QStringLiteral("South Ltd"));
        {
            // This dialog lives only in the inner block, so the one made after it can have its
            // rows from nowhere but the stored settings.
            PathDialog dialog{QString()};
            watch(dialog);
            auto* txtPath = control<QLineEdit>(dialog, "txtPath");
            txtPath->setText(first);
            click(dialog, "cmdAdd");
            txtPath->setText(second);
            click(dialog, "cmdAdd");
            // The first folder a second time: it must neither be listed twice nor move behind the
            // second.
            txtPath->setText(first);
            click(dialog, "cmdAdd");
            // A folder without company data is not added.
            txtPath->setText(m_env->path(QStringLiteral("nothing")));
            click(dialog, "cmdAdd");
            // One message for four presses, so the repeated folder was passed over silently and
            // only the folder without data was reported.
            QCOMPARE(m_told.size(), size_t(1));
        }
        QCOMPARE(PathDialog::StoredQuickAccessList(), QStringList({first, second}));

        PathDialog dialog{QString()};
        auto* list = control<QTreeWidget>(dialog, "lviQuick");
        QCOMPARE(column(list, 0), QStringList({QStringLiteral("North Ltd"), QStringLiteral("South Ltd")}));
        const QString version = QString::number(accounts::CompanyStore::kSchemaVersion);
        QCOMPARE(column(list, 1), QStringList({version, version}));
        // The column shows native separators, while the stored list compared above keeps the paths
        // as they were typed.
        QCOMPARE(column(list, 2), QStringList({QDir::toNativeSeparators(first), QDir::toNativeSeparators(second)}));

        list->setCurrentItem(list->topLevelItem(1));
        // Selecting a row fills the path in its stored form, not in the form the column shows.
        QCOMPARE(control<QLineEdit>(dialog, "txtPath")->text(), second);

        list->setFocus();
        // Removes the current row, the second, and the settings are already changed while the
        // dialog is still open.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(PathDialog::StoredQuickAccessList(), QStringList({first}));
    }

    void getAllFindsTheCompaniesUnderTheStandardFolder()
    {
        const QString added = m_env->path(QStringLiteral("elsewhere"));
        testing_support::CreateCompany(added, {}, QStringLiteral("Elsewhere Ltd"));
        const QString one = addonlib::StandardDataFolder() + QStringLiteral("/One");
        // One level deeper, inside a folder that is not a company itself, so the search has to go
        // down through such folders.
        const QString two = addonlib::StandardDataFolder() + QStringLiteral("/Branches/Two");
        testing_support::CreateCompany(one, {}, QStringLiteral("One Ltd"));
        testing_support::CreateCompany(two, {}, QStringLiteral("Two Ltd"));
        QDir().mkpath(addonlib::StandardDataFolder() + QStringLiteral("/Not a company"));

        PathDialog dialog{QString()};
        auto* txtPath = control<QLineEdit>(dialog, "txtPath");
        txtPath->setText(added);
        click(dialog, "cmdAdd");
        click(dialog, "cmdGetAll");
        // The entry added by hand stays first and the found ones follow by path: Branches/Two
        // comes before One, although One was created first.
        const QStringList expected{added, QDir::cleanPath(two), QDir::cleanPath(one)};
        QCOMPARE(PathDialog::StoredQuickAccessList(), expected);
        // Again: nothing is listed twice.
        click(dialog, "cmdGetAll");
        QCOMPARE(PathDialog::StoredQuickAccessList(), expected);
    }

    void getAllThatFindsNothingSaysSo()
    {
        PathDialog dialog{QString()};
        dialog.setMessenger([this](const QString& title, const QString& text) { m_told.push_back({title, text}); });
        click(dialog, "cmdGetAll");
        QCOMPARE(m_told.size(), size_t(1));
        QVERIFY2(m_told.front().text.startsWith(QStringLiteral("No company data was found in")),
                 qPrintable(m_told.front().text));
        QCOMPARE(PathDialog::StoredQuickAccessList(), QStringList());
    }

    void lastAndBrowseFillThePath()
    {
        addonlib::WriteSetting(addonlib::LastDataPathSetting(), m_env->path(QStringLiteral("last")));
        PathDialog dialog{QString()};
        QString offered;
        QString answer = m_env->path(QStringLiteral("browsed"));
        // Takes the place of the real folder dialog. It captures by reference, so changing answer
        // later changes what the next press of Browse gets, and offered records the folder the
        // choice started from.
        dialog.setFolderChooser([&](QWidget*, const QString& start) {
            offered = start;
            return answer;
        });
        auto* txtPath = control<QLineEdit>(dialog, "txtPath");
        txtPath->clear();
        click(dialog, "cmdLast");
        QCOMPARE(txtPath->text(), m_env->path(QStringLiteral("last")));
        click(dialog, "cmdBrowse");
        // Browse starts from whatever the path box holds, here what Last had just filled in.
        QCOMPARE(offered, m_env->path(QStringLiteral("last")));
        QCOMPARE(txtPath->text(), m_env->path(QStringLiteral("browsed")));
        // A cancelled folder dialog leaves the path alone.
        answer.clear();
        click(dialog, "cmdBrowse");
        QCOMPARE(txtPath->text(), m_env->path(QStringLiteral("browsed")));
    }

    // Without a messenger or a folder chooser of its own, the dialog uses the program's message box and file dialog
    // services, so whatever answers those in a test answers the dialog too.
    void byDefaultItUsesTheMessageBoxAndFileDialogServices()
    {
        // Set for the refusal at the end of the test, so that the message gets an answer without a
        // user.
        ui_common::MessageBox::setAnswerer(
            [](const ui_common::MessageBox::Shown&) { return addonlib::MessageAnswer::Ok; });
        ui_common::FileDialog::setAnswerer(
            [&](const ui_common::FileDialog::Asked&) { return m_env->path(QStringLiteral("browsed")); });
        PathDialog dialog{QString()};
        auto* txtPath = control<QLineEdit>(dialog, "txtPath");
        txtPath->setText(m_env->path(QStringLiteral("start")));
        click(dialog, "cmdBrowse");
        const std::vector<ui_common::FileDialog::Asked>& asked = ui_common::FileDialog::asked();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].title, QStringLiteral("Choose the Company Data Folder"));
        QCOMPARE(asked[0].start, m_env->path(QStringLiteral("start")));
        QCOMPARE(txtPath->text(), m_env->path(QStringLiteral("browsed")));
        // Nothing has been shown so far, so the single message counted below must come from OK.
        QVERIFY(ui_common::MessageBox::shown().empty());

        // The "browsed" folder was only named and never made, so OK has to refuse it.
        click(dialog, "cmdOk");
        const std::vector<ui_common::MessageBox::Shown>& refused = ui_common::MessageBox::shown();
        QCOMPARE(refused.size(), size_t(1));
        QCOMPARE(refused[0].title, QStringLiteral("Sage Line 50 Data Path"));
        QVERIFY(refused[0].text.startsWith(QStringLiteral("There is no company data in")));
        QCOMPARE(refused[0].icon, addonlib::MessageIcon::Exclamation);
    }

private:
    // Collects the dialog's messages instead of showing them. The messenger holds this test
    // object, so it suits dialogs that are local to a test.
    void watch(PathDialog& dialog)
    {
        dialog.setMessenger([this](const QString& title, const QString& text) { m_told.push_back({title, text}); });
    }

    // Held by pointer so that each test can have a new one, made in init and dropped in cleanup.
    std::unique_ptr<testing_support::TestEnvironment> m_env;
    std::vector<Told> m_told;
};

// Supplies main with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PathDialogTest)
#include "path_dialog_test.moc"
