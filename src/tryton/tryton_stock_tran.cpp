/*
 * Presents finished stock moves that carry a reference as a cursor of postings, ordered by move
 * id. The cursor steps and look-ups load their rows through page(), which fills a buffer from the
 * server and stands on its first row; stepping uses that buffer while it can and otherwise asks
 * for ids beyond the current one. Reading a field gives the current row's value, while writing one
 * only collects a search value, which Find turns into a domain and every fresh page clears.
 * FindNext repeats the domain of the last Find from the current id onwards, so a Find has to come
 * first.
 */
#include "tryton/tryton_stock_tran.h"

#include "accounts/sdo_link.h"
#include "tryton/tryton_fields.h"

#include <QJsonObject>

#include <array>
#include <vector>

using accounts::AccountsError;
using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// These numbers index the names in kTranFields, the values of a TranRow, the field objects and the
// bits of m_written. A new entry must stand at the same place in the name list, and the arrays of
// 10 must grow with it.
enum TranField : int {
    kTranNumber = 0,
    kTranCode,
    kTranType,
    kTranDate,
    kTranQuantity,
    kTranCostPrice,
    kTranReference,
    kTranDetails,
    kTranUser,
    kTranPostedAt
};
const QStringList kTranFields{QStringLiteral("TRAN_NUMBER"), QStringLiteral("STOCK_CODE"), QStringLiteral("TYPE"),
                              QStringLiteral("DATE"),        QStringLiteral("QUANTITY"),   QStringLiteral("COST_PRICE"),
                              QStringLiteral("REFERENCE"),   QStringLiteral("DETAILS"),    QStringLiteral("USER_NAME"),
                              QStringLiteral("POSTED_AT")};

// The id is kept as an integer beside the values because the paging clauses compare against it.
struct TranRow
{
    qint64 id = 0;
    std::array<QVariant, 10> values;
};

