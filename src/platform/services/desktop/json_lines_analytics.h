// Analytics on the desktop: one JSON object per line, appended to a file in the writable directory,
// so a player or a test can read what the game reported.
//
// Each line: {"time": ms since the epoch, "user": id, "type": "init" | "screen" | "event", ...};
// screens add "name", events add "category", "action", "label" and "value".
#pragma once

#include <string>

#include "platform/services/analytics_service.h"

namespace vexatune {

class JsonLinesAnalytics : public AnalyticsService {
public:
    static constexpr const char* kDefaultFileName = "analytics.jsonl";

    /// `fileName` is relative to the writable directory, looked up at every write.
    explicit JsonLinesAnalytics(std::string fileName = kDefaultFileName) : fileName_(std::move(fileName)) {}

    void init() override;
    void setUser(const std::string& userId) override { userId_ = userId; }
    void logScreen(const std::string& screenName) override;
    void logEvent(const std::string& category, const std::string& action, const std::string& label,
                  long long value) override;

    /// The file lines are appended to.
    std::string filePath() const;

private:
    void append(const std::string& line) const;

    std::string fileName_;
    std::string userId_;
};

}  // namespace vexatune
