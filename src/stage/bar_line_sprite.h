// The thin line across the track that marks a bar; pooled by BarLineSpriteManager.
#pragma once

#include "chart/note_model.h"
#include "engine/scene/sprite.h"

namespace vexatune {

class BarLineSprite : public vexa::Sprite {
public:
    static constexpr std::uint8_t kLineOpacity = 150;

    static vexa::RefPtr<BarLineSprite> create();

    ~BarLineSprite() override = default;
    const char* getTypeName() const override { return "BarLineSprite"; }
    bool init() override;
    /// Holds the bar-line entry (null lets go); tag = its index.
    void setNoteModel(NoteModel* entry);
    NoteModel* getNoteModel() { return entry_.get(); }

private:
    vexa::RefPtr<NoteModel> entry_;
};

}  // namespace vexatune
