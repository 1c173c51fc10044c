#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// UTF-8 helpers for the catalogue's flat text buffers.
namespace catalogue {

// Appends the text in UTF-8 to the buffer without an intermediate copy.
void AppendUtf8(std::string& out, QStringView text);
void AppendUtf8(QByteArray& out, QStringView text);

bool IsValidUtf8(std::string_view bytes);

} // namespace catalogue
