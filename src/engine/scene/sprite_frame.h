// A rectangle of a texture (one picture of a sprite sheet), with the size the picture had before
// packing trimmed its transparent border.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/render/texture.h"

namespace vexa {

class SpriteFrame : public Ref {
public:
    static RefPtr<SpriteFrame> create(Texture* texture, const Rect& rect, const Vec2& offset, const Size& originalSize,
                                      bool rotated = false);
    bool init(Texture* texture, const Rect& rect, const Vec2& offset, const Size& originalSize, bool rotated);

    Texture* getTexture() const { return texture_.get(); }
    /// In texture pixels.
    const Rect& getRect() const { return rect_; }
    /// Centre of the trimmed rectangle relative to the centre of the original picture (y up).
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    bool isRotated() const { return rotated_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    Vec2 offset_;
    Size originalSize_;
    bool rotated_ = false;
    std::string name_;
};

}  // namespace vexa
