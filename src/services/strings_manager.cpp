#include "services/strings_manager.h"

#include <rapidjson/document.h>

#include "engine/core/file_utils.h"
#include "engine/core/json_parse.h"
#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "engine/scene/director.h"
#include "services/service_address.h"

namespace vexatune {

namespace {
vexa::RefPtr<StringsManager> sharedManager;

// A table is outside text (a download, or a file it left behind): parsed with the engine's bound.
bool parseTable(const std::string& text, rapidjson::Document& doc) {
    if (!vexa::parseJson(doc, text) || !doc.IsObject()) return false;
    auto data = doc.FindMember("data");
    return data != doc.MemberEnd() && data->value.IsObject();
}
}  // namespace

struct StringsManager::Table {
    rapidjson::Document doc;
};

StringsManager* StringsManager::sharedInstance() {
    if (!sharedManager) sharedManager = vexa::makeRef<StringsManager>();
    return sharedManager.get();
}

void StringsManager::purgeManager() { sharedManager.reset(); }

StringsManager::StringsManager() : table_(std::make_unique<Table>()) {}
StringsManager::~StringsManager() = default;

bool StringsManager::init() {
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    const std::string downloaded = files->getStringFromFile(files->getWritablePath() + kDownloadedFileName);
    // A downloaded copy that is not a table (cut short, or stored by an older version without a
    // check) must not hide the packaged texts.
    if (downloaded.empty() || !parseTable(downloaded, table_->doc)) {
        if (!downloaded.empty()) vexa::log("strings: %s is not a strings table; using the packaged one", kDownloadedFileName);
        if (!parseTable(files->getStringFromFile(kPackagedFileName), table_->doc)) table_->doc.SetObject();
    }
    languageCode_ = vexa::Director::getInstance()->getCurrentLanguageCode();
    return true;
}

std::string StringsManager::getString(const std::string& key) const {
    const rapidjson::Document& doc = table_->doc;
    if (!doc.IsObject()) return key;
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsObject()) return key;
    auto entry = data->value.FindMember(key.c_str());
    if (entry == data->value.MemberEnd() || !entry->value.IsObject()) return key;
    for (const std::string& language : {languageCode_, std::string(kFallbackLanguage)}) {
        auto text = entry->value.FindMember(language.c_str());
        if (text != entry->value.MemberEnd() && text->value.IsString())
            return {text->value.GetString(), text->value.GetStringLength()};
    }
    return key;
}

int StringsManager::getVersion() const {
    const rapidjson::Document& doc = table_->doc;
    if (!doc.IsObject()) return 0;
    auto version = doc.FindMember("version");
    return version != doc.MemberEnd() && version->value.IsInt() ? version->value.GetInt() : 0;
}

void StringsManager::loadRemoteStrings() {
    const std::string url = ServiceAddress::urlFor(kRemotePath);
    if (url.empty()) return;
    vexa::HttpClient* client = vexa::HttpClient::getInstance();
    vexa::RefPtr<StringsManager> self(this);  // the answer may come after a purge
    client->get(url, [self, client](const vexa::HttpResponse& response) { self->onLoadRemoteStrings(client, &response); });
}

void StringsManager::onLoadRemoteStrings(vexa::HttpClient*, const vexa::HttpResponse* response) {
    if (!response || response->status != 200) return;
    auto fresh = std::make_unique<Table>();
    if (!parseTable(response->body, fresh->doc)) {
        vexa::log("strings: the downloaded table does not parse; keeping the one in use");
        return;
    }
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    if (!files->writeStringToFile(response->body, files->getWritablePath() + kDownloadedFileName))
        vexa::log("strings: cannot store %s; the new table lasts until the game ends", kDownloadedFileName);
    table_ = std::move(fresh);
}

}  // namespace vexatune
