// Property lists (sprite sheets, particle files): the XML reader, the geometry strings and the
// particle emitter built from whatever dictionary comes out.
#include "engine/core/plist.h"
#include "engine/scene/particle_system.h"
#include "fuzz_support.h"

namespace {
void walk(const vexa::PlistValue& v) {
    (void)v.asNumber();
    (void)v.asBool();
    const std::string s = v.asString();
    (void)vexa::PlistValue::parseRect(s);
    (void)vexa::PlistValue::parsePoint(s);
    for (const auto& [key, member] : v.dict()) walk(member);
    for (const auto& element : v.array()) walk(element);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    const vexa::PlistValue root = vexa::PlistValue::parse(std::string(reinterpret_cast<const char*>(data), size));
    walk(root);
    if (root.isDict()) {
        vexa::ParticleSystem::setRandomSeed(1);
        if (auto particles = vexa::ParticleSystem::createWithDictionary(root, "/nonexistent/")) {
            particles->resetSystem();
            for (int frame = 0; frame < 3; ++frame) particles->update(1.0f / 60);
        }
    }
    return 0;
}
