/*
 * Collects the fields of stock postings and sends them to the stocksplit methods on the Tryton
 * server. There are three forms: a posting for one stock code, a single pair, and a batch of
 * pairs; the last two share TrytonPair for what is sent and AnswerOf for what comes back. Each
 * Update first checks that it may send at all, then has PostedItem check the items and turn them
 * into JSON. Before the call it makes the session forget the products concerned, so later reads
 * fetch them anew. Each object is for one successful sending, which m_sent records.
 */
#include "tryton/tryton_postings.h"

#include "accounts/sdo_link.h"
#include "accounts/stock_schema.h"
#include "tryton/tryton_fields.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <vector>

using accounts::AccountsError;
using Kind = accounts::AccountsError::Kind;

namespace tryton {

namespace {

// Why a posting cannot be sent at all, whatever its items: empty when it can.
QString WhyItCannotBeSent(const TrytonSession& session, bool sent)
{
    // Asked before any item is looked at, so a read-only connection gets this reason whatever the
    // items hold.
    if (session.readOnly)
        return QCoreApplication::translate("tryton",
                                           "The company data was opened for reading only, so no posting can be made.");
    if (sent)
        return QCoreApplication::translate("tryton",
                                           "This posting has already been sent; a new adjustment needs a new posting.");
    return {};
}

// A set of named values that a caller fills through Field objects and the posting reads back by
// name. The position of a name in m_names is the key to both its field and its value.
class PostFields final : public accounts::FieldSet
{
public:
    explicit PostFields(QStringList names)
        : m_names(std::move(names))
    {}

    // Finds the name in any letter case and makes its Field object on first use. An unknown name
    // throws, so a misspelt field cannot be lost unnoticed.
    accounts::Field& Fields(const QString& name) override
    {
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_names[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The hash holds a pointer, so the Field handed out stays where it is when the hash
            // grows for another one.
            auto& field = m_fields[i];
            if (!field)
                field = std::make_unique<OwnedField<PostFields>>(*this, i, m_names[i]);
            return *field;
        }
        throw AccountsError(Kind::UnknownField,
                            QStringLiteral("A stock posting has no field called \"%1\".").arg(name));
    }

