// The main window's input: the product box and its match list, the result labels, the quantity box, the split
// and Auto Split commands, and the keyboard and mouse handling shared by the controls.

#include "app/main_window.h"

#include "addonlib/lib.h"
#include "addonlib/number_text.h"
#include "app/product_match_model.h"
#include "catalogue/product_search.h"
#include "ui_common/message_box.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <limits>

namespace app {
// ----- the product box and the match list

void MainWindow::productKeyPressed(QKeyEvent* event, bool& discard)
{
    discard = false;
    const QString text = event->text();
    if (text.isEmpty())
        return;
    const char16_t code = text.at(0).unicode();
    // Delete and the other control characters always reach the box; only printable ones wait for the search.
    const bool printable = code >= 32 && code != 127;
    if (printable && m_suppressSearch) {
        discard = true;
        return;
    }
    if (code >= u'a' && code <= u'z') {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(), event->isAutoRepeat(),
                        static_cast<quint16>(event->count()));
        QCoreApplication::sendEvent(m_ui.txtProd, &upper);
        event->setAccepted(upper.isAccepted());
        discard = true;
    }
}

void MainWindow::productTextChanged()
{
    if (m_suppressSearch) {
        // The program wrote a display text: that is not a search, and the product is ready to split.
        m_suppressSearch = false;
        focusSplitAfterSearch();
        return;
    }

    const addonlib::OptionArray& options = addonlib::Lib().OptionValues;
    catalogue::SearchResult result;
    // After a load that failed, the rows of an earlier one are still held but are not products of the list.
    if (m_catalogue.ProductCount() > 0) {
        result =
            catalogue::SearchProducts(m_catalogue, m_ui.txtProd->text(), options[addonlib::Option::SearchDescriptions],
                                      options[addonlib::Option::MinimumSearchLength]);
    }
    if (result.outcome != catalogue::SearchResult::Outcome::Matches || result.rows.empty()) {
        hideMatchList();
        m_selectedRow = 0;
        ShowResult();
        return;
    }
    if (result.isSingle()) {
        hideMatchList();
        m_selectedRow = result.rows.front();
        ShowResult();
        m_searchText = m_ui.txtProd->text();
        writeDisplayText(m_catalogue.row(m_selectedRow).FromText);
        return;
    }
    showMatches(std::move(result.rows));
}

int MainWindow::matchListLines(qsizetype matches) const
{
    // The list grows one line per match until the measuring label lblSize, whose top is 960 twips down, would come
    // within 270 twips of the bottom of the client area. A line of the label is a line of the list, so the count
    // follows directly from the list's own row height instead of growing the label line by line; the label itself
    // stays at one line behind the split log, where a taller one would show below it.
    const int lineHeight = std::max(1, m_ui.lstProd->sizeHintForRow(0));
    const int oneLine = lineHeight + 2 * m_ui.lstProd->frameWidth();
    const int room = height() - py(960) - oneLine - py(270);
    const qsizetype extraLines = room > 0 ? (room + lineHeight - 1) / lineHeight : 0;
    return static_cast<int>(1 + std::min<qsizetype>(matches - 1, extraLines));
}

void MainWindow::showMatches(std::vector<qint32> rows)
{
    const qsizetype matches = static_cast<qsizetype>(rows.size());
    m_ui.matchModel->setRows(std::move(rows));
    const int lines = matchListLines(matches);
    const int lineHeight = std::max(1, m_ui.lstProd->sizeHintForRow(0));
    m_ui.lstProd->resize(m_ui.lstProd->width(), lines * lineHeight + 2 * m_ui.lstProd->frameWidth());
    m_ui.lstProd->scrollToTop();
    m_ui.lstProd->show();
    m_ui.lstProd->raise();
}

void MainWindow::hideMatchList()
{
    if (m_ui.lstProd->isVisible())
        m_ui.lstProd->hide();
}

bool MainWindow::matchListKeyPressed(const QKeyEvent* event)
{
    // The arrows, the page keys, Home and End move the current entry (the list does that itself); Enter chooses it
    // and Esc goes back to the product box, the list closed and the text as typed.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QModelIndex current = m_ui.lstProd->currentIndex();
        if (current.isValid())
            matchChosen(current.row());
        return true;
    }
    case Qt::Key_Escape:
        leaveMatchList();
        return true;
    default:
        return false;
    }
}

