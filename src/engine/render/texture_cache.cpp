#include "engine/render/texture_cache.h"

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/render/image_codec.h"

namespace vexa {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    return instance;
}

Texture* TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    Image image;
    if (path.empty() || !loadImageFile(path, image)) {
        if (!failed_[name]) logWarning("texture: cannot load \"%s\"", name.c_str());
        failed_[name] = true;
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::create(std::move(image));
    texture->setPath(path);
    textures_[name] = texture;
    return texture.get();
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) { textures_.erase(name); }

void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
}

}  // namespace vexa