    // A field never written reads as an invalid QVariant, which the checks take as not given.
    QVariant read(int index) const { return m_values.value(index); }
    void write(int index, const QVariant& value) { m_values.insert(index, value); }
    // Unlike Fields, this wants the exact spelling of the list, and it gives an invalid value for
    // an unknown name instead of throwing.
    QVariant value(const QString& name) const
    {
        const qsizetype index = m_names.indexOf(name);
        return index < 0 ? QVariant() : m_values.value(static_cast<int>(index));
    }

private:
    QStringList m_names;
    // Each field keeps a reference to this set, so the set must not be moved or copied once a
    // field was handed out. Shared pointers are used because QHash needs values it can copy.
    QHash<int, std::shared_ptr<accounts::Field>> m_fields;
    QHash<int, QVariant> m_values;
};

// PostedItem looks the values up by these very spellings; a name changed here has to change there
// as well.
const QStringList kItemFields{QStringLiteral("STOCK_CODE"), QStringLiteral("DATE"),       QStringLiteral("TYPE"),
                              QStringLiteral("QUANTITY"),   QStringLiteral("COST_PRICE"), QStringLiteral("REFERENCE"),
                              QStringLiteral("DETAILS")};

// The items of a posting, in the order they were added, which is also the order they are sent in.
class TrytonPostItems final : public accounts::PostItems
{
public:
    accounts::FieldSet& Add() override
    {
        // Held by pointer so that the reference returned stays valid while further items are added
        // and the vector moves its elements.
        m_items.push_back(std::make_unique<PostFields>(kItemFields));
        return *m_items.back();
    }
    int Count() const override { return static_cast<int>(m_items.size()); }
    // Not range-checked: i has to be from 0 to Count() - 1.
    const PostFields& at(int i) const { return *m_items[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PostFields>> m_items;
};

// One item of a posting as our module's method takes it, checked as the store checks it; empty with the reason when
// it cannot be posted.
std::optional<QJsonObject> PostedItem(const PostFields& item, const QString& code, std::optional<int> impliedType,
                                      QString& reason)
{
    // Sets the reason and gives the empty result in one step, so no refusal can leave without its
    // text.
    const auto refused = [&reason](const QString& text) {
        reason = text;
        return std::optional<QJsonObject>();
    };
    // A pair gives the type itself: 2 for its out item, 1 for its in item, whatever TYPE holds.
    // Without that, toInt decides: "abc" clears typeOk, and 3 converts but is neither 1 nor 2, so
    // both are refused.
    bool typeOk = impliedType.has_value();
    const int type = impliedType ? *impliedType : item.value(QStringLiteral("TYPE")).toInt(&typeOk);
    if (!typeOk || (type != 1 && type != 2)) {
        return refused(QCoreApplication::translate(
                           "tryton", "The transaction type %1 for stock code %2 is neither 1 (Adjustment In) "
                                     "nor 2 (Adjustment Out).")
                           .arg(accounts::ShownValue(item.value(QStringLiteral("TYPE"))), accounts::Quoted(code)));
    }
    // The direction lies in the type and not in a sign, so 0 and -5 are refused for an Adjustment
    // Out as well.
    const std::optional<double> quantity = accounts::FiniteNumber(item.value(QStringLiteral("QUANTITY")));
    if (!quantity || *quantity <= 0) {
        return refused(
            QCoreApplication::translate("tryton", "The quantity %1 for stock code %2 is not a number above 0.")
                .arg(accounts::ShownValue(item.value(QStringLiteral("QUANTITY"))), accounts::Quoted(code)));
    }
    const QString reference = item.value(QStringLiteral("REFERENCE")).toString();
    const QString details = item.value(QStringLiteral("DETAILS")).toString();
    // Too long a text is refused and not cut. The length counts UTF-16 units, so a character
    // outside the basic plane counts as two.
    if (reference.size() > accounts::kReferenceLength) {
        return refused(QCoreApplication::translate("tryton", "The reference %1 is longer than %2 characters.")
                           .arg(accounts::Quoted(reference))
                           .arg(accounts::kReferenceLength));
    }
    if (details.size() > accounts::kDetailsLength) {
        return refused(QCoreApplication::translate("tryton", "The details %1 are longer than %2 characters.")
                           .arg(accounts::Quoted(details))
                           .arg(accounts::kDetailsLength));
    }
    // A DATE not given becomes today, while a text that cannot be read, such as "soon" or an empty
    // one, gives an invalid date and is refused.
    const QDate date = DateOfItem(item.value(QStringLiteral("DATE")));
    if (!date.isValid()) {
        return refused(QCoreApplication::translate("tryton", "The date %1 for stock code %2 is not a date.")
                           .arg(accounts::ShownValue(item.value(QStringLiteral("DATE"))), accounts::Quoted(code)));
    }
    QJsonObject posted{{QStringLiteral("code"), code},
                       {QStringLiteral("type"), type},
                       // A stock move's quantity is a float field in Tryton, sent as its clients send it.
                       {QStringLiteral("quantity"), *quantity},
                       {QStringLiteral("reference"), reference},
                       {QStringLiteral("details"), details},
                       {QStringLiteral("date"), DateValue(date)}};
    // Not given or blank leaves cost_price out of the item altogether, whereas a cost of 0 is a
    // price and is sent.
    const QVariant cost = item.value(QStringLiteral("COST_PRICE"));
    if (cost.isValid() && !(cost.typeId() == QMetaType::QString && cost.toString().trimmed().isEmpty())) {
        const std::optional<double> price = accounts::FiniteNumber(cost);
        if (!price || *price < 0) {
            return refused(QCoreApplication::translate(
                               "tryton", "The cost price %1 for stock code %2 is not a number of 0 or more.")
                               .arg(accounts::ShownValue(cost), accounts::Quoted(code)));
        }
        // Rounded to the four decimals Tryton keeps and sent as a decimal, not a float: 1.23456
        // goes as 1.2346.
        posted.insert(QStringLiteral("cost_price"), DecimalValue(accounts::RoundedDecimalText(*price, kPriceDecimals)));
    }
    return posted;
}

// A posting of one or more items that all belong to the stock code in its header, sent in a single
// call.
class TrytonStockPost final : public accounts::StockPost
{
public:
    explicit TrytonStockPost(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
        , m_header(QStringList{QStringLiteral("STOCK_CODE")})
    {}

    accounts::FieldSet& Header() override { return m_header; }
    accounts::PostItems& Items() override { return m_items; }
    QString LastError() const override { return m_lastError; }

    // Returns false with the reason in LastError. A refused posting stays unsent, so it can be
    // corrected and sent again.
    bool Update() override
    {
        // Cleared first, so that a success after an earlier refusal does not leave the old text
        // standing.
        m_lastError.clear();
        if (const QString why = WhyItCannotBeSent(*m_session, m_sent); !why.isEmpty())
            return refuse(why);
        if (m_items.Count() == 0)
            return refuse(
                QCoreApplication::translate("tryton", "The posting has no item; add an item before sending it."));

        // The header's code serves only for the comparison below. With header "AB1" an item "ab1 "
        // passes and is sent as "ab1", in its own spelling.
        const QString headerCode = m_header.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
        QJsonArray items;
        QStringList codes;
        // All items are checked before the call: one bad item refuses the whole posting and
        // nothing reaches the server.
        for (int i = 0; i < m_items.Count(); ++i) {
            const PostFields& item = m_items.at(i);
            const QString code = item.value(QStringLiteral("STOCK_CODE")).toString().trimmed();
            // Tested before the comparison, as an empty code would match an empty header.
            if (code.isEmpty())
                return refuse(QCoreApplication::translate("tryton", "The posting has no stock code."));
            if (code.compare(headerCode, Qt::CaseInsensitive) != 0) {
                return refuse(
                    QCoreApplication::translate("tryton", "The item's stock code %1 is not the header's stock code %2.")
                        .arg(accounts::Quoted(code), accounts::Quoted(headerCode)));
            }
            QString reason;
            // No implied type here, so the item's own TYPE field is read and must be 1 or 2.
            const std::optional<QJsonObject> posted = PostedItem(item, code, std::nullopt, reason);
            if (!posted)
                return refuse(reason);
            items.append(*posted);
            codes << code;
        }

        // The posting changes these products' figures whatever its answer says: nothing read before it is used
        // after it.
        for (const QString& code : codes)
            m_session->forget(code);
        // The server's refusal of the user (no Stock group, a rule of its own) is a posting refused, with its words;
        // only a server that cannot be reached or answers nonsense is a fault.
        std::optional<ServerFault> fault;
        const QJsonObject answer =
            m_session->rpc
                ->call(QStringLiteral("model.stock.move.stocksplit_post"),
                       QJsonArray{m_session->warehouse, items, m_session->rpc->context()}, &fault)
                .toObject();
        if (fault)
            return refuse(fault->message);
        // The second way of refusing: the method ran, and its answer carries the reason. The fault
        // above means that the call itself was refused.
        if (answer.contains(u"refused"))
            return refuse(answer.value(u"refused").toString());
        // Reached only when the server raised neither, so each refusal leaves the posting open for
        // another try.
        m_sent = true;
        return true;
    }

private:
    bool refuse(const QString& reason)
    {
        m_lastError = reason;
        return false;
    }

    std::shared_ptr<TrytonSession> m_session;
    PostFields m_header;
    TrytonPostItems m_items;
    QString m_lastError;
    bool m_sent = false;
};

// One pair's items, checks and reference as the module's pair methods take them.
class TrytonPair final : public accounts::PairFields
{
public:
    // Both items take the same fields as an item of a plain posting, TYPE included, though its
    // value does not decide the type here.
    TrytonPair()
        : m_out(kItemFields)
        , m_in(kItemFields)
    {}

    accounts::FieldSet& AdjustmentOut() override { return m_out; }
    accounts::FieldSet& AdjustmentIn() override { return m_in; }
    void SetReversalDetails(const QString& details) override { m_reversalDetails = details; }
    // Builds the checks anew, so the last call counts. With a factor, the Adjustment In's
    // STOCK_CODE is read at this moment and not at sending, so it must be set before.
    void SetParentChecks(const accounts::PairChecks& checks) override
    {
        m_checks = QJsonObject{{QStringLiteral("stock"), checks.stock}};
        if (!checks.splitTextField.isEmpty()) {
            m_checks.insert(QStringLiteral("field"), checks.splitTextField);
            // Two ways to check the split text. Without a factor the field must hold the given
            // text, sent as "text". With one, say "12" for child "B", "factor" and "child" are
            // sent in its place.
            if (checks.factorText.isEmpty()) {
                m_checks.insert(QStringLiteral("text"), checks.splitText);
            } else {
                // The module reads the text as the product list does: the child is the Adjustment In's code.
                m_checks.insert(QStringLiteral("factor"), checks.factorText);
                m_checks.insert(QStringLiteral("child"), m_in.value(QStringLiteral("STOCK_CODE")).toString().trimmed());
            }
        }
        if (checks.deriveCost)
            m_checks.insert(QStringLiteral("derive_cost"), true);
        // Sent only when the caller gave the figures it worked from.
        if (checks.childFigures) {
            m_checks.insert(QStringLiteral("child_figures"),
                            QJsonObject{{QStringLiteral("quantity"), checks.childFigures->inStock},
                                        {QStringLiteral("allocated"), checks.childFigures->allocated},
                                        {QStringLiteral("reorder_level"), checks.childFigures->reorderLevel}});
        }
    }
    // An empty key, the state at the start, means that no reference is asked of the module.
    void TakeReference(const QString& key) override { m_key = key; }

    // The codes of the two items, and the pair as the module takes it; empty with the reason when it cannot be sent.
    QString outCode() const { return m_out.value(QStringLiteral("STOCK_CODE")).toString().trimmed(); }
    QString inCode() const { return m_in.value(QStringLiteral("STOCK_CODE")).toString().trimmed(); }
    // Builds the JSON afresh from the current fields and changes nothing in the pair, so it can be
    // called again after a correction.
    std::optional<QJsonObject> sent(QString& reason) const
    {
        if (outCode().isEmpty() || inCode().isEmpty()) {
            reason = QCoreApplication::translate("tryton", "The posting has no stock code.");
            return std::nullopt;
        }
        // The out item is checked first, so when both are wrong the reason is that of the out
        // item.
        std::optional<QJsonObject> out = PostedItem(m_out, outCode(), 2, reason);
        if (!out)
            return std::nullopt;
        std::optional<QJsonObject> in = PostedItem(m_in, inCode(), 1, reason);
        if (!in)
            return std::nullopt;
        // Both items carry the key, so either of the two can be traced back to it.
        if (!m_key.isEmpty()) {
            out->insert(QStringLiteral("key"), m_key);
            in->insert(QStringLiteral("key"), m_key);
        }
        // The reversal details are cut to the limit, while the items' own details are refused when
        // too long. take_reference is true just when a key was set.
        QJsonObject pair{{QStringLiteral("out"), *out},
                         {QStringLiteral("in"), *in},
                         {QStringLiteral("reversal_details"), m_reversalDetails.left(accounts::kDetailsLength)},
                         {QStringLiteral("take_reference"), !m_key.isEmpty()}};
        if (!m_checks.isEmpty())
            pair.insert(QStringLiteral("checks"), m_checks);
        return pair;
    }

private:
    PostFields m_out;
    PostFields m_in;
    QString m_reversalDetails;
    QJsonObject m_checks;
    QString m_key;
};

// What the module answered for one pair.
accounts::StockPairBatch::Answer AnswerOf(const QJsonObject& answer)
{
    using Result = accounts::StockPairPost::Result;
    // Texts missing from the answer read as empty, so error and reference are empty unless the
    // module gave them.
    accounts::StockPairBatch::Answer read;
    read.error = answer.value(u"refusal").toString();
    read.reference = answer.value(u"reference").toString();
    const QString state = answer.value(u"state").toString();
    if (state == u"done") {
        read.result = Result::Done;
    } else if (state == u"reversed") {
        read.result = Result::Reversed;
    } else if (state == u"not_sent") {
        read.result = Result::NotSent;
    } else if (state == u"refused") {
        // The failed check decides the result: "gone" and "split_text" both become ProductChanged,
        // while a missing or unknown check falls through to Refused.
        const QString check = answer.value(u"check").toString();
        read.result = check == u"stock"                            ? Result::NotEnoughStock
                      : check == u"split_text" || check == u"gone" ? Result::ProductChanged
                      : check == u"child"                          ? Result::ChildChanged
                                                                   : Result::Refused;
    } else {
        // An unknown state throws instead of being taken as refused, since it does not tell
        // whether the pair was posted.
        throw AccountsError(Kind::Other, QCoreApplication::translate(
                                             "tryton", "The Tryton server answered the pair with \"%1\", which the "
                                                       "add-on does not know.")
                                             .arg(state));
    }
    return read;
}

// The pair through the module's pair method: one call, one transaction on the server.
class TrytonStockPairPost final : public accounts::StockPairPost
{
public:
    explicit TrytonStockPairPost(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    // The pair's fields are kept by TrytonPair, which the batch uses too, so both forms check and
    // send a pair alike.
    accounts::FieldSet& AdjustmentOut() override { return m_pair.AdjustmentOut(); }
    accounts::FieldSet& AdjustmentIn() override { return m_pair.AdjustmentIn(); }
    void SetReversalDetails(const QString& details) override { m_pair.SetReversalDetails(details); }
    void SetParentChecks(const accounts::PairChecks& checks) override { m_pair.SetParentChecks(checks); }
    void TakeReference(const QString& key) override { m_pair.TakeReference(key); }
    QString LastError() const override { return m_lastError; }
    QString Reference() const override { return m_reference; }

    // Sends the pair and returns what became of it, with the text in LastError. Problems found
    // before the call and refusals of the call itself come back as Refused.
    Result Update() override
    {
        m_lastError.clear();
        if (const QString why = WhyItCannotBeSent(*m_session, m_sent); !why.isEmpty())
            return refuse(why);
        QString reason;
        // Checked before anything is forgotten or sent, so a pair with a bad item costs no call.
        const std::optional<QJsonObject> pair = m_pair.sent(reason);
        if (!pair)
            return refuse(reason);

        // Both products change with a pair. Done before the call, so they are forgotten even if
        // the call throws.
        m_session->forget(m_pair.outCode());
        m_session->forget(m_pair.inCode());
        std::optional<ServerFault> fault;
        // The parts of the pair go as separate arguments in a fixed order. Without checks the
        // value is undefined, which QJsonArray stores as null, so the context keeps its place.
        const QJsonObject answer =
            m_session->rpc
                ->call(QStringLiteral("model.stock.move.stocksplit_post_pair"),
                       QJsonArray{m_session->warehouse, pair->value(u"out"), pair->value(u"in"),
                                  pair->value(u"reversal_details"), pair->value(u"take_reference"),
                                  pair->value(u"checks"), m_session->rpc->context()},
                       &fault)
                .toObject();
        if (fault)
            return refuse(fault->message);
        const accounts::StockPairBatch::Answer read = AnswerOf(answer);
        m_lastError = read.error;
        // Done and Reversed both use the object up, and a second Update is then refused. The other
        // results leave m_sent false, so the caller may change the pair and try again.
        if (read.result == Result::Done || read.result == Result::Reversed) {
            m_sent = true;
            // The module's own reference wins. If it gave none, the one the caller wrote in the
            // out item is shown: an empty answer with REFERENCE "S7" gives "S7".
            m_reference = read.reference.isEmpty() ? pair->value(u"out").toObject().value(u"reference").toString()
                                                   : read.reference;
        }
        return read.result;
    }

private:
    Result refuse(const QString& reason)
    {
        m_lastError = reason;
        return Result::Refused;
    }

    std::shared_ptr<TrytonSession> m_session;
    TrytonPair m_pair;
    QString m_lastError;
    QString m_reference;
    bool m_sent = false;
};

// Pairs through the module's batch method: one call, one transaction on the server, each pair whole or nothing.
class TrytonStockPairBatch final : public accounts::StockPairBatch
{
public:
    explicit TrytonStockPairBatch(std::shared_ptr<TrytonSession> session)
        : m_session(std::move(session))
    {}

    accounts::PairFields& Add() override
    {
        // Held by pointer for the same reason as the items: callers keep the reference while more
        // pairs are added.
        m_pairs.push_back(std::make_unique<TrytonPair>());
        return *m_pairs.back();
    }
    int Count() const override { return static_cast<int>(m_pairs.size()); }

    // Gives one answer per pair, in the order of Add. A pair that cannot be sent ends the batch,
    // but those before it are still posted.
    std::vector<Answer> Update() override
    {
        using Result = accounts::StockPairPost::Result;
        // Places that nothing is written to keep the default answer, which stands for a pair not
        // sent.
        std::vector<Answer> answers(m_pairs.size());
        const auto refuseAll = [&](const QString& reason) {
            // The first pair carries the reason; the batch ended there, so the others were not sent.
            if (!answers.empty())
                answers.front() = Answer{Result::Refused, reason, {}};
            return answers;
        };
        if (const QString why = WhyItCannotBeSent(*m_session, m_sent); !why.isEmpty())
            return refuseAll(why);
        QJsonArray pairs;
        // Say the third of five pairs has a bad quantity. The first two are sent; if both are
        // done, the third gets Refused with its reason, otherwise the default answer. The last two
        // get the default answer as well.
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            QString reason;
            const std::optional<QJsonObject> pair = m_pairs[i]->sent(reason);
            if (!pair) {
                // Only the pairs before it go: it is refused as the module would refuse it, unless the batch ended
                // before it.
                std::vector<Answer> sent = pairs.isEmpty() ? std::vector<Answer>{} : sendPairs(pairs);
                // True for no answers too, so when the very first pair is bad it is the one
                // refused, without any call.
                const bool allDone =
                    std::all_of(sent.begin(), sent.end(), [](const Answer& a) { return a.result == Result::Done; });
                sent.push_back(allDone ? Answer{Result::Refused, reason, {}} : Answer{});
                // Fills up with default answers to one per pair, as the caller matches them by
                // position.
                sent.resize(m_pairs.size());
                return sent;
            }
            pairs.append(*pair);
        }
        return sendPairs(pairs);
    }

private:
    // The array must hold the first pairs of m_pairs, in order and without gaps, because the
    // position in it is used to find the codes in m_pairs.
    std::vector<Answer> sendPairs(const QJsonArray& pairs)
    {
        using Result = accounts::StockPairPost::Result;
        // Set before the call, unlike in the single forms: whether the call is refused or throws,
        // this batch cannot be sent twice. A batch whose first pair is bad never gets here and
        // stays unsent.
        m_sent = true;
        // Goes by the array and not by m_pairs: products of pairs that are not sent do not change
        // and need not be read again.
        for (std::size_t i = 0; i < static_cast<std::size_t>(pairs.size()); ++i) {
            m_session->forget(m_pairs[i]->outCode());
            m_session->forget(m_pairs[i]->inCode());
        }
        std::optional<ServerFault> fault;
        const QJsonObject answer =
            m_session->rpc
                ->call(QStringLiteral("model.stock.move.stocksplit_post_pairs"),
                       QJsonArray{m_session->warehouse, pairs, m_session->rpc->context()}, &fault)
                .toObject();
        std::vector<Answer> answers(static_cast<std::size_t>(pairs.size()));
        if (fault) {
            // The server's refusal of the call (no Stock group) posted none of the pairs.
            if (!answers.empty())
                answers.front() = Answer{Result::Refused, fault->message, {}};
            return answers;
        }
        const QJsonArray read = answer.value(u"answers").toArray();
        // Answers are matched to pairs by position alone, so with any other count there is no
        // telling which pair an answer belongs to.
        if (read.size() != pairs.size()) {
            throw AccountsError(Kind::Other,
                                QCoreApplication::translate("tryton", "The Tryton server answered %1 of the %2 pairs "
                                                                      "sent, which the add-on cannot read.")
                                    .arg(read.size())
                                    .arg(pairs.size()));
        }
        // An unknown state in any one answer throws from here, and the answers already read are
        // lost with it.
        for (qsizetype i = 0; i < read.size(); ++i)
            answers[static_cast<std::size_t>(i)] = AnswerOf(read.at(i).toObject());
        return answers;
    }

    std::shared_ptr<TrytonSession> m_session;
    std::vector<std::unique_ptr<TrytonPair>> m_pairs;
    bool m_sent = false;
};

} // namespace

// The posting shares ownership of the session, so it can be used even after the backend that gave
// the session is gone.
std::unique_ptr<accounts::StockPost> MakeStockPost(std::shared_ptr<TrytonSession> session)
{
    return std::make_unique<TrytonStockPost>(std::move(session));
}

std::unique_ptr<accounts::StockPairPost> MakeStockPairPost(std::shared_ptr<TrytonSession> session)
{
    // A new object is needed for each pair posted, as one that was done or reversed refuses a
    // second Update.
    return std::make_unique<TrytonStockPairPost>(std::move(session));
}

std::unique_ptr<accounts::StockPairBatch> MakeStockPairBatch(std::shared_ptr<TrytonSession> session)
{
    // For many pairs in one call; the answers come from Update itself, as a batch has no
    // LastError.
    return std::make_unique<TrytonStockPairBatch>(std::move(session));
}

} // namespace tryton
