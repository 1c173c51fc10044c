// The dry run's plan is written a buffer at a time; what it writes must be the document QJsonDocument would print.

#include "cli/json_output.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using split::PlanRow;

// What the streamed form must equal: the whole document built and printed by Qt.
std::string PrintedByQt(QJsonObject object, const std::vector<PlanRow>& plan)
{
    QJsonArray array;
    for (const PlanRow& row : plan)
        array.append(cli::json::PlanObject(row));
    object.insert(QStringLiteral("plan"), array);
    std::ostringstream out;
    cli::json::Print(out, object);
    return out.str();
}

std::string Streamed(const QJsonObject& object, const std::vector<PlanRow>& plan)
{
    std::ostringstream out;
    cli::json::PrintWithPlan(out, object, plan);
    return out.str();
}

// Every character JSON or UTF-8 treats apart: each control character, the quote and backslash, DEL, letters of two,
// three and four bytes, and halves of surrogate pairs alone, at the end, before a letter and after one.
std::vector<QString> AwkwardCodes()
{
    std::vector<QString> codes{QStringLiteral("BOX6"),          QString(),
                               QStringLiteral("A\"B\\C/D\x7f"), QStringLiteral("Größe-ÆØÅ"),
                               QStringLiteral("箱-€"),          QStringLiteral("😀X\U0001F4E6")};
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    codes.push_back(controls);
    codes.push_back(QStringLiteral("A") + QChar(0xd83d));
    codes.push_back(QString(QChar(0xd83d)) + QStringLiteral("A"));
    codes.push_back(QString(QChar(0xde00)) + QStringLiteral("B"));
    codes.push_back(QStringLiteral("C") + QChar(0xde00) + QChar(0xd83d));
    return codes;
}

TEST(JsonPlanOutput, IsTheDocumentQtWouldPrint)
{
    std::vector<PlanRow> awkward;
    const std::vector<QString> codes = AwkwardCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        awkward.emplace_back(codes[i], static_cast<qint32>(i), codes[codes.size() - 1 - i], -static_cast<qint32>(i),
                             std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                             i % 2 == 0 ? std::optional<qint32>(static_cast<qint32>(i + 1)) : std::nullopt);
    }
    awkward.emplace_back(QStringLiteral("P"), std::numeric_limits<qint32>::max(), QStringLiteral("C"),
                         std::numeric_limits<qint32>::min(), 0, -1, std::numeric_limits<qint32>::max());
    // More rows than one buffer holds.
    std::vector<PlanRow> many;
    for (qint32 i = 0; i < 5000; ++i)
        many.emplace_back(QStringLiteral("PARENT%1").arg(i), i % 7 + 1, QStringLiteral("CHILD%1").arg(i), 12 * i, -i,
                          11 * i, i % 3 == 0 ? std::optional<qint32>(i + 2) : std::nullopt, i % 3);

    const QJsonObject result{
        {QStringLiteral("count"), 3},
        {QStringLiteral("log"), QJsonArray{}},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Auto Split")},
                                {QStringLiteral("text"), QStringLiteral("Two\r\nlines \"quoted\"")},
                                {QStringLiteral("icon"), QStringLiteral("information")}}}},
        {QStringLiteral("status"), QStringLiteral("3 Products would be split")},
    };
    const struct Case
    {
        const char* name;
        QJsonObject object;
        std::vector<PlanRow> plan;
    } cases[] = {
        {"awkward codes and numbers", result, awkward},
        {"many rows", result, many},
        {"no rows", result, {}},
        {"nothing else", QJsonObject{}, awkward},
        {"members after the plan only", QJsonObject{{QStringLiteral("zebra"), 1.5}}, awkward},
        {"members before the plan only",
         QJsonObject{{QStringLiteral("a"), QJsonValue::Null}, {QStringLiteral("b"), true}},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Streamed(c.object, c.plan), PrintedByQt(c.object, c.plan)) << c.name;
}

} // namespace
