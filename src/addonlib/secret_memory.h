#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// The user's password in the programs' memory: kept out of core dumps, and overwritten once it is no longer needed.
namespace addonlib {

// Turns core dumps off for this process: no core file is written when it crashes (RLIMIT_CORE 0), and it is not
// dumpable, so neither a crash handler nor another program of the same user can read its memory. Every program
// that holds a password calls it first thing in main.
void KeepMemoryOutOfCoreDumps();

// Overwrites the secret's characters (sodium_memzero, which the compiler may not leave out as a dead store), then
// empties it. A QString or QByteArray that shares its characters with another copy is only let go: overwriting
// them would change the other copy too.
void WipeSecret(std::string& secret);
void WipeSecret(QString& secret);
void WipeSecret(QByteArray& secret);

} // namespace addonlib
