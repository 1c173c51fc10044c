#include "ui_common/message_box.h"

#include "addonlib/process_state.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace ui_common {

namespace {

// The test seam: the answerer and what it was asked, one for the process.
struct Seam
{
    MessageBox::Answerer answerer;
    std::vector<MessageBox::Shown> shown;
};

Seam& seam()
{
    static addonlib::ProcessWide<Seam> s;
    return *s;
}

MessageBox::Answerer& answerer()
{
    return seam().answerer;
}

std::vector<MessageBox::Shown>& shownList()
{
    return seam().shown;
}

QMessageBox::Icon toQtIcon(addonlib::MessageIcon icon)
{
    switch (icon) {
    case addonlib::MessageIcon::Information:
        return QMessageBox::Information;
    case addonlib::MessageIcon::Question:
        return QMessageBox::Question;
    case addonlib::MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case addonlib::MessageIcon::Critical:
        return QMessageBox::Critical;
    case addonlib::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A name in double quotes (a path, a file, a stock code) is read as one thing, so the box never breaks a line inside
// it: its blanks do not break, and neither do its separators, where a line may otherwise break after a slash.
QString unbrokenNames(const QString& text)
{
    constexpr char16_t kNoBreakSpace = 0x00A0;
    constexpr char16_t kWordJoiner = 0x2060;
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (quoted && c == u' ') {
            shown += QChar(kNoBreakSpace);
            continue;
        }
        shown += c;
        if (quoted && (c == u'/' || c == u'\\'))
            shown += QChar(kWordJoiner);
    }
    return shown;
}

// A text that breaks its own lines has laid them out: none of them is broken again while the screen has room, as
// the box would otherwise do past half a screen's width or so.
void keepLinesWhole(QMessageBox& box, const QString& text)
{
    if (!text.contains(u'\n'))
        return;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    // As wide as the box itself ever grows (the whole width of a small screen, else up to 1000 pixels), less room
    // for its icon and margins.
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    const int room = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 120;
    // A pixel more than the widest line, so rounding in the layout never pushes its last word down.
    label->setMinimumWidth(std::min(widest + 1, room));
}

} // namespace

addonlib::MessageAnswer MessageBox::show(QWidget* parent, const QString& title, const QString& text,
                                         addonlib::MessageIcon icon, addonlib::MessageButtons buttons)
{
    if (answerer()) {
        Shown s{title, text, icon, buttons};
        shownList().push_back(s);
        return answerer()(s);
    }

    QMessageBox box(toQtIcon(icon), title, unbrokenNames(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    keepLinesWhole(box, text);
    switch (buttons) {
    case addonlib::MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case addonlib::MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case addonlib::MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // The buttons in the language of the rest of the box, whatever translations of Qt's own the desktop has.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, QT_TRANSLATE_NOOP("ui_common::MessageBox", "OK")},
        {QMessageBox::Cancel, QT_TRANSLATE_NOOP("ui_common::MessageBox", "Cancel")},
        {QMessageBox::Yes, QT_TRANSLATE_NOOP("ui_common::MessageBox", "&Yes")},
        {QMessageBox::No, QT_TRANSLATE_NOOP("ui_common::MessageBox", "&No")},
    };
    for (const auto& [which, caption] : captions) {
        if (QAbstractButton* b = box.button(which))
            b->setText(QCoreApplication::translate("ui_common::MessageBox", caption));
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return addonlib::MessageAnswer::Ok;
    case QMessageBox::Yes:
        return addonlib::MessageAnswer::Yes;
    case QMessageBox::No:
        return addonlib::MessageAnswer::No;
    case QMessageBox::Cancel:
        return addonlib::MessageAnswer::Cancel;
    default:
        break;
    }
    // Closing the box by its close button counts as its safe answer.
    return addonlib::SafeAnswer(buttons);
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void MessageBox::answerAllWithDefault()
{
    setAnswerer([](const Shown& s) {
        return s.buttons == addonlib::MessageButtons::YesNo ? addonlib::MessageAnswer::Yes
                                                            : addonlib::MessageAnswer::Ok;
    });
}

void MessageBox::clearAnswerer()
{
    answerer() = nullptr;
}

const std::vector<MessageBox::Shown>& MessageBox::shown()
{
    return shownList();
}

void MessageBox::clearShown()
{
    shownList().clear();
}

} // namespace ui_common
