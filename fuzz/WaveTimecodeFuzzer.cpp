// WAV, Broadcast WAV and RF64 start timecode: arbitrary bytes as a WAVE file (the seeds are
// RIFF, RF64 and BW64 files with and without bext), its time reference labelled in a format
// picked by the input's size.
//
// Properties: those of FileTimecodeFuzzSupport.h, and the reader and the sniffing dispatch
// agree on a file the sniffing gives to this reader.
#include "FileTimecodeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    const fuzz::ReaderRun run = fuzz::CheckReader(ReadWaveTimecode, inData, inSize, fuzz::OptionsForSize(inSize));
    if (run.mResult.mError != FileTimecodeError::kWrongContainer)
        FUZZ_CHECK(fuzz::SameResult(run.mResult, run.mSniffed));
    return 0;
}
