/*
 * Asks the user for a folder or a file to save to, or lets a test answer instead. Each request
 * first looks for an answerer of its own kind; if one is set, the request is added to a list
 * shared by both kinds and the answerer's result is returned, otherwise a dialog runs modally.
 * Answerers and the list stay until cleared, each by its own call.
 */
#include "ui_common/file_dialog.h"

#include "addonlib/process_state.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace ui_common {

namespace {

// The test seam: the answerer and what it was asked, one for the process.
struct Seam
{
    FileDialog::Answerer answerer;
    std::vector<FileDialog::Asked> asked;
};

Seam& seam()
{
    static addonlib::ProcessWide<Seam> s;
    return *s;
}

FileDialog::Answerer& answerer()
{
    return seam().answerer;
}

FileDialog::SaveAnswerer& saveAnswerer()
{
    static FileDialog::SaveAnswerer a;
    return a;
}

std::vector<FileDialog::Asked>& askedList()
{
    return seam().asked;
}

} // namespace

QString FileDialog::existingFolder(QWidget* parent, const QString& title, const QString& start)
{
    if (answerer()) {
        Asked asked{title, start};
        // Recorded before the answerer runs, so the request is listed even if the answerer throws.
        askedList().push_back(asked);
        return answerer()(asked);
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

FileDialog::SaveAs FileDialog::saveFile(QWidget* parent, const QString& title, const QString& start,
                                        const QStringList& filters)
{
    // Splits the path for the other overload: /data/out.csv becomes folder /data and the single
    // name out.csv, which belongs to the first filter, so choosing another filter leaves the name
    // alone.
    const QFileInfo file(start);
    return saveFile(parent, title, file.path(), filters, {file.fileName()});
}

FileDialog::SaveAs FileDialog::saveFile(QWidget* parent, const QString& title, const QString& folder,
                                        const QStringList& filters, const QStringList& names)
{
    const QString start = QDir(folder).filePath(names.value(0));
    if (saveAnswerer()) {
        Asked asked{title, start, filters, names};
        askedList().push_back(asked);
        return saveAnswerer()(asked);
    }
    QFileDialog dialog(parent, title, start);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // "CSV file (*.csv)" gives "csv".
    const auto suffixOf = [](const QString& filter) {
        // Takes the first extension only: "Images (*.jpg *.jpeg)" gives jpg, and "All files (*)"
        // gives an empty suffix, so nothing is appended.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        return pattern.match(filter).captured(1);
    };
    dialog.setDefaultSuffix(suffixOf(filters.value(0)));
    // The default suffix set above covers only the first filter, so it has to follow each change.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(suffixOf(filter));
        const qsizetype chosen = filters.indexOf(filter);
        const QStringList files = dialog.selectedFiles();
        const QString shown = files.isEmpty() ? QString() : QFileInfo(files.constFirst()).fileName();
        // A name the dialog offered is the one of the filter now chosen; a name the user typed stays.
        if (chosen >= 0 && chosen < names.size() && names.contains(shown))
            dialog.selectFile(names[chosen]);
    });
    // Cancelling gives an empty path and an empty filter.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

void FileDialog::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void FileDialog::setSaveAnswerer(SaveAnswerer a)
{
    saveAnswerer() = std::move(a);
}

// Real dialogs are shown again afterwards; the recorded requests stay until clearAsked.
void FileDialog::clearAnswerer()
{
    answerer() = nullptr;
    saveAnswerer() = nullptr;
}

// Refers to the live list, so later requests and clearAsked show through it.
const std::vector<FileDialog::Asked>& FileDialog::asked()
{
    return askedList();
}

void FileDialog::clearAsked()
{
    askedList().clear();
}

} // namespace ui_common
