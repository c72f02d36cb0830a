// Exact seconds and ticks text, frame starts, and timecode read with a host's options, on
// arbitrary text, times, rates and formats.
//
// Properties: reading never crashes and never reads past the text; seconds and ticks that
// read are written back as text that reads as the same value; every time's exact seconds
// read back as its tick; a nearest frame start is a start within half a frame; reading
// with options answers alike at both unit widths, points inside the text when it refuses,
// and without options is ReadTimecode itself.
#include "FuzzSupport.h"
#include "FuzzSupportTimecode.h"

#include <string>

#include <vemtari/TimeText.h>
#include <vemtari/TimecodeReading.h>

namespace {

using namespace vemtari;

constexpr char kAlphabet[] = "0123456789:;.+-/0123456789.:;+-0";

std::string ConsumeText(FuzzedDataProvider& ioInput) {
    std::string text;
    const std::size_t length = ioInput.ConsumeIntegralInRange<std::size_t>(0, 40);
    while (text.size() < length && ioInput.remaining_bytes() > 0) {
        const auto byte = ioInput.ConsumeIntegral<std::uint8_t>();
        if (byte < 0xF0) {
            text.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
        } else if (byte < 0xF8) {
            text.push_back(static_cast<char>(ioInput.ConsumeIntegral<std::uint8_t>()));
        } else {
            text.append(19, '9');  // numbers near 2^63
        }
    }
    return text;
}

void CheckSecondsAndTicks(const std::string& inText, TickTime inTime) {
    char text[kTimeTextCapacity];
    if (const std::optional<RatioTime> seconds = ParseSeconds(inText)) {
        FUZZ_CHECK(seconds->denominator() > 0);
        const NearestTicks ticks = RatioTimeToNearestTicks(*seconds);
        if (ticks.mExact && ticks.mInRange) {
            const TimeTextWriteResult written = WriteSeconds(TickTime::TicksToTime(ticks.mTicks), 0, text, sizeof text);
            FUZZ_CHECK(written && ParseSeconds(std::string_view(text, written.mSize)) == *seconds);
        }
    }
    if (const std::optional<std::int64_t> ticks = ParseTicks(inText)) {
        const TimeTextWriteResult written =
            WriteTicks(TickTime::TicksToTime(*ticks), kTimecodeFlag_ShowSign, text, sizeof text);
        FUZZ_CHECK(written && ParseTicks(std::string_view(text, written.mSize)) == *ticks);
    }
    const TimeTextWriteResult exact = WriteSeconds(inTime, kTimecodeFlag_ShowSign, text, sizeof text);
    FUZZ_CHECK(exact);
    const std::optional<RatioTime> back = ParseSeconds(std::string_view(text, exact.mSize));
    FUZZ_CHECK(back && RatioTimeToNearestTicks(*back).mExact && RatioTimeToTime(*back) == inTime);
    const TimeTextWriteResult decimal = WriteDecimalSeconds(inTime, text, sizeof text);
    FUZZ_CHECK(decimal && ParseSeconds(std::string_view(text, decimal.mSize)));
}

void CheckFrameStarts(TickTime inTime, FrameRate inRate, std::int64_t inFrame) {
    TickTime start;
    if (FrameStart(inFrame, inRate, start)) FUZZ_CHECK(start.GetTicks() == inFrame * inRate.GetTicksPerFrame());
    if (!NearestFrameStart(inTime, inRate, start)) return;
    const detail::Int128 length = detail::Magnitude(inRate.GetTicksPerFrame());
    const detail::Int128 distance = static_cast<detail::Int128>(inTime.GetTicks()) - start.GetTicks();
    FUZZ_CHECK(start.GetTicks() % length == 0);
    FUZZ_CHECK(-length <= 2 * distance && 2 * distance < length);  // a tie goes to the later start
}

TimecodeFormat ConsumeFormat(FuzzedDataProvider& ioInput) {
    const TimecodeFormatList formats = TimecodeFormats();
    const TimecodeFormat row = formats.begin()[ioInput.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    const TimecodeFormat format = AtRate(row, fuzz::Choose(ioInput, fuzz::NonZeroRates()));
    return ioInput.ConsumeBool() ? format.WithDays(TimecodeDays::kLinear) : format;
}

bool SameValue(const TimecodeValueResult& inA, const TimecodeValueResult& inB) {
    return inA.mError == inB.mError && inA.mFinerThanMillisecond == inB.mFinerThanMillisecond &&
           inA.mPosition == inB.mPosition && inA.mTime == inB.mTime && inA.mFrame == inB.mFrame &&
           inA.mNormalizations == inB.mNormalizations;
}

void CheckReading(const std::string& inText, const TimecodeFormat& inFormat, const TimecodeReadOptions& inOptions) {
    const TimecodeValueResult narrow = ReadTimecodeValue(inText, inFormat, inOptions);
    orlisk::UTF16String wide;
    for (const char c : inText) wide.push_back(static_cast<unsigned char>(c));
    FUZZ_CHECK(SameValue(narrow, ReadTimecodeValue(orlisk::UTF16StringView(wide), inFormat, inOptions)));
    if (!narrow) {
        FUZZ_CHECK(narrow.mPosition <= inText.size());
    } else if ((narrow.mNormalizations & kTimecodeNormalized_ClockSeconds) != 0) {
        // Clock seconds at a rate of no whole number a second: a time between two frames,
        // and the frame it falls in.
        FUZZ_CHECK(narrow.mFrame == narrow.mTime.ToFrame64(inFormat.GetFrameRate()));
    } else {
        FUZZ_CHECK(narrow.mTime.GetTicks() == narrow.mFrame * inFormat.mTicksPerFrame);
    }
    if (inOptions.mSigned || inOptions.mMillisecondFraction || inOptions.mAdjustOneFrame) return;
    const TimecodeReadResult plain = ReadTimecode(inText, inFormat, inOptions.mReading);
    FUZZ_CHECK(plain.mError == narrow.mError && plain.mPosition == narrow.mPosition && !narrow.mFinerThanMillisecond);
    if (plain) FUZZ_CHECK(plain.mTime == narrow.mTime && plain.mFrame == narrow.mFrame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const TickTime time = TickTime::TicksToTime(input.ConsumeIntegral<std::int64_t>());
    const FrameRate rate = input.ConsumeBool() ? fuzz::Choose(input, fuzz::NonZeroRates())
                                               : FrameRate::Create(input.ConsumeIntegral<std::int64_t>());
    const auto frame = input.ConsumeIntegral<std::int64_t>();
    const TimecodeFormat format = ConsumeFormat(input);
    TimecodeReadOptions options;
    options.mReading = input.ConsumeBool() ? TimecodeReading::kLenient : TimecodeReading::kStrict;
    options.mSigned = input.ConsumeBool();
    options.mMillisecondFraction = input.ConsumeBool();
    options.mAdjustOneFrame = input.ConsumeBool();
    const std::string text = ConsumeText(input);

    CheckSecondsAndTicks(text, time);
    CheckFrameStarts(time, rate, frame);
    CheckReading(text, format, options);
    return 0;
}
