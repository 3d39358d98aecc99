#include "engine/audio/simple_audio_engine.h"

#include "engine/audio/recording_audio_backend.h"

namespace vexa {

SimpleAudioEngine::SimpleAudioEngine() : backend_(std::make_unique<RecordingAudioBackend>(false)) {}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine* instance = new SimpleAudioEngine();
    return instance;
}

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>(false);
}

}  // namespace vexa
