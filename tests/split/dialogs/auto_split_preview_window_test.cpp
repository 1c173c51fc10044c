// The Auto Split Preview window: the plan in table order with the child's levels, the rule and the count, and its
// two buttons.

#include "split/dialogs/auto_split_preview_window.h"

#include "split/split_engine.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using split::AutoSplitPreviewWindow;

// Builds preview windows from hand-made split plans and options, so neither the engine nor a
// company's stock is involved. The tests reach the table, labels and buttons through findChild by
// object name, then compare the text shown, which makes those names and wordings part of what is
// tested. Plan() supplies a two-row plan where the figures are not the point, and the chain and
// aim tests build their own. The _data slots feed the slot of the same name, which Qt Test runs
// once for a data row, with a new window each time.
class AutoSplitPreviewWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void showsThePlanInTableOrderWithTheLevels();
    void statesTheRuleOfTheOptions_data();
    void statesTheRuleOfTheOptions();
    void runAutoSplitAcceptsAndCloseRejects_data();
    void runAutoSplitAcceptsAndCloseRejects();
    void indentsTheStepsOfAChainAboveTheRowTheyServe();
    void showsWhatThePlanAimsAtWhenTheRuleUsesIt_data();
    void showsWhatThePlanAimsAtWhenTheRuleUsesIt();

private:
    // Returned by value, so a test gets a plan of its own. Both rows split into EACH, and the
    // second starts at the level where the first stopped.
    static split::AutoSplitResult Plan()
    {
        split::AutoSplitResult plan;
        // The values are parent, parent quantity, child, child quantity, level before and level
        // after. The figures agree: -200 + 120 = -80, then -80 + 96 = 16, so the second split is
        // the one that lifts EACH above zero.
        plan.plan = {{QStringLiteral("CASE12"), 10, QStringLiteral("EACH"), 120, -200, -80},
                     {QStringLiteral("CASE24"), 4, QStringLiteral("EACH"), 96, -80, 16}};
        plan.count = 2;
        return plan;
    }
};

void AutoSplitPreviewWindowTest::showsThePlanInTableOrderWithTheLevels()
{
    // The options are left unset, so the columns are the six basic ones, with no aim column after
    // them.
    AutoSplitPreviewWindow window(Plan(), addonlib::OptionArray{});
    window.show();
    QCOMPARE(window.objectName(), QStringLiteral("frmPreview"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Auto Split Preview"));
    const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("lviPlan"))->model();
    QStringList headers;
    // Goes by the model's own column count, so an extra or missing column fails the comparison as
    // a wrong heading does.
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{QStringLiteral("Parent"), QStringLiteral("Qty"), QStringLiteral("Child"),
                          QStringLiteral("Qty"), QStringLiteral("Level Before"), QStringLiteral("Level After")}));
    QCOMPARE(model->rowCount(), 2);
    QStringList rows;
    // Joins the cells of a row into one string. A failure then prints the whole row, and the order
    // of the rows is checked along with their values.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u' ');
    }
    QCOMPARE(rows,
             (QStringList{QStringLiteral("CASE12 10 EACH 120 -200 -80"), QStringLiteral("CASE24 4 EACH 96 -80 16")}));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("2 Products would be split"));
}

void AutoSplitPreviewWindowTest::statesTheRuleOfTheOptions_data()
{
    QTest::addColumn<QString>("freeStock");
    QTest::addColumn<QString>("reorder");
    QTest::addColumn<QString>("rule");
    // The sentences are written out in full rather than put together from parts, so a change of
    // wording in the window has to be repeated here.
    QTest::newRow("stock below zero")
        << QString() << QString()
        << QStringLiteral("This routine will find all products that have a negative stock level and attempt to split "
                          "enough parent stock to bring their stock levels back up to zero or a positive amount.");
    QTest::newRow("free stock below the reorder level")
        << QStringLiteral("Y") << QStringLiteral("Y")
        << QStringLiteral("This routine will find all products that have a free stock level less than their reorder "
                          "level and attempt to split enough parent stock to bring their free stock levels back up to "
                          "their reorder level or higher.");
}

void AutoSplitPreviewWindowTest::statesTheRuleOfTheOptions()
{
    QFETCH(QString, freeStock);
    QFETCH(QString, reorder);
    QFETCH(QString, rule);
    addonlib::OptionArray options;
    options[addonlib::Option::UseFreeStock] = freeStock;
    options[addonlib::Option::UseReorderLevel] = reorder;
    // A default result has no plan rows, which also covers the window opening with nothing to
    // split: the count label has to read 0 instead of staying blank.
    AutoSplitPreviewWindow window(split::AutoSplitResult{}, options);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblRule"))->text(), rule);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("0 Products would be split"));
}

void AutoSplitPreviewWindowTest::runAutoSplitAcceptsAndCloseRejects_data()
{
    QTest::addColumn<QString>("button");
    // Held as int because QDialog::result() returns an int, so the comparison needs no cast.
    QTest::addColumn<int>("result");
    QTest::newRow("Run Auto Split") << QStringLiteral("cmdRun") << int(QDialog::Accepted);
    QTest::newRow("Close") << QStringLiteral("cmdClose") << int(QDialog::Rejected);
}

