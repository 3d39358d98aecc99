// Named sprite frames from sprite sheets: an XML plist whose "frames" dictionary maps each picture's
// name to its rectangle in the sheet named by "metadata"/"textureFileName".
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/scene/sprite_frame.h"

namespace vexa {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    /// Loads a sheet once; later calls with the same file do nothing. False when unreadable.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Null (logged once per name) when no loaded sheet has the frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return loadedFiles_.count(plist) > 0; }
    void removeSpriteFrames();

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> loadedFiles_;
    std::set<std::string> missing_;
};

}  // namespace vexa
