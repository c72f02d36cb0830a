// Tick times: construction, frames, alignment, arithmetic, contracts and stream output.
#include <vemtari/Time.h>

#include <orlisk/Error.h>

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

#include "ReportCapture.h"

namespace vemtari {
namespace {

// One frame at 25 frames per second: 254016000000 / 25 = 10160640000 ticks.
constexpr std::int64_t kPALFrame = 10160640000;
// The ends of the 64-bit count, where results saturate or wrap. They lie far outside kTime_Min and
// kTime_Max, which are 100 hours either side of zero.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// These checks run at compile time and hold TickTime to a bare 64-bit count that can be copied
// bytewise. The last one also needs TicksToTime, addition and comparison to work in constant
// expressions.
static_assert(std::is_trivially_copyable_v<TickTime>);
static_assert(sizeof(TickTime) == sizeof(std::int64_t));
static_assert(!std::is_convertible_v<double, TickTime>, "seconds must be spelled out");
static_assert(!std::is_convertible_v<std::int64_t, TickTime>, "raw ticks go through TicksToTime");
static_assert(TickTime::TicksToTime(5) + TickTime::TicksToTime(-7) == TickTime::TicksToTime(-2));

TEST(TickTime, ConstructsFromSeconds) {
    EXPECT_EQ(TickTime(1.0).GetTicks(), 254016000000);
    EXPECT_EQ(TickTime(1.5).GetTicks(), 381024000000);
    EXPECT_EQ(TickTime(-0.5).GetTicks(), -127008000000);
    EXPECT_EQ(TickTime(-0.0).GetTicks(), 0);
    EXPECT_EQ(TickTime().GetTicks(), 0);
}

TEST(TickTime, SecondsBeyondTheRangeSaturate) {
    EXPECT_EQ(TickTime(1e300).GetTicks(), kInt64Max);
    EXPECT_EQ(TickTime(-1e300).GetTicks(), kInt64Min);
    EXPECT_EQ(TickTime(std::numeric_limits<double>::infinity()).GetTicks(), kInt64Max);
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so such values must
    // be sorted out before the cast. NaN has no nearer end and becomes zero.
    EXPECT_EQ(TickTime(std::numeric_limits<double>::quiet_NaN()).GetTicks(), 0);
}

TEST(TickTime, Constants) {
    EXPECT_EQ(kTime_Zero.GetTicks(), 0);
    EXPECT_EQ(kTime_Max.GetTicks(), 91445760000000000);
    EXPECT_EQ(kTime_Min.GetTicks(), -91445760000000000);
    EXPECT_EQ(kTime_Invalid.GetTicks(), -101606400000000000);
    EXPECT_EQ(kTime_Min, -kTime_Max);
    TickTime copy = kTime_Min;
    EXPECT_EQ(copy.Abs(), kTime_Max);
    // The invalid time orders below the smallest regular one, so a check against kTime_Min and
    // kTime_Max leaves it out.
    EXPECT_LT(kTime_Invalid, kTime_Min);
}

TEST(TickTime, ToFrameTruncatesTowardZero) {
    struct Case {
        std::int64_t ticks;
        std::int64_t frame;
    };
    // Truncation makes frame 0 almost two frames wide, from -(kPALFrame - 1) to kPALFrame - 1
    // ticks. Rounding down would put -1 tick into frame -1 instead.
    const Case cases[] = {
        {0, 0},  {1, 0},           {kPALFrame - 1, 0},   {kPALFrame, 1},
        {-1, 0}, {-kPALFrame, -1}, {-kPALFrame - 1, -1}, {-2 * kPALFrame + 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TickTime::TicksToTime(c.ticks).ToFrame64(kFrameRate_VideoPAL), c.frame) << c.ticks << " ticks";
}

TEST(TickTime, ToFrameOfTheZeroRateIsZeroWithoutReport) {
    test::ReportCapture capture;
    // kFrameRate_Zero is not a rate with a frame length of zero: adding one of its frames adds the
    // largest count. It is an accepted input here, while FrameRate::Create(0) sets off an
    // assertion.
    EXPECT_EQ(kTime_Max.ToFrame64(kFrameRate_Zero), 0);
    EXPECT_EQ(kTime_Invalid.ToFrame64(kFrameRate_Zero), 0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(TickTime, ToFrameOfAZeroLengthReportsAndGivesZero) {
    test::ReportCapture capture;
    // An assertion reports and lets the call go on, so there is a result to compare; a broken
    // contract would throw instead.
    EXPECT_EQ(TickTime(1.0).ToFrame64(FrameRate::Create(0)), 0);
    test::ExpectOneAssertion(capture, "inFrameRate.GetTicksPerFrame() != 0", "vemtari::TickTime::ToFrame64");
}

TEST(TickTime, ToFrameOfTheSmallestTimeByMinusOneWraps) {
    // The true quotient, 2^63, does not fit, and the plain signed division is undefined in C++.
    // The expected result is the wrapped one.
    EXPECT_EQ(TickTime::TicksToTime(kInt64Min).ToFrame64(FrameRate::Create(-1)), kInt64Min);
}

TEST(TickTime, ToFrame32KeepsTheLowBitsAndReportsLargeFrames) {
    test::ReportCapture capture;
    struct Case {
        std::int64_t frames;
        // The result is the low 32 bits of the frame: -3000000000 + 4294967296 = 1294967296. The
        // reported condition bounds the frame only from above and is strict, so 2147483647 is
        // reported although it fits, and -3000000000 is not.
        std::int32_t result;
        bool reported;
    };
    const Case cases[] = {
        {2147483646, 2147483646, false},
        {2147483647, 2147483647, true},
        {2147483648, -2147483647 - 1, true},
        {-3000000000, 1294967296, false},
        {-5, -5, false},
    };
    for (const auto& c : cases) {
        // The frames must be short for these counts to fit: at kPALFrame ticks each, 2147483648
        // frames would be about 2.2e19 ticks, beyond 64 bits.
        const TickTime time(c.frames, kFrameRate_Audio192000);
        EXPECT_EQ(time.ToFrame32(kFrameRate_Audio192000), c.result) << c.frames;
        // Taking the reports empties the capture, so each row sees only its own.
        const auto reports = capture.Take();
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.frames;
        if (c.reported) {
            EXPECT_EQ(reports[0].condition, "frame64 < std::numeric_limits<std::int32_t>::max()");
            EXPECT_EQ(reports[0].function, "vemtari::TickTime::ToFrame32");
        }
    }
}

TEST(TickTime, AlignToFrameMovesTowardZero) {
    struct Case {
        std::int64_t ticks;
        std::int64_t aligned;
    };
    // Times before zero move later, not earlier: -kPALFrame - 1 becomes -kPALFrame, and -1 becomes
    // 0.
    const Case cases[] = {
        {kPALFrame + 1, kPALFrame},     {-1, 0}, {kPALFrame, kPALFrame}, {-kPALFrame - 1, -kPALFrame},
        {2 * kPALFrame - 1, kPALFrame},
    };
    for (const auto& c : cases) {
        TickTime time = TickTime::TicksToTime(c.ticks);
        time.AlignToFrame(kFrameRate_VideoPAL);
        EXPECT_EQ(time.GetTicks(), c.aligned) << c.ticks;
    }
}

TEST(TickTime, AlignToFrameChecksItsTwoContractsInOrder) {
    test::ReportCapture capture;
    TickTime time = TickTime::TicksToTime(12345);
    EXPECT_THROW(time.AlignToFrame(kFrameRate_Zero), orlisk::config::Error);
    test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");
    // A frame length of zero is not equal to kFrameRate_Zero, so it passes the first contract and
    // is stopped by the second.
    EXPECT_THROW(time.AlignToFrame(FrameRate::Create(0)), orlisk::config::Error);
    test::ExpectOneContract(capture, "inFrameRate.GetTicksPerFrame() != 0");
    // Both contracts are checked before the time is written, so a failed call leaves it as it was.
    EXPECT_EQ(time.GetTicks(), 12345);
}

TEST(TickTime, FrameConstructorRejectsTheZeroRate) {
    test::ReportCapture capture;
    EXPECT_EQ(TickTime(25, kFrameRate_VideoPAL), TickTime(1.0));
    // The error is caught by hand because its text, key and level are compared. The text is the
    // part of the key after the equals sign.
    try {
        (void)TickTime(1, kFrameRate_Zero);
        FAIL() << "no error raised";
    } catch (const orlisk::config::Error& error) {
        EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
        EXPECT_EQ(error.Key(),
                  "$$$/orlisk/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!");
        EXPECT_EQ(error.Level(), 0);
    }
    test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");
}

TEST(TickTime, AddFramesReportsTheZeroRateAndStillAdds) {
    test::ReportCapture capture;
    TickTime time = TickTime::TicksToTime(10);
    time.AddFrames(2, kFrameRate_VideoPAL);
    EXPECT_EQ(time.GetTicks(), 10 + 2 * kPALFrame);
    EXPECT_EQ(capture.Count(), 0u);
    time = TickTime::TicksToTime(1);
    time.AddFrames(1, kFrameRate_Zero);
    // The zero rate only sets off an assertion here, so the addition still runs with its frame
    // length, the largest count.
    EXPECT_EQ(time.GetTicks(), kInt64Min);  // 1 + largest value wraps
    test::ExpectOneAssertion(capture, "inFrameRate != kFrameRate_Zero", "vemtari::TickTime::AddFrames");
}

TEST(TickTime, SilencedSiteReportsNoMore) {
    test::ReportCapture capture;
    capture.SilenceSites(true);
    TickTime time;
    time.AddFrames(1, kFrameRate_Zero);
    time.AddFrames(1, kFrameRate_Zero);
    // The silence is the handler's answer to the first report, so that one is still captured. The
    // second call meets the same check and adds nothing.
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(TickTime, CalculateFrameRate) {
    FrameRate rate = kFrameRate_Film24;
    TickTime(1.0).CalculateFrameRate(25, rate);
    EXPECT_EQ(rate, kFrameRate_VideoPAL);
    kTime_Zero.CalculateFrameRate(25, rate);
    EXPECT_EQ(rate, kFrameRate_Zero);
    // The rate is set back to a non-zero one, since otherwise a call that wrote nothing would pass
    // the next check.
    rate = kFrameRate_Film24;
    TickTime(1.0).CalculateFrameRate(0, rate);
    EXPECT_EQ(rate, kFrameRate_Zero);
    // The count is taken as signed, so the largest unsigned value divides as -1 and gives a
    // negative frame length.
    TickTime(1.0).CalculateFrameRate(std::numeric_limits<std::uint64_t>::max(), rate);  // a count of -1
    EXPECT_EQ(rate.GetTicksPerFrame(), -254016000000);
}

TEST(TickTime, AdditionAndSignWrap) {
    const TickTime max = TickTime::TicksToTime(kInt64Max);
    const TickTime min = TickTime::TicksToTime(kInt64Min);
    EXPECT_EQ((max + TickTime::TicksToTime(1)), min);
    EXPECT_EQ((min - TickTime::TicksToTime(1)), max);
    // 2^63 has no positive 64-bit form, so negating the smallest count gives it back, and Abs can
    // return a negative time.
    EXPECT_EQ(-min, min);
    TickTime copy = min;
    EXPECT_EQ(copy.Abs(), min);
    TickTime sum = TickTime(1.0);
    sum += TickTime(0.5);
    sum -= TickTime(2.0);
    EXPECT_EQ(sum, TickTime(-0.5));
}

TEST(TickTime, IntegerScalingAcceptsEveryIntegerType) {
    const TickTime one = TickTime::TicksToTime(1);
    EXPECT_EQ((one * 4294967295u).GetTicks(), 4294967295);
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2).GetTicks(), -3);
    // Plain C++ would turn -7 into 2^64 - 7 before dividing by an unsigned 64-bit value. The
    // result has to be -3 for signed and unsigned divisors alike, truncated from -3.5.
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2u).GetTicks(), -3);
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2L).GetTicks(), -3);
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2UL).GetTicks(), -3);
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2LL).GetTicks(), -3);
    EXPECT_EQ((TickTime::TicksToTime(-7) / 2ULL).GetTicks(), -3);
    EXPECT_EQ((one * -3).GetTicks(), -3);
    EXPECT_EQ((one * -3L).GetTicks(), -3);
    // 2 x (2^63 - 1) = 2^64 - 2, which wraps to -2. Integer scaling wraps where scaling by a
    // double saturates.
    EXPECT_EQ((TickTime::TicksToTime(kInt64Max) * 2).GetTicks(), -2);
    EXPECT_EQ((TickTime::TicksToTime(kInt64Min) / -1).GetTicks(), kInt64Min);
    // An unsigned divisor above the signed range still divides as a non-negative number.
    EXPECT_EQ((TickTime::TicksToTime(kInt64Min) / 9223372036854775808ULL).GetTicks(), -1);
    // Read as signed, 2^63 would be the smallest count and the divisor negative. As an unsigned
    // value it is larger than the dividend, so the quotient is 0.
    EXPECT_EQ((TickTime::TicksToTime(kInt64Max) / 9223372036854775808ULL).GetTicks(), 0);
    TickTime scaled = TickTime::TicksToTime(6);
    scaled *= 3u;
    // The order matters: 6 x 3 / 9 = 2, while dividing first would truncate 6 / 9 to 0.
    scaled /= 9LL;
    EXPECT_EQ(scaled.GetTicks(), 2);
}

