#include "ui_common/file_dialog.h"

#include "support/test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using ui_common::FileDialog;

namespace {

// Runs the step on the first file dialog that opens modally, then stops looking.
void onFileDialog(QObject* context, std::function<void(QFileDialog*)> step)
{
    QTimer::singleShot(5, context, [context, step = std::move(step)]() mutable {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            step(dialog);
        else
            onFileDialog(context, std::move(step));
    });
}

} // namespace

class FileDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    void cleanup()
    {
        FileDialog::clearAnswerer();
        FileDialog::clearAsked();
        m_env.reset();
    }

    void anAnswererIsAskedInsteadOfADialog()
    {
        QWidget* modalWhileAsked = nullptr;
        FileDialog::setAnswerer([&](const FileDialog::Asked&) {
            modalWhileAsked = QApplication::activeModalWidget();
            return QStringLiteral("/chosen");
        });
        QCOMPARE(FileDialog::existingFolder(nullptr, QStringLiteral("Pick"), QStringLiteral("/start")),
                 QStringLiteral("/chosen"));
        QCOMPARE(modalWhileAsked, nullptr);
        QCOMPARE(FileDialog::asked().size(), size_t{1});
        QCOMPARE(FileDialog::asked().front().title, QStringLiteral("Pick"));
        QCOMPARE(FileDialog::asked().front().start, QStringLiteral("/start"));
    }

    void theDialogOpensOnTheStartFolderAndGivesTheChoice_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void theDialogOpensOnTheStartFolderAndGivesTheChoice()
    {
        QFETCH(bool, accept);
        const QString start = m_env->path(QStringLiteral("start"));
        const QString chosen = m_env->path(QStringLiteral("start/chosen"));
        QVERIFY(QDir().mkpath(chosen));
        QString shownTitle;
        QString shownFolder;
        QObject context;
        onFileDialog(&context, [&](QFileDialog* dialog) {
            shownTitle = dialog->windowTitle();
            shownFolder = dialog->directory().absolutePath();
            if (accept) {
                dialog->setDirectory(chosen);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it, QDialog does not
            } else {
                dialog->reject();
            }
        });
        const QString answer = FileDialog::existingFolder(nullptr, QStringLiteral("Pick a folder"), start);
        QCOMPARE(shownTitle, QStringLiteral("Pick a folder"));
        QCOMPARE(shownFolder, QDir(start).absolutePath());
        QCOMPARE(QDir::cleanPath(answer), accept ? QDir::cleanPath(chosen) : QString());
        // Only an answerer records what was asked.
        QVERIFY(FileDialog::asked().empty());
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
