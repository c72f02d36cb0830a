// Exact seconds and ticks as text, and the starts of frames: what is written reads back
// as the same tick, decimals stay within half a nanosecond, and frame starts agree with
// an independent floor-and-compare.
#include <vemtari/TimeText.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using Int128 = detail::Int128;
using test::Ticks;

// The two ends are not mirror images: kMin is -2^63 and kMax is 2^63 - 1, so -kMax is a valid
// count while -kMin would overflow. Code that strips the sign first and negates later goes wrong
// at kMin alone.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Tick counts that stress the texts: the extremes, near zero, frames of the named rates,
// and a spread of counts from a fixed-seed generator.
std::vector<std::int64_t> SampleTicks() {
    // The ticks beside the extremes catch limits that are off by one. 15876 ticks are a rounding
    // tie at 62.5 ns, and 127008, eight times as many, are exactly 500 ns.
    std::vector<std::int64_t> ticks =
        {0,     1,      -1,     2,      kMax, kMin, kMax - 1, kMin + 1, kTicksPerSecond, -kTicksPerSecond,
         15876, -15876, 127008, -127008};
    for (const NamedFrameRate& named : NamedFrameRates()) {
        const std::int64_t length = named.mRate->GetTicksPerFrame();
        // The zero rate's length is kMax, so multiplying it by 1001 below would overflow. The test
        // compares addresses, so it relies on the table pointing at the constant itself.
        if (named.mRate == &kFrameRate_Zero) continue;
        for (const std::int64_t frames : {std::int64_t{1}, std::int64_t{-1}, std::int64_t{1001}, std::int64_t{-90000}})
            ticks.push_back(length * frames);
    }
    test::SplitMix random(20240611);
    // The varying shift spreads the samples over all magnitudes; unshifted 64-bit values would
    // nearly all be huge.
    for (int i = 0; i < 2000; ++i) ticks.push_back(static_cast<std::int64_t>(random.Next() >> (random.Below(63))));
    // The shift is at least one bit here, which keeps a 64-bit value below 2^63, so the cast stays
    // positive and the negation cannot overflow.
    for (int i = 0; i < 2000; ++i) ticks.push_back(-static_cast<std::int64_t>(random.Next() >> (1 + random.Below(62))));
    return ticks;
}

// The length has to come from the result because the writers add no terminator. Callers may nest
// the write in the first argument: the buffer is read only in this body, after both arguments are
// evaluated. A refused write has size 0 and gives an empty string.
std::string Written(TimeTextWriteResult inResult, const char* inText) { return std::string(inText, inResult.mSize); }

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

TEST(ParseSeconds, DecimalsAndFractionsReadExactly) {
    struct Case {
        const char* mText;
        std::int64_t mNumerator;
        std::int64_t mDenominator;
    };
    // A decimal is its digits over a power of ten, then reduced: "-0.04" is -4/100, so -1/25. In
    // "922337203685477580.7" the digits without the point are exactly kMax, the largest numerator
    // that fits.
    const Case cases[] = {
        {"1", 1, 1},
        {"1.5", 3, 2},
        {".5", 1, 2},
        {"+90", 90, 1},
        {"-0.04", -1, 25},
        {"-0", 0, 1},
        {"0.000000000000000001", 1, 1000000000000000000},  // 18 fraction digits, the most
        {"1001/30000", 1001, 30000},
        {"-3003/90000", -1001, 30000},  // lowest terms, the sign on the numerator
        {"0/7", 0, 1},
        {"9223372036854775807", kMax, 1},
        {"-9223372036854775807", -kMax, 1},
        {"9223372036854775807/9223372036854775807", 1, 1},
        {"922337203685477580.7", kMax, 10},
    };
    for (const Case& c : cases) {
        const std::optional<RatioTime> seconds = ParseSeconds(c.mText);
        // The fatal form is needed: going on would dereference an empty optional.
        ASSERT_TRUE(seconds) << c.mText;
        // Numerator and denominator are compared separately, so a result of equal value that is
        // not in lowest terms, such as -3003/90000, fails.
        EXPECT_EQ(seconds->numerator(), c.mNumerator) << c.mText;
        EXPECT_EQ(seconds->denominator(), c.mDenominator) << c.mText;
    }
}

