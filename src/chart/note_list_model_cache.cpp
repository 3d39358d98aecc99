// The chart cache file: one compact JSON object per song and difficulty in the writable directory,
// so a song charted once is never decoded again for that difficulty.
#include <cmath>
#include <cstdint>
#include <functional>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "chart/track_model.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "game/game_data_manager.h"
#include "library/song_model.h"

namespace vexatune {

namespace {
// Writes straight into the text that is logged and saved, so a long chart is held once, not in a
// growing buffer and its copy as well.
struct StringOutput {
    using Ch = char;
    std::string* text;
    void Put(char c) { text->push_back(c); }
    void Flush() {}
};
using Writer = rapidjson::Writer<StringOutput>;

// Hands the text on in pieces, so a long chart is never held whole.
struct ChunkOutput {
    using Ch = char;
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    const std::function<bool(const char*, std::size_t)>* sink;
    std::string chunk;
    bool ok = true;
    void Put(char c) {
        chunk.push_back(c);
        if (chunk.size() >= kChunkBytes) Flush();
    }
    void Flush() {
        if (ok && !chunk.empty()) ok = (*sink)(chunk.data(), chunk.size());
        chunk.clear();
    }
};

// Room for one note object with a long time and duration.
constexpr std::size_t kBytesPerNote = 96;

std::size_t noteCount(NoteArray* notes) { return notes ? notes->count() : 0; }

// JSON has no infinities or NaNs, and the writer stops at the first one, which would leave a
// broken file: such a value is stored as 0.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

template <class Writer>
void writeNotes(Writer& writer, const char* member, NoteArray* notes) {
    writer.Key(member);
    writer.StartArray();
    if (notes) {
        for (const auto& note : *notes) {
            writer.StartObject();
            writer.Key("timestamp");
            writer.Double(finiteOrZero(note->getSyncTime()));
            writer.Key("laneIndex");
            writer.Int(note->getLaneIndex());
            writer.Key("longNoteDuration");
            writer.Double(finiteOrZero(note->getLongNoteDuration()));
            writer.Key("noteType");
            writer.Int(note->getNoteType());
            writer.EndObject();
        }
    }
    writer.EndArray();
}

template <class Writer>
void writeChart(Writer& writer, NoteListModel& chart, SongModel* song) {
    writer.StartObject();
    writeNotes(writer, "easy", chart.getEasyList());
    writeNotes(writer, "normal", chart.getNormalList());
    writeNotes(writer, "hard", chart.getHardList());
    writeNotes(writer, "crazy", chart.getCrazyList());
    writeNotes(writer, "bar", chart.getBarLineList());
    writer.Key("duration");
    writer.Double(finiteOrZero(song ? static_cast<double>(song->getDuration()) : 0.0));
    writer.EndObject();
}

// A missing member, or one of another JSON type, reads as 0. Integers are taken only from JSON
// integers that fit in 32 bits: 2.0 is not lane 2.
double numberMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
}

std::int32_t integerMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

void readNotes(const rapidjson::Value& root, const char* member, NoteArray* target) {
    auto it = root.FindMember(member);
    if (it == root.MemberEnd() || !it->value.IsArray() || !target) return;
    for (const auto& element : it->value.GetArray()) {
        if (!element.IsObject()) continue;
        vexa::RefPtr<NoteModel> note = NoteModel::create();
        note->setSyncTime(numberMember(element, "timestamp"));
        note->setLaneIndex(integerMember(element, "laneIndex"));
        note->setNoteType(static_cast<DJNoteType>(integerMember(element, "noteType")));
        note->setLongNoteDuration(numberMember(element, "longNoteDuration"));
        note->setTrackModel(TrackModel::sharedInstance());
        note->setIndex(static_cast<std::int32_t>(target->count()));
        target->append(note);
    }
}
}  // namespace

bool NoteListModel::hasCache() {
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    return song && vexa::FileUtils::getInstance()->isFileExist(song->getMusicScorePath());
}

void NoteListModel::save() {
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    std::string text;
    text.reserve(128 + kBytesPerNote * (noteCount(getEasyList()) + noteCount(getNormalList()) + noteCount(getHardList()) +
                                        noteCount(getCrazyList()) + noteCount(getBarLineList())));
    StringOutput output{&text};
    Writer writer(output);
    writeChart(writer, *this, song);

    vexa::log("JsonData1 = %s", text.c_str());
    if (!song) return;
    // Written through a temporary file and renamed: a crash mid-write leaves the old file or none.
    if (!vexa::FileUtils::getInstance()->writeStringToFile(text, song->getMusicScorePath()))
        vexa::log("NoteListModel: could not write the chart cache file %s", song->getMusicScorePath().c_str());
}

bool NoteListModel::writeCacheText(SongModel* song, const std::function<bool(const char*, std::size_t)>& sink) {
    ChunkOutput output{&sink, {}, true};
    rapidjson::Writer<ChunkOutput> writer(output);
    writeChart(writer, *this, song);
    output.Flush();
    return output.ok;
}

void NoteListModel::useCache() {
    reset();
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    const std::string text = song ? vexa::FileUtils::getInstance()->getStringFromFile(song->getMusicScorePath())
                                  : std::string();

    double duration = 0;
    rapidjson::Document document;
    // Strict JSON; full precision so every time reads back exactly as it was written.
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (!document.HasParseError() && document.IsObject()) {
        readNotes(document, "easy", getEasyList());
        readNotes(document, "normal", getNormalList());
        readNotes(document, "hard", getHardList());
        readNotes(document, "crazy", getCrazyList());
        readNotes(document, "bar", getBarLineList());
        duration = numberMember(document, "duration");
    }
    // A cached song is never decoded again, so its length comes from the file.
    if (song) song->setDuration(static_cast<float>(duration));

    copy(GameDataManager::sharedInstance()->getGameDifficulty());
    MusicLibManager::sharedInstance()->setIsAnalyzing(false);
}

}  // namespace vexatune
