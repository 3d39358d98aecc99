// The interface texts by key, in the device's language with English as the fallback. The table is
// the downloaded copy "strings.json" of the writable directory when there is a good one, else the
// packaged "config/localizedStrings.json"; a newer table can be downloaded from the web service.
//
// Table: {"version": int, "data": {"<key>": {"<language code>": "text", ...}, ...}}. A text of
// another shape, or with a key, language code or text longer than its limit below, is no table: it
// is neither used nor stored (a download is at most the HTTP client's body limit in all).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/ref.h"

namespace vexa {
class HttpClient;
struct HttpResponse;
}  // namespace vexa

namespace vexatune {

class StringsManager : public vexa::Ref {
public:
    static constexpr const char* kDownloadedFileName = "strings.json";
    static constexpr const char* kPackagedFileName = "config/localizedStrings.json";
    static constexpr const char* kRemotePath = "/api/strings";
    static constexpr const char* kFallbackLanguage = "en";
    /// Longest text key, language code and text (in bytes) a table may hold.
    static constexpr std::size_t kMaxKeyBytes = 64;
    static constexpr std::size_t kMaxLanguageBytes = 16;
    static constexpr std::size_t kMaxTextBytes = 2048;

    static StringsManager* sharedInstance();
    static void purgeManager();
    /// The same as purgeManager().
    static void purgeSharedInstance() { purgeManager(); }

    StringsManager();
    ~StringsManager() override;
    /// Loads the table and reads the device language once. Always true.
    bool init();

    /// The text of `key` in the device language, else in English, else `key` itself.
    std::string getString(const std::string& key) const;
    /// The table's "version"; 0 when it has none.
    int getVersion() const;
    /// The language code read at init.
    std::string getLanguageCode() const { return languageCode_; }

    /// Asks the web service for a new table; nothing is sent without a service address.
    void loadRemoteStrings();
    /// The answer (null: none came). A 200 whose body is a strings table (checked in full before
    /// anything is written) replaces the table in memory and the downloaded copy; anything else
    /// leaves both as they were.
    void onLoadRemoteStrings(vexa::HttpClient* client, const vexa::HttpResponse* response);

private:
    struct Table;
    std::unique_ptr<Table> table_;
    std::string languageCode_;
};

}  // namespace vexatune
