#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace ui_common {

// Every file dialog of the program goes through here, so tests can answer them without a modal loop, as they answer
// message boxes.
class FileDialog
{
public:
    struct Asked
    {
        QString title;
        QString start;         // the folder (or, to save, the file) the dialog opens on
        QStringList filters{}; // to save: the file types offered, as "CSV file (*.csv)"
        QStringList names{};   // and the file name offered with each of them
    };

    // The folder to answer with; empty for a cancelled dialog.
    using Answerer = std::function<QString(const Asked&)>;

    // The folder the user chose, starting at `start`; empty when the dialog was cancelled.
    static QString existingFolder(QWidget* parent, const QString& title, const QString& start);

    // A file to write and the filter it was chosen with; an empty path when the dialog was cancelled.
    struct SaveAs
    {
        QString path;
        QString filter;
    };
    using SaveAnswerer = std::function<SaveAs(const Asked&)>;

    // Asks where to write a file, offering the filters (the first chosen at first); a name typed without an
    // extension gets the chosen filter's. The dialog asks before a file is replaced.
    static SaveAs saveFile(QWidget* parent, const QString& title, const QString& start, const QStringList& filters);
    // The same in `folder`, offering with each filter the file name of the same place in `names`: the name in the
    // dialog follows the filter chosen until the user types one of their own.
    static SaveAs saveFile(QWidget* parent, const QString& title, const QString& folder, const QStringList& filters,
                           const QStringList& names);

    // Tests: while an answerer is set, no dialog is shown; each request is recorded and answered by it.
    static void setAnswerer(Answerer answerer);
    static void setSaveAnswerer(SaveAnswerer answerer);
    // Takes both answerers away.
    static void clearAnswerer();
    static const std::vector<Asked>& asked();
    static void clearAsked();
};

} // namespace ui_common
