#pragma once

#include "addonlib/option_values.h"

#include <QString>

// Named settings and the per-company option values, kept in the user's settings store (organisation "Brevane",
// application "Stock Split": the registry on Windows, $XDG_CONFIG_HOME on Linux). Every write is flushed and checked
// at once, so a value survives a crash right after it.
//
// Several programs may work on one company at once (the program, stocksplit-cli). Each writes only what it changed
// itself, so the others' changes survive; the split sequence number (Option::SplitNumber) is never written with the
// other options but alone, by whoever takes a number (see StoreOptionValue).
namespace addonlib {

QString ReadSetting(const QString& name, const QString& defaultValue);
// False when the value could not be stored.
bool WriteSetting(const QString& name, const QString& value);

struct CompanyContext;

// Loads the option values stored for the company's data path into its OptionValues. False when none are stored, in
// which case every option is left empty. The two texts are reserved and passed empty.
bool LoadOptionValues(CompanyContext& company, const QString& reserved1 = {}, const QString& reserved2 = {});
// Stores the company's option values that this program changed since it loaded or last stored them, never the split
// number. False when they could not be stored. The text is reserved and passed empty.
bool SaveOptionValues(CompanyContext& company, const QString& reserved = {});

// The value of one option as it is stored now for the company's data path (another program on the same company may
// have changed it since it was loaded), or the fallback when none is stored. When the settings cannot be read, the
// fallback is returned and the error text (if asked for) says why; it is empty otherwise.
QString ReadStoredOptionValue(const CompanyContext& company, Option option, const QString& fallback,
                              QString* error = nullptr);
// Stores one option alone for the company's data path and checks that it reached the settings file; the other
// options stay as they are stored, whoever stored them. False, with the reason in the error text, when it could not be
// stored. Callers that read, change and store a value others change too hold a CompanyLock around the three steps.
bool StoreOptionValue(CompanyContext& company, Option option, const QString& value, QString* error = nullptr);

// The split number as this user's programs last stored it from the company's own number (beside option 6, which the
// user may also set by hand), or empty when they never did. The error text as for ReadStoredOptionValue.
QString ReadSplitNumberTaken(const CompanyContext& company, QString* error = nullptr);
// Stores option 6 and the number taken from the company, in one write. False with the reason as StoreOptionValue.
bool StoreSplitNumberTaken(CompanyContext& company, const QString& value, QString* error = nullptr);

// True when option values are stored for the path (exact text, letter case counts).
bool HasOptionValues(const QString& dataPath);

// The settings file, for messages.
QString SettingsFilePath();

} // namespace addonlib
