// Reading picture files into memory and writing PNGs (SDL_image underneath).
#pragma once

#include <string>

#include "engine/core/image.h"

namespace vexa {

/// Any format SDL_image reads (PNG, JPEG, ...). False (and an empty image) on failure.
bool loadImageFile(const std::string& path, Image& out);
/// Encoded bytes in memory (an album picture handed over by the host).
bool decodeImage(const void* data, std::size_t size, Image& out);
bool savePng(const Image& image, const std::string& path);

}  // namespace vexa
