// The rows of the recent tab: the recently played songs, newest first, or one message row when
// nothing has been played yet.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "library/song_model.h"

namespace vexatune {

class SongListModel : public vexa::Ref {
public:
    static vexa::RefPtr<SongListModel> create() { return vexa::makeRef<SongListModel>(); }
    /// Copies the recent-play list; an empty one gives the translated "noRecentPlay" row.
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
