// What the start-timecode fuzz targets check of every result, whatever the input.
//
// Properties: a refusal carries an error, no timecodes and an offset inside the input; a
// result that reads carries timecodes whose label is its frame's in its format, whose
// time is its frame's start (a time reference: its own time, at or after that start and
// before the next frame's), whose names are valid UTF-8 within their capacity; the same
// bytes read the same (error, its offset and context, each timecode's source, track, frame,
// time, rate and duration) through a source that reads them in small pieces.
#pragma once

#include "FuzzSupport.h"

#include <vemtari/media/FileTimecode.h>

#include <algorithm>
#include <cstring>

namespace vemtari::fuzz {

// Valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
inline bool IsUtf8(std::string_view inText) {
    for (std::size_t i = 0; i < inText.size();) {
        const auto b = static_cast<unsigned char>(inText[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > inText.size()) return false;
        std::uint32_t code = n == 1 ? b : b & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(inText[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

inline void CheckName(const media::FileTimecodeName& inName) {
    FUZZ_CHECK(inName.mSize <= media::kFileTimecodeNameCapacity);
    FUZZ_CHECK(IsUtf8(inName.View()));
    FUZZ_CHECK(inName.View().find('\0') == std::string_view::npos);
}

inline void CheckResult(const media::FileTimecodeResult& inResult, std::size_t inSize) {
    using namespace vemtari::media;
    FUZZ_CHECK(inResult.mErrorContext != nullptr);
    char text[kFileTimecodeMessageCapacity];
    const std::size_t n = WriteFileTimecodeMessage(inResult, text, sizeof text);
    if (!inResult) {
        FUZZ_CHECK(inResult.mCount == 0 && n > 0 && n < sizeof text);
        FUZZ_CHECK(inResult.mErrorOffset < std::max<std::size_t>(inSize, 1));
        return;
    }
    FUZZ_CHECK(n == 0 && inResult.mCount <= kFileTimecodeMaxTimecodes);
    FUZZ_CHECK(inResult.mContainer != FileContainer::kUnknown);
    for (const FileTimecode& tc : inResult.Timecodes()) {
        FUZZ_CHECK(tc.mFormat.mForm == TimecodeForm::kTimecode && tc.mFormat.mTicksPerFrame > 0);
        const TimecodeLabel label = FrameToTimecodeLabel(tc.mFrame, tc.mFormat);
        FUZZ_CHECK(label.mHours == tc.mLabel.mHours && label.mMinutes == tc.mLabel.mMinutes &&
                   label.mSeconds == tc.mLabel.mSeconds && label.mFrames == tc.mLabel.mFrames &&
                   label.mNegative == tc.mLabel.mNegative);
        const detail::Int128 start = static_cast<detail::Int128>(tc.mFrame) * tc.mFormat.mTicksPerFrame;
        if (tc.mTimeReference) {
            FUZZ_CHECK(tc.mTime.GetTicks() >= start && tc.mTime.GetTicks() < start + tc.mFormat.mTicksPerFrame);
            FUZZ_CHECK(tc.mTimeReference->mOnFrameBoundary == (tc.mTime.GetTicks() == start) ||
                       !tc.mTimeReference->mExact);
            FUZZ_CHECK(tc.mTimeReference->mSampleRate != 0);
            CheckName(tc.mTimeReference->mOriginator);
        } else {
            FUZZ_CHECK(tc.mTime.GetTicks() == start);
        }
        if (tc.mDurationFrames) FUZZ_CHECK(*tc.mDurationFrames >= 0);
        CheckName(tc.mName);
        char source[48];
        FUZZ_CHECK(WriteFileTimecodeSource(tc, source, sizeof source) < sizeof source);
    }
}

// The bytes given back in pieces of at most 7 bytes a call (the contract allows a
// source to give fewer than asked only at its end: this one keeps to it by looping).
class PiecewiseSource final : public media::ByteSource {
public:
    PiecewiseSource(const std::uint8_t* inData, std::size_t inSize) : mData(inData), mSize(inSize) {}
    std::uint64_t Size() const noexcept override { return mSize; }
    media::ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        FUZZ_CHECK(inOffset <= mSize && inSize <= mSize - inOffset);  // the readers ask inside the source
        std::size_t done = 0;
        while (done < inSize) {
            const std::size_t piece = std::min<std::size_t>(7, inSize - done);
            std::memcpy(static_cast<std::uint8_t*>(outBuffer) + done, mData + inOffset + done, piece);
            done += piece;
        }
        return media::ByteSourceRead{done, 0};
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
};

inline bool SameResult(const media::FileTimecodeResult& inA, const media::FileTimecodeResult& inB) {
    if (inA.mError != inB.mError || inA.mErrorOffset != inB.mErrorOffset || inA.mCount != inB.mCount ||
        inA.mContainer != inB.mContainer || inA.mOmitted != inB.mOmitted ||
        std::strcmp(inA.mErrorContext, inB.mErrorContext) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < inA.mCount; ++i) {
        const media::FileTimecode& a = inA.mTimecodes[i];
        const media::FileTimecode& b = inB.mTimecodes[i];
        if (a.mSource != b.mSource || a.mFrame != b.mFrame || a.mTime != b.mTime || a.mTrackId != b.mTrackId ||
            a.mFormat.mTicksPerFrame != b.mFormat.mTicksPerFrame || a.mDurationFrames != b.mDurationFrames ||
            a.mName.View() != b.mName.View()) {
            return false;
        }
    }
    return true;
}

// Options whose format is picked by the input's size, so that a file naming no rate is
// labelled in every format (some count no timecode: those are refused as kBadOption).
inline media::FileTimecodeOptions OptionsForSize(std::size_t inSize) {
    media::FileTimecodeOptions options;
    const TimecodeFormatList formats = TimecodeFormats();
    options.mFormat = formats.begin() + inSize % formats.size();
    return options;
}

// One reader's run over the input: its result and the sniffing dispatch's.
struct ReaderRun {
    media::FileTimecodeResult mResult;
    media::FileTimecodeResult mSniffed;
};

// Reads the input with inRead through a source of exactly its bytes and checks the result
// (CheckResult), that the same bytes read in pieces read the same, and the sniffing
// dispatch's result; the caller says where the dispatch must agree with the reader.
template <typename ReadFunction>
ReaderRun CheckReader(ReadFunction inRead, const std::uint8_t* inData, std::size_t inSize,
                      const media::FileTimecodeOptions& inOptions) {
    media::MemorySource memory(inData, inSize);
    ReaderRun run{inRead(memory, inOptions), {}};
    CheckResult(run.mResult, inSize);
    PiecewiseSource pieces(inData, inSize);
    FUZZ_CHECK(SameResult(run.mResult, inRead(pieces, inOptions)));
    run.mSniffed = media::ReadFileTimecode(memory, inOptions);
    CheckResult(run.mSniffed, inSize);
    return run;
}

}  // namespace vemtari::fuzz
