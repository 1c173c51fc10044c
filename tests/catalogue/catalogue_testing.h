#pragma once

#include "addonlib/reporter.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Readable values in the failure messages of the catalogue tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace catalogue_testing {

// Keeps everything a load tells its driver, in order, so a test can check the status texts, the progress and the
// busy state as the main window would see them.
class RecordingReporter : public addonlib::Reporter
{
public:
    struct Message
    {
        QString title;
        QString text;
        addonlib::MessageIcon icon;
    };

    addonlib::MessageAnswer message(const QString& title, const QString& text, addonlib::MessageIcon icon,
                                    addonlib::MessageButtons) override
    {
        messages.push_back({title, text, icon});
        events << QStringLiteral("message");
        return addonlib::MessageAnswer::Ok;
    }
    void setStatusText(int panel, const QString& text) override
    {
        (panel == 2 ? panel2 : panel3) << text;
        events << QStringLiteral("panel%1=%2").arg(panel).arg(text);
    }
    void setProgressMaximum(int maximum) override
    {
        progressMaximum = maximum;
        events << QStringLiteral("maximum=%1").arg(maximum);
    }
    void setProgressValue(int value) override
    {
        progressValues.push_back(value);
        progressValue = value;
    }
    void pumpEvents() override
    {
        ++pumps;
        events << QStringLiteral("pump");
    }
    void SetBusy(bool on) override
    {
        busy = on;
        events << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    void setWaitCursor(bool on) override
    {
        waitCursor = on;
        events << (on ? QStringLiteral("wait") : QStringLiteral("arrow"));
    }
    void focusProductBox() override { events << QStringLiteral("focus"); }

    // The highest progress value shown.
    int progressPeak() const
    {
        int peak = 0;
        for (int value : progressValues)
            peak = value > peak ? value : peak;
        return peak;
    }

    std::vector<Message> messages;
    QStringList panel2;
    QStringList panel3;
    QStringList events;
    std::vector<int> progressValues;
    int progressMaximum = -1;
    int progressValue = -1;
    int pumps = 0;
    bool busy = false;
    bool waitCursor = false;
};

} // namespace catalogue_testing
