// The timecode formats of the table (completed with a rate, linear or wrapping) and the
// formats of arbitrary rates: reading arbitrary text strictly and leniently at both unit
// widths, writing arbitrary times with arbitrary flags, labels, and the nearest production
// rate of arbitrary doubles and fractions.
//
// Properties: both unit widths read and write alike; what strict reading accepts, lenient
// reading accepts with nothing normalised (but clock seconds in a wrapping format at a
// sample rate of no whole number a second); strictly read text written again reads as the
// same frame; written text fits the capacity and, where it holds the whole label, reads
// back strictly as the time's frame; a frame's label maps back to it; a nearest rate found
// is a production rate within the tolerance, and never more than two candidates.
#include "FuzzSupport.h"
#include "FuzzSupportTimecode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace vemtari;

constexpr char kAlphabet[] = "0123456789:;.+-0123456789::;9";

// A format of the table, or one of an arbitrary rate; completed with a rate when it
// counts in the caller's; linear or wrapping.
TimecodeFormat ConsumeFormat(FuzzedDataProvider& ioInput) {
    const TimecodeFormatList formats = TimecodeFormats();
    TimecodeFormat format;
    if (ioInput.ConsumeIntegralInRange(0, 5) != 0) {
        format = formats.begin()[ioInput.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    } else {
        const FrameRate rate = FrameRate::Create(ioInput.ConsumeIntegral<std::int64_t>());
        const TimecodeFormatResult result = TimecodeFormatForRate(rate, ioInput.ConsumeBool());
        format = result ? result.mFormat : *formats.begin();
    }
    const FrameRate rate = ioInput.ConsumeBool() ? fuzz::Choose(ioInput, fuzz::Rates())
                                                 : FrameRate::Create(ioInput.ConsumeIntegral<std::int64_t>());
    format = AtRate(format, rate);
    return ioInput.ConsumeBool() ? format.WithDays(TimecodeDays::kLinear) : format;
}

std::string ConsumeText(FuzzedDataProvider& ioInput) {
    std::string text;
    const std::size_t length = ioInput.ConsumeIntegralInRange<std::size_t>(0, 32);
    while (text.size() < length && ioInput.remaining_bytes() > 0) {
        const auto byte = ioInput.ConsumeIntegral<std::uint8_t>();
        text.push_back(byte < 0xF0 ? kAlphabet[byte % (sizeof kAlphabet - 1)] : static_cast<char>(byte));
    }
    return text;
}

orlisk::UTF16String Widened(const std::string& inText) {
    orlisk::UTF16String wide;
    for (const char c : inText) wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

bool SameRead(const TimecodeReadResult& inA, const TimecodeReadResult& inB) {
    return inA.mError == inB.mError && inA.mPosition == inB.mPosition &&
           (inA.mError != TimecodeError::kNone ||
            (inA.mTime == inB.mTime && inA.mFrame == inB.mFrame && inA.mNormalizations == inB.mNormalizations));
}

void CheckReading(const TimecodeFormat& inFormat, const std::string& inText) {
    const orlisk::UTF16String wide = Widened(inText);
    const TimecodeReadResult strict = ReadTimecode(inText, inFormat, TimecodeReading::kStrict);
    const TimecodeReadResult lenient = ReadTimecode(inText, inFormat, TimecodeReading::kLenient);
    FUZZ_CHECK(SameRead(strict, ReadTimecode(orlisk::UTF16StringView(wide), inFormat, TimecodeReading::kStrict)));
    FUZZ_CHECK(SameRead(lenient, ReadTimecode(orlisk::UTF16StringView(wide), inFormat, TimecodeReading::kLenient)));
    FUZZ_CHECK(strict.mError == TimecodeError::kNone || strict.mPosition <= inText.size());
    FUZZ_CHECK(lenient.mError == TimecodeError::kNone || lenient.mPosition <= inText.size());
    if (!strict) return;
    // At a sample rate of no whole number a second, lenient reading of a wrapping format
    // counts clock seconds as TimecodeToTime does, and says so (or finds that time beyond
    // 64-bit ticks); strict reading counts the labels.
    const bool clockSeconds = inFormat.mForm == TimecodeForm::kTimecode && inFormat.mName == "samples" &&
                              inFormat.mDays == TimecodeDays::kWrap && inFormat.mTicksPerFrame > 0 &&
                              kTicksPerSecond % inFormat.mTicksPerFrame != 0;
    if (clockSeconds) {
        FUZZ_CHECK(lenient ? (lenient.mNormalizations & ~kTimecodeNormalized_ClockSeconds) == 0
                           : lenient.mError == TimecodeError::kTooLarge);
    } else {
        FUZZ_CHECK(lenient && lenient.mFrame == strict.mFrame && lenient.mNormalizations == 0);
    }
    FUZZ_CHECK(strict.mTime.GetTicks() == strict.mFrame * inFormat.mTicksPerFrame);
    // The frame's own text reads back as the frame.
    char again[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(strict.mTime, inFormat, 0, again, sizeof again);
    FUZZ_CHECK(written);
    const TimecodeReadResult reread =
        ReadTimecode(std::string_view(again, written.mSize), inFormat, TimecodeReading::kStrict);
    FUZZ_CHECK(reread && reread.mFrame == strict.mFrame);
}

void CheckWriting(const TimecodeFormat& inFormat, TickTime inTime, TimecodeFlags inFlags, std::size_t inCapacity) {
    char narrow[kTimecodeTextCapacity];
    orlisk::UTF16Char wide[kTimecodeTextCapacity];
    const std::size_t capacity = std::min(inCapacity, kTimecodeTextCapacity);
    const TimecodeWriteResult a = WriteTimecode(inTime, inFormat, inFlags, narrow, capacity);
    const TimecodeWriteResult b = WriteTimecode(inTime, inFormat, inFlags, wide, capacity);
    FUZZ_CHECK(a.mError == b.mError && a.mSize == b.mSize && a.mSize <= capacity);
    if (!a) {
        FUZZ_CHECK(a.mSize == 0);
        return;
    }
    for (std::size_t i = 0; i < a.mSize; ++i) FUZZ_CHECK(static_cast<unsigned char>(narrow[i]) == wide[i]);
    const std::string text(narrow, a.mSize);
    CheckReading(inFormat, text);

    // Text that holds the whole label reads back as the time's frame: every linear text
    // but without hours, and wrapping text of a time within the day of labels.
    const std::uint32_t flags =
        inFlags.Get() & (kTimecodeFlag_OmitHours | kTimecodeFlag_NoLeadingZeros | kTimecodeFlag_ShowSign);
    if (flags & kTimecodeFlag_OmitHours) return;
    const std::int64_t frame = inTime.GetTicks() / inFormat.mTicksPerFrame;
    const bool linear = inFormat.mDays == TimecodeDays::kLinear;
    const std::int64_t day = inFormat.LabelsPerDay();
    if (!linear && (inFormat.mForm == TimecodeForm::kTimecode) && !(frame >= 0 && frame < day)) return;
    if (!linear && inFormat.mForm == TimecodeForm::kTimecode && inTime < kTime_Zero) return;
    const TimecodeReadResult read = ReadTimecode(text, inFormat, TimecodeReading::kStrict);
    if (!read) {
        std::fprintf(stderr, "\"%s\" of frame %lld: %s at %zu\n", text.c_str(), static_cast<long long>(frame),
                     TimecodeErrorText(read.mError), read.mPosition);
    }
    FUZZ_CHECK(read && read.mFrame == frame);
}

void CheckLabels(const TimecodeFormat& inFormat, std::int64_t inFrame) {
    if (inFrame == INT64_MIN) return;  // its magnitude is no frame number
    const TimecodeLabel label = FrameToTimecodeLabel(inFrame, inFormat);
    const TimecodeFrameResult back = TimecodeLabelToFrame(label, inFormat);
    if (inFormat.mForm == TimecodeForm::kTimecode && inFormat.mLabelsPerSecond == 0) return;
    FUZZ_CHECK(back);
    const std::int64_t day = inFormat.LabelsPerDay();
    if (inFormat.mDays == TimecodeDays::kWrap && day > 0) {
        FUZZ_CHECK(back.mFrame >= 0 && back.mFrame < day && (back.mFrame - inFrame % day) % day == 0);
    } else {
        FUZZ_CHECK(back.mFrame == inFrame);
    }
}

void CheckNearest(const NearestFrameRateResult& inResult, long double inValue) {
    FUZZ_CHECK(inResult.mCandidateCount <= 2);
    if (!inResult.mFound) return;
    FUZZ_CHECK(inResult.mCandidateCount == 0);
    const TimecodeFormatResult format = TimecodeFormatForRate(inResult.mRate, false);
    FUZZ_CHECK(format);
    const long double rate = static_cast<long double>(kTicksPerSecond) / inResult.mRate.GetTicksPerFrame();
    FUZZ_CHECK(std::fabs(inValue - rate) <= rate * 0.00075L * (1 + 1e-12L));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const TimecodeFormat format = ConsumeFormat(input);
            CheckReading(format, ConsumeText(input));
            break;
        }
        case 1: {
            const TimecodeFormat format = ConsumeFormat(input);
            const TickTime time =
                TickTime::TicksToTime(input.ConsumeIntegral<std::int64_t>() >> input.ConsumeIntegralInRange(0, 40));
            const TimecodeFlags flags = input.ConsumeIntegral<std::uint32_t>();
            if (format.mTicksPerFrame <= 0 || format.mTicksPerFrame == INT64_MAX) {
                char text[kTimecodeTextCapacity];
                FUZZ_CHECK(WriteTimecode(time, format, flags, text, sizeof text).mError == TimecodeError::kNoRate);
                break;
            }
            CheckWriting(format, time, flags, input.ConsumeIntegralInRange<std::size_t>(0, kTimecodeTextCapacity));
            break;
        }
        case 2: {
            const TimecodeFormat format = ConsumeFormat(input);
            CheckLabels(format, input.ConsumeIntegral<std::int64_t>() >> input.ConsumeIntegralInRange(0, 40));
            break;
        }
        default: {
            const double value = fuzz::ConsumeRawDouble(input);
            CheckNearest(NearestFrameRate(value), value);
            const auto numerator = input.ConsumeIntegral<std::int64_t>();
            const auto denominator = input.ConsumeIntegral<std::int64_t>();
            CheckNearest(NearestFrameRate(numerator, denominator),
                         static_cast<long double>(numerator) / static_cast<long double>(denominator));
            break;
        }
    }
    return 0;
}
