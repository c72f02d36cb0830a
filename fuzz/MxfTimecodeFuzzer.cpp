// MXF start timecode reading: arbitrary bytes as a file, read through a source of exactly
// their size (so that a read past them is seen by the address sanitizer).
//
// Properties: a refusal keeps no timecodes and says where in the file it is (an offset
// inside it, a context); every timecode kept comes from a material or file source package,
// counts in a wrapping timecode format, and its label and time are those of its frame; the
// omitted count is only set when the result is full; reading is the same the second time
// (no state) and the same through the sniffing dispatch when that sees MXF.
#include "FuzzSupport.h"

#include <vemtari/TimecodeFormat.h>
#include <vemtari/media/FileTimecode.h>

#include <cstring>
#include <memory>

namespace {

using namespace vemtari;
using namespace vemtari::media;

bool SameResult(const FileTimecodeResult& inA, const FileTimecodeResult& inB) {
    if (inA.mError != inB.mError || inA.mErrorOffset != inB.mErrorOffset || inA.mCount != inB.mCount ||
        inA.mOmitted != inB.mOmitted || std::strcmp(inA.mErrorContext, inB.mErrorContext) != 0) {
        return false;
    }
    for (std::uint8_t i = 0; i < inA.mCount; ++i) {
        const FileTimecode& a = inA.mTimecodes[i];
        const FileTimecode& b = inB.mTimecodes[i];
        if (a.mSource != b.mSource || a.mTrackId != b.mTrackId || a.mFrame != b.mFrame ||
            a.mFormat.mTicksPerFrame != b.mFormat.mTicksPerFrame || a.mDurationFrames != b.mDurationFrames ||
            a.mName.View() != b.mName.View()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[inSize == 0 ? 1 : inSize]);
    if (inSize != 0) std::memcpy(copy.get(), inData, inSize);
    MemorySource source(copy.get(), inSize);

    const FileTimecodeResult r = ReadMxfTimecode(source);
    FUZZ_CHECK(r.mContainer == FileContainer::kMxf);
    FUZZ_CHECK(r.mErrorContext != nullptr);
    if (!r) {
        FUZZ_CHECK(r.mCount == 0 && r.mOmitted == 0);
        FUZZ_CHECK(r.mErrorOffset < (inSize == 0 ? 1 : inSize));
        FUZZ_CHECK(*r.mErrorContext != '\0');
        char text[kFileTimecodeMessageCapacity];
        FUZZ_CHECK(WriteFileTimecodeMessage(r, text, sizeof text) > 0);
    }
    FUZZ_CHECK(r.mCount <= kFileTimecodeMaxTimecodes);
    FUZZ_CHECK(r.mOmitted == 0 || r.mCount == kFileTimecodeMaxTimecodes);
    for (const FileTimecode& tc : r.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kMaterialPackage ||
                   tc.mSource == FileTimecodeSource::kFileSourcePackage);
        FUZZ_CHECK(tc.mFormat.mForm == TimecodeForm::kTimecode && tc.mFormat.mDays == TimecodeDays::kWrap);
        FUZZ_CHECK(tc.mFormat.mTicksPerFrame > 0 && tc.mFormat.mLabelsPerSecond > 0);
        FUZZ_CHECK(tc.mFrame >= 0);
        const TimecodeLabel label = FrameToTimecodeLabel(tc.mFrame, tc.mFormat);
        FUZZ_CHECK(label.mHours == tc.mLabel.mHours && label.mMinutes == tc.mLabel.mMinutes &&
                   label.mSeconds == tc.mLabel.mSeconds && label.mFrames == tc.mLabel.mFrames && !tc.mLabel.mNegative);
        FUZZ_CHECK(tc.mTime.GetTicks() == tc.mFrame * tc.mFormat.mTicksPerFrame);
        FUZZ_CHECK(!tc.mDurationFrames || *tc.mDurationFrames >= 0);
        FUZZ_CHECK((tc.mRateNumerator == 0) == (tc.mRateDenominator == 0));
        FUZZ_CHECK(tc.mName.mSize <= kFileTimecodeNameCapacity);
        FUZZ_CHECK(tc.mEditFrames == 0 && !tc.mTimeReference && !tc.mUserBits);
    }

    FUZZ_CHECK(SameResult(r, ReadMxfTimecode(source)));
    if (SniffFileContainer(copy.get(), inSize) == FileContainer::kMxf) {
        FUZZ_CHECK(SameResult(r, ReadFileTimecode(source)));
    }
    return 0;
}
