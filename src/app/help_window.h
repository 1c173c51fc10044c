#pragma once

#include <QDialog>
#include <QUrl>

class QPrinter;
class QTextBrowser;

namespace app {

// The documentation window "frmHelp": the user guide shipped with the program, or the licence agreement, in a
// rich-text viewer, with printing.
class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Page { UserGuide, Licence };

    explicit HelpWindow(Page page = Page::UserGuide, QWidget* parent = nullptr);

    void showPage(Page page);
    Page page() const { return m_page; }
    // The text of the page shown, as the viewer holds it.
    QString pageText() const;

    // Prints the page shown. The Print button asks the user for a printer first.
    void printTo(QPrinter* printer) const;

    static QUrl PageUrl(Page page);

private:
    void print();

    QTextBrowser* m_txtHelp = nullptr;
    Page m_page = Page::UserGuide;
};

} // namespace app
