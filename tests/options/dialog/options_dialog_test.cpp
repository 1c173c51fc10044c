/*
 * Drives the options dialog through its named controls and checks what it leaves in the company's
 * memory and in its stored settings. Most tests follow one path: write a starting set of options,
 * construct the dialog on the shared company, work its controls, then compare the options read
 * back through the library with a full expected list. The company is one object shared by the
 * whole program, so it is emptied and pointed at a fresh environment before each test function and
 * each data row. The last tests measure the drawn frames, the geometry and the tab order instead.
 */
#include "options/dialog/options_dialog.h"

#include "addonlib/company_context.h"
#include "addonlib/settings.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using addonlib::OptionArray;

namespace {

// Options 1 to 10 as texts, in the order of their numbers.
OptionArray optionsOf(std::initializer_list<QString> values)
{
    // Options the list does not reach keep the value a new OptionArray gives them, which is how
    // SplitThroughChains stays unset unless a test sets it.
    OptionArray o;
    // The iterator advances with the values and is not checked against the end, so a list must not
    // be longer than kAllOptions. Position decides the option: the fourth text becomes
    // MinimumSearchLength.
    auto option = addonlib::kAllOptions.begin();
    for (const QString& v : values)
        o[*option++] = v;
    return o;
}

// A starting point with every one of options 1 to 10 filled in, so the dialog has no default to
// supply and any difference afterwards comes from the test's own actions. The tests rely on the
// exact values: CUSTOM_2 is position 1 in the field list, the cache flag is N, and the minimum
// search length is 5.
OptionArray completeOptions()
{
    return optionsOf({QStringLiteral("CUSTOM_2"), QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("5"),
                      QStringLiteral("42"), QStringLiteral("17"), QStringLiteral("N"), QStringLiteral("Y"),
                      QStringLiteral("Y"), QStringLiteral("N")});
}

// The company the dialog works on.
addonlib::CompanyContext& company()
{
    // Created on first use and kept until the program ends, so values would carry over from one
    // test to the next if init() did not replace them.
    static addonlib::CompanyContext context;
    return context;
}

// The options as stored for the company's data path, read back through the library.
OptionArray storedOptions()
{
    // Loading goes through the company's own OptionValues, so they are set aside first and put
    // back below. Without that, reading the stored options would overwrite the in-memory ones, and
    // a test could no longer check the two separately.
    const OptionArray inMemory = company().OptionValues;
    OptionArray stored;
    // When loading fails, the result stays a new OptionArray, which then differs from the filled
    // lists the tests expect.
    if (addonlib::LoadOptionValues(company()))
        stored = company().OptionValues;
    // Put back after a failed load as well, since a load that fails may still have touched the
    // values.
    company().OptionValues = inMemory;
    return stored;
}

// Options 1 to 10 as a list, so a failed comparison prints them.
QStringList listed(const OptionArray& o)
{
    // Takes the array's whole range, so a comparison covers each option it holds and not just the
    // one under test.
    return QStringList(o.begin(), o.end());
}

// Sets memory and storage to the same options, so that a dialog constructed afterwards starts from
// a known state in both. Call it before constructing the dialog; the controls are filled from what
// it leaves.
void storeOptions(const OptionArray& options)
{
    company().OptionValues = options;
    addonlib::SaveOptionValues(company());
    // The split number is stored alone, as taking a number stores it.
    addonlib::StoreOptionValue(company(), addonlib::Option::SplitNumber, options[addonlib::Option::SplitNumber]);
}

// Finds a control by type and object name anywhere below the given widget, so the names are part
// of what the tests hold fixed. Passing a control instead of the dialog narrows the search, as is
// done for the two buttons inside updStk.
template <class T> T* control(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    // Ends the whole test program and not just the current test, which is why callers use the
    // result without checking for null.
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init() and cleanup(), which it calls around
// every test function and data row, and the slots ending in _data, which supply the rows for the
// slot of the same name.
class OptionsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // The environment must exist before its path is asked for, and the company must be emptied
    // before its data path is set, since the assignment replaces the whole context.
    void init()
    {
        m_env = std::make_unique<testing_support::TestEnvironment>();
        company() = {};
        company().DataPath = m_env->path(QStringLiteral("company"));
    }
    // Runs after a failed test too, so one environment is gone before init() makes the next.
    void cleanup() { m_env.reset(); }

    // With nothing stored, constructing the dialog fills in and stores the defaults, and Cancel
    // does not take them back. Options 5, 6 and 8 have no default and stay empty.
    void firstUseShowsAndStoresTheDefaultsEvenOnCancel()
    {
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        QCOMPARE(dialog.objectName(), QStringLiteral("frmOptions"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Torvikss - Options"));
        QCOMPARE(control<QComboBox>(dialog, "cobField")->currentText(), QStringLiteral("CUSTOM_1"));
        QVERIFY(control<QCheckBox>(dialog, "chkCache")->isChecked());
        QVERIFY(control<QCheckBox>(dialog, "chkDesc")->isChecked());
        QVERIFY(control<QCheckBox>(dialog, "chkCalc")->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, "chkFree")->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, "chkReorder")->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, "txtStk")->text(), QStringLiteral("3"));

        QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        const OptionArray expected =
            optionsOf({QStringLiteral("CUSTOM_1"), QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("3"),
                       QString(), QString(), QStringLiteral("Y"), QString(), QStringLiteral("N"), QStringLiteral("N")});
        // Storage and memory are compared separately, because the defaults must reach both.
        QCOMPARE(listed(storedOptions()), listed(expected));
        QCOMPARE(listed(company().OptionValues), listed(expected));
    }