TEST(ParseSeconds, RefusesOtherText) {
    // Only the numerator may carry a sign, and a point needs a digit after it though not before
    // it. Limits apply to the digits as written, before reducing: "9223372036854775808/2" is
    // refused although its value, 2^62, would fit, and "1.0000000000000000001" is refused for its
    // 19th fraction digit.
    for (const char* text : {"",
                             "-",
                             "+",
                             ".",
                             "5.",
                             "1/0",
                             "1/-2",
                             "-1/+2",
                             "/5",
                             "5/",
                             "1.5/2",
                             "1/2/3",
                             "1e3",
                             "1,5",
                             " 1",
                             "1 ",
                             "--1",
                             "+-1",
                             "0x10",
                             "1..5",
                             "1.2.3",
                             "99999999999999999999",
                             "9223372036854775808",
                             "1.0000000000000000001",
                             "922337203685477580.8",
                             "9223372036854775808/2"}) {
        EXPECT_FALSE(ParseSeconds(text)) << "'" << text << "'";
    }
}

TEST(ParseTicks, SignedDigitsWithin64Bits) {
    EXPECT_EQ(ParseTicks("0"), 0);
    EXPECT_EQ(ParseTicks("-0"), 0);
    EXPECT_EQ(ParseTicks("+254016000000"), kTicksPerSecond);
    // The magnitude 2^63 is accepted only behind a minus sign; the same digits without it are
    // refused below.
    EXPECT_EQ(ParseTicks("-9223372036854775808"), kMin);
    EXPECT_EQ(ParseTicks("9223372036854775807"), kMax);
    // The limit is on the value, not on the number of digits, so text longer than the 19 digits of
    // kMax can still be read.
    EXPECT_EQ(ParseTicks("00000000000000000000000000042"), 42);  // leading zeros are only zeros
    for (const char* text :
         {"", "-", "+", "9223372036854775808", "-9223372036854775809", "1.0", "1/1", " 1", "1 ", "--1", "-+1", "0x1"})
        EXPECT_FALSE(ParseTicks(text)) << "'" << text << "'";
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Exact seconds written read back as the same tick, exactly, and are in lowest terms;
// ticks written read back as themselves; the string forms give the buffer's text.
TEST(WriteSeconds, WhatIsWrittenReadsBackAsTheSameTick) {
    for (const std::int64_t ticks : SampleTicks()) {
        char text[kTimeTextCapacity];
        const TimeTextWriteResult seconds = WriteSeconds(Ticks(ticks), 0, text, sizeof text);
        ASSERT_TRUE(seconds) << ticks;
        const std::string secondsText = Written(seconds, text);
        EXPECT_EQ(SecondsText(Ticks(ticks)), secondsText);
        const std::optional<RatioTime> read = ParseSeconds(secondsText);
        ASSERT_TRUE(read) << secondsText;
        EXPECT_EQ(*read, TimeToRatioTime(Ticks(ticks))) << secondsText;
        const NearestTicks back = RatioTimeToNearestTicks(*read);
        // Equal ticks alone could be the result of rounding; mExact shows that the fraction fell
        // on the tick itself.
        EXPECT_TRUE(back.mExact && back.mInRange) << secondsText;
        EXPECT_EQ(back.mTicks, ticks) << secondsText;

        // The buffer can be used again because secondsText holds its own copy of the first text.
        const TimeTextWriteResult tickText = WriteTicks(Ticks(ticks), 0, text, sizeof text);
        ASSERT_TRUE(tickText) << ticks;
        EXPECT_EQ(ParseTicks(Written(tickText, text)), ticks);
    }
}

TEST(WriteSeconds, TextsAndSigns) {
    struct Case {
        std::int64_t mTicks;
        const char* mSeconds;
        const char* mSignedSeconds;  // with kTimecodeFlag_ShowSign
        const char* mSignedTicks;
    };
    // The tick rate is 254016000000 = 4096 x 62015625. 8475667200 ticks share the factor 8467200
    // with it, which leaves 1001/30000. kMin shares only 2^12, which leaves 2^51 over 62015625.
    // Zero gets no plus even when the sign is asked for.
    const Case cases[] = {
        {8475667200, "1001/30000", "+1001/30000", "+8475667200"},
        {-381024000000, "-3/2", "-3/2", "-381024000000"},
        {90 * kTicksPerSecond, "90", "+90", "+22861440000000"},
        {0, "0", "0", "0"},
        {-1, "-1/254016000000", "-1/254016000000", "-1"},
        {kMin, "-2251799813685248/62015625", "-2251799813685248/62015625", "-9223372036854775808"},
        // 2^63 - 1 shares 7^2 with the tick rate.
        {kMax, "188232082384791343/5184000000", "+188232082384791343/5184000000", "+9223372036854775807"},
    };
    for (const Case& c : cases) {
        char text[kTimeTextCapacity];
        EXPECT_EQ(Written(WriteSeconds(Ticks(c.mTicks), 0, text, sizeof text), text), c.mSeconds);
        EXPECT_EQ(Written(WriteSeconds(Ticks(c.mTicks), kTimecodeFlag_ShowSign, text, sizeof text), text),
                  c.mSignedSeconds);
        EXPECT_EQ(Written(WriteTicks(Ticks(c.mTicks), kTimecodeFlag_ShowSign, text, sizeof text), text),
                  c.mSignedTicks);
        // Flags other than the sign change nothing.
        EXPECT_EQ(Written(WriteSeconds(Ticks(c.mTicks),
                                       kTimecodeFlag_OmitHours | kTimecodeFlag_NoLeadingZeros |
                                           kTimecodeFlag_AdjustOneFrame,
                                       text, sizeof text),
                          text),
                  c.mSeconds);
    }
}

// Rounded to the nearest nanosecond, halves away from zero: 15876 ticks are exactly
// 62.5 ns.
TEST(WriteDecimalSeconds, RoundsToNanoseconds) {
    struct Case {
        std::int64_t mTicks;
        const char* mText;
    };
    // A nanosecond is 254.016 ticks, so 127 ticks fall just under half of one and 128 just over.
    // Negative times that round to nothing lose their minus. One second less 127 ticks carries
    // through all nine digits and becomes "1", with no point or zeros left.
    const Case cases[] = {
        {8475667200, "0.033366667"},
        {-381024000000, "-1.5"},
        {90 * kTicksPerSecond, "90"},
        {10160640000, "0.04"},
        {15876, "0.000000063"},
        {-15876, "-0.000000063"},
        {15875, "0.000000062"},
        {127, "0"},
        {-127, "0"},
        {-1, "0"},
        {128, "0.000000001"},
        {kMin, "-36310201.077313145"},
        {kMax, "36310201.077313145"},
        {kTicksPerSecond - 127, "1"},
        {0, "0"},
    };
    for (const Case& c : cases) {
        char text[kTimeTextCapacity];
        EXPECT_EQ(Written(WriteDecimalSeconds(Ticks(c.mTicks), text, sizeof text), text), c.mText) << c.mTicks;
        EXPECT_EQ(DecimalSecondsText(Ticks(c.mTicks)), c.mText) << c.mTicks;
    }
}

// Every decimal is within half a nanosecond of the exact time, has at most 9 fraction
// digits and no trailing zero, and reads back as seconds.
TEST(WriteDecimalSeconds, WithinHalfANanosecond) {
    // Reading back the same tick is not expected here, unlike for exact seconds: about 254
    // neighbouring ticks share one nanosecond text.
    for (const std::int64_t ticks : SampleTicks()) {
        const std::string text = DecimalSecondsText(Ticks(ticks));
        const std::size_t point = text.find('.');
        if (point != std::string::npos) {
            // The length past the point excludes the point itself, hence the 1 taken off.
            EXPECT_LE(text.size() - point - 1, 9u) << text;
            EXPECT_NE(text.back(), '0') << text;
        }
        const std::optional<RatioTime> read = ParseSeconds(text);
        ASSERT_TRUE(read) << text;
        // |n / d - ticks / K| <= 1 / (2 x 10^9), all sides multiplied out in 128 bits.
        const Int128 n = read->numerator();
        const Int128 d = read->denominator();
        Int128 difference = n * kTicksPerSecond - static_cast<Int128>(ticks) * d;
        if (difference < 0) difference = -difference;
        // A tie meets the bound exactly, so the comparison must allow equality. For 15876 ticks,
        // written as 63/10^9, the difference is 63 x 254016000000 - 15876 x 10^9 = 127008000000;
        // times 2 x 10^9 that equals the right side.
        EXPECT_LE(difference * 2000000000, static_cast<Int128>(kTicksPerSecond) * d) << ticks << " as " << text;
    }
}

// A buffer one byte short gets nothing at all; one of the exact size gets the text.
TEST(WriteSeconds, BufferTooSmallWritesNothing) {
    using Writer = TimeTextWriteResult (*)(TickTime, char*, std::size_t);
    // Lambdas without captures convert to plain function pointers, which gives the three writers
    // one signature although WriteDecimalSeconds takes no flags.
    const Writer writers[] = {
        [](TickTime inTime, char* outText, std::size_t inCapacity) {
            return WriteSeconds(inTime, kTimecodeFlag_ShowSign, outText, inCapacity);
        },
        [](TickTime inTime, char* outText, std::size_t inCapacity) {
            return WriteTicks(inTime, kTimecodeFlag_ShowSign, outText, inCapacity);
        },
        [](TickTime inTime, char* outText, std::size_t inCapacity) {
            return WriteDecimalSeconds(inTime, outText, inCapacity);
        },
    };
    for (const Writer write : writers) {
        for (const std::int64_t ticks : {kMin, kMax, std::int64_t{8475667200}, std::int64_t{0}}) {
            char full[kTimeTextCapacity];
            const TimeTextWriteResult written = write(Ticks(ticks), full, sizeof full);
            ASSERT_TRUE(written);
            // An empty text would make mSize - 1 below wrap round to a huge capacity. The shortest
            // text here, "0", leads to a capacity of 0.
            ASSERT_GT(written.mSize, 0u);
            char text[kTimeTextCapacity];
            std::memset(text, '#', sizeof text);
            const TimeTextWriteResult shorter = write(Ticks(ticks), text, written.mSize - 1);
            EXPECT_FALSE(shorter) << ticks;
            EXPECT_TRUE(shorter.mTooSmall);
            EXPECT_EQ(shorter.mSize, 0u);
            // The whole buffer is compared, so a writer that stores a partial text before noticing
            // the lack of room fails.
            EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '#')) << ticks;
            const TimeTextWriteResult exact = write(Ticks(ticks), text, written.mSize);
            ASSERT_TRUE(exact) << ticks;
            EXPECT_EQ(std::string(text, exact.mSize), std::string(full, written.mSize));
            // The byte after the text must still be the fill. The index stays inside the array
            // only while the texts are shorter than kTimeTextCapacity.
            EXPECT_EQ(text[exact.mSize], '#') << "no terminator";
        }
    }
}

