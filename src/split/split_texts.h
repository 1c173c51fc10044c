#pragma once

// The engine's own texts, shared by its source files so that each is spelt in one place.

#include <QString>

namespace split::texts {

inline QString ErrorTitle()
{
    return QStringLiteral("Stock Split Error");
}

// Line breaks inside message texts are CR LF, as the messages have always had them.
inline QString NewLine()
{
    return QStringLiteral("\r\n");
}

inline QString AdjustmentOutFailed()
{
    return QStringLiteral("ERROR - Adjustment Out Failed");
}
inline QString AdjustmentInFailed()
{
    return QStringLiteral("ERROR - Adjustment In Failed");
}
inline QString ReversalFailed()
{
    return QStringLiteral("SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed");
}
inline QString StockSplitFailed()
{
    return QStringLiteral("ERROR - Stock Split Failed");
}
inline QString NotEnoughStock()
{
    return QStringLiteral("ERROR - Not Enough Stock.");
}
inline QString InvalidQuantity()
{
    return QStringLiteral("ERROR - Invalid Quantity");
}
inline QString UndoRefused()
{
    return QStringLiteral("ERROR - Undo Refused");
}
inline QString AutoSplitStopped()
{
    return QStringLiteral("ERROR - Auto Split Stopped");
}
inline QString ReverseDetails()
{
    return QStringLiteral("Reverse previous AO due to AI failing");
}
inline QString SplitToCreate()
{
    return QStringLiteral("Split to create ");
}
inline QString CreatedBySplitting()
{
    return QStringLiteral("Created by Splitting ");
}

// A headline followed by a blank line and the explanation.
inline QString WithReason(const QString& headline, const QString& reason)
{
    if (reason.isEmpty())
        return headline;
    return headline + NewLine() + NewLine() + reason;
}

} // namespace split::texts
