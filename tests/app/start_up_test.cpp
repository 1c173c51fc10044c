/*
 * Runs app::SettleCompany, which leads the user through the dialogs for data path, sign-in and
 * options until the shared Lib() object holds a company, or returns false when the user gives up.
 * The call blocks while a dialog is open, so each test first queues its answers in a ModalDriver,
 * in the order the windows should appear, and only then starts it. Afterwards the tests look at
 * Lib(), the stored settings, the message boxes shown and whether a window opened that nobody
 * expected. Message boxes are answered apart from the driver, through the answerer that init sets.
 */
#include "app/start_up.h"

#include "accounts/company_store.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_paths.h"
#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "app/modal_driver.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "ui_common/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using addonlib::Lib;

namespace {

// Finds a child by its object name. A missing control ends the whole test program with qFatal, so
// callers use the result without testing for null.
template <class T> T* control(QWidget* window, const char* name)
{
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s in %s", name, qPrintable(window->objectName()));
    return widget;
}

// cmdOk and cmdCancel end their dialog in these tests, so a step clicks them last.
void click(QWidget* window, const char* button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// Sets both fields outright, which replaces a user name the dialog has filled in by itself, and
// then confirms.
void signInAs(QWidget* login, const QString& user, const QString& password)
{
    control<QLineEdit>(login, "txtUsercode")->setText(user);
    control<QLineEdit>(login, "txtPassword")->setText(password);
    click(login, "cmdOk");
}

} // namespace

// An empty environment before each test means a first start; tests that need an earlier run store
// its settings themselves.
class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        accounts::RegisterWithLibrary();
        ui_common::MessageBox::clearShown();
        // Message boxes get their default answer without a window to wait for; they are still
        // recorded, and the tests read them from shown().
        ui_common::MessageBox::answerAllWithDefault();
    }
    // Answerer and record belong to the process and would reach into the next test if they stayed.
    void cleanup()
    {
        ui_common::MessageBox::clearAnswerer();
        ui_common::MessageBox::clearShown();
        m_env.reset();
    }

    // Nothing is stored yet, so the path dialog comes first and the options dialog second. No
    // sign-in is queued: a login window would be rejected and listed as unexpected.
    void firstStartLeadsToTheDemoCompany()
    {
        // Has to exist before SettleCompany is called, since it watches for windows from then on.
        testing_support::ModalDriver driver;
        driver.expect(QStringLiteral("frmPath"), [](QWidget* path) {
            // A failed check leaves only this step, not the test; the driver then rejects the
            // dialog so that SettleCompany can return.
            QVERIFY(!control<QLabel>(path, "lblNote")->isHidden());
            click(path, "cmdDemo");
            click(path, "cmdOk");
        });
        // The options are accepted as offered, so the value checked below is the default and not a
        // choice made here.
        driver.expect(QStringLiteral("frmOptions"), [](QWidget* options) { click(options, "cmdOk"); });

        QVERIFY(app::SettleCompany(addonlib::Lib()));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(addonlib::Lib().DataPath, addonlib::DemoCompanyPath());
        // The next start finds the company through this setting and need not ask again.
        QCOMPARE(addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString()), addonlib::DemoCompanyPath());
        QCOMPARE(addonlib::Lib().OptionValues[addonlib::Option::SplitInfoField], QStringLiteral("CUSTOM_1"));
        QVERIFY(addonlib::HasOptionValues(addonlib::Lib().DataPath));
        QVERIFY(ui_common::MessageBox::shown().empty());
    }

    // The remembered folder was never created, which for the program is the same as one that was
    // moved away.
    void aStoredPathThatVanishedAsksForAnother()
    {
        const QString gone = m_env->path(QStringLiteral("moved-away"));
        const QString other = m_env->path(QStringLiteral("other"));
        testing_support::CreateCompany(other, {}, QStringLiteral("Other Ltd"));
        addonlib::WriteSetting(addonlib::LastDataPathSetting(), gone);

        testing_support::ModalDriver driver;
        // The dialog no longer exists when SettleCompany returns, so its text is copied out for
        // the check at the end.
        QString note;
        driver.expect(QStringLiteral("frmPath"), [&](QWidget* path) {
            note = control<QLabel>(path, "lblNote")->text();
            // The lost path stays in the box, where the user can correct it.
            QCOMPARE(control<QLineEdit>(path, "txtPath")->text(), gone);
            control<QLineEdit>(path, "txtPath")->setText(other);
            click(path, "cmdOk");
        });
        // The other company has no stored options yet, so this dialog opens for it too.
        driver.expect(QStringLiteral("frmOptions"), [](QWidget* options) { click(options, "cmdCancel"); });

        QVERIFY(app::SettleCompany(addonlib::Lib()));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QVERIFY2(note.contains(gone), qPrintable(note));
        QCOMPARE(addonlib::Lib().DataPath, other);
        // Cancel in the options dialog still leaves the first-use defaults stored.
        QVERIFY(addonlib::HasOptionValues(other));
    }

    // Two steps carry the same name and are used in order: the first login window gets the wrong
    // password, the second the right one.
    void aWrongPasswordIsToldAndAskedAgain()
    {
        const QString folder = companyWithUser();
        testing_support::ModalDriver driver;
        driver.expect(QStringLiteral("frmLogin"), [](QWidget* login) {
            // The name comes from the last run's setting, which companyWithUser has stored.
            QCOMPARE(control<QLineEdit>(login, "txtUsercode")->text(), QStringLiteral("manager"));
            signInAs(login, QStringLiteral("manager"), QStringLiteral("wrong-guess"));
        });
        QString nameOnSecondTry;
        driver.expect(QStringLiteral("frmLogin"), [&](QWidget* login) {
            nameOnSecondTry = control<QLineEdit>(login, "txtUsercode")->text();
            // The name is kept for the second try, but the password has to be typed again.
            QVERIFY(control<QLineEdit>(login, "txtPassword")->text().isEmpty());
            signInAs(login, QStringLiteral("manager"), QStringLiteral("Right-0ne"));
        });

        QVERIFY(app::SettleCompany(addonlib::Lib()));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QCOMPARE(nameOnSecondTry, QStringLiteral("manager"));
        // One message for the one failed try; the successful one says nothing.
        QCOMPARE(ui_common::MessageBox::shown().size(), size_t(1));
        const QString told = ui_common::MessageBox::shown()[0].text;
        QVERIFY2(told.contains(QStringLiteral("password is not right")), qPrintable(told));
        // The message must not repeat the password that was typed.
        QVERIFY(!told.contains(QStringLiteral("wrong-guess")));
        QCOMPARE(addonlib::Lib().DataPath, folder);
        QCOMPARE(addonlib::Lib().UserName, QStringLiteral("manager"));
        QCOMPARE(addonlib::Lib().UserPassword, QStringLiteral("Right-0ne"));
        // The sign-in was only tested; no connection stays open.
        QVERIFY(!addonlib::Lib().Connected());
    }

    void cancelAtTheSignInEndsTheStart()
    {
        // Only the stored settings matter here, so the returned folder is not kept.
        companyWithUser();
        testing_support::ModalDriver driver;
        driver.expect(QStringLiteral("frmLogin"), [](QWidget* login) { click(login, "cmdCancel"); });
        // False tells the caller not to go on, and LoginSkipped records that it was the sign-in
        // that was left. The user chose this, so no message follows.
        QVERIFY(!app::SettleCompany(addonlib::Lib()));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        QVERIFY(addonlib::Lib().LoginSkipped);
        QVERIFY(!addonlib::Lib().Connected());
        QVERIFY(ui_common::MessageBox::shown().empty());
    }

    void cancelAtTheDataPathEndsTheStart()
    {
        testing_support::ModalDriver driver;
        driver.expect(QStringLiteral("frmPath"), [](QWidget* path) { click(path, "cmdCancel"); });
        QVERIFY(!app::SettleCompany(addonlib::Lib()));
        QVERIFY(driver.allAnswered());
        QCOMPARE(driver.unexpected(), QStringList());
        // The demo company is not put on disk by a start that was cancelled before anyone picked
        // it.
        QVERIFY(!accounts::CompanyStore::Exists(addonlib::DemoCompanyPath()));
    }

private:
    // Company data with a sign-in and stored options, chosen at the last run by "manager".
    QString companyWithUser()
    {
        const QString folder = m_env->path(QStringLiteral("secure"));
        testing_support::CreateCompany(folder, {}, QStringLiteral("Secure Ltd"));
        testing_support::AddUser(folder, QStringLiteral("manager"), QStringLiteral("Right-0ne"));
        // Stands for the earlier run: with these two settings the start goes straight to the
        // sign-in and fills in the name.
        addonlib::WriteSetting(addonlib::LastDataPathSetting(), folder);
        addonlib::WriteSetting(addonlib::LastUserNameSetting(), QStringLiteral("manager"));
        addonlib::CompanyContext company;
        company.DataPath = folder;
        company.OptionValues[addonlib::Option::SplitInfoField] = QStringLiteral("CUSTOM_1");
        company.OptionValues[addonlib::Option::UseFreeStock] = QStringLiteral("N");
        // With option values stored for this folder the options dialog stays away, so the tests
        // queue only login windows.
        addonlib::SaveOptionValues(company);
        return folder;
    }

    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
