// The up-down control: the frame that shows it has the keyboard focus.

#include "ui_common/up_down_control.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class UpDownControlTest : public QObject
{
    Q_OBJECT

private slots:
    void showsWhenItHasTheFocus()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* buddy = new QLineEdit(QStringLiteral("3"), &window);
        auto* control = new ui_common::UpDownControl(&window);
        control->setBuddy(buddy);
        // Starting from 3, a range of 1 to 9 leaves room for the step up to 4.
        control->setRange(1, 9);
        // A fixed size keeps both grabs equally large, so a change of size can't make the images
        // differ.
        control->setFixedSize(17, 21);
        layout->addWidget(buddy);
        layout->addWidget(control);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the focus checks
        // below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The focus goes to the buddy first, so that the first image shows the control without it.
        buddy->setFocus();
        QTRY_VERIFY(buddy->hasFocus());
        const QImage without = control->grab().toImage();
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        const QImage with = control->grab().toImage();
        QVERIFY(with != without);
        // And the keys it takes then step its buddy.
        QTest::keyClick(control, Qt::Key_Up);
        QCOMPARE(buddy->text(), QStringLiteral("4"));
    }
};

QTEST_MAIN(UpDownControlTest)
#include "up_down_control_test.moc"
