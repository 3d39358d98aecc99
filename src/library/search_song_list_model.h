// The rows of the songs tab (and of one artist's songs): the device songs matching a keyword, with
// the message rows the library adds when there is nothing to pick.
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "library/song_model.h"

namespace vexatune {

class SearchSongListModel : public vexa::Ref {
public:
    static vexa::RefPtr<SearchSongListModel> create() { return vexa::makeRef<SearchSongListModel>(); }
    virtual bool init();

    /// Empties the list, then appends the library's songs for `keyword`.
    void loadDataByKeyword(const std::string& keyword);
    /// loadDataByKeyword with no keyword: every song.
    void loadAll() { loadDataByKeyword(""); }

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
