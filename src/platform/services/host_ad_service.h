// Advertisements through the host activity: loading is the host's "loadAd" (the desktop host shows
// none). Failures come back from the host through onAdLoadError.
#pragma once

#include "platform/services/ad_service.h"

namespace vexatune {

class HostAdService : public AdService {
public:
    void init() override {}
    /// The installed host's loadAd; nothing without a host.
    void loadAd() override;
};

}  // namespace vexatune
