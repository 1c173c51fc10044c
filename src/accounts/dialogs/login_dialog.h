#pragma once

#include <QDialog>

class QLineEdit;

namespace accounts {

// The sign-in dialog "frmLogin": the accounts user name (the last one used filled in) and the password. OK leaves
// them in Lib().UserName and Lib().UserPassword; Cancel sets Lib().LoginSkipped. The password is kept only in
// memory: never stored, logged or shown.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

private:
    void signIn();
    void skip();

    QLineEdit* m_txtUsercode = nullptr;
    QLineEdit* m_txtPassword = nullptr;
};

} // namespace accounts
