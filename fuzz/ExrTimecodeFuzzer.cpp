// OpenEXR start timecode: arbitrary bytes as an OpenEXR file read by OpenEXR's C library
// through the byte source (the seeds are files Imf wrote for the tests: scanline and
// multi-part, with and without framesPerSecond), its labels counted, where it names no
// rate, in a format picked by the input's size.
//
// Properties: those of FileTimecodeFuzzSupport.h, OpenEXR's parse included (the source
// holds exactly the input, so AddressSanitizer sees a read past it, and the budget of its
// allocations is checked by the reader); a timecode's rate is framesPerSecond's or none;
// the reader and the sniffing dispatch agree on a file the sniffing gives to this reader.
#include "FileTimecodeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    const fuzz::ReaderRun run = fuzz::CheckReader(ReadExrTimecode, inData, inSize, fuzz::OptionsForSize(inSize));
    for (const FileTimecode& tc : run.mResult.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kTimeCodeAttribute && tc.mUserBits.has_value());
        FUZZ_CHECK((tc.mRateNumerator == 0) == (tc.mRateDenominator == 0));
        FUZZ_CHECK(tc.mName.IsEmpty());
    }
    FUZZ_CHECK(run.mResult.mCount <= 1);
    if (SniffFileContainer(inData, inSize) == FileContainer::kExr)
        FUZZ_CHECK(fuzz::SameResult(run.mResult, run.mSniffed));
    return 0;
}
