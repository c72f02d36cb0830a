// Reading timecode with a host's options: signed labels, millisecond fractions, the
// one-frame adjustment and strict or lenient reading, each alone and together; the
// adjusted lenient reading against the display modes' own reader; UTF-16 text alike.
#include <vemtari/TimecodeReading.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::U16;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Options in a table: bits of the four options.
constexpr std::uint32_t kLenient = 1;
constexpr std::uint32_t kSigned = 2;
constexpr std::uint32_t kFraction = 4;
constexpr std::uint32_t kAdjust = 8;

TimecodeReadOptions Options(std::uint32_t inBits) {
    TimecodeReadOptions options;
    options.mReading = (inBits & kLenient) != 0 ? TimecodeReading::kLenient : TimecodeReading::kStrict;
    options.mSigned = (inBits & kSigned) != 0;
    options.mMillisecondFraction = (inBits & kFraction) != 0;
    options.mAdjustOneFrame = (inBits & kAdjust) != 0;
    return options;
}

const TimecodeFormat& Row(const char* inName) { return *FindTimecodeFormat(inName); }

// A UTF-16 reading must answer exactly as the narrow one.
void ExpectSameAsUtf16(std::string_view inText, const TimecodeFormat& inFormat, const TimecodeReadOptions& inOptions,
                       const TimecodeValueResult& inNarrow) {
    const UTF16String wide = U16(std::string(inText).c_str());
    const TimecodeValueResult result = ReadTimecodeValue(orlisk::UTF16StringView(wide), inFormat, inOptions);
    EXPECT_EQ(result.mTime, inNarrow.mTime) << inText;
    EXPECT_EQ(result.mFrame, inNarrow.mFrame) << inText;
    EXPECT_EQ(result.mError, inNarrow.mError) << inText;
    EXPECT_EQ(result.mFinerThanMillisecond, inNarrow.mFinerThanMillisecond) << inText;
    EXPECT_EQ(result.mPosition, inNarrow.mPosition) << inText;
    EXPECT_EQ(result.mNormalizations, inNarrow.mNormalizations) << inText;
}

struct Case {
    const char* mText;
    std::uint32_t mOptions;
    std::int64_t mFrame;                          // when read
    TimecodeError mError = TimecodeError::kNone;  // when refused by the reader
    bool mFiner = false;                          // when refused as finer than a millisecond
    std::size_t mPosition = 0;                    // when refused
    std::uint32_t mNormalizations = 0;
};

void ExpectReadings(const char* inGroup, const TimecodeFormat& inFormat, const std::vector<Case>& inCases) {
    for (const Case& c : inCases) {
        const TimecodeReadOptions options = Options(c.mOptions);
        const TimecodeValueResult result = ReadTimecodeValue(c.mText, inFormat, options);
        const bool read = c.mError == TimecodeError::kNone && !c.mFiner;
        const std::string where = std::string(inGroup) + ": '" + c.mText + "' with options " +
                                  std::to_string(c.mOptions) + " in " + std::string(inFormat.mName);
        EXPECT_EQ(static_cast<bool>(result), read) << where;
        EXPECT_EQ(result.mError, c.mError) << where;
        EXPECT_EQ(result.mFinerThanMillisecond, c.mFiner) << where;
        if (read) {
            EXPECT_EQ(result.mFrame, c.mFrame) << where;
            EXPECT_EQ(result.mTime.GetTicks(), c.mFrame * inFormat.mTicksPerFrame) << where;
            EXPECT_EQ(result.mNormalizations, c.mNormalizations) << where;
        } else {
            EXPECT_EQ(result.mPosition, c.mPosition) << where;
        }
        ExpectSameAsUtf16(c.mText, inFormat, options, result);
    }
}

// ---------------------------------------------------------------------------------------
// The one-frame adjustment
// ---------------------------------------------------------------------------------------

// A label moves toward zero by its sign, a frame count away from zero by its sign, feet
// and frames away from zero by the time they read.
TEST(OneFrameAdjustment, TheRuleOfEachCount) {
    const TickTime after = TickTime::TicksToTime(1);
    const TickTime before = TickTime::TicksToTime(-1);
    struct Rule {
        TimecodeCount mCount;
        bool mNegative;
        TickTime mTime;
        std::int64_t mStep;
    };
    const Rule rules[] = {
        {TimecodeCount::kLabel, false, after, -1},
        {TimecodeCount::kLabel, false, kTime_Zero, -1},
        {TimecodeCount::kLabel, true, before, 1},
        {TimecodeCount::kLabel, true, kTime_Zero, 1},
        {TimecodeCount::kFrames, false, after, 1},
        {TimecodeCount::kFrames, false, kTime_Zero, 1},
        {TimecodeCount::kFrames, true, before, -1},
        {TimecodeCount::kFrames, true, kTime_Zero, -1},
        {TimecodeCount::kFeetFrames, false, after, 1},
        {TimecodeCount::kFeetFrames, true, after, 1},
        {TimecodeCount::kFeetFrames, false, kTime_Zero, -1},
        {TimecodeCount::kFeetFrames, true, kTime_Zero, -1},
        {TimecodeCount::kFeetFrames, true, before, -1},
    };
    for (const Rule& r : rules) {
        EXPECT_EQ(OneFrameAdjustment(r.mCount, r.mNegative, r.mTime), r.mStep)
            << static_cast<int>(r.mCount) << ", negative " << r.mNegative << ", " << r.mTime.GetTicks() << " ticks";
    }
    EXPECT_EQ(OneFrameAdjustment(static_cast<TimecodeCount>(7), false, after), 0);
}

