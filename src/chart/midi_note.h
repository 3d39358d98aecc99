// One sound of a note: a piano sample and the gain it is played with.
#pragma once

#include <string>

#include "engine/core/ref.h"

namespace vexatune {

class MidiNote : public vexa::Ref {
public:
    static vexa::RefPtr<MidiNote> create() { return vexa::makeRef<MidiNote>(); }

    ~MidiNote() override = default;
    virtual bool init() { return true; }

    /// Carried for score loaders; nothing reads it.
    virtual double getLengthUnit() { return lengthUnit_; }
    virtual void setLengthUnit(double value) { lengthUnit_ = value; }
    /// The gain handed to the audio engine when the sample plays.
    virtual double getVolume() { return volume_; }
    virtual void setVolume(double value) { volume_ = value; }
    /// Resource path of the sample, such as "sounds/piano/C4.mp3".
    virtual std::string getSound() { return sound_; }
    virtual void setSound(const std::string& value) { sound_ = value; }

private:
    double lengthUnit_ = 1.0;
    double volume_ = 0.5;
    std::string sound_;
};

}  // namespace vexatune
