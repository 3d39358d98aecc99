// Reference-counted array of reference-counted objects; the array holds a reference on each element.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/ref.h"

namespace vexa {

template <class T>
class RefArray : public Ref {
public:
    static RefPtr<RefArray> create() { return RefPtr<RefArray>::adopt(new RefArray()); }

    void append(T* obj) { items_.emplace_back(obj); }
    void append(const RefPtr<T>& obj) { items_.push_back(obj); }
    void insert(std::size_t index, T* obj) {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), RefPtr<T>(obj));
    }
    /// Appends every element of `other` (the same objects, not copies).
    void appendAll(const RefArray& other) { items_.insert(items_.end(), other.items_.begin(), other.items_.end()); }

    /// Removes the first occurrence of `obj`; does nothing when it is absent.
    void removeObject(const T* obj) {
        auto it = std::find_if(items_.begin(), items_.end(), [obj](const RefPtr<T>& p) { return p.get() == obj; });
        if (it != items_.end()) items_.erase(it);
    }
    void removeAt(std::size_t index) {
        if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void removeAll() { items_.clear(); }

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    /// Element at `index`, or null when out of range.
    T* at(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
    T* front() const { return at(0); }
    T* back() const { return items_.empty() ? nullptr : items_.back().get(); }
    bool contains(const T* obj) const { return indexOf(obj) >= 0; }
    long indexOf(const T* obj) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == obj) return static_cast<long>(i);
        return -1;
    }
    void reserve(std::size_t n) { items_.reserve(n); }
    /// Stable sort by a strict-weak-order comparator on raw pointers.
    void sort(const std::function<bool(const T*, const T*)>& less) {
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const RefPtr<T>& a, const RefPtr<T>& b) { return less(a.get(), b.get()); });
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    RefArray() = default;
    std::vector<RefPtr<T>> items_;
};

}  // namespace vexa
