#pragma once

// Drives modal windows that the code under test opens with exec(), so no test blocks: each expected window is
// answered by its step as soon as it is shown, from its own event loop; a window nobody expected is recorded and
// rejected.

#include "support/shown_window.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace testing_support {

class ModalDriver
{
public:
    using Step = std::function<void(QWidget* window)>;

    ModalDriver()
        : m_watch([this](QWidget* window) { shown(window); })
    {}

    // The next modal window to open must be called objectName; the step answers it (and usually closes it).
    void expect(const QString& objectName, Step step) { m_steps.push_back({objectName, std::move(step)}); }

    bool allAnswered() const { return m_steps.empty(); }
    // The windows that opened without a step, or with another name than the step expected, in order.
    const QStringList& unexpected() const { return m_unexpected; }
    // The windows answered, in order.
    const QStringList& answered() const { return m_answered; }

private:
    struct Expected
    {
        QString objectName;
        Step step;
    };

    void shown(QWidget* window)
    {
        QPointer<QWidget> guard(window);
        m_watch.later([this, guard] {
            if (guard && guard->isVisible())
                answer(guard.data());
        });
    }

    void answer(QWidget* window)
    {
        if (m_steps.empty() || m_steps.front().objectName != window->objectName()) {
            m_unexpected << window->objectName();
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
            return;
        }
        Expected next = std::move(m_steps.front());
        m_steps.pop_front();
        m_answered << next.objectName;
        QPointer<QWidget> guard(window);
        next.step(window);
        // A check that failed inside the step returned from it early; the window must still close, or the code
        // under test would wait on it for ever.
        if (QTest::currentTestFailed() && guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
            else
                guard->close();
        }
    }

    std::deque<Expected> m_steps;
    QStringList m_unexpected;
    QStringList m_answered;
    ModalWindowWatch m_watch;
};

} // namespace testing_support
