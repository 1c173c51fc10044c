#pragma once

// A main window over a company of its own, in a test's own folder, for the main window's QtTest files.

#include "accounts/object_model.h"
#include "accounts/sdo_link.h"
#include "addonlib/lib.h"
#include "addonlib/settings.h"
#include "app/main_window.h"
#include "support/company_fixture.h"
#include "support/test_environment.h"
#include "ui_common/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

// Descriptions searched, minimum length 3, no cache, cost price derived, Auto Split on plain stock.
inline addonlib::OptionArray TestOptions()
{
    addonlib::OptionArray options;
    options[addonlib::Option::SplitInfoField] = QStringLiteral("CUSTOM_1");
    options[addonlib::Option::CacheProducts] = QStringLiteral("N");
    options[addonlib::Option::SearchDescriptions] = QStringLiteral("Y");
    options[addonlib::Option::MinimumSearchLength] = QStringLiteral("3");
    options[addonlib::Option::CalculateCost] = QStringLiteral("Y");
    options[addonlib::Option::UseFreeStock] = QStringLiteral("N");
    options[addonlib::Option::UseReorderLevel] = QStringLiteral("N");
    return options;
}

// Three parents (two of them splitting into EACH), their children and one product that does not split.
inline std::vector<StockRow> StandardStock()
{
    std::vector<StockRow> rows(6);
    rows[0].code = QStringLiteral("CASE12");
    rows[0].description = QStringLiteral("Case of 12 widgets");
    rows[0].custom1 = QStringLiteral("12 x EACH");
    rows[0].qtyInStock = 10;
    rows[0].lastPurchasePrice = 6;
    rows[1].code = QStringLiteral("CASE24");
    rows[1].description = QStringLiteral("Case of 24 widgets");
    rows[1].custom1 = QStringLiteral("24XEACH");
    rows[1].qtyInStock = 5;
    rows[1].lastPurchasePrice = 12;
    rows[2].code = QStringLiteral("BOX6");
    rows[2].description = QStringLiteral("Box of 6 gadgets");
    rows[2].custom1 = QStringLiteral("6x gadget");
    rows[2].qtyInStock = 3;
    rows[2].lastPurchasePrice = 3;
    rows[3].code = QStringLiteral("EACH");
    rows[3].description = QStringLiteral("Single widget");
    rows[3].lastPurchasePrice = 0.4;
    rows[4].code = QStringLiteral("GADGET");
    rows[4].description = QStringLiteral("Single gadget");
    rows[4].lastPurchasePrice = 0.45;
    rows[5].code = QStringLiteral("LOOSE");
    rows[5].description = QStringLiteral("Loose widget parts");
    return rows;
}

// n parents BULK1 to BULKn, the number written with `digits` digits, each splitting into 10 of UNIT, and UNIT.
inline std::vector<StockRow> BulkStock(int n, int digits)
{
    std::vector<StockRow> rows;
    for (int i = 1; i <= n; ++i) {
        StockRow row;
        row.code = QStringLiteral("BULK%1").arg(i, digits, 10, QLatin1Char('0'));
        row.description = QStringLiteral("Bulk pack");
        row.custom1 = QStringLiteral("10 x UNIT");
        rows.push_back(row);
    }
    StockRow unit;
    unit.code = QStringLiteral("UNIT");
    unit.description = QStringLiteral("Unit");
    rows.push_back(unit);
    return rows;
}

// Records every dialog the window opens instead of showing it.
struct DialogLog
{
    int options = 0;
    int path = 0;
    int login = 0;
    int about = 0;
    int help = 0;
    int updateModal = 0;
    int updateHidden = 0;
    // What the update windows report when they are opened; empty: they report nothing.
    std::optional<bool> updateResult;
    std::function<void()> onPath;
    std::function<void()> onLogin;
    std::function<void()> onOptions;
    // True: the user asked the program to close from the About window.
    std::function<bool()> onAbout;
};

class WindowUnderTest
{
public:
    explicit WindowUnderTest(const std::vector<StockRow>& rows = StandardStock(),
                             const addonlib::OptionArray& options = TestOptions())
        : companyPath(env.path(QStringLiteral("company")))
    {
        CreateCompany(companyPath, rows);
        // The caption shows the company's name as the program reads it.
        accounts::RegisterWithLibrary();
        addonlib::AddOnState& lib = addonlib::Lib();
        lib.DataPath = companyPath;
        lib.OptionValues = options;
        addonlib::SaveOptionValues(lib);
        ui_common::MessageBox::answerAllWithDefault();
        ui_common::MessageBox::clearShown();
        window = std::make_unique<app::MainWindow>();
        window->setDialogs(recordingDialogs());
    }

    ~WindowUnderTest()
    {
        window.reset();
        accounts::SetWorkSpaceDecorator({});
        ui_common::MessageBox::clearAnswerer();
        ui_common::MessageBox::clearShown();
    }

    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    // Loads the window and makes it the active one, so the focus moves as it does for a user.
    void load()
    {
        window->Load();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template <class T = QWidget> T* control(const char* name) const
    {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }

    QLineEdit* txtProd() const { return control<QLineEdit>("txtProd"); }
    QLineEdit* txtQty() const { return control<QLineEdit>("txtQty"); }
    QLabel* lblProd() const { return control<QLabel>("lblProd"); }
    QLabel* lblQty() const { return control<QLabel>("lblQty"); }
    QPushButton* cmdSplit() const { return control<QPushButton>("cmdSplit"); }
    QTreeWidget* lviMain() const { return control<QTreeWidget>("lviMain"); }

    // Types into the product box as a user would: replaces what is there, key by key.
    void typeProduct(const QString& text) const
    {
        txtProd()->setFocus();
        txtProd()->selectAll();
        QTest::keyClick(txtProd(), Qt::Key_Delete);
        QTest::keyClicks(txtProd(), text);
    }

    // The four column texts of split log row i (0 = newest).
    QStringList logRow(int i) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = lviMain()->topLevelItem(i);
        if (item == nullptr)
            return texts;
        for (int column = 0; column < 4; ++column)
            texts << item->text(column);
        return texts;
    }

    app::MainWindowDialogs recordingDialogs()
    {
        app::MainWindowDialogs dialogs;
        dialogs.options = [this](QWidget*) {
            ++dialogLog.options;
            if (dialogLog.onOptions)
                dialogLog.onOptions();
        };
        dialogs.path = [this](QWidget*) {
            ++dialogLog.path;
            if (dialogLog.onPath)
                dialogLog.onPath();
        };
        dialogs.login = [this](QWidget*) {
            ++dialogLog.login;
            if (dialogLog.onLogin)
                dialogLog.onLogin();
        };
        dialogs.about = [this](QWidget*) {
            ++dialogLog.about;
            return dialogLog.onAbout && dialogLog.onAbout();
        };
        dialogs.help = [this](QWidget*) { ++dialogLog.help; };
        dialogs.updateModal = [this](QWidget*, std::function<void(bool)> exit) {
            ++dialogLog.updateModal;
            if (dialogLog.updateResult)
                exit(*dialogLog.updateResult);
            return false;
        };
        dialogs.updateHidden = [this](QWidget*, std::function<void(bool)> exit) {
            ++dialogLog.updateHidden;
            if (dialogLog.updateResult)
                exit(*dialogLog.updateResult);
        };
        return dialogs;
    }

    TestEnvironment env;
    QString companyPath;
    DialogLog dialogLog;
    std::unique_ptr<app::MainWindow> window;
};

} // namespace testing_support
