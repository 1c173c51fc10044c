#pragma once

#include <QString>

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
        QString start; // the folder the dialog opens on
    };

    // The folder to answer with; empty for a cancelled dialog.
    using Answerer = std::function<QString(const Asked&)>;

    // The folder the user chose, starting at `start`; empty when the dialog was cancelled.
    static QString existingFolder(QWidget* parent, const QString& title, const QString& start);

    // Tests: while an answerer is set, no dialog is shown; each request is recorded and answered by it.
    static void setAnswerer(Answerer answerer);
    static void clearAnswerer();
    static const std::vector<Asked>& asked();
    static void clearAsked();
};

} // namespace ui_common
