#include "accounts/dialogs/login_dialog.h"

#include "addonlib/company_paths.h"
#include "addonlib/secret_memory.h"
#include "addonlib/settings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace accounts {

LoginDialog::LoginDialog(const QString& userName, QWidget* parent)
    : QDialog(parent)
    , m_userName(userName)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("Login"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_txtUsercode = new QLineEdit(this);
    m_txtUsercode->setObjectName(QStringLiteral("txtUsercode"));
    m_txtUsercode->setMinimumWidth(220);
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    // Each typed character shows as "*", whatever mask the style would choose.
    m_txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Nothing typed here may leave the box: no copy, no drag, no input-method prediction.
    m_txtPassword->setContextMenuPolicy(Qt::NoContextMenu);
    m_txtPassword->setDragEnabled(false);
    m_txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

    auto* lblUsercode = new QLabel(tr("User Name"), this);
    lblUsercode->setObjectName(QStringLiteral("lblUsercode"));
    lblUsercode->setBuddy(m_txtUsercode);
    auto* lblPassword = new QLabel(tr("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setBuddy(m_txtPassword);
    form->addRow(lblUsercode, m_txtUsercode);
    form->addRow(lblPassword, m_txtPassword);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cmdOk = new QPushButton(tr("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    auto* cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &LoginDialog::signIn);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Esc and the close box end up here too.
    connect(this, &QDialog::rejected, this, &LoginDialog::skip);

    QString user = userName;
    if (user.isEmpty())
        user = addonlib::ReadSetting(addonlib::LastUserNameSetting(), QString());
    m_txtUsercode->setText(user);
    // With the name known, the password is what is left to type.
    if (user.isEmpty())
        m_txtUsercode->setFocus();
    else
        m_txtPassword->setFocus();
}

LoginDialog::~LoginDialog()
{
    m_txtPassword->clear();
    addonlib::WipeSecret(m_password);
}

QString LoginDialog::takePassword()
{
    QString password = std::move(m_password);
    m_password = QString();
    return password;
}

void LoginDialog::signIn()
{
    // The name as typed: the main window shows it as typed, and the store compares names without regard to case.
    m_userName = m_txtUsercode->text();
    m_password = m_txtPassword->text();
    m_skipped = false;
    m_txtPassword->clear();
    if (!m_userName.isEmpty())
        addonlib::WriteSetting(addonlib::LastUserNameSetting(), m_userName);
    accept();
}

void LoginDialog::skip()
{
    m_skipped = true;
    m_txtPassword->clear();
}

} // namespace accounts
