#include "ui_common/up_down_control.h"

#include "addonlib/number_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace ui_common {

namespace {

// The band round the arrows where the focus frame is drawn.
constexpr int kFocusMargin = 1;

} // namespace

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {m_up, m_down}) {
        // The buttons never take the focus, so the arrow keys reach keyPressEvent of the control
        // itself.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    m_up->setObjectName(QStringLiteral("upButton"));
    m_down->setObjectName(QStringLiteral("downButton"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &UpDownControl::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDownControl::stepDown);
}

void UpDownControl::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // std::clamp needs a minimum that is not above the maximum; setRange(5, 3) gives 5 to 5.
    m_maximum = std::max(minimum, maximum);
}

void UpDownControl::stepBy(int steps)
{
    if (!m_buddy)
        return;
    // The position comes from the buddy's text each time, so a value put there by the dialog is where stepping
    // starts; a value outside the range steps back into it.
    const qint32 current = addonlib::TextToInt32(m_buddy->text()).value_or(m_minimum);
    // Added in 64 bits so the sum cannot overflow. With 0 to 100, a text of 250 becomes 100 on a
    // step either way.
    const qint64 next = std::clamp<qint64>(static_cast<qint64>(current) + steps, m_minimum, m_maximum);
    m_buddy->setText(QString::number(next));
}

void UpDownControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        stepUp();
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        stepDown();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void UpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect inside = rect().adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    const int upper = inside.height() / 2;
    m_up->setGeometry(inside.x(), inside.y(), inside.width(), upper);
    m_down->setGeometry(inside.x(), inside.y() + upper, inside.width(), inside.height() - upper);
}

void UpDownControl::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Some styles draw the frame only after a Tab; here it is the only sign of the focus, so it is always drawn.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void UpDownControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void UpDownControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace ui_common
