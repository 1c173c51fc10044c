#include "ui_common/file_dialog.h"

#include "addonlib/process_state.h"

#include <QFileDialog>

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

std::vector<FileDialog::Asked>& askedList()
{
    return seam().asked;
}

} // namespace

QString FileDialog::existingFolder(QWidget* parent, const QString& title, const QString& start)
{
    if (answerer()) {
        Asked asked{title, start};
        askedList().push_back(asked);
        return answerer()(asked);
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void FileDialog::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void FileDialog::clearAnswerer()
{
    answerer() = nullptr;
}

const std::vector<FileDialog::Asked>& FileDialog::asked()
{
    return askedList();
}

void FileDialog::clearAsked()
{
    askedList().clear();
}

} // namespace ui_common
