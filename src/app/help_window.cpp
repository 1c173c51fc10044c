#include "app/help_window.h"

#include "addonlib/lib.h"
#include "ui_common/screen_fit.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled into the ui library; a static library's resources have to be asked for by name, or the
// linker leaves them out. Q_INIT_RESOURCE cannot be used inside a namespace.
static void loadHelpResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace app {

HelpWindow::HelpWindow(Page page, QWidget* parent)
    : QDialog(parent)
{
    loadHelpResources();
    setObjectName(QStringLiteral("frmHelp"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    m_txtHelp = new QTextBrowser(this);
    m_txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Links to the maker's web pages open in the browser; the guide's own pages stay here.
    m_txtHelp->setOpenExternalLinks(true);
    layout->addWidget(m_txtHelp, 1);

    auto* buttons = new QHBoxLayout;
    auto* cmdGuide = new QPushButton(tr("User Guide"), this);
    cmdGuide->setObjectName(QStringLiteral("cmdGuide"));
    auto* cmdLicence = new QPushButton(tr("Licence"), this);
    cmdLicence->setObjectName(QStringLiteral("cmdLicence"));
    auto* cmdPrint = new QPushButton(tr("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    auto* cmdClose = new QPushButton(tr("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    for (QPushButton* b : {cmdGuide, cmdLicence, cmdPrint})
        b->setAutoDefault(false);
    buttons->addWidget(cmdGuide);
    buttons->addWidget(cmdLicence);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    ui_common::ResizeToFit(*this, QSize(720, 640));

    connect(cmdGuide, &QPushButton::clicked, this, [this] { showPage(Page::UserGuide); });
    connect(cmdLicence, &QPushButton::clicked, this, [this] { showPage(Page::Licence); });
    connect(cmdPrint, &QPushButton::clicked, this, &HelpWindow::print);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    showPage(page);
}

QUrl HelpWindow::PageUrl(Page page)
{
    if (page == Page::Licence)
        return QUrl(QStringLiteral("qrc:/help/licence.html"));
    // The translation names the guide written in its language; one that is not shipped falls back to the English.
    //: The file of the user guide in this language, as shipped beside user-guide.md (user-guide.LANGUAGE.md).
    const QString guide = tr("user-guide.md", "file name of the user guide");
    if (guide != QLatin1String("user-guide.md") && QFile::exists(QStringLiteral(":/help/") + guide))
        return QUrl(QStringLiteral("qrc:/help/") + guide);
    return QUrl(QStringLiteral("qrc:/help/user-guide.md"));
}

void HelpWindow::showPage(Page page)
{
    m_page = page;
    const QString title = addonlib::Lib().ProgramTitle;
    if (page == Page::Licence) {
        setWindowTitle(tr("%1 - Licence Agreement").arg(title));
        m_txtHelp->setSource(PageUrl(page), QTextDocument::HtmlResource);
    } else {
        setWindowTitle(tr("%1 - Help").arg(title));
        // The guide is written once, in Markdown, and shown as it is shipped.
        m_txtHelp->setSource(PageUrl(page), QTextDocument::MarkdownResource);
    }
}

QString HelpWindow::pageText() const
{
    return m_txtHelp->toPlainText();
}

void HelpWindow::printTo(QPrinter* printer) const
{
    m_txtHelp->document()->print(printer);
}

void HelpWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A caption of its own: the window under it says what is printed.
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() == QDialog::Accepted)
        printTo(&printer);
}

} // namespace app
