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
    FileTimecodeOptions options;
    const TimecodeFormatList formats = TimecodeFormats();
    options.mFormat = formats.begin() + inSize % formats.size();  // some count no timecode: kBadOption
    MemorySource memory(inData, inSize);
    const FileTimecodeResult result = ReadDpxTimecode(memory, options);
    vemtari::fuzz::CheckResult(result, inSize);
    for (const FileTimecode& tc : result.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kTelevisionHeader && tc.mFormat.mDays == TimecodeDays::kWrap);
        FUZZ_CHECK(!tc.mUserBits || *tc.mUserBits != 0xFFFFFFFFu);
    }
    FUZZ_CHECK(result.mCount <= 1);
    vemtari::fuzz::PiecewiseSource pieces(inData, inSize);
    FUZZ_CHECK(vemtari::fuzz::SameResult(result, ReadDpxTimecode(pieces, options)));
    const FileTimecodeResult sniffed = ReadFileTimecode(memory, options);
    vemtari::fuzz::CheckResult(sniffed, inSize);
    if (SniffFileContainer(inData, inSize) == FileContainer::kDpx)
        FUZZ_CHECK(vemtari::fuzz::SameResult(result, sniffed));
    return 0;
}
