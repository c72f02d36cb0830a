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
    FileTimecodeOptions options;
    const TimecodeFormatList formats = TimecodeFormats();
    options.mFormat = formats.begin() + inSize % formats.size();  // some count no timecode: kBadOption
    MemorySource memory(inData, inSize);
    const FileTimecodeResult result = ReadWaveTimecode(memory, options);
    vemtari::fuzz::CheckResult(result, inSize);
    vemtari::fuzz::PiecewiseSource pieces(inData, inSize);
    FUZZ_CHECK(vemtari::fuzz::SameResult(result, ReadWaveTimecode(pieces, options)));
    const FileTimecodeResult sniffed = ReadFileTimecode(memory, options);
    vemtari::fuzz::CheckResult(sniffed, inSize);
    if (result.mError != FileTimecodeError::kWrongContainer) FUZZ_CHECK(vemtari::fuzz::SameResult(result, sniffed));
    return 0;
}
