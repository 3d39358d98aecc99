// Typed key-value settings: kept in SQLite in the writable directory, so they survive restarts, or
// in memory where a program needs none on disk.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vexa {

class SettingsStore {
public:
    /// Where a store keeps its values as text. Each call is safe from any thread.
    class Backend {
    public:
        virtual ~Backend() = default;
        /// The stored value, or nothing when the key is absent.
        virtual std::optional<std::string> get(const std::string& key) = 0;
        virtual void set(const std::string& key, const std::string& value) = 0;
        virtual void erase(const std::string& key) = 0;
        /// Gives the space of removed values back; a store in memory has nothing to do.
        virtual void compact() {}
    };

    /// The program's shared store, opened on first use: "settings.sqlite" of the writable
    /// directory, or one in memory in a program linked with the in-memory shared store (the chart
    /// tool, which reads no setting a chart depends on and must leave no files behind).
    static SettingsStore* getInstance();
    /// Closes the shared store; the next getInstance() opens it again (at the current writable path).
    static void purgeSharedInstance();
    /// Makes the shared store one in memory that starts empty: every setting reads as its
    /// default and nothing is written to disk (a program that must leave no files behind).
    static void useMemoryOnly();

    /// Opens (creating if needed) an SQLite store at `path`. Null when the file cannot be opened.
    static std::unique_ptr<SettingsStore> open(const std::string& path);
    /// A store in memory that starts empty.
    static std::unique_ptr<SettingsStore> inMemory();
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
    /// Shrinks the file to the values it still holds (after a large value was removed); slow on
    /// a large file, so only for a rare clean-up.
    void compact();

private:
    /// What getInstance() opens. Defined once per program, by the shared-store library it links
    /// (settings_store_sqlite.cpp or settings_store_in_memory.cpp; src/engine/CMakeLists.txt).
    static std::unique_ptr<SettingsStore> openShared();

    explicit SettingsStore(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend_;
};

}  // namespace vexa
