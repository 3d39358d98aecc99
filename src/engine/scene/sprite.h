// A picture (a sprite-sheet frame or a whole image), stretched to its content size, tinted by its
// colour; without a picture, a solid rectangle of its content size in its colour.
#pragma once

#include <string>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite_frame.h"

namespace vexa {

class Sprite : public Node {
public:
    /// No picture: a plain rectangle once it has a size (setTextureRect or setContentSize).
    static RefPtr<Sprite> create();
    /// A plain rectangle of `size` in `color`.
    static RefPtr<Sprite> createWithRect(const Size& size, const Color3B& color = Color3B::white());
    /// A whole picture file (a resource name or path); an empty sprite when unreadable.
    static RefPtr<Sprite> create(const std::string& filename);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    /// A frame of a loaded sprite sheet; an empty sprite (drawing nothing) when no sheet has it.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    bool initWithTexture(Texture* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);
    const char* getTypeName() const override { return "Sprite"; }

    void setSpriteFrame(SpriteFrame* frame);
    /// Leaves the sprite as it was when no sheet has the frame.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    /// The name of the frame shown ("" for plain sprites and whole pictures).
    std::string getSpriteFrameName() const { return frame_ ? frame_->getName() : std::string(); }
    Texture* getTexture() const { return texture_.get(); }
    /// For a plain sprite: its rectangle (the content size follows). For a textured one: the part of
    /// the texture shown, in pixels.
    void setTextureRect(const Rect& rect);

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    /// Draws only the part of the sprite inside `fraction` (in 0..1 of the content size).
    void drawPortion(Renderer& renderer, const AffineTransform& nodeToWorld, const Rect& fraction);
    std::string describeExtra() const override;

protected:
    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect textureRect_;   // pixels of the texture shown
    Rect drawRect_;      // where that lands, in the picture's original size
    Size originalSize_;  // the picture's size before trimming
    bool flippedX_ = false, flippedY_ = false;
    BlendMode blend_ = BlendMode::kAlpha;
};

}  // namespace vexa