// ---------------------------------------------------------------------------------------
// Frame starts
// ---------------------------------------------------------------------------------------

TEST(FrameStart, ExactProductsWithin64Bits) {
    const FrameRate pal = kFrameRate_VideoPAL;
    const std::int64_t palLength = pal.GetTicksPerFrame();
    // mTicks counts only where mFits is true; a refused case expects the value start held before
    // the call.
    struct Case {
        const char* mName;
        std::int64_t mFrame;
        FrameRate mRate;
        bool mFits;
        std::int64_t mTicks;
    };
    // At 10160640000 ticks a frame, kMax / palLength is 907755026, the last frame whose product
    // fits in 64 bits; the next one overflows. The zero rate is refused even for frame 0.
    const Case cases[] = {
        {"frame 3 at 25", 3, pal, true, 3 * palLength},
        {"before zero", -3, pal, true, -3 * palLength},
        {"the last that fits", kMax / palLength, pal, true, kMax / palLength * palLength},
        {"one more", kMax / palLength + 1, pal, false, 0},
        {"the first before zero that fits", -(kMax / palLength), pal, true, -(kMax / palLength) * palLength},
        {"one tick frames, every count", kMin, FrameRate::Create(1), true, kMin},
        {"negative frames count back", 4, FrameRate::Create(-5), true, -20},
        {"the zero rate has no frames", 0, FrameRate(), false, 0},
        {"nor frames of no ticks", 1, FrameRate::Create(0), false, 0},
    };
    for (const Case& c : cases) {
        // 77 is no case's answer, so finding it afterwards proves that a refusal left the output
        // alone.
        TickTime start = Ticks(77);
        EXPECT_EQ(FrameStart(c.mFrame, c.mRate, start), c.mFits) << c.mName;
        EXPECT_EQ(start.GetTicks(), c.mFits ? c.mTicks : 77) << c.mName;
        // The constructor is compared only for rates of positive length other than the zero rate.
        if (c.mFits && c.mRate != FrameRate() && c.mRate.GetTicksPerFrame() > 0) {
            EXPECT_EQ(start, TickTime(c.mFrame, c.mRate)) << c.mName;
        }
    }
}

