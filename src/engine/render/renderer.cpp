#include "engine/render/renderer.h"

namespace vexa {

void Renderer::drawQuad(const AffineTransform& t, const Rect& r, Color4B color, Texture* texture, const Rect& uv,
                        BlendMode blend) {
    if (alphaMultiplier_ < 1.0f) color.a = static_cast<std::uint8_t>(color.a * alphaMultiplier_);
    if (color.a == 0) return;
    const float u0 = uv.origin.x, v0 = uv.origin.y, u1 = uv.origin.x + uv.size.width, v1 = uv.origin.y + uv.size.height;
    // Bottom-left, bottom-right, top-right, top-left; v grows downwards in the texture.
    const Vertex v[4] = {
        {t.apply({r.getMinX(), r.getMinY()}), color, u0, v1},
        {t.apply({r.getMaxX(), r.getMinY()}), color, u1, v1},
        {t.apply({r.getMaxX(), r.getMaxY()}), color, u1, v0},
        {t.apply({r.getMinX(), r.getMaxY()}), color, u0, v0},
    };
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(v, 4, kIndices, 6, texture, blend);
}

}  // namespace vexa
