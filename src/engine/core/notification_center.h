// Observers by name; posting calls each observer of that name with an optional object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace vexa {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    /// Adds `callback` for `name`. The same observer may observe several names; adding the same
    /// observer and name twice is ignored. Main thread only.
    void addObserver(const void* observer, const std::string& name, Callback callback);
    void removeObserver(const void* observer, const std::string& name);
    /// Removes every observation of `observer`; returns how many there were.
    int removeAllObservers(const void* observer);
    /// Calls the observers of `name` in the order they were added. An observer removed by an
    /// earlier callback of the same post is not called; one added during the post is not either.
    void postNotification(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observation {
        const void* observer;
        std::string name;
        Callback callback;
        bool removed = false;
    };
    void compact();

    std::vector<Observation> observations_;
    int postDepth_ = 0;
};

}  // namespace vexa
