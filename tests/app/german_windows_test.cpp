// Every window in German, whose words are longer than the English the windows were laid out for: on a screen of
// 1280x1024, at the scale CTest sets (1, 1.5 and 2), its frame lies inside the screen and its buttons inside it, no
// caption runs into the box beside it, every column header has room for its text, and no access key is given twice.

#include "every_window.h"

#include "addonlib/translation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>

#include <functional>
#include <memory>

using testing_support::WindowMaker;
using testing_support::WindowUnderTest;

class GermanWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void everythingFits_data();
    void everythingFits();
};

void GermanWindowsTest::everythingFits_data()
{
    testing_support::AddEveryWindow();
}

void GermanWindowsTest::everythingFits()
{
    QFETCH(WindowMaker, make);
    WindowUnderTest t;
    t.load();
    std::unique_ptr<QWidget> made;
    QWidget* window = testing_support::ShowWindowOfRow(make, t, made);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->devicePixelRatioF(), testing_support::ScaleFactorOfRun());
    QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
    const auto shown = [window](const QWidget* w) { return w->isVisibleTo(window) && w->window() == window; };
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (shown(button)) {
            const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(window->rect().contains(inWindow), qPrintable(button->text()));
        }
    }
    // A caption placed beside a box by hand ends where the box begins.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!shown(label) || label->text().isEmpty())
            continue;
        // As drawn: an access key's "&" is not.
        QString drawn = label->text();
        drawn.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const QRect caption(label->mapTo(window, QPoint(0, 0)),
                            QSize(label->fontMetrics().horizontalAdvance(drawn), label->height()));
        for (QWidget* box : window->findChildren<QWidget*>()) {
            if (!shown(box) || !(qobject_cast<QLineEdit*>(box) || qobject_cast<QAbstractSpinBox*>(box) ||
                                 qobject_cast<QComboBox*>(box)))
                continue;
            const QRect boxRect(box->mapTo(window, QPoint(0, 0)), box->size());
            QVERIFY2(!caption.intersects(boxRect),
                     qPrintable(QStringLiteral("%1 runs into %2").arg(label->text(), box->objectName())));
        }
    }
    // The access keys of a window, and of each menu, are each one letter once, as in the English.
    const auto accessKey = [](const QString& text) {
        static const QRegularExpression key(QStringLiteral("&([^&])"));
        const QRegularExpressionMatch match = key.match(text);
        return match.hasMatch() ? match.captured(1).toLower() : QString();
    };
    QStringList keys;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (shown(button) && !accessKey(button->text()).isEmpty())
            keys << accessKey(button->text());
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (shown(label) && !accessKey(label->text()).isEmpty())
            keys << accessKey(label->text());
    }
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size());
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        QStringList menuKeys;
        for (const QAction* action : menu->actions()) {
            if (!accessKey(action->text()).isEmpty())
                menuKeys << accessKey(action->text());
        }
        QVERIFY2(QSet<QString>(menuKeys.cbegin(), menuKeys.cend()).size() == menuKeys.size(),
                 qPrintable(menuKeys.join(u' ')));
    }
    for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!shown(header) || header->orientation() != Qt::Horizontal || header->model() == nullptr)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            QVERIFY2(header->fontMetrics().horizontalAdvance(text) <= header->sectionSize(section), qPrintable(text));
        }
    }
}

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" STOCKSPLIT_SCREEN_CONFIG);
    QApplication app(argc, argv);
    const addonlib::InstalledTranslation german{QLocale(QStringLiteral("de_DE"))};
    if (!german.installed())
        qFatal("the German translation is not in %s", qPrintable(addonlib::TranslationsFolder()));
    GermanWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "german_windows_test.moc"
