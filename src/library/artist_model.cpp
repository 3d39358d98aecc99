#include "library/artist_model.h"

namespace vexatune {

bool ArtistModel::init() {
    songCount_ = 0;
    title_.clear();
    description_.clear();
    return true;
}

}  // namespace vexatune
