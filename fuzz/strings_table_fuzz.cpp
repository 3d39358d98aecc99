// The strings table as the web service answers it (and as "strings.json" is read back next time).
#include <cstdio>

#include "engine/http/http_client.h"
#include "fuzz_support.h"
#include "services/strings_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    const std::string stored = files->getWritablePath() + vexatune::StringsManager::kDownloadedFileName;
    // Each input on its own: no table kept from an earlier one.
    std::remove(stored.c_str());
    vexatune::StringsManager::purgeManager();
    vexa::HttpResponse response;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    vexatune::StringsManager* strings = vexatune::StringsManager::sharedInstance();
    strings->onLoadRemoteStrings(nullptr, &response);
    (void)strings->getString("notAvailable");
    (void)strings->getVersion();
    // Read back what was kept, as the next start would; an answer that was refused kept nothing.
    if (files->isFileExist(stored)) {
        vexatune::StringsManager::purgeManager();
        (void)vexatune::StringsManager::sharedInstance()->getString("notAvailable");
    }
    return 0;
}