TEST(TickTime, DoubleScalingTruncates) {
    // 2.5 becomes 2 and -2.5 becomes -2, so doubles truncate towards zero as integer division
    // does.
    EXPECT_EQ((TickTime::TicksToTime(10) * 0.25).GetTicks(), 2);
    EXPECT_EQ((TickTime::TicksToTime(-10) * 0.25).GetTicks(), -2);
    EXPECT_EQ((TickTime::TicksToTime(10) / 4.0).GetTicks(), 2);
    EXPECT_EQ((TickTime::TicksToTime(10) / std::numeric_limits<double>::quiet_NaN()).GetTicks(), 0);
    EXPECT_EQ((TickTime(1.0) * 1e300).GetTicks(), kInt64Max);
    EXPECT_EQ(TickTime(1.0) / TickTime(4.0), 0.25);
}

// The type of the zero selects the operator under test, so the caller passes one zero for each
// type. Both forms of division must report once and throw, and the report is taken after each so
// that the next check again finds exactly one.
template <typename T>
void ExpectDivisionByZeroRaises(test::ReportCapture& ioCapture, T inZero) {
    TickTime time = TickTime::TicksToTime(77);
    EXPECT_THROW(time /= inZero, orlisk::config::Error);
    test::ExpectOneContract(ioCapture, "inValue != 0");
    EXPECT_THROW((void)(time / inZero), orlisk::config::Error);
    test::ExpectOneContract(ioCapture, "inValue != 0");
    EXPECT_EQ(time.GetTicks(), 77);
}

