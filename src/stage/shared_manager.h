// The one instance of a stage manager, made (and initialised) on first use and kept until purged:
// the sprite pools and the touch markers outlive a single stage.
#pragma once

#include "engine/core/ref.h"

namespace vexatune {

template <class Manager>
class SharedManager {
public:
    static Manager* get() {
        if (!slot()) slot() = vexa::makeRef<Manager>();
        return slot().get();
    }
    static void purge() { slot().reset(); }

private:
    static vexa::RefPtr<Manager>& slot() {
        static vexa::RefPtr<Manager> shared;
        return shared;
    }
};

}  // namespace vexatune
