#include "ui_common/message_box.h"

#include "addonlib/process_state.h"

#include <QMessageBox>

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

} // namespace

addonlib::MessageAnswer MessageBox::show(QWidget* parent, const QString& title, const QString& text,
                                         addonlib::MessageIcon icon, addonlib::MessageButtons buttons)
{
    if (answerer()) {
        Shown s{title, text, icon, buttons};
        shownList().push_back(s);
        return answerer()(s);
    }

    QMessageBox box(toQtIcon(icon), title, text, QMessageBox::NoButton, parent);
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
