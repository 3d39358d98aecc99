#include "engine/core/settings_store.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace vexa {

namespace {

class MemoryBackend final : public SettingsStore::Backend {
public:
    std::optional<std::string> get(const std::string& key) override {
        std::lock_guard lock(mutex_);
        const auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mutex_);
        values_[key] = value;
    }
    void erase(const std::string& key) override {
        std::lock_guard lock(mutex_);
        values_.erase(key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

std::unique_ptr<SettingsStore>& shared() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}
std::mutex sharedMutex;

}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<MemoryBackend>()));
}

SettingsStore* SettingsStore::getInstance() {
    std::lock_guard lock(sharedMutex);
    auto& store = shared();
    if (!store) store = openShared();
    return store.get();
}

void SettingsStore::useMemoryOnly() {
    std::lock_guard lock(sharedMutex);
    shared() = inMemory();
}

void SettingsStore::purgeSharedInstance() {
    std::lock_guard lock(sharedMutex);
    shared().reset();
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    auto v = backend_->get(key);
    return v ? *v == "1" || *v == "true" : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    auto v = backend_->get(key);
    if (!v) return defaultValue;
    try {
        return std::stoi(*v);
    } catch (...) {
        return defaultValue;
    }
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    auto v = backend_->get(key);
    if (!v) return defaultValue;
    try {
        return std::stod(*v);
    } catch (...) {
        return defaultValue;
    }
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto v = backend_->get(key);
    return v ? *v : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { backend_->set(key, value ? "1" : "0"); }
void SettingsStore::setIntegerForKey(const std::string& key, int value) { backend_->set(key, std::to_string(value)); }
void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    backend_->set(key, buf);
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { backend_->set(key, value); }

bool SettingsStore::hasKey(const std::string& key) { return backend_->get(key).has_value(); }
void SettingsStore::removeKey(const std::string& key) { backend_->erase(key); }
void SettingsStore::compact() { backend_->compact(); }

}  // namespace vexa
