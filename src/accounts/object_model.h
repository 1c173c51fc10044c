#pragma once

#include "accounts/accounts_error.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The accounts package's automation objects as the add-on uses them: a work space that creates stock record and
// stock posting objects, each with fields read and written by name. The embedded store implements them; another
// backend can stand in its place. Objects are created per operation and live only as long as it.
namespace accounts {

class SdoObject
{
public:
    virtual ~SdoObject() = default;
};

// One named field of an object. The reference stays valid as long as its object; reading it again costs no name
// look-up, so a loop obtains the field once and reads it per record.
class Field
{
public:
    virtual ~Field() = default;
    virtual const QString& Name() const = 0;
    virtual QVariant Value() const = 0;
    virtual void SetValue(const QVariant& value) = 0;

    // The value of a text field as UTF-8, for a loop over many records that would otherwise turn every field it reads
    // into a QVariant and a QString and back. The view lasts until the object next moves or finds, as long as only
    // fields obtained before that move are read meanwhile (a field new to the object may make it read the record
    // afresh). An object that holds no UTF-8 of its own writes it into scratch and views that.
    virtual std::string_view Utf8(std::string& scratch) const
    {
        scratch = Value().toString().toStdString();
        return scratch;
    }
    // The value of a number field as Value().toDouble() gives it (0 for no value), without a QVariant in between.
    virtual double NumberValue() const { return Value().toDouble(); }
    // Writes a text value given as UTF-8, as SetValue with its QString would.
    virtual void SetUtf8(std::string_view text)
    {
        SetValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
};

// A field bag for posting headers and items: any field the object knows, by name.
class FieldSet
{
public:
    virtual ~FieldSet() = default;
    // Throws AccountsError(UnknownField) for a name the object does not have.
    virtual Field& Fields(const QString& name) = 0;
    QVariant Value(const QString& name) { return Fields(name).Value(); }
    void SetValue(const QString& name, const QVariant& value) { Fields(name).SetValue(value); }
};

// The stock records of the company, walked in record-number order (the order in which they were added).
// Fields: STOCK_CODE, DESCRIPTION, CUSTOM_1, CUSTOM_2, CUSTOM_3, QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL,
// LAST_PURCHASE_PRICE, ITEM_TYPE, INACTIVE. Before the first move or find, reading a field gives an empty value.
class StockRecord : public SdoObject, public FieldSet
{
public:
    // The number of stock records now.
    virtual int Count() = 0;
    // Moves to the first / next record; false when there is none.
    virtual bool MoveFirst() = 0;
    virtual bool MoveNext() = 0;
    // Finds the first record (in record-number order) whose fields match the values written since the last move or
    // find; text fields match without regard to letter case, as the package's look-up does. With partial true a
    // written text matches any value that starts with it. True when found: the record is then the current one.
    // When not found the current record is unchanged. The written values are cleared either way. Writing a field
    // does not change what reading it gives (the current record's value). Find with nothing written throws
    // AccountsError(Usage): matching every record would silently pick the first one.
    // A record deleted by another program while it is the current one reads as empty values; MoveNext then goes on
    // with the record after it.
    virtual bool Find(bool partial) = 0;
};

// One stock posting: a header and its items, sent with Update.
// Header fields: STOCK_CODE. Item fields: STOCK_CODE, DATE, TYPE (1 Adjustment In, 2 Adjustment Out), QUANTITY,
// COST_PRICE, REFERENCE, DETAILS.
class PostItems
{
public:
    virtual ~PostItems() = default;
    virtual FieldSet& Add() = 0;
    virtual int Count() const = 0;
};

class StockPost : public SdoObject
{
public:
    virtual FieldSet& Header() = 0;
    virtual PostItems& Items() = 0;
    // Sends the posting. True when the package accepted it; false when it refused it, with the reason in
    // LastError(). A fault of the component itself throws AccountsError. A posting is sent once: a second Update
    // after an accepted one is refused, so a repeated call cannot post the stock twice.
    virtual bool Update() = 0;
    virtual QString LastError() const = 0;
};

// What a package that checks pairs itself (Connection::SdoChecksPairs) checks of the parent inside the pair's own
// transaction, with the parent locked, before it posts anything.
struct PairChecks
{
    // Its stock covers the Adjustment Out.
    bool stock = false;
    // Its split text in this field (CUSTOM_1, CUSTOM_2 or CUSTOM_3; empty for no such check) is still splitText; or,
    // with a factorText, still gives this factor and the pair's child as the product list reads split texts.
    QString splitTextField;
    QString splitText;
    QString factorText;
    // The child's figures the pair was worked out on (QTY_IN_STOCK, QTY_ALLOCATED, QTY_REORDER_LEVEL), to be the same
    // still: the pair is refused with ChildChanged otherwise.
    struct Figures
    {
        double inStock = 0;
        double allocated = 0;
        double reorderLevel = 0;
    };
    std::optional<Figures> childFigures;
    // The Adjustment In's cost price (its COST_PRICE left empty) is the child's share of the parent's cost price at
    // the moment of posting, with the package's price decimals.
    bool deriveCost = false;
};

// The two items of a split pair: the Adjustment Out of the parent and the Adjustment In of the child, with the fields
// of a StockPost item; their TYPE is implied.
class PairFields
{
public:
    virtual ~PairFields() = default;
    virtual FieldSet& AdjustmentOut() = 0;
    virtual FieldSet& AdjustmentIn() = 0;
    virtual void SetReversalDetails(const QString& details) = 0;
    // For a package that checks pairs; another ignores them.
    virtual void SetParentChecks(const PairChecks& checks) { (void)checks; }
    // For a package that checks pairs and keeps the split numbers (Connection::SdoTakesSplitNumbers): the pair's
    // reference is the company's next, taken inside the pair's own posting once the pair is sure to be posted, and
    // the items' REFERENCE is not read. key names the pair for good (no other pair has it), so that
    // Connection::SdoReferenceOfPair tells afterwards whether, and under which reference, it was posted, also when
    // its answer never came.
    virtual void TakeReference(const QString& key) { (void)key; }
};

// A split pair sent as one posting, for a package that takes one (Connection::SdoPostsPairs): the Adjustment Out of
// the parent and the Adjustment In of the child, or, when the package refuses the In, the Out and its reversal (an
// Adjustment In of the parent under the same reference, at the price it went out at), all of it or nothing.
class StockPairPost : public SdoObject, public PairFields
{
public:
    // NotEnoughStock, ProductChanged and ChildChanged: refused, nothing posted, by the checks of SetParentChecks.
    // NotSent: a pair of a batch after the one that ended it.
    enum class Result { Done, Reversed, Refused, NotEnoughStock, ProductChanged, ChildChanged, NotSent };
    // Sends the pair: Done, Reversed (the In refused, the Out reversed), Refused, NotEnoughStock or ProductChanged
    // (nothing posted), with the package's reason in LastError(). A fault of the component throws AccountsError; the
    // pair is then posted whole or not at all, which only the postings can tell.
    virtual Result Update() = 0;
    virtual QString LastError() const = 0;
    // The reference the pair was posted under, once posted.
    virtual QString Reference() const { return {}; }
};

// Several split pairs sent at once, for a package that checks pairs (Connection::SdoChecksPairs): each posted as a
// StockPairPost posts it, whole or not at all with its own checks, in the order they were added. The first pair that
// does not end Done ends the batch, and the pairs after it are NotSent, as a run would stop there.
class StockPairBatch : public SdoObject
{
public:
    struct Answer
    {
        StockPairPost::Result result = StockPairPost::Result::NotSent;
        QString error;
        QString reference;
    };
    // A new pair at the end of the batch.
    virtual PairFields& Add() = 0;
    virtual int Count() const = 0;
    // Sends the batch, once: an answer per pair, in their order. A fault of the component throws AccountsError; each
    // pair is then posted whole or not at all, which only the postings can tell.
    virtual std::vector<Answer> Update() = 0;
};

// The stock postings of the company, read-only: every Adjustment In and Out, walked in transaction-number order (the
// order in which they were posted). Fields: TRAN_NUMBER, STOCK_CODE, TYPE (1 Adjustment In, 2 Adjustment Out), DATE,
// QUANTITY, COST_PRICE (for an Adjustment Out the item's last purchase price when it went out, which the package
// records itself; empty in Adjustment Outs posted before it did), REFERENCE, DETAILS, USER_NAME, POSTED_AT (when the
// package recorded it: ISO 8601, UTC, with milliseconds). Writing a field only gives a value to look for; nothing is
// ever changed through this object. Before the first move or find, reading a field gives an empty value.
class StockTran : public SdoObject, public FieldSet
{
public:
    // The number of postings now.
    virtual int Count() = 0;
    // Moves to the first / next posting; false when there is none.
    virtual bool MoveFirst() = 0;
    virtual bool MoveNext() = 0;
    // Moves to the last / previous posting, so a reader can start from the newest; false when there is none (before
    // the first posting the first stays the current one).
    virtual bool MoveLast() = 0;
    virtual bool MovePrevious() = 0;
    // Finds the first posting (in transaction-number order) whose fields match the values written since the last
    // move or find, as StockRecord::Find does: texts without regard to letter case, numbers exactly, and with partial
    // true a written text matches any value that starts with it. The written values are cleared either way, and
    // Find with nothing written throws AccountsError(Usage).
    virtual bool Find(bool partial) = 0;
    // Finds the next posting after the current one that matches what the last Find looked for; false when there is
    // none (the current posting is then unchanged). Throws AccountsError(Usage) before any Find.
    virtual bool FindNext() = 0;
};

class WorkSpace
{
public:
    virtual ~WorkSpace() = default;