void MainWindow::enterMatchList()
{
    // Down from the product box starts on the first entry, which the next Down leaves.
    m_ui.lstProd->setFocus(Qt::OtherFocusReason);
    m_ui.lstProd->setCurrentIndex(m_ui.matchModel->index(0, 0));
}

void MainWindow::leaveMatchList()
{
    hideMatchList();
    m_ui.txtProd->setFocus(Qt::OtherFocusReason);
    // Back to go on typing: the caret at the end, nothing selected for the next key to replace.
    m_ui.txtProd->deselect();
    m_ui.txtProd->end(false);
}

void MainWindow::matchChosen(int position)
{
    m_selectedRow = m_ui.matchModel->rowAt(position);
    ShowResult();
    hideMatchList();
    m_searchText = m_ui.txtProd->text();
    writeDisplayText(m_catalogue.row(m_selectedRow).FromText);
}

void MainWindow::writeDisplayText(const QString& text)
{
    if (m_ui.txtProd->text() == text) {
        // The same text raises no change notification, so the flag would stay set and swallow the next key: do
        // here what the notification would have done.
        focusSplitAfterSearch();
        return;
    }
    m_suppressSearch = true;
    m_ui.txtProd->setText(text);
    // The box is narrower than most display texts: show where the code is, not where the text ends.
    m_ui.txtProd->setCursorPosition(0);
}

void MainWindow::focusSplitAfterSearch()
{
    if (!m_ui.cmdSplit->isEnabled())
        return;
    m_ui.cmdSplit->setFocus();
    m_splitFocusedBySearch = focusWidget() == m_ui.cmdSplit;
}

bool MainWindow::typesIntoProductBox(const QKeyEvent* event) const
{
    // The keys that edit a text box mean nothing to a button: they edit the search, as they would in the box.
    static constexpr std::array editing{QKeySequence::SelectAll,       QKeySequence::DeleteStartOfWord,
                                        QKeySequence::DeleteEndOfWord, QKeySequence::Delete,
                                        QKeySequence::Paste,           QKeySequence::MoveToStartOfLine,
                                        QKeySequence::MoveToEndOfLine, QKeySequence::SelectStartOfLine,
                                        QKeySequence::SelectEndOfLine, QKeySequence::SelectPreviousChar,
                                        QKeySequence::SelectNextChar,  QKeySequence::SelectPreviousWord,
                                        QKeySequence::SelectNextWord,  QKeySequence::MoveToPreviousWord,
                                        QKeySequence::MoveToNextWord};
    if (std::any_of(editing.begin(), editing.end(),
                    [event](QKeySequence::StandardKey key) { return event->matches(key); }))
        return true;
    // Enter, Esc, Tab and the arrows keep their meaning; a shortcut with Ctrl or Alt is no typing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Backspace)
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const char16_t code = text.at(0).unicode();
    return code >= 32 && code != 127;
}

