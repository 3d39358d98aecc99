// The web service's home answer: store version, strings version and the forced-update switch.
#include "engine/http/http_client.h"
#include "fuzz_support.h"
#include "persistence/user_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexa::HttpResponse response;
    response.status = 200;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    vexatune::UserDataManager* user = vexatune::UserDataManager::sharedInstance();
    user->onLoadHome(nullptr, &response);
    (void)user->shouldUpdate();
    return 0;
}
