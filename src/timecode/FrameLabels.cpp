// The labels of consecutive frames, each counted on from the one before.
//
// WriteTimecode gives a label from a time; writing a run of frames that way costs a
// division and the fields' digits for every label. Consecutive timecode labels differ in
// their last field alone but at a carry: the writer here writes one label with
// WriteTimecode, reads its fields back from its text, and then, for as long as it can,
// makes each next label by incrementing the last field in the text, carrying into seconds
// at the labels a second, into minutes at 60 seconds (drop-frame skipping the labels it
// leaves out at the start of a minute not divisible by ten, as TimecodeLabel counts them)
// and into hours at 60 minutes, a wrapping format's hours going from 23 back to 00. A
// label's bytes then cost one fixed-size copy.
//
// Whatever it cannot count on it hands back to WriteTimecode for one label and tries
// again from there: a label whose text is not the plain zero-filled layout (NoLeadingZeros
// and ShowSign change widths and signs; a linear format's negative frames count their
// magnitude down), hours that leave two digits or that OmitHours hides, and frame counts
// and feet and frames, which are written one by one. So every label is WriteTimecode's by
// construction or by the same rule, which the tests check for every label of a day of
// every format.
#include <vemtari/TimeRange.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <vemtari/TimeText.h>

namespace vemtari {
namespace {

bool IsDigit(char inChar) noexcept { return inChar >= '0' && inChar <= '9'; }

// Reads inWidth digits at inText as a number.
std::uint64_t DigitsValue(const char* inText, std::size_t inWidth) noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < inWidth; ++i) value = value * 10 + static_cast<std::uint64_t>(inText[i] - '0');
    return value;
}

void PutDigits(char* outText, std::uint64_t inValue, std::size_t inWidth) noexcept {
    for (std::size_t i = inWidth; i-- > 0;) {
        outText[i] = static_cast<char>('0' + inValue % 10);
        inValue /= 10;
    }
}

// Room for the longest label, its separator and the slack of the widest fixed copy.
constexpr std::size_t kLabelBuffer = kTimecodeTextCapacity + 32;

// A plain timecode label being counted on: [hh sep] mm sep ss last ff..f, every field
// zero-filled to its width, held in mText with the separator after it.
struct Counter {
    char mText[kLabelBuffer] = {};
    std::size_t mStride = 0;       // label and separator
    std::size_t mLastField = 0;    // offset of the last field
    std::size_t mWidth = 0;        // digits of the last field
    std::uint64_t mFrames = 0;     // the last field's value
    std::uint64_t mPerSecond = 0;  // labels a second
    std::uint32_t mDropped = 0;
    std::uint32_t mSeconds = 0;
    std::uint32_t mMinutes = 0;
    std::uint32_t mHours = 0;
    bool mHasHours = false;
    bool mWraps = false;

    // Takes the text inLabel of inSize bytes as the label to count on from; false when it
    // is not the plain layout of the format.
    bool Take(const char* inLabel, std::size_t inSize, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
              char inSeparator) noexcept {
        mWidth = inFormat.mLastFieldWidth;
        mHasHours = !inFlags.IsSet(kTimecodeFlag_OmitHours);
        const std::size_t expected = (mHasHours ? 3 : 0) + 6 + mWidth;
        if (inSize != expected || inSize + 1 > sizeof mText) return false;
        std::memcpy(mText, inLabel, inSize);
        mText[inSize] = inSeparator;
        mStride = inSize + 1;
        mLastField = inSize - mWidth;
        const std::size_t seconds = mLastField - 3;
        const std::size_t minutes = seconds - 3;
        for (std::size_t i = 0; i < inSize; ++i) {
            const bool separator = i == mLastField - 1 || i == seconds - 1 || (mHasHours && i == minutes - 1);
            if (separator ? IsDigit(inLabel[i]) : !IsDigit(inLabel[i])) return false;
        }
        mFrames = DigitsValue(inLabel + mLastField, mWidth);
        mSeconds = static_cast<std::uint32_t>(DigitsValue(inLabel + seconds, 2));
        mMinutes = static_cast<std::uint32_t>(DigitsValue(inLabel + minutes, 2));
        mHours = mHasHours ? static_cast<std::uint32_t>(DigitsValue(inLabel, 2)) : 0;
        return mFrames < mPerSecond && mSeconds < 60 && mMinutes < 60 && (!mWraps || mHours < 24);
    }