void AutoSplitPreviewWindowTest::runAutoSplitAcceptsAndCloseRejects()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    AutoSplitPreviewWindow window(Plan(), addonlib::OptionArray{});
    // Shown before the click, as the last check, that the window is no longer visible, would pass
    // without any click on a window never opened.
    window.show();
    // The text is compared with its ampersand, which Qt uses to mark the keyboard mnemonic and
    // does not draw on the button.
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->text(), QStringLiteral("&Run Auto Split"));
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(window.result(), result);
    QVERIFY(!window.isVisible());
}

// A chain is listed with its deepest step first: CRATE gives PALLET, PALLET gives CASE, CASE gives
// EACH. The indent shows how far a step is from the row it finally serves.
void AutoSplitPreviewWindowTest::indentsTheStepsOfAChainAboveTheRowTheyServe()
{
    split::AutoSplitResult plan;
    plan.plan = {{QStringLiteral("CRATE"), 1, QStringLiteral("PALLET"), 2, 0, 2, 2, 2},
                 {QStringLiteral("PALLET"), 1, QStringLiteral("CASE"), 40, 0, 40, 3, 1},
                 {QStringLiteral("CASE"), 1, QStringLiteral("EACH"), 12, -5, 7}};
    plan.count = 3;
    // A passed over product has no row in the plan. It appears only after the count, which stays
    // at 3.
    plan.passedOver = {QStringLiteral("WHEEL")};
    addonlib::OptionArray options;
    options[addonlib::Option::SplitThroughChains] = QStringLiteral("Y");
    AutoSplitPreviewWindow window(plan, options);
    const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("lviPlan"))->model();
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("        CRATE"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("    PALLET"));
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("CASE"));
    QCOMPARE(model->index(1, 3).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Split first, to bring CASE into stock for the split on line 3"));
    // The final split serves no other row, so the model has to return no tip at all instead of an
    // empty sentence.
    QVERIFY(model->index(2, 0).data(Qt::ToolTipRole).isNull());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("lblRule"))
                ->text()
                .endsWith(QStringLiteral("Parents that are short are first split from their own parents.")));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("3 Products would be split; passed over (no whole quantity in stock splits into whole "
                            "units): WHEEL"));
}

void AutoSplitPreviewWindowTest::showsWhatThePlanAimsAtWhenTheRuleUsesIt_data()
{
    QTest::addColumn<QString>("freeStock");
    QTest::addColumn<QString>("reorderLevel");
    QTest::addColumn<QStringList>("headers"); // from the fifth column on
    QTest::addColumn<QString>("row");
    // The two options act apart from each other: free stock renames the two level columns, the
    // re-order level adds a seventh. The figures 3 and 27 are the same in the four cases, so only
    // headings and the added 20 differ.
    QTest::newRow("in stock") << QStringLiteral("N") << QStringLiteral("N")
                              << QStringList{QStringLiteral("Level Before"), QStringLiteral("Level After")}
                              << QStringLiteral("CASE12 2 EACH 24 3 27");
    QTest::newRow("re-order level") << QStringLiteral("N") << QStringLiteral("Y")
                                    << QStringList{QStringLiteral("Level Before"), QStringLiteral("Level After"),
                                                   QStringLiteral("Re-order Level")}
                                    << QStringLiteral("CASE12 2 EACH 24 3 27 20");
    QTest::newRow("free stock") << QStringLiteral("Y") << QStringLiteral("N")
                                << QStringList{QStringLiteral("Free Stock Before"), QStringLiteral("Free Stock After")}
                                << QStringLiteral("CASE12 2 EACH 24 3 27");
    QTest::newRow("both") << QStringLiteral("Y") << QStringLiteral("Y")
                          << QStringList{QStringLiteral("Free Stock Before"), QStringLiteral("Free Stock After"),
                                         QStringLiteral("Re-order Level")}
                          << QStringLiteral("CASE12 2 EACH 24 3 27 20");
}

void AutoSplitPreviewWindowTest::showsWhatThePlanAimsAtWhenTheRuleUsesIt()
{
    QFETCH(QString, freeStock);
    QFETCH(QString, reorderLevel);
    QFETCH(QStringList, headers);
    QFETCH(QString, row);
    addonlib::OptionArray options;
    options[addonlib::Option::UseFreeStock] = freeStock;
    options[addonlib::Option::UseReorderLevel] = reorderLevel;
    split::AutoSplitResult plan;
    // Two cases of 12 give 24, taking EACH from 3 to 27. One case would reach only 15, short of
    // the aim of 20 used with the re-order level.
    split::PlanRow split(QStringLiteral("CASE12"), 2, QStringLiteral("EACH"), 24, 3, 27);
    // With the re-order level off the aim is 0, and the expected row ends at 27, so a stray aim
    // column would show up as an extra cell.
    split.childAim = reorderLevel == QLatin1String("Y") ? 20 : 0;
    plan.plan = {split};
    plan.count = 1;

    AutoSplitPreviewWindow window(plan, options);
    const QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("lviPlan"))->model();
    QStringList shownHeaders;
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
        // The first four headings do not depend on the options and are checked in the first test,
        // so only those from index 4 on are collected. The cells are collected from column 0.
        if (column >= 4)
            shownHeaders << model->headerData(column, Qt::Horizontal).toString();
        cells << model->index(0, column).data().toString();
    }
    QCOMPARE(shownHeaders, headers);
    QCOMPARE(cells.join(u' '), row);
}

// Makes the application object that widgets need and runs the slots. As the class is declared in a
// .cpp file, its generated moc code has to be included after it.
QTEST_MAIN(AutoSplitPreviewWindowTest)
#include "auto_split_preview_window_test.moc"
