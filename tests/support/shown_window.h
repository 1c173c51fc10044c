#pragma once

// Answers a modal window that the code under test opens with exec(), from the window's own Show event rather than
// from a timer that looks for it: a timer races whatever the window does after it appears, and whether the test
// sees the window first or the window's own work first then depends on the machine's speed.

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace testing_support {

// Calls `onShown` for every modal top-level window as it is shown, while it lives. The call is made at the Show
// event itself, before the window's exec() runs its event loop, so nothing the window queued has been delivered yet:
// a step that must wait for the window's own work connects to its signal there. Answering the window (accept,
// reject, close) must be queued (see `later`), since exec() has not started the loop that an answer ends.
class ModalWindowWatch : public QObject
{
public:
    explicit ModalWindowWatch(std::function<void(QWidget*)> onShown)
        : m_onShown(std::move(onShown))
    {
        qApp->installEventFilter(this);
    }
    ~ModalWindowWatch() override { qApp->removeEventFilter(this); }

    ModalWindowWatch(const ModalWindowWatch&) = delete;
    ModalWindowWatch& operator=(const ModalWindowWatch&) = delete;

    // Runs `step` once the current event is done, in the loop of the window shown last.
    void later(std::function<void()> step) { QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal())
                m_onShown(widget);
        }
        return false;
    }

private:
    std::function<void(QWidget*)> m_onShown;
};

// Runs the step on the first modal window of type T that is shown, once, from the event loop of its exec().
template <class T> class OnFirstShown
{
public:
    explicit OnFirstShown(std::function<void(T*)> step)
        : m_step(std::move(step))
        , m_watch([this](QWidget* window) { shown(window); })
    {}

private:
    void shown(QWidget* window)
    {
        auto* typed = qobject_cast<T*>(window);
        if (typed == nullptr || m_done)
            return;
        m_done = true;
        QPointer<T> guard(typed);
        m_watch.later([this, guard] {
            if (guard)
                m_step(guard.data());
        });
    }

    std::function<void(T*)> m_step;
    bool m_done = false;
    ModalWindowWatch m_watch;
};

} // namespace testing_support
