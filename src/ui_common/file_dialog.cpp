#include "ui_common/file_dialog.h"

#include <QFileDialog>

namespace ui_common {

namespace {

FileDialog::Answerer& answerer()
{
    static FileDialog::Answerer a;
    return a;
}

std::vector<FileDialog::Asked>& askedList()
{
    static std::vector<FileDialog::Asked> list;
    return list;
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