// The nearest start, against an independent rule: of the start at or before the time and
// the next, the nearer; a tie goes to the later.
TEST(NearestFrameStart, AgreesWithTheNearerOfTwoStarts) {
    const std::int64_t pal = kFrameRate_VideoPAL.GetTicksPerFrame();
    struct Case {
        std::int64_t mTicks;
        std::int64_t mStart;
    };
    // Half a frame is 5080320000 ticks. Exactly there the later start wins on both sides of zero:
    // pal / 2 goes up to pal and -pal / 2 up to 0, while one tick earlier goes to the start
    // before.
    const Case named[] = {
        {pal / 2 - 1, 0}, {pal / 2, pal}, {-pal / 2, 0}, {-pal / 2 - 1, -pal}, {pal, pal}, {0, 0},
    };
    for (const Case& c : named) {
        TickTime start;
        ASSERT_TRUE(NearestFrameStart(Ticks(c.mTicks), kFrameRate_VideoPAL, start)) << c.mTicks;
        EXPECT_EQ(start.GetTicks(), c.mStart) << c.mTicks;
    }
    std::vector<FrameRate> rates;
    for (const NamedFrameRate& r : NamedFrameRates())
        if (r.mRate != &kFrameRate_Zero) rates.push_back(*r.mRate);
    rates.push_back(FrameRate::Create(3));
    rates.push_back(FrameRate::Create(kMax - 1));  // kMax itself is the zero rate
    // This length is 2^62 - 1, so the whole 64-bit range holds just five starts: 0 and one or two
    // lengths either side.
    rates.push_back(FrameRate::Create(kMax / 2));
    for (const FrameRate rate : rates) {
        // With lengths near kMax, both the doubled distance and below + length can pass 64 bits.
        const Int128 length = rate.GetTicksPerFrame();
        for (const std::int64_t ticks : SampleTicks()) {
            Int128 below = static_cast<Int128>(ticks) / length * length;
            // Division truncates towards zero, which for negative times lands on the later start.
            // With length 3, -7 gives -6, stepped back to -9; the doubled distance 4 is not under
            // 3, so -6 is expected.
            if (below > ticks) below -= length;
            const Int128 expected = 2 * (ticks - below) < length ? below : below + length;
            TickTime start = Ticks(77);
            const bool fits = expected >= kMin && expected <= kMax;
            EXPECT_EQ(NearestFrameStart(Ticks(ticks), rate, start), fits) << ticks << " at " << rate.mTicksPerFrame;
            EXPECT_EQ(start.GetTicks(), fits ? static_cast<std::int64_t>(expected) : 77)
                << ticks << " at " << rate.mTicksPerFrame;
        }
    }
    // Near the largest count the nearest start may be beyond it.
    TickTime start = Ticks(77);
    // kMax lies about 907755026.93 frames from zero, so the nearest start is frame 907755027,
    // which does not fit.
    EXPECT_FALSE(NearestFrameStart(Ticks(kMax), kFrameRate_VideoPAL, start));
    EXPECT_EQ(start.GetTicks(), 77);
    // Rates of negative length have the starts of their magnitude; rates without frames none.
    ASSERT_TRUE(NearestFrameStart(Ticks(8), FrameRate::Create(-5), start));
    // 8 is 3 ticks from the start at 5 and 2 from the one at 10. The 10 then serves as the
    // untouched value for the two refusals that follow.
    EXPECT_EQ(start.GetTicks(), 10);
    EXPECT_FALSE(NearestFrameStart(Ticks(8), FrameRate(), start));
    EXPECT_FALSE(NearestFrameStart(Ticks(8), FrameRate::Create(0), start));
    EXPECT_EQ(start.GetTicks(), 10);
}

}  // namespace
}  // namespace vemtari
