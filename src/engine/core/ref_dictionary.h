// Reference-counted dictionaries of reference-counted objects, keyed by integer or string.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace vexa {

template <class Key, class T>
class RefDictionary : public Ref {
public:
    static RefPtr<RefDictionary> create() { return RefPtr<RefDictionary>::adopt(new RefDictionary()); }

    /// Stores `obj` under `key`, replacing (and releasing) any previous object.
    void setObject(const Key& key, T* obj) { items_[key] = RefPtr<T>(obj); }
    /// The object under `key`, or null.
    T* objectForKey(const Key& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second.get();
    }
    void removeObjectForKey(const Key& key) { items_.erase(key); }
    void removeAll() { items_.clear(); }
    std::size_t count() const { return items_.size(); }
    std::vector<Key> allKeys() const {
        std::vector<Key> keys;
        keys.reserve(items_.size());
        for (const auto& [k, v] : items_) keys.push_back(k);
        return keys;
    }

private:
    RefDictionary() = default;
    std::map<Key, RefPtr<T>> items_;
};

template <class T>
using IntDictionary = RefDictionary<long, T>;
template <class T>
using StringDictionary = RefDictionary<std::string, T>;

}  // namespace vexa