// ---------------------------------------------------------------------------------------
// The options one by one and together
// ---------------------------------------------------------------------------------------

TEST(ReadTimecodeValue, SignedLabels) {
    ExpectReadings("signs", Row("25"),
                   {
                       {"01:00:00:00", 0, 90000},
                       {"-01:00:00:00", 0, 0, TimecodeError::kUnexpectedSign, false, 0},
                       {"-01:00:00:00", kSigned, -90000},
                       {"+01:00:00:00", kSigned, 90000},
                       {"-00:00:00:00", kSigned, 0},
                       // One sign only, and positions count it.
                       {"-+01:00:00:00", kSigned, 0, TimecodeError::kUnexpectedSign, false, 1},
                       {"--01:00:00:00", kSigned, 0, TimecodeError::kUnexpectedSign, false, 1},
                       {"-01:61:00:00", kSigned, 0, TimecodeError::kFieldOutOfRange, false, 4},
                       {"-01:61:00:00", kSigned | kLenient, -181500, TimecodeError::kNone, false, 0,
                        kTimecodeNormalized_CarriedField},
                   });
    // Frame counts read their own signs; the option changes nothing there.
    const TimecodeFormat frames = AtRate(Row("frames"), kFrameRate_Film24);
    ExpectReadings("frame counts", frames, {{"-10", 0, -10}, {"-10", kSigned, -10}, {"+10", kSigned, 10}});
}

// "." before the last field of millisecond timecode starts a decimal fraction of a second.
TEST(ReadTimecodeValue, MillisecondFractions) {
    ExpectReadings("fractions", Row("ms"),
                   {
                       {"00:00:00.5", kFraction, 500},
                       {"00:00:00.5", 0, 5},
                       {"00:00:00.05", kFraction, 50},
                       {"00:01:23.45", kFraction, 83450},
                       {"00:00:00.123", kFraction, 123},
                       {"00:00:01.1000", kFraction, 1100},
                       {"00:00:01.1000", 0, 0, TimecodeError::kFieldOutOfRange, false, 9},
                       {".5", kFraction | kLenient, 500, TimecodeError::kNone, false, 0,
                        kTimecodeNormalized_MissingField},
                       {"00:00:00:5", kFraction, 5},  // after ":" the field counts milliseconds
                       {"-00:00:00.5", kFraction | kSigned, -500},
                       // Digits finer than a millisecond are refused where the first stands.
                       {"00:00:00.0005", kFraction, 0, TimecodeError::kNone, true, 12},
                       {"00:00:00.1234000", kFraction, 0, TimecodeError::kNone, true, 12},
                       {"-00:00:00.0005", kFraction | kSigned, 0, TimecodeError::kNone, true, 13},
                       {"00:00:00.5x", kFraction, 0, TimecodeError::kUnexpectedCharacter, false, 10},
                   });
    // A format that counts no milliseconds reads its last field as it is.
    ExpectReadings("not milliseconds", Row("25"), {{"00:00:00.5", kFraction, 5}});
}

TEST(ReadTimecodeValue, OneFrameAdjustment) {
    ExpectReadings("labels toward zero", Row("25"),
                   {
                       {"00:00:01:00", kAdjust, 24},
                       {"-00:00:01:00", kAdjust | kSigned, -24},
                       {"00:00:00:00", kAdjust, -1},
                       {"-00:00:00:00", kAdjust | kSigned, 1},
                       {"00:00:01:30", kAdjust | kLenient, 54, TimecodeError::kNone, false, 0,
                        kTimecodeNormalized_CarriedField},
                   });
    ExpectReadings("a lone count away from zero", Row("25"),
                   {{":10", kAdjust | kLenient, 11, TimecodeError::kNone, false, 0, kTimecodeNormalized_MissingField},
                    {"-:10", kAdjust | kSigned | kLenient, -11, TimecodeError::kNone, false, 0,
                     kTimecodeNormalized_MissingField}});
    const TimecodeFormat frames = AtRate(Row("frames"), kFrameRate_Film24);
    ExpectReadings("frame counts away from zero", frames,
                   {{"10", kAdjust, 11}, {"-10", kAdjust, -11}, {"0", kAdjust, 1}, {"-0", kAdjust, -1}});
    const TimecodeFormat feet = AtRate(Row("feet35"), kFrameRate_Film24);
    ExpectReadings("feet and frames by their time", feet,
                   {
                       {"1+01", kAdjust, 18},
                       {"-1+01", kAdjust, -18},
                       {"0+00", kAdjust, -1},
                       {"-0+00", kAdjust, -1},
                       {":0", kAdjust | kLenient, -1, TimecodeError::kNone, false, 0,
                        kTimecodeNormalized_MissingField},  // feet and frames, though one number after a separator
                       {":5", kAdjust | kLenient, 6, TimecodeError::kNone, false, 0, kTimecodeNormalized_MissingField},
                   });
    // Every option at once: sign, fraction, reading, negation, then the adjustment.
    ExpectReadings("all together", Row("ms"), {{"-00:01:23.45", kAdjust | kSigned | kFraction | kLenient, -83449}});
}

