// The strings table as the web service answers it (and as "strings.json" is read back next time).
#include "engine/http/http_client.h"
#include "fuzz_support.h"
#include "services/strings_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::HttpResponse response;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    vexatune::StringsManager* strings = vexatune::StringsManager::sharedInstance();
    strings->onLoadRemoteStrings(nullptr, &response);
    (void)strings->getString("notAvailable");
    (void)strings->getVersion();
    // Read back what was kept, as the next start would.
    vexatune::StringsManager::purgeManager();
    (void)vexatune::StringsManager::sharedInstance()->getString("notAvailable");
    return 0;
}
