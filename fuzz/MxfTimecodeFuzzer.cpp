// MXF start timecode reading: arbitrary bytes as a file, read through a source of exactly
// their size (so that a read past them is seen by the address sanitizer).
//
// Properties: those of FileTimecodeFuzzSupport.h; a refusal keeps no timecodes and says
// where in the file it is (an offset inside it, a context); every timecode kept comes from
// a material or file source package, counts in a wrapping timecode format, and its label
// and time are those of its frame; the omitted count is only set when the result is full;
// reading is the same the second time (no state) and the same through the sniffing
// dispatch when that sees MXF.
#include "FileTimecodeFuzzSupport.h"

#include <vemtari/TimecodeFormat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    using namespace vemtari;
    using namespace vemtari::media;
    const fuzz::ReaderRun run = fuzz::CheckReader(ReadMxfTimecode, inData, inSize, FileTimecodeOptions{});
    const FileTimecodeResult& r = run.mResult;
    FUZZ_CHECK(r.mContainer == FileContainer::kMxf);
    if (!r) FUZZ_CHECK(r.mOmitted == 0 && *r.mErrorContext != '\0');
    FUZZ_CHECK(r.mOmitted == 0 || r.mCount == kFileTimecodeMaxTimecodes);
    for (const FileTimecode& tc : r.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kMaterialPackage ||
                   tc.mSource == FileTimecodeSource::kFileSourcePackage);
        FUZZ_CHECK(tc.mFormat.mDays == TimecodeDays::kWrap && tc.mFormat.mLabelsPerSecond > 0);
        FUZZ_CHECK(tc.mFrame >= 0 && !tc.mLabel.mNegative);
        FUZZ_CHECK((tc.mRateNumerator == 0) == (tc.mRateDenominator == 0));
        FUZZ_CHECK(tc.mEditFrames == 0 && !tc.mTimeReference && !tc.mUserBits);
    }
    if (SniffFileContainer(inData, inSize) == FileContainer::kMxf) FUZZ_CHECK(fuzz::SameResult(r, run.mSniffed));
    return 0;
}