    // Makes mText the next label; false when the next label is not one this counts (the
    // caller writes it with WriteTimecode).
    bool Next() noexcept {
        if (mFrames + 1 < mPerSecond) {
            ++mFrames;
            char* digit = mText + mLastField + mWidth - 1;
            while (*digit == '9') *digit-- = '0';
            ++*digit;
            return true;
        }
        std::uint64_t frames = 0;
        if (++mSeconds == 60) {
            mSeconds = 0;
            if (++mMinutes == 60) {
                if (!mHasHours) return false;
                mMinutes = 0;
                ++mHours;
                if (mWraps && mHours == 24) mHours = 0;
                if (mHours >= 100) return false;  // a linear format's third digit
                PutDigits(mText, mHours, 2);
            }
            if (mMinutes % 10 != 0) frames = mDropped;
            PutDigits(mText + mLastField - 6, mMinutes, 2);
        }
        PutDigits(mText + mLastField - 3, mSeconds, 2);
        mFrames = frames;
        PutDigits(mText + mLastField, mFrames, mWidth);
        return true;
    }
};

// Whether a format's labels can be counted on: plain timecode with a zero-filled last
// field wide enough for every label of a second.
bool CountsOn(const TimecodeFormat& inFormat, TimecodeFlags inFlags) noexcept {
    if (inFormat.mForm != TimecodeForm::kTimecode) return false;
    if (inFlags.IsAnySet(kTimecodeFlag_NoLeadingZeros | kTimecodeFlag_ShowSign)) return false;
    if (inFormat.mLabelsPerSecond == 0 || inFormat.mDroppedLabels >= inFormat.mLabelsPerSecond) return false;
    if (inFormat.mLastFieldWidth == 0 || inFormat.mLastFieldWidth > 19) return false;
    std::uint64_t limit = 1;
    for (std::uint8_t i = 0; i < inFormat.mLastFieldWidth; ++i) limit *= 10;
    return limit >= inFormat.mLabelsPerSecond;
}

// Copies the counter's label into the output, inCopy bytes at once when the room allows
// (the bytes past the label are overwritten by the next label or lie in the caller's
// room); false when the label does not fit.
template <std::size_t kCopy>
[[gnu::always_inline]] inline bool Put(const Counter& inCounter, char* outText, std::size_t inCapacity,
                                       std::size_t& ioSize) noexcept {
    const std::size_t room = inCapacity - ioSize;
    if (room >= kCopy) [[likely]] {
        std::memcpy(outText + ioSize, inCounter.mText, kCopy);
    } else if (room >= inCounter.mStride) {
        std::memcpy(outText + ioSize, inCounter.mText, inCounter.mStride);
    } else {
        return false;
    }
    ioSize += inCounter.mStride;
    return true;
}

// Counts on from the counter's label for at most inCount labels; returns the labels
// written, stopping early at a label the counter cannot make or that does not fit.
template <std::size_t kCopy>
std::size_t CountOn(Counter& ioCounter, std::size_t inCount, char* outText, std::size_t inCapacity, std::size_t& ioSize,
                    bool& outFull) noexcept {
    std::size_t written = 0;
    while (written < inCount) {
        if (!ioCounter.Next()) break;
        if (!Put<kCopy>(ioCounter, outText, inCapacity, ioSize)) {
            outFull = true;
            break;
        }
        ++written;
    }
    return written;
}