    // "StockRecord", "StockPost" or "StockTran" (and "StockPairPost" where the connection posts pairs, and
    // "StockPairBatch" where it checks them); any other name throws AccountsError(Usage).
    virtual std::unique_ptr<SdoObject> CreateObject(const QString& name) = 0;

    // CreateObject, typed: ws.CreateObject<StockRecord>(u"StockRecord"_s).
    template <class T> std::unique_ptr<T> CreateObject(const QString& name)
    {
        std::unique_ptr<SdoObject> object = CreateObject(name);
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw AccountsError(AccountsError::Kind::Usage,
                            QStringLiteral("The object \"%1\" is not of the kind asked for.").arg(name));
    }

    std::unique_ptr<StockRecord> CreateStockRecord()
    {
        return CreateObject<StockRecord>(QStringLiteral("StockRecord"));
    }
    std::unique_ptr<StockPost> CreateStockPost() { return CreateObject<StockPost>(QStringLiteral("StockPost")); }
    std::unique_ptr<StockTran> CreateStockTran() { return CreateObject<StockTran>(QStringLiteral("StockTran")); }
    std::unique_ptr<StockPairPost> CreateStockPairPost()
    {
        return CreateObject<StockPairPost>(QStringLiteral("StockPairPost"));
    }
    std::unique_ptr<StockPairBatch> CreateStockPairBatch()
    {
        return CreateObject<StockPairBatch>(QStringLiteral("StockPairBatch"));
    }
};

} // namespace accounts
