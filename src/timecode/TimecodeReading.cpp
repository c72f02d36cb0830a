// Reading one time from timecode text with a host's options, around ReadTimecode.
//
// The options are applied as layers, each undone by nothing later:
//
//   "-00:01:23.45" in milliseconds, signed, fraction, adjusted
//   sign           "00:01:23.45", negative                    (mSigned, wrapping formats)
//   fraction       "00:01:23.45": 45 read, 405 ms added later (mMillisecondFraction)
//   reading        83045 ms, then 83450 ms                    (ReadTimecode)
//   negation       -83450 ms
//   adjustment     -83449 ms: a label moves toward zero       (OneFrameAdjustment)
//
// A millisecond fraction of one or two digits is read as ReadTimecode reads any last field
// and scaled afterwards: "5" is 5 ms read and 495 added, "45" 45 read and 405 added. A
// longer one is cut after its third digit once the rest is known to be zeros, so
// "1.1000" reads as "1.100"; a digit past the third that is not 0 is refused where it stands.
#include <vemtari/TimecodeReading.h>

namespace vemtari {
namespace {

template <typename Char>
constexpr bool IsSign(Char inChar) noexcept {
    return inChar == '-' || inChar == '+';
}
template <typename Char>
constexpr bool IsSeparator(Char inChar) noexcept {
    return inChar == ':' || inChar == ';' || inChar == '.';
}
template <typename Char>
constexpr bool IsDigit(Char inChar) noexcept {
    return inChar >= '0' && inChar <= '9';
}

TimecodeValueResult Refused(TimecodeError inError, std::size_t inPosition) noexcept {
    return {kTime_Zero, 0, inError, false, inPosition, 0};
}

TimecodeValueResult FinerThanMillisecond(std::size_t inPosition) noexcept {
    return {kTime_Zero, 0, TimecodeError::kNone, true, inPosition, 0};
}

// Whether the last field of inFormat counts thousandths of a second.
constexpr bool CountsMilliseconds(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mForm == TimecodeForm::kTimecode && inFormat.mLabelsPerSecond == 1000 &&
           inFormat.mTicksPerFrame == kTicksPerSecond / 1000;
}

// A last field after "." read as a decimal fraction of a second.
struct MillisecondFraction {
    std::size_t mLength;  // the text to read: trailing zeros past the third digit left out
    std::int64_t mExtra;  // milliseconds to add to what the reader gives
    std::size_t mFiner;   // the position of a digit finer than a millisecond, or npos
};

template <typename Char>
MillisecondFraction ReadMillisecondFraction(std::basic_string_view<Char> inText) noexcept {
    constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
    MillisecondFraction fraction{inText.size(), 0, kNone};
    std::size_t point = inText.size();
    while (point > 0 && !IsSeparator(inText[point - 1])) --point;
    if (point == 0 || inText[point - 1] != '.') return fraction;
    const std::basic_string_view<Char> digits = inText.substr(point);
    if (digits.empty()) return fraction;
    for (const Char c : digits) {
        if (!IsDigit(c)) return fraction;
    }
    if (digits.size() > 3) {
        for (std::size_t i = 3; i < digits.size(); ++i) {
            if (digits[i] != '0') {
                fraction.mFiner = point + i;
                return fraction;
            }
        }
        fraction.mLength = point + 3;
        return fraction;
    }
    std::int64_t value = 0;
    for (const Char c : digits) value = value * 10 + (c - '0');
    const std::int64_t scale = digits.size() == 1 ? 100 : digits.size() == 2 ? 10 : 1;
    fraction.mExtra = value * (scale - 1);
    return fraction;
}

// Whether unsigned text is one number after a separator (":5"), which counts frames.
template <typename Char>
bool IsLoneCount(std::basic_string_view<Char> inText) noexcept {
    if (inText.empty() || !IsSeparator(inText[0])) return false;
    for (std::size_t i = 1; i < inText.size(); ++i) {
        if (IsSeparator(inText[i])) return false;
    }
    return true;
}

// inFrame + inStep frames of inFormat and their time into ioResult; false, leaving it
// unchanged, when either leaves 64 bits.
bool FramesOf(std::int64_t inFrame, std::int64_t inStep, const TimecodeFormat& inFormat,
              TimecodeValueResult& ioResult) noexcept {
    std::int64_t frame = 0;
    std::int64_t ticks = 0;
    if (__builtin_add_overflow(inFrame, inStep, &frame) ||
        __builtin_mul_overflow(frame, inFormat.mTicksPerFrame, &ticks))
        return false;
    ioResult.mFrame = frame;
    ioResult.mTime = TickTime::TicksToTime(ticks);
    return true;
}

template <typename Char>
TimecodeValueResult ReadValue(std::basic_string_view<Char> inText, const TimecodeFormat& inFormat,
                              const TimecodeReadOptions& inOptions) noexcept {
    const bool sign = !inText.empty() && IsSign(inText[0]);
    const bool negativeText = sign && inText[0] == '-';
    const std::basic_string_view<Char> unsignedText = sign ? inText.substr(1) : inText;
    const bool signedLabel =
        sign && inOptions.mSigned && inFormat.mDays == TimecodeDays::kWrap && inFormat.mForm == TimecodeForm::kTimecode;
    const std::basic_string_view<Char> text = signedLabel ? unsignedText : inText;
    const std::size_t offset = signedLabel ? 1 : 0;
    if (signedLabel && !text.empty() && IsSign(text[0])) return Refused(TimecodeError::kUnexpectedSign, offset);
    std::int64_t extraMilliseconds = 0;
    std::basic_string_view<Char> read = text;
    if (inOptions.mMillisecondFraction && CountsMilliseconds(inFormat)) {
        const MillisecondFraction fraction = ReadMillisecondFraction(text);
        if (fraction.mFiner != std::basic_string_view<Char>::npos)
            return FinerThanMillisecond(offset + fraction.mFiner);
        read = text.substr(0, fraction.mLength);
        extraMilliseconds = fraction.mExtra;
    }

    const TimecodeReadResult label = ReadTimecode(read, inFormat, inOptions.mReading);
    if (!label) return Refused(label.mError, offset + label.mPosition);
    TimecodeValueResult result{label.mTime, label.mFrame, TimecodeError::kNone, false, 0, label.mNormalizations};
    if (extraMilliseconds != 0 && !FramesOf(result.mFrame, extraMilliseconds, inFormat, result))
        return Refused(TimecodeError::kTooLarge, 0);
    if (signedLabel && negativeText) {
        result.mFrame = detail::WrapNeg(result.mFrame);
        result.mTime = -result.mTime;
    }
    if (inOptions.mAdjustOneFrame) {
        const TimecodeCount count = inFormat.mForm == TimecodeForm::kFeetFrames ? TimecodeCount::kFeetFrames
                                    : inFormat.mForm == TimecodeForm::kFrameCount || IsLoneCount(unsignedText)
                                        ? TimecodeCount::kFrames
                                        : TimecodeCount::kLabel;
        if (!FramesOf(result.mFrame, OneFrameAdjustment(count, negativeText, result.mTime), inFormat, result))
            return Refused(TimecodeError::kTooLarge, 0);
    }
    return result;
}

}  // namespace

std::int64_t OneFrameAdjustment(TimecodeCount inCount, bool inNegativeText, TickTime inTime) noexcept {
    switch (inCount) {
        case TimecodeCount::kLabel: return inNegativeText ? 1 : -1;
        case TimecodeCount::kFrames: return inNegativeText ? -1 : 1;
        case TimecodeCount::kFeetFrames: return inTime > kTime_Zero ? 1 : -1;
    }
    return 0;
}

TimecodeValueResult ReadTimecodeValue(std::string_view inText, const TimecodeFormat& inFormat,
                                      const TimecodeReadOptions& inOptions) noexcept {
    return ReadValue(inText, inFormat, inOptions);
}

TimecodeValueResult ReadTimecodeValue(orlisk::UTF16StringView inText, const TimecodeFormat& inFormat,
                                      const TimecodeReadOptions& inOptions) noexcept {
    return ReadValue(inText, inFormat, inOptions);
}

}  // namespace vemtari
