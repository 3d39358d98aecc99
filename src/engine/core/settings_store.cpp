#include "engine/core/settings_store.h"

#include <sqlite3.h>

#include <mutex>
#include <optional>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

namespace vexa {

struct SettingsStore::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::mutex mutex;

    ~Db() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_close(handle);
    }

    /// The stored value as text, or nothing when the key is absent.
    std::optional<std::string> get(const std::string& key) {
        std::lock_guard lock(mutex);
        sqlite3_reset(select);
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<std::string> value;
        if (sqlite3_step(select) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            value = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0))) : std::string();
        }
        sqlite3_reset(select);
        return value;
    }

    void set(const std::string& key, const std::string& value) {
        std::lock_guard lock(mutex);
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(upsert) != SQLITE_DONE) log("settings: cannot store %s: %s", key.c_str(), sqlite3_errmsg(handle));
        sqlite3_reset(upsert);
    }

    void erase(const std::string& key) {
        std::lock_guard lock(mutex);
        sqlite3_reset(remove);
        sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
};

namespace {
std::unique_ptr<SettingsStore>& shared() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
std::mutex sharedMutex;
}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<Db> db) : db_(std::move(db)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path) {
    auto db = std::make_unique<Db>();
    if (sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        log("settings: cannot open %s: %s", path.c_str(), db->handle ? sqlite3_errmsg(db->handle) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(db->handle, 2000);
    char* err = nullptr;
    if (sqlite3_exec(db->handle,
                     "PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        log("settings: cannot prepare %s: %s", path.c_str(), err ? err : "?");
        sqlite3_free(err);
        return nullptr;
    }
    if (sqlite3_prepare_v2(db->handle, "SELECT value FROM settings WHERE key = ?1", -1, &db->select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db->handle,
                           "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &db->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db->handle, "DELETE FROM settings WHERE key = ?1", -1, &db->remove, nullptr) != SQLITE_OK) {
        log("settings: cannot prepare statements: %s", sqlite3_errmsg(db->handle));
        return nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(db)));
}

SettingsStore* SettingsStore::getInstance() {
    std::lock_guard lock(sharedMutex);
    auto& store = shared();
    if (!store) {
        store = open(FileUtils::getInstance()->getWritablePath() + "settings.sqlite");
        if (!store) {
            log("settings: falling back to memory; settings will not persist");
            store = open(":memory:");
        }
    }
    return store.get();
}

void SettingsStore::useMemoryOnly() {
    std::lock_guard lock(sharedMutex);
    shared() = open(":memory:");
}

void SettingsStore::purgeSharedInstance() {
    std::lock_guard lock(sharedMutex);
    shared().reset();
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    auto v = db_->get(key);
    return v ? *v == "1" || *v == "true" : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    auto v = db_->get(key);
    if (!v) return defaultValue;
    try {
        return std::stoi(*v);
    } catch (...) {
        return defaultValue;
    }
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    auto v = db_->get(key);
    if (!v) return defaultValue;
    try {
        return std::stod(*v);
    } catch (...) {
        return defaultValue;
    }
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto v = db_->get(key);
    return v ? *v : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { db_->set(key, value ? "1" : "0"); }
void SettingsStore::setIntegerForKey(const std::string& key, int value) { db_->set(key, std::to_string(value)); }
void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    db_->set(key, buf);
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { db_->set(key, value); }

bool SettingsStore::hasKey(const std::string& key) { return db_->get(key).has_value(); }
void SettingsStore::removeKey(const std::string& key) { db_->erase(key); }

}  // namespace vexa
