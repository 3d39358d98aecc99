#include "platform/services/host_ad_service.h"

#include "platform/host_activity.h"

namespace vexatune {

void HostAdService::loadAd() {
    if (HostActivity* host = HostActivity::current()) host->loadAd();
}

}  // namespace vexatune
