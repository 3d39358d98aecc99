#include "library/rmc_list_model.h"

#include <rapidjson/document.h>

#include "engine/core/json_parse.h"
#include "library/song_object_keys.h"

namespace vexatune {

namespace {

std::string stringMember(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// The file writes flags as integers; a JSON boolean is taken at its word too.
bool flagMember(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return false;
    if (it->value.IsInt()) return it->value.GetInt() != 0;
    if (it->value.IsBool()) return it->value.GetBool();
    return false;
}

}  // namespace

bool RMCListModel::init() {
    list_ = vexa::RefArray<SongModel>::create();
    return true;
}

void RMCListModel::setDataFromArchivedJSONString(const std::string& json) {
    rapidjson::Document doc;
    if (!vexa::parseJson(doc, json) || !doc.IsObject()) return;
    auto entries = doc.FindMember(kKeyForRmcList);
    if (entries == doc.MemberEnd() || !entries->value.IsArray()) return;
    if (!list_) list_ = vexa::RefArray<SongModel>::create();
    for (const auto& entry : entries->value.GetArray()) {
        if (!entry.IsObject()) continue;
        vexa::RefPtr<SongModel> song = SongModel::create();
        song->setTitle(stringMember(entry, kKeyForSongTitle));
        song->setUniqueId(stringMember(entry, kKeyForSongId));
        song->setAlbumName(stringMember(entry, kKeyForAlbumName));
        song->setArtistName(stringMember(entry, kKeyForArtistName));
        song->setImagePath(stringMember(entry, kKeyForAlbumImageName));
        song->setAudioPath(stringMember(entry, kKeyForAudioFileName));
        song->setMidiScorePath(stringMember(entry, kKeyForScoreFileName));
        song->setIsMidi(flagMember(entry, kKeyForIsMidi));
        song->setHasEasy(flagMember(entry, kKeyForHasEasy));
        song->setHasNormal(flagMember(entry, kKeyForHasNormal));
        song->setHasHard(flagMember(entry, kKeyForHasHard));
        song->setHasCrazy(flagMember(entry, kKeyForHasCrazy));
        if (entry.HasMember(kKeyForIsEndless)) song->setIsEndless(flagMember(entry, kKeyForIsEndless));
        song->setAVAssetURL(song->getAudioPath());
        song->setIsRMC(true);
        list_->append(song);
    }
}

}  // namespace vexatune
