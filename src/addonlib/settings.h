#pragma once

#include <QString>

// Named settings and the per-company option values, kept in the user's settings store (organisation "Brevane",
// application "Stock Split": the registry on Windows, $XDG_CONFIG_HOME on Linux). Every write is flushed and checked
// at once, so a value survives a crash right after it.
namespace addonlib {

QString ReadSetting(const QString& name, const QString& defaultValue);
// False when the value could not be stored.
bool WriteSetting(const QString& name, const QString& value);

// Loads the option values stored for the current data path into Lib().OptionValues. False when none are stored, in
// which case every option is left empty. The two texts are reserved and passed empty.
bool LoadOptionValues(const QString& reserved1 = {}, const QString& reserved2 = {});
// Stores all option values for the current data path. False when they could not be stored. The text is reserved and
// passed empty.
bool SaveOptionValues(const QString& reserved = {});

// The value of one option as it is stored now for the current data path (another program on the same company may
// have changed it since it was loaded), or the fallback when none is stored.
QString ReadStoredOptionValue(int index, const QString& fallback);

// True when option values are stored for the path (exact text, letter case counts).
bool HasOptionValues(const QString& dataPath);

} // namespace addonlib
