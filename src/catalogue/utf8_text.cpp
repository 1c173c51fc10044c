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
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool IsValidUtf8(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

} // namespace catalogue
