// The rows of the piano tab: the built-in score-file songs and the endless entry.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "library/song_model.h"

namespace vexatune {

class PianoSongListModel : public vexa::Ref {
public:
    static vexa::RefPtr<PianoSongListModel> create() { return vexa::makeRef<PianoSongListModel>(); }
    /// Copies the built-in list of the game data manager.
    virtual bool init();

    virtual vexa::RefArray<SongModel>* getList() const { return list_.get(); }
    virtual void setList(vexa::RefArray<SongModel>* list) {
        if (list_.get() != list) list_ = list;
    }
    /// The row at `index`, or null past the end.
    SongModel* getSongModelAtIndex(int index) const;

private:
    vexa::RefPtr<vexa::RefArray<SongModel>> list_;
};

}  // namespace vexatune