class TrytonStockTran final : public accounts::StockTran
{
public:
    explicit TrytonStockTran(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    // Finds the field by name, letter case aside, and makes its object at the first request. The
    // object is then kept, so the returned reference holds for as long as this posting object
    // lives.
    accounts::Field& Fields(const QString& name) override
    {
        for (int i = 0; i < kTranFields.size(); ++i) {
            if (kTranFields[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            auto& field = m_fields[static_cast<size_t>(i)];
            if (!field)
                field = std::make_unique<OwnedField<TrytonStockTran>>(*this, i, kTranFields[i]);
            return *field;
        }
        throw AccountsError(Kind::UnknownField,
                            QStringLiteral("A stock posting has no field called \"%1\".").arg(name));
    }

    // Asks the server each time and counts all postings of the base domain, whatever Find last
    // looked for. The current posting and the written values stay as they are.
    int Count() override
    {
        return m_session->rpc
            ->model(QStringLiteral("stock.move"), QStringLiteral("search_count"), QJsonArray{baseDomain()})
            .toInt();
    }

    bool MoveFirst() override { return page(baseDomain(), true, 0); }
    // Reads in descending order, so the first row of the page is the newest posting and the rest
    // of the buffer serves MovePrevious.
    bool MoveLast() override { return page(baseDomain(), false, 0); }

    // Without a current posting this starts at the oldest one. At the end it returns false and
    // stays on the last posting.
    bool MoveNext() override
    {
        clearWritten();
        if (!m_current)
            return MoveFirst();
        if (m_walking && m_ascending && m_position + 1 < m_rows.size())
            return at(m_position + 1);
        // In a page read newest first, the next posting lies one place back: with ids 9, 8, 7 and
        // the cursor on 8, the step goes from position 1 to position 0, which is 9. From 9 the
        // buffer has nothing newer, and ids above 9 are asked for.
        if (m_walking && !m_ascending && m_position > 0)
            return at(m_position - 1);
        QJsonArray domain = baseDomain();
        domain.append(Clause(QStringLiteral("id"), QStringLiteral(">"), m_current->id));
        return page(domain, true, 0, true);
    }

    // The mirror of MoveNext. If an ascending page begins with id 101 and the cursor is on it, ids
    // below 101 are read newest first, so the posting just before it comes first.
    bool MovePrevious() override
    {
        clearWritten();
        if (!m_current)
            return MoveLast();
        if (m_walking && !m_ascending && m_position + 1 < m_rows.size())
            return at(m_position + 1);
        if (m_walking && m_ascending && m_position > 0)
            return at(m_position - 1);
        QJsonArray domain = baseDomain();
        domain.append(Clause(QStringLiteral("id"), QStringLiteral("<"), m_current->id));
        return page(domain, false, 0, true);
    }

    // Looks for the oldest posting that matches all the written fields, as the clauses of a domain
    // are joined by "and". With no match there is no current posting afterwards. The partial flag
    // affects text fields only.
    bool Find(bool partial) override
    {
        if (m_written == 0) {
            throw AccountsError(Kind::Usage, QStringLiteral("A stock posting look-up needs a field to look for; "
                                                            "write one before Find."));
        }
        QJsonArray domain = baseDomain();
        for (int i = 0; i < static_cast<int>(m_writtenValues.size()); ++i) {
            if (m_written & Bit(i))
                domain.append(clauseFor(i, m_writtenValues[static_cast<size_t>(i)], partial));
        }
        // The clauses already hold the values, so clearing here loses nothing, and the next Find
        // starts from a clean set.
        clearWritten();
        m_findDomain = domain;
        m_hasFind = true;
        // Reads a single row and marks it as not walking, because its neighbours in the base
        // domain are not in the buffer.
        return page(domain, true, 1, false, false);
    }

    bool FindNext() override
    {
        if (!m_hasFind)
            throw AccountsError(Kind::Usage, QStringLiteral("FindNext needs a Find before it."));
        // After a Find without a match there is no id to continue from, so the answer is simply
        // false.
        if (!m_current)
            return false;
        QJsonArray domain = m_findDomain;
        // Continues from wherever the cursor stands now, so a MoveNext between Find and FindNext
        // shifts the starting point. When no further match exists, the current posting stays.
        domain.append(Clause(QStringLiteral("id"), QStringLiteral(">"), m_current->id));
        return page(domain, true, 1, true, false);
    }

    // Gives the stored value of the current posting, never a value just written; without a current
    // posting the result is an invalid QVariant.
    QVariant read(int index) const { return m_current ? m_current->values[static_cast<size_t>(index)] : QVariant(); }
    // Nothing goes to the server. The bit records that the field was written, so even an empty
    // value counts as a search condition.
    void write(int index, const QVariant& value)
    {
        m_writtenValues[static_cast<size_t>(index)] = value;
        m_written |= Bit(index);
    }

private:
    // The conditions that make a move a posting here. The reference is tested against both null
    // and empty text, and moves in any state but done are left out.
    QJsonArray baseDomain() const
    {
        return QJsonArray{Clause(QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QJsonValue()),
                          Clause(QStringLiteral("stocksplit_reference"), QStringLiteral("!="), QString()),
                          Clause(QStringLiteral("state"), QStringLiteral("="), QStringLiteral("done"))};
    }

    QJsonArray clauseFor(int index, const QVariant& value, bool partial) const
    {
        const auto text = [&](const char* field) {
            return Clause(QString::fromLatin1(field), QStringLiteral("ilike"),
                          LikePattern(value.toString().trimmed(), partial));
        };
        switch (index) {
        case kTranNumber:
            return Clause(QStringLiteral("id"), QStringLiteral("="), value.toLongLong());
        case kTranCode:
            return text("product.code");
        // Follows the same sense as rowOf(): type 1 comes out of the lostFound location and type 2
        // goes into it. Any value other than 1 is searched as type 2.
        case kTranType:
            return value.toInt() == 1
                       ? Clause(QStringLiteral("from_location"), QStringLiteral("="), m_session->lostFound)
                       : Clause(QStringLiteral("to_location"), QStringLiteral("="), m_session->lostFound);
        case kTranDate:
            return Clause(QStringLiteral("effective_date"), QStringLiteral("="), DateValue(DateOfItem(value)));
        case kTranQuantity:
            return Clause(QStringLiteral("quantity"), QStringLiteral("="), value.toDouble());
        // The price is compared as a Decimal with kPriceDecimals places, so that binary noise in
        // the double does not spoil an equality test. The quantity above goes as a plain JSON
        // number.
        case kTranCostPrice:
            return Clause(QStringLiteral("unit_price"), QStringLiteral("="),
                          DecimalValue(accounts::RoundedDecimalText(value.toDouble(), kPriceDecimals)));
        case kTranReference:
            return text("stocksplit_reference");
        case kTranDetails:
            return text("stocksplit_details");
        case kTranUser:
            return text("create_uid.login");
        default:
            throw AccountsError(Kind::Usage,
                                QStringLiteral("A Tryton stock posting cannot be looked up by when it was posted."));
        }
    }

    // Reads a page of the domain, oldest first or newest first, and stands on its first row. With keepCurrent a
    // page with nothing in it leaves the current posting as it was.
    bool page(const QJsonArray& domain, bool ascending, int limit, bool keepCurrent = false, bool walking = true)
    {
        clearWritten();
        const QJsonArray order{
            QJsonArray{QStringLiteral("id"), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")}};
        const QJsonArray fields{QStringLiteral("id"),
                                QStringLiteral("product.code"),
                                QStringLiteral("from_location"),
                                QStringLiteral("to_location"),
                                QStringLiteral("effective_date"),
                                QStringLiteral("quantity"),
                                QStringLiteral("unit_price"),
                                QStringLiteral("stocksplit_reference"),
                                QStringLiteral("stocksplit_details"),
                                QStringLiteral("create_uid.login"),
                                QStringLiteral("create_date")};
        // The offset is 0 because paging goes by id clauses instead; postings added meanwhile
        // therefore cannot shift the rows of a later page. A limit of 0 means kPageSize. Turning
        // active_test off keeps Tryton from leaving out inactive records.
        const QJsonArray records = m_session->rpc
                                       ->model(QStringLiteral("stock.move"), QStringLiteral("search_read"),
                                               QJsonArray{domain, 0, limit > 0 ? limit : kPageSize, order, fields},
                                               QJsonObject{{QStringLiteral("active_test"), false}})
                                       .toArray();
        if (records.isEmpty()) {
            if (!keepCurrent) {
                // The rows and the pointer into them are dropped together, or m_current would
                // point at freed rows.
                m_rows.clear();
                m_current = nullptr;
            }
            return false;
        }
        // Built aside first, so that an exception while converting leaves the old page and cursor
        // whole. Once the new rows have moved in, m_current is stale until at(0) sets it.
        std::vector<TranRow> rows;
        rows.reserve(static_cast<size_t>(records.size()));
        for (const QJsonValue& value : records)
            rows.push_back(rowOf(value.toObject()));
        m_rows = std::move(rows);
        m_ascending = ascending;
        m_walking = walking;
        return at(0);
    }

    // The position must lie within m_rows; there is no check here, and callers test it first.
    bool at(size_t position)
    {
        m_position = position;
        m_current = &m_rows[position];
        return true;
    }

    TranRow rowOf(const QJsonObject& record) const
    {
        TranRow row;
        row.id = record.value(u"id").toInteger();
        const bool in = record.value(u"to_location").toInteger() != m_session->lostFound;
        // Sent in UTC and turned to local time for the time of day only. A move with effective
        // date 5 March, recorded at 22:30 UTC in a zone two hours ahead, shows 5 March 00:30: the
        // day does not roll over.
        const QDateTime posted = DateTimeOf(record.value(u"create_date"));
        const QDate day = DateOf(record.value(u"effective_date"));
        row.values[kTranNumber] = QVariant::fromValue<qlonglong>(row.id);
        // Fields read through a relation come back in a nested object whose key ends in a dot, so
        // "product.code" is found under "product." and then "code".
        row.values[kTranCode] = record.value(u"product.").toObject().value(u"code").toString();
        row.values[kTranType] = in ? 1 : 2;
        // Tryton keeps the day of a move; the time of day is when the server recorded it.
        row.values[kTranDate] = accounts::IsoDateTimeText(QDateTime(day, posted.toLocalTime().time()), false);
        row.values[kTranQuantity] = NumberOf(record.value(u"quantity"));
        // A move without a price keeps an invalid QVariant here, which callers can tell from a
        // real price of 0; NumberOf() alone would make both 0.
        const QJsonValue price = record.value(u"unit_price");
        if (!price.isNull() && !price.isUndefined())
            row.values[kTranCostPrice] = NumberOf(price);
        row.values[kTranReference] = TextOf(record.value(u"stocksplit_reference"));
        row.values[kTranDetails] = TextOf(record.value(u"stocksplit_details"));
        row.values[kTranUser] = record.value(u"create_uid.").toObject().value(u"login").toString();
        row.values[kTranPostedAt] = accounts::IsoDateTimeText(posted, true);
        return row;
    }

    // Runs on steps and page reads, so search values written before a move cannot slip into a
    // later Find.
    void clearWritten()
    {
        m_written = 0;
        for (QVariant& value : m_writtenValues)
            value.clear();
    }

    std::shared_ptr<TrytonSession> m_session;
    std::array<std::unique_ptr<accounts::Field>, 10> m_fields;
    // One bit for each TranField, set by write().
    std::uint32_t m_written = 0;
    std::array<QVariant, 10> m_writtenValues;
    std::vector<TranRow> m_rows;
    bool m_ascending = true;
    // True when m_rows is an unbroken run of the base domain, which is what lets MoveNext and
    // MovePrevious step inside it.
    bool m_walking = false;
    size_t m_position = 0;
    // Points into m_rows, so it must be set again whenever that vector is replaced; null means no
    // current posting.
    const TranRow* m_current = nullptr;
    QJsonArray m_findDomain;
    bool m_hasFind = false;
};

} // namespace

// The new object stands on no posting and has asked the server nothing yet. It shares ownership of
// the session, which therefore lives at least as long as the object does.
std::unique_ptr<accounts::StockTran> MakeStockTran(std::shared_ptr<TrytonSession> session)
{
    return std::make_unique<TrytonStockTran>(std::move(session));
}

} // namespace tryton
