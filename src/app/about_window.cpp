/*
 * Builds a modal dialog from the shared add-on state that addonlib::Lib() returns. Its texts are
 * set once in the constructor, except the new-version line, which is read again from that state
 * when the update window calls back. The update and licence windows run nested inside this one,
 * each blocking until it closes.
 */
#include "app/about_window.h"

#include "addonlib/lib.h"
#include "app/help_window.h"
#include "app/update_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent)
{
    const addonlib::AddOnState& lib = addonlib::Lib();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About %1").arg(lib.ProgramTitle));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* lblTitle = new QLabel(lib.ProgramTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    // Scaled from the label's own font, so a 10 point font gives an 18 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    layout->addWidget(lblTitle);

    const QString addOn = lib.AddOnTitle.isEmpty() ? QStringLiteral("Stock Split") : lib.AddOnTitle;
    auto* lblAddOn = new QLabel(tr("%1 - an add-on for Sage 50 Accounts").arg(addOn), this);
    lblAddOn->setObjectName(QStringLiteral("lblAddOn"));
    layout->addWidget(lblAddOn);

    auto* lblVersion = new QLabel(tr("Version %1").arg(addonlib::VersionText(addonlib::Lib())), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(lblVersion);

    m_lblNewVersion = new QLabel(this);
    m_lblNewVersion->setObjectName(QStringLiteral("lblNewVersion"));
    layout->addWidget(m_lblNewVersion);

    auto* lblMaker = new QLabel(QStringLiteral("Brevane"), this);
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    layout->addWidget(lblMaker);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    auto* cmdUpdate = new QPushButton(tr("Check for Update"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    // Push buttons in a dialog are auto-default: without this, Enter would press this button when
    // it has the focus, instead of OK.
    cmdUpdate->setAutoDefault(false);
    auto* cmdEula = new QPushButton(tr("EULA"), this);
    cmdEula->setObjectName(QStringLiteral("cmdEula"));
    cmdEula->setAutoDefault(false);
    auto* cmdOk = new QPushButton(tr("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdEula);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    layout->addLayout(buttons);

    connect(cmdUpdate, &QPushButton::clicked, this, &AboutWindow::checkForUpdate);
    connect(cmdEula, &QPushButton::clicked, this, &AboutWindow::showLicence);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);

    showNewVersion();
}

void AboutWindow::showNewVersion()
{
    const QString newer = addonlib::Lib().NewVersionText;
    m_lblNewVersion->setText(newer.isEmpty() ? QString() : tr("Version %1 is available.").arg(newer));
    // Hidden while no newer version is known, so that the empty label takes no room in the layout.
    m_lblNewVersion->setVisible(!newer.isEmpty());
}

void AboutWindow::checkForUpdate()
{
    // The callback ignores its argument and reads the state again. Capturing this is sound because
    // exec() returns before the dialog can go.
    UpdateWindow window([this](bool) { showNewVersion(); }, this);
    window.exec();
}

void AboutWindow::showLicence()
{
    HelpWindow window(HelpWindow::Page::Licence, this);
    window.exec();
}

void AboutWindow::requestProgramClose()
{
    // Set before accept() ends the dialog: OK gives the same Accepted result, so only this flag
    // tells the two apart.
    m_closeRequested = true;
    accept();
}

} // namespace app
