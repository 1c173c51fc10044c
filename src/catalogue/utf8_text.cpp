/*
 * Appends UTF-16 text to flat UTF-8 buffers and tells whether bytes are valid UTF-8. Both
 * overloads grow the buffer to the encoder's upper bound, encode behind the bytes already there
 * and cut off what was not used.
 */
#include "catalogue/utf8_text.h"

#include <QByteArrayView>
#include <QStringEncoder>

namespace catalogue {

void AppendUtf8(std::string& out, QStringView text)
{
    if (text.isEmpty())
        return;
    QStringEncoder encoder(QStringEncoder::Utf8);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(encoder.requiredSpace(text.size())));
    const char* end = encoder.appendToBuffer(out.data() + at, text);
    // The length is counted from the buffer's start, so the earlier bytes stay.
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendUtf8(QByteArray& out, QStringView text)
{
    if (text.isEmpty())
        return;
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype at = out.size();
    out.resize(at + encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
}

bool IsValidUtf8(std::string_view bytes)
{
    // Nearly every text is ASCII, which this loop, unlike a call per text into the general check, tells at once.
    unsigned char high = 0;
    // The top bit ends up set if one byte or more is 0x80 or above; empty input leaves 0 and is
    // valid.
    for (const char c : bytes)
        high |= static_cast<unsigned char>(c);
    if ((high & 0x80) == 0)
        return true;
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

} // namespace catalogue
