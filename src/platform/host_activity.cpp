/*
 * Keeps the installed host in one process-wide atomic pointer.
 */
#include "platform/host_activity.h"

#include <atomic>

namespace vexatune {

namespace {
std::atomic<HostActivity*> currentHost{nullptr};
}

HostActivity* HostActivity::current() { return currentHost.load(std::memory_order_acquire); }
// Release pairs with the acquire in current(): a thread that gets the pointer sees the host's
// earlier writes.
void HostActivity::setCurrent(HostActivity* host) { currentHost.store(host, std::memory_order_release); }

}  // namespace vexatune