// The same for a label and separator of at most 16 bytes, held in a 128-bit register
// rather than in memory: a byte stored into the text and the whole text loaded back at
// once for the copy would make every label wait for the store. The last digit is
// incremented in the register; a carry goes through the counter's text.
std::size_t CountOnInRegister(Counter& ioCounter, std::size_t inCount, char* outText, std::size_t inCapacity,
                              std::size_t& ioSize, bool& outFull) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return CountOn<16>(ioCounter, inCount, outText, inCapacity, ioSize, outFull);
    } else {
        using detail::UInt128;
        UInt128 text = 0;
        std::memcpy(&text, ioCounter.mText, sizeof text);
        const unsigned shift = static_cast<unsigned>(8 * (ioCounter.mLastField + ioCounter.mWidth - 1));
        const UInt128 one = static_cast<UInt128>(1) << shift;
        // A last digit of 9 to 0 with the tens digit incremented (no borrow: '9' - 9 is '0').
        const UInt128 ten = ioCounter.mWidth >= 2 ? (one >> 8) - 9 * one : 0;
        const std::uint64_t lastBeforeCarry = ioCounter.mPerSecond - 1;
        // A carry into the seconds' units digit: the last field back to zeros, the digit up.
        const std::size_t field = ioCounter.mLastField;
        const unsigned secondShift = static_cast<unsigned>(8 * (field - 2));
        UInt128 fieldMask = 0;
        UInt128 fieldZeros = 0;
        for (std::size_t i = 0; i < ioCounter.mWidth; ++i) {
            fieldMask |= static_cast<UInt128>(0xFF) << (8 * (field + i));
            fieldZeros |= static_cast<UInt128>('0') << (8 * (field + i));
        }
        const std::size_t stride = ioCounter.mStride;
        // Locals, not the counter's members: the stores into the text may alias them.
        std::uint64_t frames = ioCounter.mFrames;
        std::size_t size = ioSize;
        std::size_t written = 0;
        // Two-digit last fields of at most 100 labels a second never carry into their tens
        // digit within a second, so the labels up to the second's carry are a tight loop.
        const bool twoDigits = ioCounter.mWidth == 2 && ioCounter.mPerSecond <= 100;
        while (written < inCount) {
            const std::size_t room = inCapacity - size;
            const std::size_t fitting = room >= sizeof text ? (room - sizeof text) / stride + 1 : 0;
            const std::size_t batch =
                std::min({static_cast<std::size_t>(lastBeforeCarry - frames), inCount - written, fitting});
            if (twoDigits && batch > 0) {
                char* out = outText + size;
                if (shift >= 72) {
                    // Both digits in the high word: the low word is the same for the second.
                    const auto low = static_cast<std::uint64_t>(text);
                    auto high = static_cast<std::uint64_t>(text >> 64);
                    const unsigned highShift = shift - 64;
                    const std::uint64_t oneHigh = std::uint64_t{1} << highShift;
                    const std::uint64_t tenHigh = (oneHigh >> 8) - 9 * oneHigh;
                    for (std::size_t i = 0; i < batch; ++i) {
                        high += static_cast<char>(high >> highShift) == '9' ? tenHigh : oneHigh;
                        std::memcpy(out, &low, sizeof low);
                        std::memcpy(out + sizeof low, &high, sizeof high);
                        out += stride;
                    }
                    text = (static_cast<UInt128>(high) << 64) | low;
                } else {
                    for (std::size_t i = 0; i < batch; ++i) {
                        text += static_cast<char>(text >> shift) == '9' ? ten : one;
                        std::memcpy(out, &text, sizeof text);
                        out += stride;
                    }
                }
                frames += batch;
                size += batch * stride;
                written += batch;
                continue;
            }
            if (frames < lastBeforeCarry) [[likely]] {
                ++frames;
                if (static_cast<char>(text >> shift) != '9') [[likely]] {
                    text += one;
                } else if (ten != 0 && static_cast<char>(text >> (shift - 8)) != '9') {
                    text += ten;
                } else {
                    --frames;
                    ioCounter.mFrames = frames;
                    std::memcpy(ioCounter.mText, &text, sizeof text);
                    ioCounter.Next();  // within the second: always a label
                    frames = ioCounter.mFrames;
                    std::memcpy(&text, ioCounter.mText, sizeof text);
                }
            } else if (ioCounter.mSeconds < 59 && static_cast<char>(text >> secondShift) != '9') {
                text = ((text & ~fieldMask) | fieldZeros) + (static_cast<UInt128>(1) << secondShift);
                frames = 0;
                ++ioCounter.mSeconds;
            } else {
                ioCounter.mFrames = frames;
                std::memcpy(ioCounter.mText, &text, sizeof text);
                if (!ioCounter.Next()) break;
                frames = ioCounter.mFrames;
                std::memcpy(&text, ioCounter.mText, sizeof text);
            }
            if (room >= sizeof text) [[likely]] {
                std::memcpy(outText + size, &text, sizeof text);
            } else if (room >= stride) {
                std::memcpy(ioCounter.mText, &text, sizeof text);
                std::memcpy(outText + size, ioCounter.mText, stride);
            } else {
                outFull = true;
                break;
            }
            size += stride;
            ++written;
        }
        ioSize = size;
        return written;
    }
}

}  // namespace

