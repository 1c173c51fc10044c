#pragma once

#include <QDialog>

class QLineEdit;

namespace accounts {

// The sign-in dialog "frmLogin": the accounts user name (the one given, else the last one used, filled in) and the
// password. OK leaves them in userName() and password(); Cancel (also Esc and the close box) sets skipped(). The
// password is kept only in memory: never stored, logged or shown, and wiped when the dialog goes.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(const QString& userName, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The name as typed: shown as typed, compared by the store without regard to letter case.
    const QString& userName() const { return m_userName; }
    // Hands the password over; the dialog keeps no copy of it afterwards.
    QString takePassword();
    bool skipped() const { return m_skipped; }

private:
    void signIn();
    void skip();

    QLineEdit* m_txtUsercode = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QString m_userName;
    QString m_password;
    bool m_skipped = false;
};

} // namespace accounts