// An adjustment or a fraction that leaves 64 bits is refused, never wrapped.
TEST(ReadTimecodeValue, BeyondSixtyFourBits) {
    const TimecodeFormat ticks = AtRate(Row("frames"), FrameRate::Create(1));
    ExpectReadings("one-tick frames", ticks,
                   {
                       {"9223372036854775807", 0, kMax},
                       {"9223372036854775807", kAdjust, 0, TimecodeError::kTooLarge, false, 0},
                       {"-9223372036854775807", kAdjust, kMin},
                   });
    const TimecodeFormat pal = AtRate(Row("frames"), kFrameRate_VideoPAL);
    const std::int64_t last = kMax / kFrameRate_VideoPAL.GetTicksPerFrame();
    ExpectReadings("25 fps frames", pal,
                   {
                       {std::to_string(last - 1).c_str(), kAdjust, last},
                       {std::to_string(last).c_str(), kAdjust, 0, TimecodeError::kTooLarge, false, 0},
                   });
}

// ---------------------------------------------------------------------------------------
// Against the display modes' reader
// ---------------------------------------------------------------------------------------

// Lenient and signed, with or without the adjustment, every display mode's row reads each
// text it accepts as TimecodeToTime reads it at the row's rate, and frame and time agree.
TEST(ReadTimecodeValue, ReadsAsTheDisplayModesReader) {
    const char* const texts[] = {
        "01:02:03:04",
        "-01:02:03:04",
        "+00:00:01:00",
        "00:00:00:00",
        "-00:00:00:00",
        "23:59:59:29",
        "-23:59:59:23",
        "00;01;00;00",
        "00;01;00;01",
        "00;01;00;02",
        "00;10;00;00",
        "99:99:99:99",
        "-25:00:00:00",
        ":10",
        "-:10",
        ":0",
        "::12",
        "12",
        "1234",
        "12:",
        "5:10",
        "1+01",
        "-1+01",
        "0+00",
        "-0+00",
        "101",
        "5",
        "250",
        "-250",
        "0",
        "00:00:01.500",
        ".500",
        "100000",
        "00:00:00:48001",
    };
    test::ReportCapture capture;  // TimecodeToTime reports label 01 of a dropped minute
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate) continue;
        const FrameRate rate = !row.CountsCallersRate()               ? row.GetFrameRate()
                               : row.mForm == TimecodeForm::kTimecode ? kFrameRate_Audio48000
                                                                      : kFrameRate_Film24;
        const TimecodeFormat format = AtRate(row, rate);
        // Labels every mode reads, so that the comparison is never empty.
        const char* const known = row.mForm == TimecodeForm::kTimecode     ? "01:02:03:04"
                                  : row.mForm == TimecodeForm::kFeetFrames ? "1+01"
                                                                           : "250";
        ASSERT_TRUE(ReadTimecodeValue(known, format, Options(kLenient | kSigned | kAdjust))) << row.mName;
        for (const char* text : texts) {
            for (const std::uint32_t adjust : {std::uint32_t{0}, kAdjust}) {
                const TimecodeValueResult result =
                    ReadTimecodeValue(text, format, Options(kLenient | kSigned | adjust));
                if (!result) continue;
                const TickTime expected =
                    TimecodeToTime(U16(text), rate, row.mTimeDisplay, adjust != 0 ? kTimecodeFlag_AdjustOneFrame : 0);
                EXPECT_EQ(result.mTime.GetTicks(), expected.GetTicks())
                    << "'" << text << "' in " << row.mName << (adjust != 0 ? ", adjusted" : "");
                EXPECT_EQ(result.mTime.GetTicks(), result.mFrame * format.mTicksPerFrame)
                    << text << " in " << row.mName;
            }
        }
    }
}

}  // namespace
}  // namespace vemtari