LabelWriteResult WriteFrameLabels(std::int64_t inFirstFrame, std::size_t inCount, const TimecodeFormat& inFormat,
                                  TimecodeFlags inFlags, char inSeparator, char* outText,
                                  std::size_t inCapacity) noexcept {
    LabelWriteResult result;
    if (inCount == 0) return result;
    const FrameRate rate = inFormat.GetFrameRate();
    char label[kTimecodeTextCapacity];
    if (rate == FrameRate() || rate.GetTicksPerFrame() <= 0) {
        // No frame has a start: the writer says why (a row of the caller's rate, a format
        // that contradicts itself).
        const TimecodeWriteResult probe = WriteTimecode(TickTime(), inFormat, inFlags, label, sizeof label);
        result.mError = probe ? TimecodeError::kInvalidFormat : probe.mError;
        return result;
    }
    // The last frame whose start fits 64-bit ticks.
    const std::int64_t lastFrame = INT64_MAX / rate.GetTicksPerFrame();
    const bool countsOn = CountsOn(inFormat, inFlags);
    Counter counter;
    counter.mPerSecond = inFormat.mLabelsPerSecond;
    counter.mDropped = inFormat.mDroppedLabels;
    counter.mWraps = inFormat.mDays == TimecodeDays::kWrap;
    std::int64_t frame = inFirstFrame;
    std::size_t left = inCount;
    while (left > 0) {
        TickTime time;
        if (!FrameStart(frame, rate, time)) {
            result.mError = TimecodeError::kTooLarge;
            break;
        }
        const TimecodeWriteResult one = WriteTimecode(time, inFormat, inFlags, label, sizeof label);
        if (!one) {
            result.mError = one.mError;
            break;
        }
        if (inCapacity - result.mSize < one.mSize + 1) {
            result.mError = TimecodeError::kBufferTooSmall;
            break;
        }
        std::memcpy(outText + result.mSize, label, one.mSize);
        outText[result.mSize + one.mSize] = inSeparator;
        result.mSize += one.mSize + 1;
        ++result.mLabels;
        --left;
        if (left == 0) break;
        if (frame == lastFrame) {  // the next frame's start leaves 64-bit ticks (and frame + 1 may leave 64 bits)
            result.mError = TimecodeError::kTooLarge;
            break;
        }
        ++frame;
        if (!countsOn || !counter.Take(label, one.mSize, inFormat, inFlags, inSeparator)) continue;
        // Frames from here to the last that fits.
        const auto fitting = static_cast<std::uint64_t>(lastFrame) - static_cast<std::uint64_t>(frame) + 1;
        const std::size_t run = fitting < left ? static_cast<std::size_t>(fitting) : left;
        bool full = false;
        std::size_t written = 0;
        if (counter.mStride <= 16)
            written = CountOnInRegister(counter, run, outText, inCapacity, result.mSize, full);
        else
            written = CountOn<32>(counter, run, outText, inCapacity, result.mSize, full);
        result.mLabels += written;
        left -= written;
        frame += static_cast<std::int64_t>(written);
        if (full) {
            result.mError = TimecodeError::kBufferTooSmall;
            break;
        }
    }
    return result;
}

LabelWriteResult WriteRangeLabels(const TimeRange& inRange, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                  char inSeparator, std::int64_t inFrameOffset, char* outText,
                                  std::size_t inCapacity) noexcept {
    LabelWriteResult result;
    TimeRangeFrames frames;
    if (!FramesOf(inRange, inFormat.GetFrameRate(), frames)) {
        result.mError = TimecodeError::kNoRate;
        return result;
    }
    if (inFrameOffset < 0) {
        result.mError = TimecodeError::kFieldOutOfRange;
        return result;
    }
    if (inFrameOffset >= frames.mCount) return result;
    // mFirst + offset lies within the range's frames, whose starts fit.
    return WriteFrameLabels(frames.mFirst + inFrameOffset, static_cast<std::size_t>(frames.mCount - inFrameOffset),
                            inFormat, inFlags, inSeparator, outText, inCapacity);
}

}  // namespace vemtari
