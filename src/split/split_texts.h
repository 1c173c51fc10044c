#pragma once

// The engine's own texts, shared by its source files so that each is spelt in one place.

#include <QCoreApplication>
#include <QString>

namespace split::texts {

inline QString ErrorTitle()
{
    return QCoreApplication::translate("split", "Stock Split Error");
}

// Line breaks inside message texts are CR LF, as the messages have always had them.
inline QString NewLine()
{
    return QStringLiteral("\r\n");
}

inline QString AdjustmentOutFailed()
{
    return QCoreApplication::translate("split", "ERROR - Adjustment Out Failed");
}
inline QString AdjustmentInFailed()
{
    return QCoreApplication::translate("split", "ERROR - Adjustment In Failed");
}
inline QString ReversalFailed()
{
    return QCoreApplication::translate("split",
                                       "SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed");
}
inline QString StockSplitFailed()
{
    return QCoreApplication::translate("split", "ERROR - Stock Split Failed");
}
inline QString NotEnoughStock()
{
    return QCoreApplication::translate("split", "ERROR - Not Enough Stock.");
}
inline QString InvalidQuantity()
{
    return QCoreApplication::translate("split", "ERROR - Invalid Quantity");
}
inline QString UndoRefused()
{
    return QCoreApplication::translate("split", "ERROR - Undo Refused");
}
inline QString AutoSplitStopped()
{
    return QCoreApplication::translate("split", "ERROR - Auto Split Stopped");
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

// The stock a split would need and does not find.
inline QString CurrentStockLevel(const QString& code, const QString& level)
{
    return QCoreApplication::translate("split", "Current Stock Level for %1 is %2").arg(code, level);
}

// A headline followed by a blank line and the explanation.
inline QString WithReason(const QString& headline, const QString& reason)
{
    if (reason.isEmpty())
        return headline;
    return headline + NewLine() + NewLine() + reason;
}

} // namespace split::texts