void MainWindow::typeOnInProductBox(const QKeyEvent* event)
{
    // The user typed on without seeing the focus move: back to the text that was being typed, and the key goes on
    // from its end. Putting the text back is not a search of its own; the key that follows makes one.
    m_splitFocusedBySearch = false;
    {
        const QSignalBlocker quiet(m_ui.txtProd);
        m_ui.txtProd->setText(m_searchText);
    }
    m_ui.txtProd->setFocus(Qt::OtherFocusReason);
    m_ui.txtProd->deselect();
    m_ui.txtProd->end(false);
    QKeyEvent key(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                  static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(m_ui.txtProd, &key);
}

void MainWindow::ShowResult()
{
    const catalogue::ResultTexts texts = catalogue::ShowResultTexts(m_catalogue, m_selectedRow, m_ui.txtQty->text());
    m_ui.lblQty->setText(texts.lblQty);
    m_ui.lblProd->setText(texts.lblProd);
    m_ui.cmdSplit->setEnabled(texts.splitEnabled && !m_busy);
}

// ----- the quantity box and the split

void MainWindow::quantityKeyPressed(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        return;
    const std::optional<qint32> n = addonlib::TextToInt32(m_ui.txtQty->text());
    if (!n)
        return;
    if (event->key() == Qt::Key_Up) {
        if (*n < std::numeric_limits<qint32>::max())
            m_ui.txtQty->setText(addonlib::NumberText(*n + 1));
    } else if (*n > 1) {
        m_ui.txtQty->setText(addonlib::NumberText(*n - 1));
    }
}

void MainWindow::splitButtonClicked()
{
    if (m_busy)
        return;
    // What the user chose: the row's values, which the split posts against, and the quantity as typed.
    const qint32 chosen = m_catalogue.IsSelectable(m_selectedRow) ? m_selectedRow : 0;
    const split::SplitResult result = m_engine.ManualSplit(
        split::RequestForRow(m_catalogue.ProductTable(), chosen, m_ui.txtProd->text(), m_ui.txtQty->text()),
        m_catalogue.ProductCount());
    if (result.logRow)
        insertLogRow(*result.logRow);
    // A product whose split information changed in the accounts data is shown as it is now.
    if (result.outcome == split::SplitOutcome::StaleProduct)
        LoadProducts();
    // Ready for the next product, whatever became of this one.
    m_ui.txtQty->setText(QStringLiteral("1"));
    m_ui.txtProd->clear();
    m_ui.txtProd->setFocus();
}

void MainWindow::runAutoSplit()
{
    const addonlib::MessageAnswer answer = m_reporter.ask(
        split::AutoSplitConfirmationTitle(), split::AutoSplitConfirmationText(addonlib::Lib().OptionValues),
        addonlib::MessageIcon::Question, addonlib::MessageButtons::YesNo);
    if (answer != addonlib::MessageAnswer::Yes)
        return;
    const split::AutoSplitResult result =
        m_engine.AutoSplitRun(m_catalogue, [this](const split::LogRow& row) { insertLogRow(row); });
    if (result.stopped) {
        // The window was closed: the run ended after its last whole pair, which the split log shows, and the
        // program ends now rather than load anything again.
        setStatusText(
            2, tr("Auto Split stopped when the window was closed: %1").arg(split::AutoSplitCountText(result.count)));
        return;
    }
    if (result.outcome == split::SplitOutcome::StaleProduct)
        LoadProducts();
}

void MainWindow::insertLogRow(const split::LogRow& row)
{
    auto* item = new QTreeWidgetItem({row.qty, row.fromProduct, row.childQty, row.toProduct});
    m_ui.lviMain->insertTopLevelItem(0, item);
}

void MainWindow::clearLog()
{
    m_ui.lviMain->hide();
    m_ui.lviMain->clear();
    m_ui.lviMain->show();
}

// ----- events

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click anywhere on the window (the boxes keep their own edit menus) and the keyboard's menu key open
    // the same menu as the Menu button, and as it, not while the window is busy.
    hideMatchList();
    if (!m_busy)
        popUpMenuAt(event->globalPos());
    event->accept();
}

QWidget* MainWindow::namedControlOf(QWidget* widget) const
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == this ||
            std::find(m_ui.namedControls.cbegin(), m_ui.namedControls.cend(), w) != m_ui.namedControls.cend())
            return w;
    }
    return nullptr;
}

bool MainWindow::handleMouseMove(QObject* watched, const QMouseEvent* event)
{
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr)
        return false;
    QWidget* owner = namedControlOf(target);
    if (std::find(m_mouseMoveControls.cbegin(), m_mouseMoveControls.cend(), owner) == m_mouseMoveControls.cend())
        return false;
    // A move that a child passes on reaches its container as well: the button panel sees the moves over the bulbs
    // during a drag, and again those of Split and Exit. Only the control under the pointer counts, and once.
    if (QWidget* under = target->childAt(event->position().toPoint())) {
        if (namedControlOf(under) != owner)
            return false;
    }
    MouseMoveCommon(static_cast<int>(event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)));
    return false;
}

