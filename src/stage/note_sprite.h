// One falling note on the track: a flat bar for a tap, a tall bar for a long note whose body shrinks
// once its head reaches the judgement line. Pooled by NoteSpriteManager and reused from note to note.
#pragma once

#include "chart/note_model.h"
#include "engine/scene/sprite.h"

namespace vexatune {

class NoteSprite : public vexa::Sprite {
public:
    /// Height of a tap note, points.
    static constexpr float kTapHeight = 40.0f;
    static constexpr std::uint8_t kTapOpacity = 216;
    static constexpr std::uint8_t kLongNoteOpacity = 165;

    static vexa::RefPtr<NoteSprite> create();

    ~NoteSprite() override = default;
    const char* getTypeName() const override { return "NoteSprite"; }

    /// A release in the body has already cost a Miss.
    virtual bool getIsLongNoteHeadMissed() { return isLongNoteHeadMissed_; }
    virtual void setIsLongNoteHeadMissed(bool value) { isLongNoteHeadMissed_ = value; }
    /// The head or the body was missed.
    virtual bool getIsLongNoteMissed() { return isLongNoteMissed_; }
    virtual void setIsLongNoteMissed(bool value) { isLongNoteMissed_ = value; }
    /// Play-clock seconds of the last hold judgement.
    virtual float getLastLongNoteJudgeTime() { return lastLongNoteJudgeTime_; }
    virtual void setLastLongNoteJudgeTime(float value) { lastLongNoteJudgeTime_ = value; }
    bool init() override;

    /// Holds `model` (null lets go) and takes its look: tag = the note's index, long or tap shape.
    void setNoteModel(NoteModel* model);
    NoteModel* getNoteModel() { return noteModel_.get(); }
    /// The whole body: the distance the note travels in its hold time.
    void updateLongNoteHeight();
    /// The body left to hold, from the model (pinned at the line once the head has reached it).
    void updateLongNote();
    /// Ready for the next note: flags cleared, white again.
    void reset();
    void showParticleAnimation() {}

private:
    static float noteWidth();

    vexa::RefPtr<NoteModel> noteModel_;
    bool isLongNoteHeadMissed_ = false;
    bool isLongNoteMissed_ = false;
    float lastLongNoteJudgeTime_ = 0;
};

}  // namespace vexatune
