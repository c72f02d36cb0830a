// DPX start timecode: arbitrary bytes as a DPX file (the seeds are the tests' files in both
// byte orders, with rates in either header or none, names, and FFmpeg's file without
// industry headers), its labels counted, where it names no rate, in a format picked by the
// input's size.
//
// Properties: those of FileTimecodeFuzzSupport.h; a timecode's user bits are the
// television header's unless unset, and its source is that header; the reader and the
// sniffing dispatch agree on a file the sniffing gives to this reader.
#include "FileTimecodeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    const fuzz::ReaderRun run = fuzz::CheckReader(ReadDpxTimecode, inData, inSize, fuzz::OptionsForSize(inSize));
    for (const FileTimecode& tc : run.mResult.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kTelevisionHeader && tc.mFormat.mDays == TimecodeDays::kWrap);
        FUZZ_CHECK(!tc.mUserBits || *tc.mUserBits != 0xFFFFFFFFu);
    }
    FUZZ_CHECK(run.mResult.mCount <= 1);
    if (SniffFileContainer(inData, inSize) == FileContainer::kDpx)
        FUZZ_CHECK(fuzz::SameResult(run.mResult, run.mSniffed));
    return 0;
}
