// Frame rates: construction from doubles, the named constants, ordering, scaling and text.
#include <vemtari/Time.h>
#include <vemtari/TimecodeFormat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vemtari {
namespace {

// Checks a rate type that is stored as a whole number of ticks per frame, where 254016000000 ticks
// make one second, so a faster rate has a smaller count. One table pairs each named constant with
// its double, its tick count and its text; the construction, listing and zero rate tests walk that
// same table. The other tests pin down what follows from storing a length: ordering and scaling
// run opposite to the count, and extreme inputs end in a fixed count. The tests share only
// constant data, so they can run in any order.
static_assert(std::is_trivially_copyable_v<FrameRate>);
static_assert(!std::is_convertible_v<double, FrameRate>, "a double is no rate without saying so");
// Being a static_assert, this also requires the constructor from double and the getter to stay
// constexpr. The count is 254016000000 / 25 = 10160640000.
static_assert(FrameRate(25.0).GetTicksPerFrame() == 10160640000);

struct NamedRateCase {
    // A pointer, not a copy, because the listing test compares addresses to tell which constant a
    // row refers to.
    const FrameRate* rate;
    // The x/1001 rates are given as quotients, since a short decimal such as 29.97 gives a
    // different tick count.
    double value;
    std::int64_t ticksPerFrame;
    // The text streaming the rate must give, also used to label failures. It is shortened, so it
    // does not identify a rate exactly: 95.904... reads "95.9".
    const char* text;
};

const NamedRateCase kNamedRateCases[] = {
    {&kFrameRate_Video10, 10.0, 25401600000, "10"},
    {&kFrameRate_Video12, 12.0, 21168000000, "12"},
    {&kFrameRate_Video12_5, 12.5, 20321280000, "12.5"},
    {&kFrameRate_Video15, 15.0, 16934400000, "15"},
    {&kFrameRate_23976, 24000.0 / 1001.0, 10594584000, "23.976"},
    {&kFrameRate_Film24, 24.0, 10584000000, "24"},
    {&kFrameRate_VideoPAL, 25.0, 10160640000, "25"},
    {&kFrameRate_VideoNTSC, 30000.0 / 1001.0, 8475667200, "29.97"},
    {&kFrameRate_Video30, 30.0, 8467200000, "30"},
    {&kFrameRate_47952, 48000.0 / 1001.0, 5297292000, "47.95"},
    {&kFrameRate_Film48, 48.0, 5292000000, "48"},
    {&kFrameRate_VideoPAL_HD, 50.0, 5080320000, "50"},
    {&kFrameRate_VideoNTSC_HD, 60000.0 / 1001.0, 4237833600, "59.94"},
    {&kFrameRate_Video60, 60.0, 4233600000, "60"},
    {&kFrameRate_95904, 96000.0 / 1001.0, 2648646000, "95.9"},
    {&kFrameRate_Video96, 96.0, 2646000000, "96"},
    {&kFrameRate_Video100, 100.0, 2540160000, "100"},
    {&kFrameRate_11988, 120000.0 / 1001.0, 2118916800, "119.88"},
    {&kFrameRate_Video120, 120.0, 2116800000, "120"},
    {&kFrameRate_Video1000, 1000.0, 254016000, "1000"},
    {&kFrameRate_Audio8000, 8000.0, 31752000, "8000"},
    {&kFrameRate_Audio11025, 11025.0, 23040000, "11025"},
    {&kFrameRate_Audio22050, 22050.0, 11520000, "22050"},
    {&kFrameRate_Audio32000, 32000.0, 7938000, "32000"},
    {&kFrameRate_Audio44100, 44100.0, 5760000, "44100"},
    {&kFrameRate_Audio48000, 48000.0, 5292000, "48000"},
    {&kFrameRate_Audio88200, 88200.0, 2880000, "88200"},
    {&kFrameRate_Audio96000, 96000.0, 2646000, "96000"},
    {&kFrameRate_Audio192000, 192000.0, 1323000, "192000"},
};

TEST(FrameRate, NamedRatesAreExactTicksOfTheirValue) {
    for (const auto& c : kNamedRateCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.rate->GetTicksPerFrame(), c.ticksPerFrame);
        // The quotients by 1001 have no exact double, so this equality also requires that their
        // rounding does not shift the count: 24000.0 / 1001.0 must give 10594584000, not one tick
        // less.
        EXPECT_EQ(FrameRate(c.value), *c.rate);
        std::ostringstream text;
        text << *c.rate;
        EXPECT_EQ(text.str(), c.text);
    }
}