    // Settings that hold everything except the two Auto Split flags get N for those two and keep
    // the rest. Storage is read straight after construction, with no button pressed, so it is the
    // opening of the dialog that fills them in.
    void optionsWithoutAutoSplitSettingsGetOnlyThoseTwo()
    {
        OptionArray old = completeOptions();
        old[addonlib::Option::UseFreeStock].clear();
        old[addonlib::Option::UseReorderLevel].clear();
        storeOptions(old);

        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        OptionArray expected = old;
        expected[addonlib::Option::UseFreeStock] = QStringLiteral("N");
        expected[addonlib::Option::UseReorderLevel] = QStringLiteral("N");
        QCOMPARE(listed(storedOptions()), listed(expected));
        // These values come from the stored options and differ from the first-use defaults:
        // position 1 where the default is 0, unticked where it is ticked, 5 where it is 3. A
        // dialog that reset everything to defaults would fail here.
        QCOMPARE(control<QComboBox>(dialog, "cobField")->currentIndex(), 1);
        QVERIFY(!control<QCheckBox>(dialog, "chkCache")->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, "txtStk")->text(), QStringLiteral("5"));
    }

    void leavingWithoutOkChangesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    // Changes several controls, leaves by one of three ways, and expects the company and its
    // storage to be as before.
    void leavingWithoutOkChangesNothing()
    {
        QFETCH(int, way);
        storeOptions(completeOptions());
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Each of these changes moves away from the stored value: position 1 to 2, cache N to
        // ticked, free stock Y to cleared, length 5 up by one. If a value were set to what is
        // already stored, a dialog that wrongly saved it would go unnoticed.
        control<QComboBox>(dialog, "cobField")->setCurrentIndex(2);
        control<QCheckBox>(dialog, "chkCache")->setChecked(true);
        control<QCheckBox>(dialog, "chkFree")->setChecked(false);
        control<QToolButton>(*control<QWidget>(dialog, "updStk"), "upButton")->click();

        // The numbers are those of the data rows. Every way must end in a hidden dialog with the
        // result Rejected.
        if (way == 0)
            QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(listed(company().OptionValues), listed(completeOptions()));
        QCOMPARE(listed(storedOptions()), listed(completeOptions()));
    }

    void okStoresWhatTheControlsShow_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK button") << false;
        QTest::newRow("Enter") << true;
    }
    // Sets every option the dialog edits here to something other than its stored value, then
    // accepts by mouse or by key. Memory and storage must both show the change, without the dialog
    // being opened again.
    void okStoresWhatTheControlsShow()
    {
        QFETCH(bool, byEnter);
        storeOptions(completeOptions());
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        control<QComboBox>(dialog, "cobField")->setCurrentIndex(2);
        control<QCheckBox>(dialog, "chkCache")->setChecked(true);
        control<QCheckBox>(dialog, "chkDesc")->setChecked(false);
        control<QCheckBox>(dialog, "chkCalc")->setChecked(true);
        control<QCheckBox>(dialog, "chkFree")->setChecked(false);
        control<QCheckBox>(dialog, "chkReorder")->setChecked(true);
        QWidget* updStk = control<QWidget>(dialog, "updStk");
        // The Down key on the spinner takes one off the minimum search length, so the stored 5
        // becomes the 4 expected below.
        updStk->setFocus();
        QTest::keyClick(updStk, Qt::Key_Down);

        // Enter is pressed while the spinner has the focus, so the key must get past that control
        // and still accept the dialog.
        if (byEnter)
            QTest::keyClick(updStk, Qt::Key_Return);
        else
            QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Options 5, 6 and 8 are never the dialog's to change.
        const OptionArray expected =
            optionsOf({QStringLiteral("CUSTOM_3"), QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("4"),
                       QStringLiteral("42"), QStringLiteral("17"), QStringLiteral("Y"), QStringLiteral("Y"),
                       QStringLiteral("N"), QStringLiteral("Y")});
        QCOMPARE(listed(company().OptionValues), listed(expected));
        QCOMPARE(listed(storedOptions()), listed(expected));
    }

    // The digit in the eighth place, less one, is the position: CUSTOM_3 gives 2, and so does
    // custom_3, since the letters before the digit are not compared. A digit with no field, as in
    // CUSTOM_7, or a text too short to have an eighth character selects position 0.
    void fieldIsSelectedFromItsEighthCharacter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("CUSTOM_1") << QStringLiteral("CUSTOM_1") << 0;
        QTest::newRow("CUSTOM_2") << QStringLiteral("CUSTOM_2") << 1;
        QTest::newRow("CUSTOM_3") << QStringLiteral("CUSTOM_3") << 2;
        QTest::newRow("lower case") << QStringLiteral("custom_3") << 2;
        QTest::newRow("no such field") << QStringLiteral("CUSTOM_7") << 0;
        QTest::newRow("too short") << QStringLiteral("X") << 0;
    }
    void fieldIsSelectedFromItsEighthCharacter()
    {
        QFETCH(QString, stored);
        QFETCH(int, position);
        OptionArray o = completeOptions();
        o[addonlib::Option::SplitInfoField] = stored;
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        auto* cobField = control<QComboBox>(dialog, "cobField");
        QCOMPARE(cobField->count(), 3);
        QCOMPARE(cobField->itemText(0), QStringLiteral("CUSTOM_1"));
        QCOMPARE(cobField->itemText(2), QStringLiteral("CUSTOM_3"));
        QCOMPARE(cobField->currentIndex(), position);
        // Opening alone never rewrites the stored field name.
        QCOMPARE(storedOptions()[addonlib::Option::SplitInfoField], stored);
    }

    // Only a count of 1 takes the singular. Large counts are written without group separators, and
    // an empty or non-numeric option counts as 0.
    void cachedRecordsLabel_data()
    {
        QTest::addColumn<QString>("option5");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringLiteral("1") << QStringLiteral("(1 Record Cached)");
        QTest::newRow("two") << QStringLiteral("2") << QStringLiteral("(2 Records Cached)");
        QTest::newRow("many") << QStringLiteral("250") << QStringLiteral("(250 Records Cached)");
        QTest::newRow("hundred thousand") << QStringLiteral("100000") << QStringLiteral("(100000 Records Cached)");
        QTest::newRow("million") << QStringLiteral("1000000") << QStringLiteral("(1000000 Records Cached)");
        QTest::newRow("empty") << QString() << QStringLiteral("(0 Records Cached)");
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("(0 Records Cached)");
    }
    void cachedRecordsLabel()
    {
        QFETCH(QString, option5);
        QFETCH(QString, text);
        OptionArray o = completeOptions();
        // The starting options have the cache off, so it is switched on for a label that belongs
        // to it.
        o[addonlib::Option::CacheProducts] = QStringLiteral("Y");
        o[addonlib::Option::CachedProductCount] = option5;
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        QCOMPARE(control<QLabel>(dialog, "lblCache")->text(), text);
    }

    // The label follows the check box at once, in both directions, without OK being pressed.
    void cachedRecordsLabelShowsOnlyWhileCacheIsTicked()
    {
        OptionArray o = completeOptions();
        o[addonlib::Option::CacheProducts] = QStringLiteral("N");
        o[addonlib::Option::CachedProductCount] = QStringLiteral("7");
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        // A child widget reports itself visible only while its window is shown. Without this the
        // first check would pass for the wrong reason and the one after the click would fail.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* lblCache = control<QLabel>(dialog, "lblCache");
        auto* chkCache = control<QCheckBox>(dialog, "chkCache");
        QVERIFY(!lblCache->isVisible());

        QTest::mouseClick(chkCache, Qt::LeftButton);
        QVERIFY(chkCache->isChecked());
        QVERIFY(lblCache->isVisible());
        QCOMPARE(lblCache->text(), QStringLiteral("(7 Records Cached)"));

        QTest::mouseClick(chkCache, Qt::LeftButton);
        QVERIFY(!lblCache->isVisible());
    }

    // Lower case, a longer word and an empty text all leave a box unticked; UseFreeStock holds a
    // true Y for contrast. OK then writes what the boxes show, so y, yes and the empty text are
    // all stored as N.
    void flagIsSetOnlyByCapitalY()
    {
        OptionArray o = completeOptions();
        o[addonlib::Option::CacheProducts] = QStringLiteral("y");
        o[addonlib::Option::SearchDescriptions] = QStringLiteral("yes");
        o[addonlib::Option::CalculateCost] = QString();
        o[addonlib::Option::UseFreeStock] = QStringLiteral("Y");
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        QVERIFY(!control<QCheckBox>(dialog, "chkCache")->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, "chkDesc")->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, "chkCalc")->isChecked());
        QVERIFY(control<QCheckBox>(dialog, "chkFree")->isChecked());

        QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);
        const OptionArray stored = storedOptions();
        QCOMPARE(stored[addonlib::Option::CacheProducts], QStringLiteral("N"));
        QCOMPARE(stored[addonlib::Option::SearchDescriptions], QStringLiteral("N"));
        QCOMPARE(stored[addonlib::Option::CalculateCost], QStringLiteral("N"));
        QCOMPARE(stored[addonlib::Option::UseFreeStock], QStringLiteral("Y"));
    }

    // The buttons work within 2 to 9, but a stored value outside that range is shown and kept
    // until a button is pressed. A press takes the step first and then brings the result into
    // range: 12 down is 11, which becomes 9; no number counts as 0, so up gives 1, which becomes
    // 2.
    void minimumSearchLength_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("step"); // 0 none, 1 up, -1 down
        QTest::addColumn<QString>("result");
        QTest::newRow("below the range, kept") << QStringLiteral("1") << 0 << QStringLiteral("1");
        QTest::newRow("above the range, kept") << QStringLiteral("12") << 0 << QStringLiteral("12");
        QTest::newRow("up inside") << QStringLiteral("3") << 1 << QStringLiteral("4");
        QTest::newRow("down inside") << QStringLiteral("3") << -1 << QStringLiteral("2");
        QTest::newRow("up at the top") << QStringLiteral("9") << 1 << QStringLiteral("9");
        QTest::newRow("down at the bottom") << QStringLiteral("2") << -1 << QStringLiteral("2");
        QTest::newRow("down from above the range") << QStringLiteral("12") << -1 << QStringLiteral("9");
        QTest::newRow("up from below the range") << QStringLiteral("1") << 1 << QStringLiteral("2");
        QTest::newRow("up from no number") << QString() << 1 << QStringLiteral("2");
    }
    void minimumSearchLength()
    {
        QFETCH(QString, stored);
        QFETCH(int, step);
        QFETCH(QString, result);
        OptionArray o = completeOptions();
        o[addonlib::Option::MinimumSearchLength] = stored;
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        auto* txtStk = control<QLineEdit>(dialog, "txtStk");
        QCOMPARE(txtStk->text(), stored);
        // Nothing can be typed into the field and it takes no focus, so the number changes through
        // updStk alone.
        QVERIFY(txtStk->isReadOnly());
        QCOMPARE(txtStk->focusPolicy(), Qt::NoFocus);
        QWidget* updStk = control<QWidget>(dialog, "updStk");
        // Rows with step 0 press neither button, which shows that OK stores an out-of-range text
        // such as 12 just as it was.
        if (step != 0)
            QTest::mouseClick(control<QToolButton>(*updStk, step > 0 ? "upButton" : "downButton"), Qt::LeftButton);
        QCOMPARE(txtStk->text(), result);

        QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);
        QCOMPARE(storedOptions()[addonlib::Option::MinimumSearchLength], result);
    }

    // The caption sits on its frame's top edge, and the first row inside keeps clear of that edge.
    // Split through chains: its own box and tool tip under the two Auto Split boxes, ticked only by "Y", stored by
    // OK as the other flags are, and left unset on a company that never had it unless the box is ticked.
    void splitThroughChainsIsAFlagOfItsOwn_data()
    {
        // The columns are the stored text, whether the test clicks the box, whether the box is
        // ticked before that click, and the text expected in storage after OK.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("afterOk");
        // An unset option stays empty after OK if the box is left alone, unlike the small y in the
        // last row: that is a value, though not a tick, and OK turns it into N.
        QTest::newRow("never set, left") << QString() << false << false << QString();
        QTest::newRow("never set, ticked") << QString() << true << false << QStringLiteral("Y");
        QTest::newRow("set, left") << QStringLiteral("Y") << false << true << QStringLiteral("Y");
        QTest::newRow("set, cleared") << QStringLiteral("Y") << true << true << QStringLiteral("N");
        QTest::newRow("small y, left") << QStringLiteral("y") << false << false << QStringLiteral("N");
    }
    // Checks where the box sits and what its label and tool tip say, then its state on opening,
    // and last what OK stores.
    void splitThroughChainsIsAFlagOfItsOwn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, tick);
        QFETCH(bool, ticked);
        QFETCH(QString, afterOk);
        OptionArray o = completeOptions();
        o[addonlib::Option::SplitThroughChains] = stored;
        storeOptions(o);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = control<QCheckBox>(dialog, "chkChains");
        QCOMPARE(box->parentWidget()->objectName(), QStringLiteral("fraAuto"));
        QCOMPARE(control<QLabel>(dialog, "lblLabel7")->text(), QStringLiteral("Split through chains"));
        QVERIFY(box->toolTip().contains(QStringLiteral("pallet")));
        QCOMPARE(control<QLabel>(dialog, "lblLabel7")->toolTip(), box->toolTip());
        // Must come before the click, because the column describes the box as the dialog opened
        // it.
        QCOMPARE(box->isChecked(), ticked);
        // One click reverses the box, so the same step ticks it in one row and clears it in
        // another.
        if (tick)
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);

        // The other options must come back exactly as they were stored, so only this one is
        // replaced in the expected list.
        OptionArray expected = o;
        expected[addonlib::Option::SplitThroughChains] = afterOk;
        QCOMPARE(listed(storedOptions()), listed(expected));
    }

    void frameCaptionsSitOnTheirFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("Options") << QStringLiteral("fraMain") << QStringLiteral("cobField");
        QTest::newRow("Auto Split") << QStringLiteral("fraAuto") << QStringLiteral("lblLabel5");
    }

    // Finds the frame's top edge by looking at the drawn pixels, since the widget's geometry does
    // not tell where the style puts that line. The edge is then compared with the caption's height
    // and with the first row's position.
    void frameCaptionsSitOnTheirFrames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, firstRow);
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QGroupBox*>(frame);
        QVERIFY(box != nullptr);
        const QImage image = box->grab().toImage();
        // The top edge: the first line drawn, going down, in a column clear of the caption and the controls.
        const int column = image.width() * 3 / 4;
        // The topmost pixel of the column serves as the background, so the search relies on the
        // edge being drawn lower than that.
        const QRgb background = image.pixel(column, 0);
        int edge = -1;
        for (int y = 0; y < image.height() && edge < 0; ++y) {
            if (image.pixel(column, y) != background)
                edge = y;
        }
        // The first pixel equals the background by definition, so the edge cannot be 0; this fails
        // when no line was found and the value is still -1.
        QVERIFY(edge > 0);
        const int captionHeight = QFontMetrics(box->font()).height();
        // The line must cross the band the caption's text occupies, not run below it.
        QVERIFY2(edge < captionHeight, qPrintable(QStringLiteral("edge %1, caption %2").arg(edge).arg(captionHeight)));
        const QWidget* row = box->findChild<QWidget*>(firstRow);
        QVERIFY(row != nullptr);
        // At least four pixels must lie between the edge and the first row.
        QVERIFY2(row->y() >= edge + 4, qPrintable(QStringLiteral("edge %1, row %2").arg(edge).arg(row->y())));
    }

    // Compares positions and sizes with a table in twips, of which there are 1440 to an inch. At
    // 96 dots per inch and a growth of 1, 15 twips make a pixel, so the width of 4470 becomes 298
    // pixels and the extra row of 360 becomes 24.
    void layoutFollowsTheTwipsTable()
    {
        options::OptionsDialog dialog(company(), QStringLiteral("Torvikss"));
        // Exactly the table where the dialog's own font is present; grown as a whole where a wider one stands in.
        QCOMPARE(dialog.layoutGrowth(), options::OptionsDialog::LayoutGrowth(dialog.font(), dialog.logicalDpiX()));
        // The layout may grow for a wider font but must not shrink below the table.
        QVERIFY(dialog.layoutGrowth() >= 1.0);
        // The two directions use their own resolution but share one growth factor, so the dialog
        // keeps its proportions.
        const double sx = dialog.logicalDpiX() / 1440.0 * dialog.layoutGrowth();
        const double sy = dialog.logicalDpiY() / 1440.0 * dialog.layoutGrowth();
        // Rounds position and size separately, so the expected right edge is the rounded left plus
        // the rounded width, not the rounded sum.
        const auto rect = [&](int l, int t, int w, int h) {
            return QRect(qRound(l * sx), qRound(t * sy), qRound(w * sx), qRound(h * sy));
        };
        // One row (360 twips) taller than the table, for Split through chains under the two Auto Split boxes.
        QCOMPARE(dialog.size(), QSize(qRound(4470 * sx), qRound((3975 + 360) * sy)));
        QCOMPARE(control<QWidget>(dialog, "fraAuto")->geometry(), rect(120, 2400, 4215, 975 + 360));
        // Only the corner is compared; the width and height passed here have no effect on the
        // result. The top of 960 is one row of 360 below chkReorder at 600.
        QCOMPARE(control<QWidget>(dialog, "chkChains")->pos(), rect(3840, 960, 195, 195).topLeft());
        QVERIFY(control<QWidget>(dialog, "lblLabel7")->geometry().right() <
                control<QWidget>(dialog, "chkChains")->geometry().left());
        // Moved down by the same 360 by which fraAuto grew, which keeps the gap between the frame
        // and the buttons.
        QCOMPARE(control<QWidget>(dialog, "picButtons")->geometry(), rect(1440, 3480 + 360, 2895, 375));
        QCOMPARE(control<QWidget>(dialog, "fraMain")->geometry(), rect(120, 120, 4215, 2175));
        QCOMPARE(control<QWidget>(dialog, "cobField")->geometry(), rect(1800, 300, 2280, 315));
        QCOMPARE(control<QWidget>(dialog, "chkReorder")->pos(), rect(3840, 600, 195, 195).topLeft());
        // No label runs under the control to its right.
        QVERIFY(control<QWidget>(dialog, "lblLabel0")->geometry().right() <
                control<QWidget>(dialog, "cobField")->geometry().left());
        QVERIFY(control<QWidget>(dialog, "lblLabel6")->geometry().right() <
                control<QWidget>(dialog, "chkReorder")->geometry().left());
        // The position is relative to picButtons, as the parent check below confirms. 1560 plus
        // 1335 is 2895, the width of picButtons, so Cancel ends at its right edge.
        QCOMPARE(control<QWidget>(dialog, "cmdCancel")->geometry(), rect(1560, 0, 1335, 375));
        QCOMPARE(control<QWidget>(dialog, "cmdCancel")->parentWidget()->objectName(), QStringLiteral("picButtons"));
        QCOMPARE(control<QLabel>(dialog, "lblLabel5")->text(),
                 QStringLiteral("Use free stock level instead of quantity in stock"));
        QCOMPARE(control<QWidget>(dialog, "cobField")->toolTip(),
                 QStringLiteral(
                     "The stock record field (CUSTOM_1 to CUSTOM_3) that holds the split text, for example 12 x EACH"));
        QCOMPARE(control<QWidget>(dialog, "txtStk")->toolTip(), control<QWidget>(dialog, "updStk")->toolTip());
        // A default button is what lets Enter accept the dialog from another control.
        QVERIFY(control<QPushButton>(dialog, "cmdOk")->isDefault());

        // The tab order of the table: field, the three check boxes with the spinner among them, Auto Split, buttons.
        const QStringList order{QStringLiteral("cobField"),   QStringLiteral("chkCache"),  QStringLiteral("chkDesc"),
                                QStringLiteral("updStk"),     QStringLiteral("chkCalc"),   QStringLiteral("chkFree"),
                                QStringLiteral("chkReorder"), QStringLiteral("chkChains"), QStringLiteral("cmdOk"),
                                QStringLiteral("cmdCancel")};
        // The walk starts on the first name in the list, so the comparison begins with the second.
        QWidget* w = control<QWidget>(dialog, "cobField");
        for (qsizetype i = 1; i < order.size(); ++i) {
            w = w->nextInFocusChain();
            // The focus chain also links widgets the Tab key does not stop at, such as the
            // read-only txtStk, so these are passed over before the name is compared.
            while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            QCOMPARE(w->objectName(), order[i]);
        }
    }

private:
    // Owned for the length of one test or data row: made in init() and released in cleanup().
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

// Supplies main(), which creates the application object that widgets need before any test
// constructs a dialog. The moc output is included after it because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
