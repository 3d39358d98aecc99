// The title's one-line notice that the game found no sound device and plays without sound.
#pragma once

namespace vexa {
class Node;
}

namespace vexatune {

/// Adds the notice (named "soundDeviceNotice", the text of "noAudioDevice") along the top of
/// `scene` when the audio engine found no sound device; does nothing otherwise.
void addSoundDeviceNotice(vexa::Node* scene);

}  // namespace vexatune
