#include "persistence/user_data_manager.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "persistence/lane_key_binding.h"

namespace vexatune {

namespace {

std::mutex sharedMutex;
vexa::RefPtr<UserDataManager> sharedManager;

vexa::SettingsStore& store() { return *vexa::SettingsStore::getInstance(); }

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The stored number is a double; converting one outside the 32-bit range (or NaN) to an integer
// is undefined, so it is clamped instead.
std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(kInt32Max)) return static_cast<std::int32_t>(kInt32Max);
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Keeps a drawn number positive and within 32 bits, so that it reads back as "already drawn".
std::int64_t foldIntoPositiveInt32(std::int64_t value) {
    if (value > kInt32Max) value %= kInt32Max;
    return value > 0 ? value : 1;
}

}  // namespace

UserDataManager* UserDataManager::sharedInstance() {
    std::lock_guard lock(sharedMutex);
    if (!sharedManager) sharedManager = vexa::makeRef<UserDataManager>();
    return sharedManager.get();
}

void UserDataManager::purgeManager() {
    std::lock_guard lock(sharedMutex);
    sharedManager.reset();
}

bool UserDataManager::init() {
    if (!store().getBoolForKey(kKeyForHasBeenInitialized, false)) {
        freshInstallation_ = true;
        store().setBoolForKey(kKeyForHasBeenInitialized, true);
        store().setBoolForKey(kKeyForUseBgm, true);
        store().setBoolForKey(kKeyForUseSfx, true);
        store().setBoolForKey(kKeyForUseNotification, true);
    }
    fixSoundDelay_ = store().getBoolForKey(kKeyForFixSoundDelay, false);
    dropUnstorableStoreVersion();
    return true;
}

void UserDataManager::dropUnstorableStoreVersion() {
    // An older version stored the home answer's store version uncut: one of megabytes was read
    // again at every start. Read once more, it is removed and the file shrunk.
    if (isStorableVersion(store().getStringForKey(kKeyForStoreVersion, ""))) return;
    vexa::logWarning("settings: the stored store version is not a version; removing it");
    store().removeKey(kKeyForStoreVersion);
    store().compact();
}

bool UserDataManager::getUseBGM() { return store().getBoolForKey(kKeyForUseBgm, false); }
void UserDataManager::setUseBGM(bool value) { store().setBoolForKey(kKeyForUseBgm, value); }
bool UserDataManager::getUseSFX() { return store().getBoolForKey(kKeyForUseSfx, false); }
void UserDataManager::setUseSFX(bool value) { store().setBoolForKey(kKeyForUseSfx, value); }
bool UserDataManager::getUseNotification() { return store().getBoolForKey(kKeyForUseNotification, false); }
void UserDataManager::setUseNotification(bool value) { store().setBoolForKey(kKeyForUseNotification, value); }

bool UserDataManager::getFixSoundDelay() { return fixSoundDelay_; }
void UserDataManager::setFixSoundDelay(bool value) {
    fixSoundDelay_ = value;
    store().setBoolForKey(kKeyForFixSoundDelay, value);
}

GameSpeed UserDataManager::getGameSpeed() {
    GameSpeed speed = gameSpeed_.load(std::memory_order_relaxed);
    if (speed != 0) return speed;
    // A value written by another build or edited by hand (INT_MIN would overflow speed - 1) is
    // held to the speeds the buttons offer.
    speed = std::clamp(store().getIntegerForKey(kKeyForGameSpeed, 1), kGameSpeedMin, kGameSpeedMax);
    gameSpeed_.store(speed, std::memory_order_relaxed);
    return speed;
}

void UserDataManager::setGameSpeed(GameSpeed speed) {
    speed = std::clamp(speed, kGameSpeedMin, kGameSpeedMax);
    gameSpeed_.store(speed, std::memory_order_relaxed);
    store().setIntegerForKey(kKeyForGameSpeed, speed);
}

bool UserDataManager::getUseRhythmGameMusicBooster() {
    return store().getBoolForKey(kKeyForUseRhythmGameMusicBooster, false);
}
void UserDataManager::setUseRhythmGameMusicBooster(bool value) {
    store().setBoolForKey(kKeyForUseRhythmGameMusicBooster, value);
}
bool UserDataManager::getUseLongNote() { return store().getBoolForKey(kKeyForUseLongNote, false); }
void UserDataManager::setUseLongNote(bool value) { store().setBoolForKey(kKeyForUseLongNote, value); }
bool UserDataManager::getUseDoubleNote() { return store().getBoolForKey(kKeyForUseDoubleNote, true); }
void UserDataManager::setUseDoubleNote(bool value) { store().setBoolForKey(kKeyForUseDoubleNote, value); }

