#include "platform/services/desktop/url_store_review.h"

#include "engine/scene/director.h"

namespace vexatune {

void UrlStoreReview::rate() { vexa::Director::getInstance()->openURL(url_); }

}  // namespace vexatune
