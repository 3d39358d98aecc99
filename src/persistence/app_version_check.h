// The home request (the store's newest version, whether an update is mandatory, the newest strings
// table) and the update check shown when the player enters the song selection, for one player's data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace vexa {
class HttpClient;
struct HttpResponse;
class Scene;
}  // namespace vexa

namespace vexatune {

class UserDataManager;

class AppVersionCheck {
public:
    static constexpr const char* kHomePath = "/api/home";
    /// Seconds between two home requests after a successful answer.
    static constexpr std::int64_t kHomeIntervalSec = 86400;
    static constexpr int kForceUpdateDialogTag = 100;
    static constexpr int kOptionalUpdateDialogTag = 101;
    using TitleSceneFactory = std::function<vexa::RefPtr<vexa::Scene>()>;

    /// Reads and stores the versions through `user`, which must outlive the check. Answers and
    /// dialog buttons that come later reach the check through `user` (which they keep alive).
    explicit AppVersionCheck(UserDataManager& user) : user_(user) {}

    /// Asks the web service for the store version once a day; nothing is sent without an address.
    void loadHome();
    /// loadHome() as if the time were `nowSec` seconds since the epoch.
    void loadHomeAt(std::int64_t nowSec);
    /// Stores a 200 answer's versions (null: no answer came). An answer whose "storeVersion" is no
    /// version text (UserDataManager::isStorableVersion) is handled as one that does not parse: the
    /// stored versions stay as they were.
    void onLoadHome(vexa::HttpClient* client, const vexa::HttpResponse* response);
    /// The non-empty pieces of `text` between any of the `delimiters` characters.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiters);
    /// Negative, 0 or positive as version `a` is before, equal to or after `b`: numerically part by
    /// part from the left, the first difference deciding, a missing part counting as 0 and each
    /// part read by its decimal prefix ("2b" is 2, "x" is 0).
    static int compareVersions(const std::string& a, const std::string& b);
    /// The store's version is after the installed one.
    bool shouldUpdate();
    /// Offers (or, when forced, demands) the update when one is due.
    void checkAppVersion();
    void onUpdateButtonTouched(int tag, int buttonType);
    /// Sends a player who must update back to the title scene.
    void moveToForceUpdateScene(float dtSec);
    /// The title scene to go back to; set by the scene layer at start-up.
    static void setTitleSceneFactory(TitleSceneFactory factory);
    /// A new title scene from the installed factory; null when none is installed.
    static vexa::RefPtr<vexa::Scene> makeTitleScene();

private:
    UserDataManager& user_;
};

}  // namespace vexatune