std::int32_t UserDataManager::getAudioOffsetMs() {
    return std::clamp(store().getIntegerForKey(kKeyForAudioOffsetMs, 0), kAudioOffsetMinMs, kAudioOffsetMaxMs);
}
void UserDataManager::setAudioOffsetMs(std::int32_t offsetMs) {
    store().setIntegerForKey(kKeyForAudioOffsetMs, std::clamp(offsetMs, kAudioOffsetMinMs, kAudioOffsetMaxMs));
}

std::int32_t UserDataManager::getMusicVolume() {
    return std::clamp(store().getIntegerForKey(kKeyForMusicVolume, kVolumeMax), 0, kVolumeMax);
}
void UserDataManager::setMusicVolume(std::int32_t volume) {
    store().setIntegerForKey(kKeyForMusicVolume, std::clamp(volume, 0, kVolumeMax));
}
std::int32_t UserDataManager::getEffectsVolume() {
    return std::clamp(store().getIntegerForKey(kKeyForEffectsVolume, kVolumeMax), 0, kVolumeMax);
}
void UserDataManager::setEffectsVolume(std::int32_t volume) {
    store().setIntegerForKey(kKeyForEffectsVolume, std::clamp(volume, 0, kVolumeMax));
}

std::array<vexa::KeyCode, 4> UserDataManager::getLaneKeys() {
    return LaneKeyBinding::fromText(store().getStringForKey(kKeyForLaneKeys, ""));
}
void UserDataManager::setLaneKeys(const std::array<vexa::KeyCode, 4>& keys) {
    // Stored only when it reads back the same: a set that cannot be played keeps the old one.
    const std::string text = LaneKeyBinding::toText(keys);
    if (LaneKeyBinding::fromText(text) == keys) store().setStringForKey(kKeyForLaneKeys, text);
}

bool UserDataManager::getFullscreen() { return store().getBoolForKey(kKeyForFullscreen, false); }
void UserDataManager::setFullscreen(bool value) { store().setBoolForKey(kKeyForFullscreen, value); }
bool UserDataManager::getShowTimingOffset() { return store().getBoolForKey(kKeyForShowTimingOffset, false); }
void UserDataManager::setShowTimingOffset(bool value) { store().setBoolForKey(kKeyForShowTimingOffset, value); }

std::int32_t UserDataManager::getMaxLevelForEndlessMode() {
    // Never negative, and far enough from INT32_MAX that the next level is still a number.
    return std::clamp(store().getIntegerForKey(kKeyForMaxLevelForEndlessMode, 0), 0, kMaxLevelForEndlessModeLimit);
}
void UserDataManager::setMaxLevelForEndlessMode(std::int32_t level) {
    store().setIntegerForKey(kKeyForMaxLevelForEndlessMode, level);
}
std::int32_t UserDataManager::getLocalizedStringsVersion() {
    return store().getIntegerForKey(kKeyForLocalizedStringsVersion, 1);
}
void UserDataManager::setLocalizedStringsVersion(std::int32_t version) {
    store().setIntegerForKey(kKeyForLocalizedStringsVersion, version);
}
bool UserDataManager::getForceUpdate() { return store().getBoolForKey(kKeyForForceUpdate, false); }
void UserDataManager::setForceUpdate(bool value) { store().setBoolForKey(kKeyForForceUpdate, value); }

bool UserDataManager::isStorableVersion(const std::string& text) {
    if (text.size() > kMaxStoreVersionLength) return false;
    for (char c : text) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                             c == '-' || c == '+';
        if (!allowed) return false;
    }
    return true;
}

std::string UserDataManager::getStoreVersion() { return store().getStringForKey(kKeyForStoreVersion, "1.0.0"); }
void UserDataManager::setStoreVersion(const std::string& version) {
    store().setStringForKey(kKeyForStoreVersion, version);
}
std::string UserDataManager::getPrevKeyword() { return store().getStringForKey(kKeyForPrevKeyword, ""); }
void UserDataManager::setPrevKeyword(const std::string& keyword) {
    store().setStringForKey(kKeyForPrevKeyword, keyword);
}
std::string UserDataManager::getSavedVersion() { return store().getStringForKey(kKeyForSavedVersion, ""); }
void UserDataManager::setSavedVersion(const std::string& version) {
    store().setStringForKey(kKeyForSavedVersion, version);
}

double UserDataManager::getVexatune() {
    return static_cast<double>(truncateToInt32(store().getDoubleForKey(kKeyForVexa, 0)));
}

void UserDataManager::initVexatune() {
    if (truncateToInt32(store().getDoubleForKey(kKeyForVexa, 0)) > 0) return;
    std::int64_t number;
    timeval now{};
    if (::gettimeofday(&now, nullptr) == 0) {
        number = static_cast<std::int64_t>(now.tv_sec) + static_cast<std::int64_t>(now.tv_usec);
    } else {
        number = static_cast<std::int64_t>(std::rand()) + static_cast<std::int64_t>(std::rand());
    }
    store().setDoubleForKey(kKeyForVexa, static_cast<double>(foldIntoPositiveInt32(number)));
}

}  // namespace vexatune
