#pragma once

#include <QString>

#include <stdexcept>

namespace accounts {

// A fault of the accounts component itself, as opposed to a record not found or a posting refused (which are false
// results). It is caught at the edge of the user's operation and shown with its text, which says what happened and
// what to do, names the file or field, and never holds a password.
class AccountsError : public std::runtime_error
{
public:
    enum class Kind {
        Missing,      // no company data at the path, or the file vanished
        Locked,       // the data stayed busy past the timeout
        Damaged,      // not a company database, corrupt, missing a table or column, or of an unknown schema version
        ReadOnly,     // the data may be read here but not changed (the file or its folder is write-protected)
        Storage,      // the disk or the file system failed the data (a read or write error, a full disk)
        UnknownField, // a field name the object does not have
        Usage,        // an object used in a way it cannot be (an unknown object name, no item on a posting)
        Other
    };

    AccountsError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString())
        , m_kind(kind)
        , m_text(text)
    {}

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

} // namespace accounts
