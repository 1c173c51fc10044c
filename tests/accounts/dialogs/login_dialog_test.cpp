/*
 * Drives the login dialog with simulated keys and clicks and checks what it hands to its caller
 * and what it leaves behind. Controls are looked up by object name, so renaming one in the dialog
 * breaks these tests. Accepting must pass on the name and password and store just the name;
 * leaving in another way must pass on neither. Each test works in a fresh environment, whose files
 * are searched for the password.
 */
#include "accounts/dialogs/login_dialog.h"

#include "addonlib/settings.h"
#include "addonlib/company_paths.h"
#include "support/test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using accounts::LoginDialog;

namespace {

template <class T> T* control(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    // A missing control ends the whole run here, so callers can use the result without a null
    // check.
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Every file the program wrote into the test's folder, as one text.
QByteArray everythingWritten(const QString& folder)
{
    QByteArray all;
    // Hidden files and subfolders are included, or a password written there would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

class LoginDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test and each data row, so a stored user name
    // cannot leak into the next.
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void opensWithTheLastUserNameAndAMaskedPassword()
    {
        // Stored before the dialog is built, since the name is expected to be there without
        // showing it.
        addonlib::WriteSetting(addonlib::LastUserNameSetting(), QStringLiteral("manager"));
        // With round brackets this would declare a function; the braces make it an object.
        LoginDialog dialog{QString()};
        QCOMPARE(dialog.objectName(), QStringLiteral("frmLogin"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(control<QLineEdit>(dialog, "txtUsercode")->text(), QStringLiteral("manager"));
        auto* txtPassword = control<QLineEdit>(dialog, "txtPassword");
        QCOMPARE(txtPassword->echoMode(), QLineEdit::Password);
        QVERIFY(txtPassword->text().isEmpty());
        QVERIFY(control<QPushButton>(dialog, "cmdOk")->isDefault());
    }

    void okLeavesNameAndPasswordInMemoryOnly()
    {
        LoginDialog dialog{QString()};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* txtUsercode = control<QLineEdit>(dialog, "txtUsercode");
        auto* txtPassword = control<QLineEdit>(dialog, "txtPassword");
        QTest::keyClicks(txtUsercode, QStringLiteral("Clerk"));
        QTest::keyClicks(txtPassword, QStringLiteral("s3cret-Pass"));
        // Return in the password box must press the default button, so OK is never clicked
        // directly.
        QTest::keyClick(txtPassword, Qt::Key_Return);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.userName(), QStringLiteral("Clerk"));
        QCOMPARE(dialog.takePassword(), QStringLiteral("s3cret-Pass"));
        QVERIFY(dialog.takePassword().isEmpty()); // handed over once, no copy kept
        QVERIFY(!dialog.skipped());
        QVERIFY(txtPassword->text().isEmpty());
        QCOMPARE(addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString()), QStringLiteral("Clerk"));
        QVERIFY(!everythingWritten(m_env->path(QString())).contains("s3cret-Pass"));
    }

    void leavingWithoutOkSkipsTheSignIn_data()
    {
        // The number selects the action below: 0 clicks Cancel, 1 presses Esc, and 2 closes the
        // window.
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void leavingWithoutOkSkipsTheSignIn()
    {
        QFETCH(int, way);
        LoginDialog dialog{QString()};
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(control<QLineEdit>(dialog, "txtUsercode"), QStringLiteral("someone"));
        QTest::keyClicks(control<QLineEdit>(dialog, "txtPassword"), QStringLiteral("typed"));
        if (way == 0)
            QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.skipped());
        QVERIFY(dialog.userName().isEmpty());
        QVERIFY(dialog.takePassword().isEmpty());
        QVERIFY(control<QLineEdit>(dialog, "txtPassword")->text().isEmpty());
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(LoginDialogTest)
#include "login_dialog_test.moc"
