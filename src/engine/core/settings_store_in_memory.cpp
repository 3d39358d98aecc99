// The shared settings store of a program that keeps no settings on disk (the chart tool): it
// starts empty, so every setting reads as its default. Linking this instead of
// settings_store_sqlite.cpp keeps SQLite out of the program.
#include "engine/core/settings_store.h"

namespace vexa {

std::unique_ptr<SettingsStore> SettingsStore::openShared() { return inMemory(); }

}  // namespace vexa
