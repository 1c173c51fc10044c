#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ui_common {

// An up-down control bound to a text box: each step reads the number in the buddy's text, moves it by one and
// writes it back, kept inside the range. It never rewrites the buddy on its own, so a stored value outside the range
// stays as it was until the user steps it.
class UpDownControl : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy) { m_buddy = buddy; }
    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

public slots:
    void stepUp() { stepBy(1); }
    void stepDown() { stepBy(-1); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The arrows fill the control but for a pixel all round, where the focus frame shows that keys step it.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stepBy(int steps);

    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
};

} // namespace ui_common
