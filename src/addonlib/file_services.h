#pragma once

#include <QString>

class QFile;

// Sequential file access by file number, the way the catalogue keeps its product cache.
namespace addonlib {

bool FileExists(const QString& path);

// A file number not in use.
int FreeFile();
// Opens the file for sequential reading under the number; true when open.
bool OpenForInput(const QString& path, int fileNumber);
// Opens the file for sequential writing from an empty start (earlier content is replaced); true when open.
bool OpenForOutput(const QString& path, int fileNumber);
// The open file under the number, or null.
QFile* OpenFile(int fileNumber);
void CloseFile(int fileNumber);

// The per-user cache folder for the data path, ending in a separator; created when missing.
QString CacheFolder(const QString& dataPath);

} // namespace addonlib
