// Screens and events the game reports for usage statistics. Which product receives them is the
// platform's business; the game only names screens and events.
#pragma once

#include <string>

namespace vexatune {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void init() = 0;
    /// Every later screen and event is attributed to `userId`.
    virtual void setUser(const std::string& userId) = 0;
    virtual void logScreen(const std::string& screenName) = 0;
    virtual void logEvent(const std::string& category, const std::string& action, const std::string& label,
                          long long value) = 0;
};

}  // namespace vexatune