// Uniqueness is checked on names and on addresses separately, so neither a name used twice nor a
// constant listed under two names gets through. The 29 rows of the value table and the zero rate
// make up the 30 expected here; a new constant needs a table row and a new count.
TEST(FrameRate, NamedRatesListEveryConstantOnceUnderItsName) {
    const NamedFrameRateList named = NamedFrameRates();
    // Fatal on a mismatch, because the next lines dereference begin().
    ASSERT_EQ(named.size(), 30u);
    EXPECT_EQ(named.begin()->mName, "kFrameRate_Zero");
    EXPECT_EQ(named.begin()->mRate, &kFrameRate_Zero);
    std::set<std::string_view> names;
    std::set<const FrameRate*> constants;
    for (const NamedFrameRate& row : named) {
        ASSERT_NE(row.mRate, nullptr) << row.mName;
        // insert() reports false in second when the name was already there, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(row.mName).second) << row.mName;
        EXPECT_TRUE(constants.insert(row.mRate).second) << row.mName;
    }
    // Every constant of the value table above is listed, so with the zero rate all 30 are.
    for (const auto& c : kNamedRateCases) EXPECT_EQ(constants.count(c.rate), 1u) << c.text;
    // A few rows named by hand: the name is the constant's own.
    const std::pair<std::string_view, const FrameRate*> spots[] = {
        {"kFrameRate_23976", &kFrameRate_23976},
        {"kFrameRate_VideoNTSC", &kFrameRate_VideoNTSC},
        {"kFrameRate_VideoPAL_HD", &kFrameRate_VideoPAL_HD},
        {"kFrameRate_Video12_5", &kFrameRate_Video12_5},
        {"kFrameRate_47952", &kFrameRate_47952},
        {"kFrameRate_Video120", &kFrameRate_Video120},
        {"kFrameRate_Audio192000", &kFrameRate_Audio192000},
    };
    // The pair is taken apart by hand: a lambda cannot capture a structured binding in C++17
    // nor in clang 14's C++20.
    for (const auto& spot : spots) {
        const std::string_view name = spot.first;
        const FrameRate* const constant = spot.second;
        const auto found =
            std::find_if(named.begin(), named.end(), [&](const NamedFrameRate& row) { return row.mName == name; });
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(found, named.end()) << name;
        EXPECT_EQ(found->mRate, constant) << name;
    }
}

// After the zero rate, the video rates from the slowest, then the audio rates, also from
// the slowest: every row is faster than the one before, so a list made from the table reads
// in order.
TEST(FrameRate, NamedRatesRunFromTheSlowestToTheFastest) {
    const NamedFrameRateList named = NamedFrameRates();
    ASSERT_GT(named.size(), 2u);
    // Row 0 is the zero rate, so the first pair compared is rows 1 and 2. The size check above
    // keeps begin() + 2 inside the table.
    for (const NamedFrameRate* row = named.begin() + 2; row != named.end(); ++row)
        EXPECT_LT(*row[-1].mRate, *row->mRate) << row[-1].mName << " before " << row->mName;
}

// Every rate a timecode row of the library counts in, display mode or not, has its named
// constant (the caller's rate of frame counts, feet and samples aside).
TEST(FrameRate, EveryTimecodeRowsRateHasANamedConstant) {
    for (const TimecodeFormat& format : TimecodeFormats()) {
        if (format.CountsCallersRate()) continue;
        const NamedFrameRateList named = NamedFrameRates();
        // Matched by tick count, since a format holds the count itself and not a pointer to a
        // constant.
        const auto found = std::find_if(named.begin(), named.end(), [&](const NamedFrameRate& row) {
            return row.mRate->GetTicksPerFrame() == format.mTicksPerFrame;
        });
        EXPECT_NE(found, named.end()) << format.mName << ": " << format.mTicksPerFrame << " ticks per frame";
    }
}