TEST(TickTime, DivisionByZeroRaisesAndLeavesTheTime) {
    test::ReportCapture capture;
    ExpectDivisionByZeroRaises(capture, 0);
    ExpectDivisionByZeroRaises(capture, 0u);
    ExpectDivisionByZeroRaises(capture, 0L);
    ExpectDivisionByZeroRaises(capture, 0UL);
    ExpectDivisionByZeroRaises(capture, 0LL);
    ExpectDivisionByZeroRaises(capture, 0ULL);
    // A zero double raises like an integer zero, unlike a NaN divisor, which gives a zero time.
    ExpectDivisionByZeroRaises(capture, 0.0);
    EXPECT_THROW((void)(TickTime(1.0) / kTime_Zero), orlisk::config::Error);
    test::ExpectOneContract(capture, "inRHS.mTicks != 0");
}

TEST(TickTime, ComparisonIsSigned) {
    // Compared as unsigned, -1 would be the largest count and come after zero.
    EXPECT_LT(TickTime::TicksToTime(-1), kTime_Zero);
    EXPECT_GT(kTime_Max, kTime_Min);
    EXPECT_LE(kTime_Zero, kTime_Zero);
    EXPECT_GE(kTime_Zero, kTime_Min);
    EXPECT_NE(kTime_Zero, kTime_Max);
}

TEST(TickTime, NarrowStreamUsesTheStreamsSettings) {
    std::ostringstream text;
    text << TickTime(1.5);
    EXPECT_EQ(text.str(), "1.5");
    std::ostringstream fixed;
    fixed.precision(3);
    fixed << std::fixed << TickTime(1.5);
    EXPECT_EQ(fixed.str(), "1.500");
}

TEST(TickTime, SixteenBitStreamUsesDefaultsButPads) {
    orlisk::oUTF16StringStream wide;
    wide.precision(1);  // ignored: the text is that of a default narrow stream
    wide.width(10);
    wide << std::left << TickTime(1.0 / 3.0) << TickTime(2.0);
    // 0.333333 has 8 characters and is padded on the right to 10. The width then falls back to
    // zero, so the 2 follows without padding. With the precision of 1 the text would have been
    // 0.3.
    EXPECT_EQ(orlisk::utility::UTF16to8(wide.str()), "0.333333  2");  // the width applies once
}

}  // namespace
}  // namespace vemtari
