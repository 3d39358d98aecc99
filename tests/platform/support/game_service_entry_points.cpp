// The platform tests link no game: this stands in for the game's answers to the host's services,
// which DesktopHost takes by default. Nothing in these tests shows a dialog or loads an ad.
#include "platform/service_entry_points.h"

namespace vexatune {

namespace {
class IgnoredServiceEntryPoints final : public ServiceEntryPoints {
public:
    void onAdLoadError(const std::string&) override {}
    void alertDidDismiss(const std::string&, int) override {}
};
}  // namespace

ServiceEntryPoints& gameServiceEntryPoints() {
    static IgnoredServiceEntryPoints entryPoints;
    return entryPoints;
}

}  // namespace vexatune
