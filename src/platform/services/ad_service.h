// Advertisements: initialised once and asked to load at start. A load that fails comes back through
// the onAdLoadError entry point (service_entry_points.h), never as a return value.
#pragma once

namespace vexatune {

class AdService {
public:
    virtual ~AdService() = default;
    virtual void init() = 0;
    virtual void loadAd() = 0;
};

}  // namespace vexatune