void MainWindow::MouseMoveCommon(int button)
{
    hideMatchList();
    if (button == 2 && !m_busy) {
        const bool wasOpen = m_ui.mnuMenu->isVisible();
        popUpMenu();
        if (!wasOpen && m_ui.mnuMenu->isVisible())
            m_menuOpenedByDrag = true;
    }
}

bool MainWindow::handleMenuEvent(const QEvent* event)
{
    // A drag with the right button opens the menu under the pointer, where an entry may lie: letting the button go
    // there chose nothing, so it runs nothing. The menu stays open for a choice.
    if (event->type() == QEvent::MouseButtonRelease && m_menuOpenedByDrag) {
        m_menuOpenedByDrag = false;
        return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
    }
    if (event->type() == QEvent::Hide)
        m_menuOpenedByDrag = false;
    return false;
}

bool MainWindow::handleKeyPress(QObject* watched, QKeyEvent* key)
{
    if (watched == m_ui.txtProd) {
        if (m_ui.lstProd->isVisible() && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            enterMatchList();
            return true;
        }
        bool discard = false;
        productKeyPressed(key, discard);
        return discard;
    }
    if (watched == m_ui.txtQty)
        quantityKeyPressed(key);
    if (watched == m_ui.lstProd && matchListKeyPressed(key))
        return true;
    if (watched == m_ui.cmdSplit) {
        // A search moved the focus here while the user was typing: a space must not press Split, nor Backspace leave
        // the product box, and letters belong to the search.
        if (m_splitFocusedBySearch && typesIntoProductBox(key)) {
            typeOnInProductBox(key);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            m_ui.txtQty->setFocus();
            return true;
        }
    }
    return false;
}

void MainWindow::handleFocusIn(QObject* watched, const QFocusEvent* event)
{
    if (watched != m_ui.txtProd && watched != m_ui.txtQty)
        return;
    auto* box = static_cast<QLineEdit*>(watched);
    box->selectAll();
    // A click places the caret after the focus arrives; select again once it has.
    if (event->reason() == Qt::MouseFocusReason) {
        QPointer<QLineEdit> guard(box);
        QTimer::singleShot(0, box, [guard] {
            if (guard && guard->hasFocus())
                guard->selectAll();
        });
    }
}

void MainWindow::handleFocusOut(QObject* watched, const QFocusEvent* event)
{
    if (watched == m_ui.txtProd)
        m_suppressSearch = false;
    // Once the user moves the focus on, Split is theirs to press; the window losing the focus to a message or a menu
    // for a while changes nothing.
    if (watched == m_ui.cmdSplit) {
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_splitFocusedBySearch = false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The measuring label only measures. It lies behind the split log, but at a scale of one and a half a row of its
    // border shows above the log's edge, a white bar under a dark style: it is never drawn.
    if (watched == m_ui.lblSize && event->type() == QEvent::Paint)
        return true;
    if (watched == m_ui.mnuMenu)
        return handleMenuEvent(event);
    try {
        switch (event->type()) {
        case QEvent::MouseMove:
            return handleMouseMove(watched, static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            if (handleKeyPress(watched, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::KeyRelease:
            if (watched == m_ui.txtQty) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down)
                    m_ui.txtQty->selectAll();
            }
            break;
        case QEvent::FocusIn:
            handleFocusIn(watched, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::FocusOut:
            handleFocusOut(watched, static_cast<QFocusEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (watched == m_ui.picBulbY) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && m_ui.picBulbY->rect().contains(mouse->position().toPoint()))
                    yellowBulbClicked();
                return true;
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        // Nothing may leave an event handler.
        reportUnexpected(QString::fromLocal8Bit(error.what()));
        return true;
    } catch (...) {
        reportUnexpected(tr("An unexpected fault stopped the command."));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, otherwise the default button Split.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        if (m_ui.cmdSplit->isEnabled() && m_ui.cmdSplit->isVisible()) {
            m_ui.cmdSplit->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        // An open match list is closed first, keeping what was typed; otherwise Exit is the cancel button.
        if (m_ui.lstProd->isVisible()) {
            leaveMatchList();
            return;
        }
        if (m_ui.cmdExit->isEnabled()) {
            m_ui.cmdExit->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace app
