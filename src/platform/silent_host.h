// A host with no services: it decodes nothing and answers every question with nothing. For
// programs that feed the analysis's stream entry points themselves (benchmarks, fuzzing, tests).
#pragma once

#include <string>

#include "platform/host_activity.h"

namespace vexatune {

class SilentHost : public HostActivity {
public:
    void startDecode(const std::string&) override {}
    std::string getSongListJSON(const std::string&) override { return "[]"; }
    std::string getAllArtist(const std::string&) override { return "[]"; }
    void search() override {}
    std::string getUUID() override { return {}; }
    void loadAd() override {}
    std::string showNativeAlert(const std::string&, const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
        return {};
    }
};

}  // namespace vexatune
