// What the main window's menu, buttons and bulbs open and run.

#include "app/main_window.h"

#include "addonlib/lib.h"
#include "split/dialogs/auto_split_preview_window.h"
#include "split/dialogs/split_history_window.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace app {

namespace {

QString bulbToolTip()
{
    return QCoreApplication::translate("app::MainWindow",
                                       "A program update to %1 is available - Click the Bulb for details")
        .arg(addonlib::Lib().NewVersionText);
}

} // namespace

// ----- bulbs and the update check

void MainWindow::showYellowBulb()
{
    m_ui.picBulbY->setToolTip(bulbToolTip());
    m_ui.picBulbY->show();
}

void MainWindow::GetRssExit(bool found)
{
    m_ui.picBulbR->hide();
    if (!found)
        return;
    showYellowBulb();
    // Never over a running operation: the check may end while a long one lets messages through.
    if (!m_busy)
        showAbout();
}

void MainWindow::yellowBulbClicked()
{
    if (m_busy)
        return;
    SetBusy(true);
    m_ui.picBulbY->hide();
    m_ui.picBulbR->show();
    bool aboutAfterThisCheck = addonlib::Lib().AboutAfterUpdateCheck;
    // A user who went from the update window to fetch the new version needs no About window after it.
    if (m_dialogs.updateModal && m_dialogs.updateModal(this, [this](bool found) { GetRssExit(found); }))
        aboutAfterThisCheck = false;
    SetBusy(false);
    if (aboutAfterThisCheck)
        showAbout();
}

// ----- commands

void MainWindow::refreshProducts()
{
    LoadProducts();
}

void MainWindow::showOptions()
{
    if (m_dialogs.options)
        m_dialogs.options(this);
}

void MainWindow::showAbout()
{
    if (m_dialogs.about && m_dialogs.about(this)) {
        close();
        QCoreApplication::quit();
    }
}

void MainWindow::showHelp()
{
    if (m_dialogs.help)
        m_dialogs.help(this);
}

void MainWindow::showHistory()
{
    split::SplitHistoryWindow::Services services;
    services.open = [this] { return split::OpenSplitHistory(addonlib::Lib(), m_reporter); };
    services.undo = [this](const split::HistoryPair& pair) {
        const split::SplitResult undone = m_engine.UndoSplit(pair.pair);
        // The undo is a pair of the session like any split, so the split log shows it.
        if (undone.logRow)
            insertLogRow(*undone.logRow);
        return undone.logRow.has_value();
    };
    split::SplitHistoryWindow window(std::move(services), this);
    window.exec();
}

void MainWindow::showAutoSplitPreview()
{
    // The plan the run would post now; the run itself reads every level again, so what it posts is this plan
    // unless another program posted meanwhile.
    const split::AutoSplitResult plan = m_engine.AutoSplitDryRun(m_catalogue);
    // Closed while the plan was worked out: the program is ending, and a window of half a plan would mislead.
    if (plan.stopped)
        return;
    split::AutoSplitPreviewWindow window(plan, addonlib::Lib().OptionValues, this);
    if (window.exec() == QDialog::Accepted)
        runAutoSplit();
}

void MainWindow::menuButtonClicked()
{
    hideMatchList();
    if (!m_busy)
        popUpMenu();
}

void MainWindow::exitButtonClicked()
{
    if (m_ui.cmdExit->text() == QLatin1String("Stop.")) {
        m_stopRequested = true;
        return;
    }
    close();
}

void MainWindow::popUpMenu()
{
    popUpMenuAt(QCursor::pos());
}

void MainWindow::popUpMenuAt(const QPoint& globalPosition)
{
    if (!m_ui.mnuMenu->isVisible())
        m_ui.mnuMenu->popup(globalPosition);
}

void MainWindow::changeDataPath()
{
    m_companySwitcher.changeDataPath();
}

void MainWindow::changeUser()
{
    m_companySwitcher.changeUser();
}

} // namespace app
