#include "ui_common/file_dialog.h"

#include "support/shown_window.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using ui_common::FileDialog;

using testing_support::ModalWindowWatch;
using testing_support::OnFirstShown;

namespace {

// Runs the step on the file dialog that opens, from the dialog's own loop, once its model has read the folder: until
// then the dialog may still fill its name box from the start file. A failed check in the step must not leave the
// dialog waiting.
class OnceTheFolderIsRead
{
public:
    OnceTheFolderIsRead(QString folder, std::function<void(QFileDialog*)> step)
        : m_folder(std::move(folder))
        , m_step(std::move(step))
        , m_watch([this](QWidget* window) { shown(window); })
    {}

private:
    void shown(QWidget* window)
    {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        auto* model = dialog != nullptr ? dialog->findChild<QFileSystemModel*>() : nullptr;
        if (model == nullptr) {
            m_watch.later([window] { window->close(); });
            QFAIL("The dialog that opened is not Qt's own file dialog.");
        }
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [this, dialog](const QString& path) {
            if (QDir::cleanPath(path) != QDir::cleanPath(m_folder))
                return;
            m_watch.later([this, dialog] {
                m_step(dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
        });
    }

    QString m_folder;
    std::function<void(QFileDialog*)> m_step;
    ModalWindowWatch m_watch;
};

} // namespace

class FileDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<testing_support::TestEnvironment>(); }
    void cleanup()
    {
        // Cleanup also runs after a failed check has left the test early, so an answerer set there
        // cannot reach the next test.
        FileDialog::clearAnswerer();
        FileDialog::clearAsked();
        m_env.reset();
    }

    void anAnswererIsAskedInsteadOfADialog()
    {
        // Filled in while the answerer runs, to show that no dialog is open at that moment.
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
        OnFirstShown<QFileDialog> answerer([&](QFileDialog* dialog) {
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

    void aSaveAnswererIsAskedWithTheFilters()
    {
        const QStringList filters{QStringLiteral("Spreadsheet (*.csv)"), QStringLiteral("Import (*.csv)")};
        FileDialog::setSaveAnswerer([&](const FileDialog::Asked& asked) {
            // Builds the answer from the question, so the checks below prove that the start path
            // and the filters arrived. value(1) gives an empty string on a short list instead of
            // failing.
            return FileDialog::SaveAs{asked.start + QStringLiteral(".out"), asked.filters.value(1)};
        });
        const FileDialog::SaveAs answer =
            FileDialog::saveFile(nullptr, QStringLiteral("Export"), QStringLiteral("/x"), filters);
        QCOMPARE(answer.path, QStringLiteral("/x.out"));
        QCOMPARE(answer.filter, filters[1]);
        QCOMPARE(FileDialog::asked().size(), size_t{1});
        QCOMPARE(FileDialog::asked().front().filters, filters);
        FileDialog::clearAnswerer();
        FileDialog::clearAsked();
    }

    // A name typed without an extension gets the chosen filter's, and the filter comes back with the path.
    void theSaveDialogGivesThePathWithTheFiltersExtension()
    {
        const QString folder = m_env->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList filters{QStringLiteral("Spreadsheet (*.csv)"), QStringLiteral("Text (*.txt)")};
        // The dialog fills its name box from the start file and changes its extension with the filter once its
        // model has read the folder, so the name is typed only after that; the box is checked before the dialog's
        // own accept, which gives a typed name its extension.
        const auto typeTheName = [&](QFileDialog* dialog) {
            dialog->selectNameFilter(filters[1]);
            emit dialog->filterSelected(filters[1]);
            // Typed as a user types it: selectFile leaves the box alone while it has the focus.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("history"));
            QCOMPARE(name->text(), QStringLiteral("history"));
            QMetaObject::invokeMethod(dialog, "accept");
        };
        OnceTheFolderIsRead typing(folder, typeTheName);
        const FileDialog::SaveAs answer = FileDialog::saveFile(nullptr, QStringLiteral("Export"),
                                                               QDir(folder).filePath(QStringLiteral("x.csv")), filters);
        QCOMPARE(QDir::cleanPath(answer.path), QDir::cleanPath(QDir(folder).filePath(QStringLiteral("history.txt"))));
        QCOMPARE(answer.filter, filters[1]);
    }

    // The name offered follows the filter chosen, as long as it is a name the dialog offered.
    void theNameOfferedFollowsTheFilter()
    {
        const QString folder = m_env->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList filters{QStringLiteral("Spreadsheet (*.csv)"), QStringLiteral("Import (*.csv)")};
        const QStringList names{QStringLiteral("history.csv"), QStringLiteral("history-import.csv")};
        QStringList shown;
        const auto chooseTheFilters = [&](QFileDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(types != nullptr && name != nullptr);
            shown << name->text();
            // Chosen as a user chooses it, in the list of types, which then has the focus.
            types->setFocus(Qt::MouseFocusReason);
            for (const int chosen : {1, 0}) {
                types->setCurrentIndex(chosen);
                emit types->activated(chosen);
                emit types->textActivated(types->itemText(chosen));
                shown << name->text();
            }
            // A name of the user's own stays whatever the filter.
            name->setText(QStringLiteral("mine.csv"));
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->itemText(1));
            shown << name->text();
            dialog->reject();
        };
        OnceTheFolderIsRead choosing(folder, chooseTheFilters);
        FileDialog::saveFile(nullptr, QStringLiteral("Export"), folder, filters, names);
        QCOMPARE(shown, (QStringList{names[0], names[1], names[0], QStringLiteral("mine.csv")}));
    }

private:
    std::unique_ptr<testing_support::TestEnvironment> m_env;
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
