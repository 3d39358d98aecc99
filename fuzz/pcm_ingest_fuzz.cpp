// 16-bit PCM into the analysis, in pieces of any length (odd ones too).
#include "ingest_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::analyseInput(data, size, [](vexa::fuzz::Cursor& in, vexatune::EntryPoints& sink) {
        while (!in.empty()) {
            const std::string piece = in.take(static_cast<std::size_t>(in.byte()) * 8 + in.byte() % 8);
            sink.processAudioData(piece.data(), static_cast<int>(piece.size()));
        }
    });
    return 0;
}
