#pragma once

// Drives modal windows that the code under test opens with exec(), so no test blocks: each expected window is
// answered by its step as soon as it is the top modal window; a window nobody expected is recorded and rejected.

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace testing_support {

class ModalDriver
{
public:
    using Step = std::function<void(QWidget* window)>;

    ModalDriver() { schedule(); }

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

    // A fresh single-shot each time: a timer does not fire again while its own handler is still running, and a step
    // that opens a further modal window is still running while that window waits for its answer.
    void schedule()
    {
        QTimer::singleShot(5, &m_context, [this] { poll(); });
    }

    bool seen(QWidget* window) const
    {
        for (const QPointer<QWidget>& w : m_seen) {
            if (w == window)
                return true;
        }
        return false;
    }

    void poll()
    {
        schedule();
        QWidget* window = QApplication::activeModalWidget();
        if (!window || seen(window))
            return;
        if (m_steps.empty() || m_steps.front().objectName != window->objectName()) {
            m_unexpected << window->objectName();
            m_seen << window;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
            return;
        }
        Expected next = std::move(m_steps.front());
        m_steps.pop_front();
        m_seen << window;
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

    QObject m_context;
    std::deque<Expected> m_steps;
    // Windows already answered stay so while they live, also when they are the top modal window again after a
    // window their step opened has closed.
    QList<QPointer<QWidget>> m_seen;
    QStringList m_unexpected;
    QStringList m_answered;
};

} // namespace testing_support
