#pragma once

#include <QString>

#include <exception>

namespace accounts {

// SQLite could not open or write the file because it, its folder or a file beside it is read-only here: a reader
// of a WAL database in a read-only folder cannot make its shared-memory file.
bool IsReadOnlyFault(const std::exception& error);
// The database, its folder, or a file beside it that SQLite must write may not be written by this user.
bool IsWriteProtected(const QString& file);
// The message for company data that can be read here but not changed.
QString ReadOnlyText(const QString& file);

} // namespace accounts
