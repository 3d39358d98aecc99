// MP3 frames into the analysis, one piece per call as the host hands them over, each piece of any
// bytes and any length.
#include "ingest_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::analyseInput(data, size, [](vexa::fuzz::Cursor& in, vexatune::EntryPoints& sink) {
        while (!in.empty()) {
            const std::string frame = in.take(in.u16() % 4096);
            sink.processEncodedMP3Data(frame.data(), static_cast<int>(frame.size()));
        }
    });
    return 0;
}