// The rates of a family are exact multiples of each other: each x/1001 rate is its whole
// neighbour slowed by 1000/1001, and the high frame rates are 24, 30 and 60 doubled.
TEST(FrameRate, RateFamiliesAreExactMultiples) {
    const std::pair<const FrameRate*, const FrameRate*> slowed[] = {
        {&kFrameRate_23976, &kFrameRate_Film24},  {&kFrameRate_VideoNTSC, &kFrameRate_Video30},
        {&kFrameRate_47952, &kFrameRate_Film48},  {&kFrameRate_VideoNTSC_HD, &kFrameRate_Video60},
        {&kFrameRate_95904, &kFrameRate_Video96}, {&kFrameRate_11988, &kFrameRate_Video120},
    };
    // Cross-multiplied so the check stays in whole numbers: 10594584000 * 1000 equals 10584000000
    // * 1001. The products are near 10^13 and fit 64 bits easily.
    for (const auto& pair : slowed)
        EXPECT_EQ(pair.first->GetTicksPerFrame() * 1000, pair.second->GetTicksPerFrame() * 1001) << *pair.first;
    const std::pair<const FrameRate*, const FrameRate*> doubled[] = {
        {&kFrameRate_Film24, &kFrameRate_Film48},        {&kFrameRate_23976, &kFrameRate_47952},
        {&kFrameRate_Film48, &kFrameRate_Video96},       {&kFrameRate_47952, &kFrameRate_95904},
        {&kFrameRate_Video60, &kFrameRate_Video120},     {&kFrameRate_VideoNTSC_HD, &kFrameRate_11988},
        {&kFrameRate_VideoPAL_HD, &kFrameRate_Video100},
    };
    // Doubling a rate halves its count, which is exact only for an even count: 10594584000 / 2 =
    // 5297292000 for 23.976 to 47.952. Halving the rate doubles the count again, so both
    // directions must meet.
    for (const auto& pair : doubled) {
        EXPECT_EQ(*pair.first * 2, *pair.second) << *pair.first;
        EXPECT_EQ(*pair.second / 2, *pair.first) << *pair.second;
    }
}

