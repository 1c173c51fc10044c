#pragma once

#include "accounts/accounts_error.h"

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace split {

// The reason to show for the exception being handled; call only inside a catch block. An AccountsError already says
// what happened and what to do; anything else is a fault the user can only report.
inline QString CurrentFaultText()
{
    try {
        throw;
    } catch (const accounts::AccountsError& error) {
        return error.text();
    } catch (const std::exception& error) {
        return QCoreApplication::translate("split", "An unexpected fault stopped the split: %1")
            .arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return QCoreApplication::translate("split", "An unexpected fault stopped the split.");
    }
}

} // namespace split
