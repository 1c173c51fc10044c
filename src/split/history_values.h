#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace split {

// The beginning of an undo's details: "Undo of SPLIT042 18/12/2026".
const QString& UndoPrefix();
// The date of a posting's DATE value: a date and time, a date, or their ISO 8601 text.
QDate DateOf(const QVariant& value);
// A posting's number, or nothing when the value is empty or not a number.
std::optional<double> NumberOf(const QVariant& value);

} // namespace split