// A rate of zero would need an endless frame, so the largest 64-bit count stands for it. Default
// construction, both signs of 0.0 and Create() with that count must all arrive at it.
TEST(FrameRate, ZeroRateIsTheLargestLength) {
    EXPECT_EQ(kFrameRate_Zero.GetTicksPerFrame(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(FrameRate(), kFrameRate_Zero);
    EXPECT_EQ(FrameRate(0.0), kFrameRate_Zero);
    EXPECT_EQ(FrameRate(-0.0), kFrameRate_Zero);
    EXPECT_EQ(FrameRate::Create(std::numeric_limits<std::int64_t>::max()), kFrameRate_Zero);
    // Exactly 0.0, although dividing the ticks of a second by this count would give about 2.75e-8.
    EXPECT_EQ(kFrameRate_Zero.GetValue(), 0.0);
    for (const auto& c : kNamedRateCases) EXPECT_LT(kFrameRate_Zero, *c.rate) << c.text;
    std::ostringstream text;
    text << kFrameRate_Zero;
    EXPECT_EQ(text.str(), "0");
}

TEST(FrameRate, DecimalApproximationsAreNotTheNamedRates) {
    struct Case {
        double rate;
        std::int64_t ticksPerFrame;
        const FrameRate* near;
    };
    const Case cases[] = {
        {29.97, 8475675675, &kFrameRate_VideoNTSC},
        {23.976, 10594594594, &kFrameRate_23976},
        {59.94, 4237837837, &kFrameRate_VideoNTSC_HD},
    };
    for (const auto& c : cases) {
        // The quotient is cut toward zero, not rounded: 254016000000 / 29.97 is 8475675675.67...,
        // which becomes 8475675675. That is 8475 ticks longer than the NTSC constant, so the two
        // compare unequal.
        EXPECT_EQ(FrameRate(c.rate).GetTicksPerFrame(), c.ticksPerFrame) << c.rate;
        EXPECT_NE(FrameRate(c.rate), *c.near) << c.rate;
    }
    EXPECT_EQ(kFrameRate_VideoNTSC.GetValue(), 29.97002997002997);
    EXPECT_EQ(kFrameRate_23976.GetValue(), 23.976023976023978);
}

TEST(FrameRate, ExtremeDoublesHaveDefinedLengths) {
    // One tick per frame is the shortest positive length. This rate is just above 254016000000, so
    // its quotient falls below 1 and is cut to 0.
    EXPECT_EQ(FrameRate(254016000001.0).GetTicksPerFrame(), 0);
    EXPECT_EQ(FrameRate(std::numeric_limits<double>::infinity()).GetTicksPerFrame(), 0);
    EXPECT_EQ(FrameRate(-25.0).GetTicksPerFrame(), -10160640000);
    // NaN is treated as no rate at all and gives the zero rate.
    EXPECT_EQ(FrameRate(std::numeric_limits<double>::quiet_NaN()), kFrameRate_Zero);
    EXPECT_EQ(FrameRate(1e-300), kFrameRate_Zero);  // saturates at the largest length
    // A tiny negative rate saturates at the other end, the smallest 64-bit count.
    EXPECT_EQ(FrameRate(-1e-300).GetTicksPerFrame(), std::numeric_limits<std::int64_t>::min());
}

// The comparison must reverse that of the counts: 24 is less than 25 although 10584000000 is more
// than 10160640000.
TEST(FrameRate, OrderRunsOppositeToTheLength) {
    EXPECT_LT(kFrameRate_Film24, kFrameRate_VideoPAL);
    EXPECT_GT(kFrameRate_Audio48000, kFrameRate_Audio44100);
    EXPECT_LE(kFrameRate_Film24, kFrameRate_Film24);
    EXPECT_GE(kFrameRate_Video60, kFrameRate_VideoNTSC_HD);
    EXPECT_FALSE(kFrameRate_VideoPAL < kFrameRate_Film24);
    EXPECT_FALSE(kFrameRate_Film24 >= kFrameRate_VideoPAL);
}

TEST(FrameRate, ScalingChangesTheLengthTheOtherWay) {
    EXPECT_EQ(kFrameRate_Video30 * 2, kFrameRate_Video60);
    EXPECT_EQ(kFrameRate_VideoNTSC * 2, kFrameRate_VideoNTSC_HD);
    EXPECT_EQ(kFrameRate_Video60 / 2, kFrameRate_Video30);
    // The factor may be a whole number or a double; both forms must agree.
    EXPECT_EQ(kFrameRate_Video30 * 2.0, kFrameRate_Video60);
    EXPECT_EQ(kFrameRate_Video60 / 2.0, kFrameRate_Video30);
    // The zero rate gets no special treatment when scaled: its count is halved like another and
    // cut from 4611686018427387903.5, so the result no longer equals the zero rate.
    EXPECT_EQ((kFrameRate_Zero * 2).GetTicksPerFrame(), 4611686018427387903);
    EXPECT_NE(kFrameRate_Zero * 2, kFrameRate_Zero);
    FrameRate rate = kFrameRate_VideoPAL;
    rate *= -1;
    EXPECT_EQ(rate.GetTicksPerFrame(), -10160640000);
    // Dividing the rate multiplies the count: -10160640000 * -2 = 20321280000, which is 12.5
    // frames per second.
    rate /= -2;
    EXPECT_EQ(rate.GetTicksPerFrame(), 20321280000);
}

TEST(FrameRate, ScalingEdgesAreDefined) {
    // Multiplying a rate divides its count, so a factor of 0 would divide by zero; the zero rate
    // is the defined result, also for 0.0 and NaN.
    EXPECT_EQ(kFrameRate_VideoPAL * 0, kFrameRate_Zero);
    EXPECT_EQ(kFrameRate_VideoPAL * 0.0, kFrameRate_Zero);
    EXPECT_EQ(kFrameRate_VideoPAL * std::numeric_limits<double>::quiet_NaN(), kFrameRate_Zero);
    const FrameRate smallest = FrameRate::Create(std::numeric_limits<std::int64_t>::min());
    // Negating the smallest 64-bit count has no representable result, so the count stays as it is.
    EXPECT_EQ(smallest * -1, smallest);
    // Whole-number scaling wraps: twice the largest count is 2^64 - 2, which reads as -2. Scaling
    // by a double saturates instead, as the next line shows.
    EXPECT_EQ((kFrameRate_Zero / 2).GetTicksPerFrame(), -2);  // wraps
    EXPECT_EQ((kFrameRate_VideoPAL / 1e300).GetTicksPerFrame(), std::numeric_limits<std::int64_t>::max());
}

// The width must apply to the text as a whole: "29.97" has five characters, so a width of 8 puts
// three spaces before it. The narrow stream also has to honour its own fill and left adjustment.
TEST(FrameRate, SixteenBitStreamWritesTheNarrowTextPadded) {
    orlisk::oUTF16StringStream wide;
    wide.width(8);
    wide << kFrameRate_VideoNTSC;
    EXPECT_EQ(orlisk::utility::UTF16to8(wide.str()), "   29.97");
    std::ostringstream narrow;
    narrow.width(8);
    narrow.fill('*');
    narrow << std::left << kFrameRate_23976;
    EXPECT_EQ(narrow.str(), "23.976**");
}

}  // namespace
}  // namespace vemtari
