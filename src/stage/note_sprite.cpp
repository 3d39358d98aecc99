#include "stage/note_sprite.h"

#include "engine/scene/director.h"

namespace vexatune {

vexa::RefPtr<NoteSprite> NoteSprite::create() { return vexa::makeRef<NoteSprite>(); }

float NoteSprite::noteWidth() { return vexa::Director::getInstance()->getVisibleSize().width * 0.25f; }

bool NoteSprite::init() {
    if (!vexa::Sprite::init()) return false;
    setColor({255, 255, 255});
    setTextureRect({0, 0, noteWidth(), kTapHeight});
    setOpacity(kTapOpacity);
    // The position is the middle of the bottom edge: the note touches the line at its sync time.
    setAnchorPoint({0.5f, 0});
    return true;
}

void NoteSprite::setNoteModel(NoteModel* model) {
    noteModel_ = model;
    if (model == nullptr) return;
    setTag(model->getIndex());
    setColor({255, 255, 255});
    if (model->getNoteType() == DJNoteTypeLongNote) {
        updateLongNoteHeight();
        setOpacity(kLongNoteOpacity);
    } else {
        setOpacity(kTapOpacity);
        setTextureRect({0, 0, noteWidth(), kTapHeight});
    }
}

void NoteSprite::updateLongNoteHeight() {
    if (!noteModel_) return;
    const float d = static_cast<float>(noteModel_->getLongNoteDuration());
    const float v = noteModel_->getVelocity();
    const float a = noteModel_->getAcceleration();
    setTextureRect({0, 0, noteWidth(), d * v + d * a * d * 0.5f});
}

void NoteSprite::updateLongNote() {
    if (!noteModel_) return;
    noteModel_->updateLongNoteHeight(false);
    setTextureRect({0, 0, noteWidth(), noteModel_->getLongNoteHeight()});
}

void NoteSprite::reset() {
    isLongNoteHeadMissed_ = false;
    isLongNoteMissed_ = false;
    lastLongNoteJudgeTime_ = 0;
    setColor({255, 255, 255});
}

}  // namespace vexatune
