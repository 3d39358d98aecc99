// Saves a picture of every scene a run shows: each time a new scene is running and its fade has
// finished, it waits a few frames for the scene to settle and then asks for the frame to be drawn
// and saved as DIR/NN-TypeName.png (01-, 02-, ... in the order the scenes came). A headless run
// still draws only the frames it saves.
#pragma once

#include <string>

namespace vexa {

class Backend;
class Scene;

class SceneScreenshots {
public:
    /// `directory` is created when the first picture is saved; `settleFrames` frames run between
    /// a scene's arrival and its picture.
    SceneScreenshots(std::string directory, int settleFrames);

    /// After a frame's logic: true when this frame must be drawn for a picture.
    bool frameDue();
    /// After the frame is drawn: saves the picture frameDue() asked for. False when it could not
    /// be written (logged).
    bool saveDue(Backend& backend);

    /// Pictures saved so far.
    int savedCount() const { return saved_; }
    /// The file name the next picture of `scene` gets.
    std::string nextFileName(const Scene& scene) const;

private:
    std::string directory_;
    int settleFrames_;
    const Scene* seen_ = nullptr;
    int framesSinceArrival_ = -1;
    bool due_ = false;
    int saved_ = 0;
    std::string dueName_;
};

}  // namespace vexa
