// The data path and user name commands of the main window's menu.

#include "main_window_fixture.h"

#include <QStatusBar>

using testing_support::WindowUnderTest;

namespace {

// Splits one case so the split log holds a row.
void makeOneSplit(WindowUnderTest& t)
{
    // With a minimum search length of 3, "case1" is long enough to search and leaves CASE12 as the
    // product to split; "case" alone would fit CASE24 too.
    t.typeProduct(QStringLiteral("case1"));
    QTest::mouseClick(t.cmdSplit(), Qt::LeftButton);
    // A failed QCOMPARE returns from this helper only. The calling test is marked as failed but
    // runs on.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 1);
}

// One parent that the standard stock does not have, so the product count tells which data is
// loaded: 3 for the standard stock, 1 for a company holding just this row, 4 if it were added to
// the standard stock and read again. LITRE has no row of its own, and DRUM5 still counts as
// splittable.
testing_support::StockRow otherCompanyProduct()
{
    testing_support::StockRow row;
    row.code = QStringLiteral("DRUM5");
    row.description = QStringLiteral("Drum of 5 litres");
    row.custom1 = QStringLiteral("5 x LITRE");
    return row;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Each test, and each row, builds its own
// WindowUnderTest. The dialogs are callbacks that write to addonlib::Lib(), the state the window
// reads once a dialog returns.
class MainWindowCompanyTest : public QObject
{
    Q_OBJECT

private slots:
    void samePathChangesNothing_data();
    void samePathChangesNothing();
    void anotherPathReloadsEverything();
    void companyWithoutOptionsOpensTheOptionsDialog();
    void companyStillWithoutOptionsEndsTheProgram();
    void userChange_data();
    void userChange();
    void aCompanyThatNeedsASignInAsksForItAtOnce_data();
    void aCompanyThatNeedsASignInAsksForItAtOnce();
};

void MainWindowCompanyTest::samePathChangesNothing_data()
{
    // Added to the company's path as the dialog's result. A path that differs by just a blank at
    // its end must still count as the same company.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("dialog closed") << QString();
    QTest::newRow("trailing blank") << QStringLiteral(" ");
}

void MainWindowCompanyTest::samePathChangesNothing()
{
    QFETCH(QString, suffix);
    WindowUnderTest t;
    t.load();
    makeOneSplit(t);
    // Stock added behind the window's back: a reload would find 4 products, so a count still at 3
    // proves that nothing was read again.
    testing_support::AddStock(t.companyPath, {otherCompanyProduct()});
    t.dialogLog.onPath = [&] { addonlib::Lib().DataPath = t.companyPath + suffix; };

    t.window->changeDataPath();
    QCOMPARE(t.dialogLog.path, 1);
    QCOMPARE(t.lviMain()->topLevelItemCount(), 1);
    QCOMPARE(t.window->catalogue().ProductCount(), 3);
    QCOMPARE(t.dialogLog.options, 0);
    QCOMPARE(t.window->statusText(3), QString());
}

void MainWindowCompanyTest::anotherPathReloadsEverything()
{
    WindowUnderTest t;
    t.load();
    makeOneSplit(t);

    // Letter case counts: on this system "Company" is another folder, here another company.
    const QString other = t.env.path(QStringLiteral("Company"));
    testing_support::CreateCompany(other, {otherCompanyProduct()}, QStringLiteral("Other Company"));
    addonlib::AddOnState& lib = addonlib::Lib();
    // SaveOptionValues stores the options under the company that DataPath names at that moment.
    // The path is therefore pointed at the other company for the save, then path and options are
    // put back, so that the change itself is left to the dialog callback.
    const addonlib::OptionArray options = lib.OptionValues;
    lib.DataPath = other;
    addonlib::SaveOptionValues(addonlib::Lib());
    lib.DataPath = t.companyPath;
    lib.OptionValues = options;

    // A product is chosen when the company changes.
    t.typeProduct(QStringLiteral("case1"));
    // Rows count from 1, so this is CASE12. The 0 expected after the change means that no product
    // is chosen.
    QCOMPARE(t.window->selectedRow(), 1);
    t.dialogLog.onPath = [&] { addonlib::Lib().DataPath = other; };
    t.window->changeDataPath();
    // It was the other company's: row 1 is another product here.
    QCOMPARE(t.window->selectedRow(), 0);
    QCOMPARE(t.txtProd()->text(), QString());
    QCOMPARE(t.lblProd()->text(), QString());
    QVERIFY(!t.cmdSplit()->isEnabled());
    // The split made at the start belonged to the old company, so its row must go while the log
    // itself stays on show.
    QCOMPARE(t.lviMain()->topLevelItemCount(), 0);
    QVERIFY(t.lviMain()->isVisible());
    // The options saved above are what keeps the options dialog closed; compare
    // companyWithoutOptionsOpensTheOptionsDialog.
    QCOMPARE(t.dialogLog.options, 0);
    QCOMPARE(t.window->windowTitle(), QString(QStringLiteral("Torvikss v") + addonlib::VersionText(addonlib::Lib()) +
                                              QStringLiteral(" - Other Company")));
    QCOMPARE(t.control("lblLabel0")->toolTip(), other);
    QCOMPARE(t.window->catalogue().ProductCount(), 1);
    QCOMPARE(t.window->statusText(2), QStringLiteral("There is 1 Splittable Product"));
}

void MainWindowCompanyTest::companyWithoutOptionsOpensTheOptionsDialog()
{
    WindowUnderTest t;
    t.load();
    const QString other = t.env.path(QStringLiteral("other"));
    // No SaveOptionValues call follows, so this company has stock but no stored options.
    testing_support::CreateCompany(other, {otherCompanyProduct()});
    t.dialogLog.onPath = [&] { addonlib::Lib().DataPath = other; };
    // The dialog stores the first-use options as it opens.
    t.dialogLog.onOptions = [] {
        addonlib::Lib().OptionValues = testing_support::TestOptions();
        addonlib::SaveOptionValues(addonlib::Lib());
    };

    t.window->changeDataPath();
    // Asked once, and the options stored by the callback are enough for the load to go on to the
    // new company's single product.
    QCOMPARE(t.dialogLog.options, 1);
    QVERIFY(!t.window->programEndRequested());
    QCOMPARE(t.window->catalogue().ProductCount(), 1);
}

void MainWindowCompanyTest::companyStillWithoutOptionsEndsTheProgram()
{
    WindowUnderTest t;
    t.load();
    const QString other = t.env.path(QStringLiteral("other"));
    testing_support::CreateCompany(other, {otherCompanyProduct()});
    t.dialogLog.onPath = [&] { addonlib::Lib().DataPath = other; };

    // With no onOptions callback the recorder merely counts the call, so the options are still
    // missing when the dialog returns.
    t.window->changeDataPath();
    QCOMPARE(t.dialogLog.options, 1);
    QVERIFY(t.window->programEndRequested());
    QVERIFY(!t.window->isVisible());
    // Ended at once: the products of the old company were never replaced.
    QCOMPARE(t.window->catalogue().ProductCount(), 3);
}

void MainWindowCompanyTest::userChange_data()
{
    // The order and types of these columns must match the values streamed into each row, and the
    // names must match the QFETCH calls.
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<int>("logRows");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("panel3");  // who is signed in afterwards
    QTest::addColumn<QString>("toolTip"); // panel 3's tool tip afterwards

    const QString before = QStringLiteral("Sage User Name when logged in");
    QTest::newRow("right password") << QStringLiteral("alice") << QStringLiteral("secret") << false << 1 << 0
                                    << QStringLiteral("ALICE") << QStringLiteral("alice");
    // A refused sign-in is the one case here that empties the split log. The panel then names
    // nobody, while its tool tip keeps the name that was tried.
    QTest::newRow("wrong password") << QStringLiteral("alice") << QStringLiteral("guess") << false << 0 << 1
                                    << QString() << QStringLiteral("alice");
    // Cancel keeps the sign-in held before, name and password, whatever was typed.
    QTest::newRow("cancelled") << QStringLiteral("bob") << QStringLiteral("guess") << true << 1 << 0
                               << QStringLiteral("ALICE") << before;
    // Going on without a user name is no failure: the log row stays and no message appears.
    QTest::newRow("no user name") << QString() << QString() << false << 1 << 0 << QString() << QString();
}

void MainWindowCompanyTest::userChange()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(bool, skipped);
    QFETCH(int, logRows);
    QFETCH(int, messages);
    QFETCH(QString, panel3);
    QFETCH(QString, toolTip);

    WindowUnderTest t;
    // The user is added, and the name and password are set, before load(), so the window signs in
    // as it loads without opening the dialog.
    testing_support::AddUser(t.companyPath, QStringLiteral("alice"), QStringLiteral("secret"));
    addonlib::AddOnState& lib = addonlib::Lib();
    lib.UserName = QStringLiteral("alice");
    lib.UserPassword = QStringLiteral("secret");
    t.load();
    QCOMPARE(t.window->statusText(3), QStringLiteral("ALICE"));
    makeOneSplit(t);
    QCOMPARE(t.window->statusText(3), QStringLiteral("ALICE"));
    // Drops whatever was shown so far, so the count below covers changeUser() alone.
    ui_common::MessageBox::clearShown();

    t.dialogLog.onLogin = [&] {
        // The command empties both before the dialog opens.
        QVERIFY(lib.UserName.isEmpty() && lib.UserPassword.isEmpty());
        lib.UserName = userName;
        lib.UserPassword = password;
        lib.LoginSkipped = skipped;
    };
    t.window->changeUser();
    // The counter is not reset after load(), so 1 also proves that neither loading nor splitting
    // asked for a sign-in.
    QCOMPARE(t.dialogLog.login, 1);
    QCOMPARE(t.lviMain()->topLevelItemCount(), logRows);
    QCOMPARE(int(ui_common::MessageBox::shown().size()), messages);
    // No connection stays open; panel 3 names the user signed in, its tool tip the user as typed.
    QVERIFY(!lib.Connected());
    QCOMPARE(t.window->statusText(3), panel3);
    QCOMPARE(t.control("StatusPanel3")->toolTip(), toolTip);
    // The callback wrote bob and guess before it reported Cancel, so finding alice and secret here
    // shows that the command put them back. It must clear LoginSkipped too, or the next sign-in
    // would start out as cancelled.
    if (skipped) {
        QCOMPARE(lib.UserName, QStringLiteral("alice"));
        QCOMPARE(lib.UserPassword, QStringLiteral("secret"));
        QVERIFY(!lib.LoginSkipped);
    }
    // No message may repeat the password. Every string contains the empty one, so a row with an
    // empty password has to expect no messages, as "no user name" does.
    for (const ui_common::MessageBox::Shown& shown : ui_common::MessageBox::shown())
        QVERIFY(!shown.text.contains(password));
}

void MainWindowCompanyTest::aCompanyThatNeedsASignInAsksForItAtOnce_data()
{
    QTest::addColumn<QStringList>("passwords"); // typed in turn into the sign-in dialog; empty: Cancel
    QTest::addColumn<int>("products");
    QTest::addColumn<QString>("panel3");
    QTest::addColumn<QString>("told"); // the one message shown, if any, begins so

    QTest::newRow("signed in") << QStringList{QStringLiteral("secret")} << 1 << QStringLiteral("ALICE") << QString();
    // The first pass takes "guess" and earns the message, the second takes "secret" and gets in:
    // two sign-ins, one message.
    QTest::newRow("wrong, then right") << QStringList{QStringLiteral("guess"), QStringLiteral("secret")} << 1
                                       << QStringLiteral("ALICE")
                                       << QStringLiteral("The user name or the password is not right");
    QTest::newRow("cancelled") << QStringList{QString()} << 0 << QString() << QStringLiteral("The company data at \"");
}

void MainWindowCompanyTest::aCompanyThatNeedsASignInAsksForItAtOnce()
{
    QFETCH(QStringList, passwords);
    QFETCH(int, products);
    QFETCH(QString, panel3);
    QFETCH(QString, told);

    WindowUnderTest t;
    t.load();
    // A product is chosen first, so that the selected row of 0 checked below shows the choice was
    // dropped, even when the sign-in is cancelled.
    t.typeProduct(QStringLiteral("case1"));
    const QString other = t.env.path(QStringLiteral("signed"));
    testing_support::CreateCompany(other, {otherCompanyProduct()});
    // Just the other company has a user. The one already loaded has none, so the first sign-in
    // comes with the change of path.
    testing_support::AddUser(other, QStringLiteral("alice"), QStringLiteral("secret"));
    addonlib::AddOnState& lib = addonlib::Lib();
    const addonlib::OptionArray options = lib.OptionValues;
    lib.DataPath = other;
    addonlib::SaveOptionValues(lib);
    lib.DataPath = t.companyPath;
    lib.OptionValues = options;

    t.dialogLog.onPath = [&] { addonlib::Lib().DataPath = other; };
    int typed = 0;
    t.dialogLog.onLogin = [&] {
        // value() gives an empty string past the end of the list, so a sign-in asked for too often
        // counts as Cancel and ends the asking. The login count below then reports it.
        const QString password = passwords.value(typed++);
        if (password.isEmpty()) {
            addonlib::Lib().LoginSkipped = true;
            return;
        }
        addonlib::Lib().UserName = QStringLiteral("alice");
        addonlib::Lib().UserPassword = password;
    };
    t.window->changeDataPath();

    // The sign-in is asked for as the company is chosen, again after a wrong password, and each failure is told once.
    QCOMPARE(t.dialogLog.login, passwords.size());
    QCOMPARE(t.window->catalogue().ProductCount(), products);
    QCOMPARE(t.window->statusText(3), panel3);
    QCOMPARE(t.window->selectedRow(), 0);
    QCOMPARE(ui_common::MessageBox::shown().size(), std::size_t(told.isEmpty() ? 0 : 1));
    if (!told.isEmpty()) {
        // The size check above has already returned if the list were empty, so front() has a
        // message to read.
        const QString text = ui_common::MessageBox::shown().front().text;
        QVERIFY2(text.startsWith(told), qPrintable(text));
    }
    // A row that expects no products must also expect a message, because front() is read here
    // without another check.
    if (products == 0) {
        // Without the sign-in nothing of the company was read, and the user is told where to sign in.
        QVERIFY(ui_common::MessageBox::shown().front().text.contains(QStringLiteral("User Name in the menu")));
        QVERIFY(!t.cmdSplit()->isEnabled());
        QVERIFY(t.cmdSplit()->toolTip().contains(QStringLiteral("User Name")));
        QCOMPARE(t.window->statusText(2), QStringLiteral("There are 0 Splittable Products"));
    }
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(MainWindowCompanyTest)
#include "main_window_company_test.moc"
