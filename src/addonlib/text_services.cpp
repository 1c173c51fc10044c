/*
 * Text helpers that keep no state and work on their arguments alone: codes are extracted and
 * compared, text is counted and cut by whole characters, numbers are padded, and delimited fields
 * picked out.
 */
#include "addonlib/text_services.h"

namespace addonlib {

QString CodeFromText(const QString& text)
{
    // Only a hyphen with spaces around it separates, and the first one counts: "AB-1 - Bolt - M6"
    // gives "AB-1".
    const qsizetype at = text.indexOf(QLatin1String(" - "));
    return (at < 0 ? text : text.left(at)).trimmed();
}

QString UpperCaseAscii(QStringView text)
{
    QString upper = text.toString();
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return upper;
}

bool IsSameStockCode(QStringView a, QStringView b)
{
    return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

qsizetype CharacterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

QString LeftCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool continues = text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        // Stops where the first character beyond count begins, so a surrogate pair is never split:
        // with count 1, a pair followed by "x" returns both units of the pair.
        if (!continues && taken++ == count)
            return text.left(i);
    }
    return text;
}

QString FormatFixedWidth(qint64 number, int width)
{
    if (width <= 0)
        return {};
    QString digits = QString::number(number < 0 ? -number : number);
    if (number < 0)
        digits.prepend(u'-');
    // A number too wide loses its leading digits: 12345 in width 3 gives "345".
    if (digits.size() >= width)
        return digits.right(width);
    return QString(width - digits.size(), u'0') + digits;
}

QString GetField(const QString& text, int n, const QString& delimiter)
{
    if (n < 1)
        return {};
    if (delimiter.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    // Fields count from 1; an empty field and one past the end both come back empty.
    for (int field = 1; field < n; ++field) {
        const qsizetype at = text.indexOf(delimiter, start);
        if (at < 0)
            return {};
        start = at + delimiter.size();
    }
    const qsizetype end = text.indexOf(delimiter, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

} // namespace addonlib
