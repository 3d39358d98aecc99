#include "stage/bar_line_sprite.h"

#include "engine/scene/director.h"

namespace vexatune {

vexa::RefPtr<BarLineSprite> BarLineSprite::create() { return vexa::makeRef<BarLineSprite>(); }

bool BarLineSprite::init() {
    if (!vexa::Sprite::init()) return false;
    const vexa::Size size{vexa::Director::getInstance()->getVisibleSize().width, 2};
    auto line = vexa::Sprite::createWithRect(size, {255, 255, 255});
    line->setOpacity(kLineOpacity);
    line->setAnchorPoint({0.5f, 0.5f});
    line->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(line.get());
    // The sprite has the line's size for layout but draws nothing itself (opacity 0, not cascaded):
    // what shows is the translucent child.
    setContentSize(size);
    setOpacity(0);
    setAnchorPoint({0.5f, 0});
    return true;
}

void BarLineSprite::setNoteModel(NoteModel* entry) {
    entry_ = entry;
    if (entry != nullptr) setTag(entry->getIndex());
}

}  // namespace vexatune
