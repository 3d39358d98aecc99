// The rows of the artists tab: the device artists matching a keyword, or one message row.
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "library/artist_model.h"

namespace vexatune {

class SearchArtistListModel : public vexa::Ref {
public:
    static vexa::RefPtr<SearchArtistListModel> create() { return vexa::makeRef<SearchArtistListModel>(); }
    virtual bool init();

    /// Empties the list, then appends the library's artists for `keyword`.
    void loadDataByKeyword(const std::string& keyword);
    /// loadDataByKeyword with no keyword: every artist.
    void loadAll() { loadDataByKeyword(""); }

    virtual vexa::RefArray<ArtistModel>* getList() const { return list_.get(); }
    virtual void setList(vexa::RefArray<ArtistModel>* list) {
        if (list_.get() != list) list_ = list;
    }
    /// The row at `index`, or null past the end.
    ArtistModel* getArtistModelAtIndex(int index) const;

private:
    vexa::RefPtr<vexa::RefArray<ArtistModel>> list_;
};

}  // namespace vexatune
