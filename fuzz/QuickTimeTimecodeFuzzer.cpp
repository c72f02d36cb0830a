// QuickTime and MP4 start timecode: arbitrary bytes as a movie (the seeds are movies with
// timecode tracks, edit lists, reel names, 64-bit sizes, the movie before and after its media).
//
// Properties: those of FileTimecodeFuzzSupport.h, and the reader and the sniffing dispatch
// agree on a file the sniffing gives to this reader.
#include "FileTimecodeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    const fuzz::ReaderRun run = fuzz::CheckReader(ReadQuickTimeTimecode, inData, inSize, FileTimecodeOptions{});
    if (run.mResult.mError != FileTimecodeError::kWrongContainer)
        FUZZ_CHECK(fuzz::SameResult(run.mResult, run.mSniffed));
    return 0;
}
