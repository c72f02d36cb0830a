// QuickTime and MP4 start timecode: arbitrary bytes as a movie (the seeds are movies with
// timecode tracks, edit lists, reel names, 64-bit sizes, the movie before and after its media).
//
// Properties: those of FileTimecodeFuzzSupport.h, and the reader and the sniffing dispatch
// agree on a file the sniffing gives to this reader.
#include "FileTimecodeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    FileTimecodeOptions options;
    MemorySource memory(inData, inSize);
    const FileTimecodeResult result = ReadQuickTimeTimecode(memory, options);
    vemtari::fuzz::CheckResult(result, inSize);
    vemtari::fuzz::PiecewiseSource pieces(inData, inSize);
    FUZZ_CHECK(vemtari::fuzz::SameResult(result, ReadQuickTimeTimecode(pieces, options)));
    const FileTimecodeResult sniffed = ReadFileTimecode(memory, options);
    vemtari::fuzz::CheckResult(sniffed, inSize);
    if (result.mError != FileTimecodeError::kWrongContainer) FUZZ_CHECK(vemtari::fuzz::SameResult(result, sniffed));
    return 0;
}
