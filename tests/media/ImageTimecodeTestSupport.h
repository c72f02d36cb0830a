// Helpers of the DPX and OpenEXR timecode tests: formats by name, sources that hold a
// file's bytes in an allocation of their exact size (AddressSanitizer then sees any read
// past them) or fail at an offset, the checks of one timecode's start, and a small
// deterministic generator of frames and user bits.
#pragma once

#include <vemtari/media/FileTimecode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace imagetest {

using namespace vemtari;
using namespace vemtari::media;

inline const TimecodeFormat& Format(std::string_view inName) {
    const TimecodeFormat* format = FindTimecodeFormat(inName);
    EXPECT_NE(format, nullptr) << inName;
    return format != nullptr ? *format : *FindTimecodeFormat(std::string_view("25"));
}

// A file's bytes in a block of exactly their size, read through MemorySource.
class ExactSource final : public ByteSource {
public:
    explicit ExactSource(const std::vector<std::uint8_t>& inBytes)
        : mBytes(new std::uint8_t[inBytes.size() == 0 ? 1 : inBytes.size()]), mSource(nullptr, 0) {
        if (!inBytes.empty()) std::memcpy(mBytes.get(), inBytes.data(), inBytes.size());
        mSource = MemorySource(mBytes.get(), inBytes.size());
    }
    std::uint64_t Size() const noexcept override { return mSource.Size(); }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        ++mReads;
        if (inOffset < Size())
            mEnd = std::max<std::uint64_t>(mEnd, inOffset + std::min<std::uint64_t>(inSize, Size() - inOffset));
        return mSource.Read(inOffset, outBuffer, inSize);
    }
    std::uint32_t Reads() const { return mReads; }
    std::uint64_t End() const { return mEnd; }  // the end of the furthest byte read

private:
    std::unique_ptr<std::uint8_t[]> mBytes;
    MemorySource mSource;
    std::uint32_t mReads = 0;
    std::uint64_t mEnd = 0;
};

// A source whose reads of any byte at or past inFailAt fail with EIO.
class FailingSource final : public ByteSource {
public:
    FailingSource(const std::vector<std::uint8_t>& inBytes, std::uint64_t inFailAt)
        : mBytes(inBytes), mFailAt(inFailAt) {}
    std::uint64_t Size() const noexcept override { return mBytes.size(); }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        if (inOffset + inSize > mFailAt) return ByteSourceRead{0, EIO};
        MemorySource source(mBytes.data(), mBytes.size());
        return source.Read(inOffset, outBuffer, inSize);
    }

private:
    std::vector<std::uint8_t> mBytes;
    std::uint64_t mFailAt;
};

inline FileTimecodeResult ReadAs(FileContainer inContainer, const std::vector<std::uint8_t>& inBytes,
                                 const FileTimecodeOptions& inOptions = {}) {
    ExactSource source(inBytes);
    return ReadFileTimecodeAs(source, inContainer, inOptions);
}

// The message of a refused result, for failure output.
inline std::string Message(const FileTimecodeResult& inResult) {
    char text[kFileTimecodeMessageCapacity];
    return std::string(text, WriteFileTimecodeMessage(inResult, text, sizeof text));
}

// The start a timecode of frame inFrame in inFormat has: the format's rate, labels a
// second, drop-frame counting and days, the label of the frame and the time of its start.
inline void ExpectStart(const FileTimecode& inTimecode, const TimecodeFormat& inFormat, std::int64_t inFrame) {
    EXPECT_EQ(inTimecode.mFormat.mTicksPerFrame, inFormat.mTicksPerFrame);
    EXPECT_EQ(inTimecode.mFormat.mLabelsPerSecond, inFormat.mLabelsPerSecond);
    EXPECT_EQ(inTimecode.mFormat.mDroppedLabels, inFormat.mDroppedLabels);
    EXPECT_EQ(inTimecode.mFormat.mDays, TimecodeDays::kWrap);
    EXPECT_EQ(inTimecode.mFrame, inFrame);
    const TimecodeLabel label = FrameToTimecodeLabel(inFrame, inFormat);
    EXPECT_EQ(inTimecode.mLabel.mHours, label.mHours);
    EXPECT_EQ(inTimecode.mLabel.mMinutes, label.mMinutes);
    EXPECT_EQ(inTimecode.mLabel.mSeconds, label.mSeconds);
    EXPECT_EQ(inTimecode.mLabel.mFrames, label.mFrames);
    EXPECT_EQ(inTimecode.mTime, TickTime::TicksToTime(inFrame * inFormat.mTicksPerFrame));
}

// A linear congruential generator: the same frames and user bits on every run.
struct Generator {
    std::uint64_t mState;
    std::uint32_t Next() {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(mState >> 33);
    }
    std::int64_t Frame(const TimecodeFormat& inFormat) {
        return static_cast<std::int64_t>(Next()) % inFormat.LabelsPerDay();
    }
};

}  // namespace imagetest
