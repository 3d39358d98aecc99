// Pictures loaded once per path and shared by every sprite that shows them.
#pragma once

#include <map>
#include <string>

#include "engine/render/texture.h"

namespace vexa {

class TextureCache {
public:
    static TextureCache* getInstance();
    /// A resource name or a path; null (logged once per name) when it cannot be read.
    Texture* addImage(const std::string& name);
    Texture* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();

private:
    std::map<std::string, RefPtr<Texture>> textures_;
    std::map<std::string, bool> failed_;
};

}  // namespace vexa
