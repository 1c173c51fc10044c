#pragma once

#include "addonlib/reporter.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace ui_common {

// Every message box of the program goes through here, so tests can answer them without a modal loop.
class MessageBox
{
public:
    struct Shown
    {
        QString title;
        QString text;
        addonlib::MessageIcon icon;
        addonlib::MessageButtons buttons;
    };

    using Answerer = std::function<addonlib::MessageAnswer(const Shown&)>;

    static addonlib::MessageAnswer show(QWidget* parent, const QString& title, const QString& text,
                                        addonlib::MessageIcon icon,
                                        addonlib::MessageButtons buttons = addonlib::MessageButtons::Ok);

    // Tests: while an answerer is set, no box is shown; each message is recorded and answered by it.
    static void setAnswerer(Answerer answerer);
    // Answers every message with its first button (OK or Yes) and records it.
    static void answerAllWithDefault();
    static void clearAnswerer();
    static const std::vector<Shown>& shown();
    static void clearShown();
};

} // namespace ui_common
