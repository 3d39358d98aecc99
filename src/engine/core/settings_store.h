// Typed key-value settings that survive restarts, kept in SQLite in the writable directory.
#pragma once

#include <memory>
#include <string>

namespace vexa {

class SettingsStore {
public:
    /// The store in "settings.sqlite" of the writable directory, opened on first use.
    static SettingsStore* getInstance();
    /// Closes the shared store; the next getInstance() opens it again (at the current writable path).
    static void purgeSharedInstance();
    /// Makes the shared store one in memory that starts empty: every setting reads as its
    /// default and nothing is written to disk (a program that must leave no files behind).
    static void useMemoryOnly();

    /// Opens (creating if needed) a store at `path`. Null when the file cannot be opened.
    static std::unique_ptr<SettingsStore> open(const std::string& path);
    ~SettingsStore();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    // Each set is its own committed transaction: a crash after it returns never loses the value.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

private:
    struct Db;
    explicit SettingsStore(std::unique_ptr<Db> db);
    std::unique_ptr<Db> db_;
};

}  // namespace vexa
