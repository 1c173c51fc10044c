#pragma once

// What every fuzz target shares: a property that does not hold stops the run with what was found, so libFuzzer keeps
// the input that showed it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void Require(bool holds, const char* property, const QString& detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "Property does not hold: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

inline QByteArray Bytes(const unsigned char* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The text of a field of the input, with the invalid UTF-8 sequences replaced as every reader of the add-on does.
inline QString Text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace fuzzing
