// The public timecode format table: its rows agree with the display-mode functions, rows
// are found by mode and by name, every rate finds its format (or the reason it has none),
// and decimals and fractions find the production rate they stand for.
#include <vemtari/Descriptions.h>
#include <vemtari/TimecodeFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "ReportCapture.h"

namespace vemtari {
namespace {

bool SameFormat(const TimecodeFormat& inA, const TimecodeFormat& inB) {
    return inA.mForm == inB.mForm && inA.mTicksPerFrame == inB.mTicksPerFrame &&
           inA.mLabelsPerSecond == inB.mLabelsPerSecond && inA.mDroppedLabels == inB.mDroppedLabels &&
           inA.mSeparator == inB.mSeparator && inA.mLastSeparator == inB.mLastSeparator &&
           inA.mLastFieldWidth == inB.mLastFieldWidth && inA.mFramesPerFoot == inB.mFramesPerFoot &&
           inA.mDays == inB.mDays;
}

static_assert(std::is_trivially_copyable_v<TimecodeFormat>, "a format is a small value");
static_assert(noexcept(ReadTimecode(std::string_view(), TimecodeFormat{})), "reading never throws");

// The display modes come first, in their numbering, and every function of the modes sees
// the same row: its rate, its drop-frame groups and its name.
TEST(TimecodeFormats, DisplayModesAreTheFirstRows) {
    test::ReportCapture capture;
    std::size_t modes = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate) {
            EXPECT_TRUE(row.mDisplayKey.empty()) << row.mName;
            continue;
        }
        EXPECT_EQ(modes, static_cast<std::size_t>(&row - TimecodeFormats().begin())) << row.mName;
        ++modes;
        EXPECT_EQ(FindTimecodeFormat(row.mTimeDisplay), &row) << row.mName;
        const FrameRate rate = GetFrameRateForTimeDisplay(row.mTimeDisplay, kFrameRate_VideoPAL);
        EXPECT_EQ(rate, row.CountsCallersRate() ? kFrameRate_VideoPAL : row.GetFrameRate()) << row.mName;
        EXPECT_EQ(IsTimeDisplayDropFrame(row.mTimeDisplay), row.IsDropFrame()) << row.mName;
        // The key's default text is what the mode's description shows without a translation.
        const std::string key(row.mDisplayKey);
        const std::string text = key.substr(key.find('=') + 1);
        EXPECT_EQ(TimeDisplayDescription(row.mTimeDisplay), orlisk::utility::AsciiToUTF16(text.c_str())) << row.mName;
    }
    EXPECT_EQ(modes, 15u);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(FindTimecodeFormat(kTimeDisplay_FromFrameRate), nullptr);
    EXPECT_EQ(FindTimecodeFormat(static_cast<TimeDisplay>(113)), nullptr);
}

TEST(TimecodeFormats, NamesFindTheirRowsAndNothingElse) {
    std::set<std::string_view> names;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        EXPECT_TRUE(names.insert(row.mName).second) << row.mName << " twice";
        EXPECT_EQ(FindTimecodeFormat(row.mName), &row);
    }
    for (const char* name : {"", "29.97", "29.97DF", "24 ", "frames@25", "119.88"})
        EXPECT_EQ(FindTimecodeFormat(std::string_view(name)), nullptr) << name;
    // The names the command line has always used stay.
    for (const char* name : {"24", "25",     "29.97df", "29.97ndf", "30",       "50",        "59.94df", "59.94ndf",
                             "60", "frames", "23.976",  "feet16",   "feet35",   "samples",   "ms",      "47.952",
                             "48", "95.904", "96",      "100",      "119.88df", "119.88ndf", "120"})
        EXPECT_NE(FindTimecodeFormat(std::string_view(name)), nullptr) << name;
}

// Every fixed-rate row is the format of its own rate; drop-frame goes with the rows that
// drop labels, and the rows without it refuse drop-frame unless a drop-frame row shares
// their rate.
TEST(TimecodeFormatForRate, EveryRowIsTheFormatOfItsRate) {
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mForm != TimecodeForm::kTimecode || row.CountsCallersRate() ||
            row.mTimeDisplay == kTimeDisplay_Milliseconds)
            continue;
        const TimecodeFormatResult same = TimecodeFormatForRate(row.GetFrameRate(), row.IsDropFrame());
        ASSERT_TRUE(same) << row.mName;
        EXPECT_EQ(same.mFormat.mName, row.mName);
        EXPECT_TRUE(SameFormat(same.mFormat, row)) << row.mName;
        const TimecodeFormatResult linear =
            TimecodeFormatForRate(row.GetFrameRate(), row.IsDropFrame(), TimecodeDays::kLinear);
        EXPECT_TRUE(SameFormat(linear.mFormat, row.WithDays(TimecodeDays::kLinear))) << row.mName;
        // Drop-frame at exactly the multiples of 29.97.
        const bool multipleOf2997 = kFrameRate_VideoNTSC.GetTicksPerFrame() % row.mTicksPerFrame == 0;
        const TimecodeFormatResult drop = TimecodeFormatForRate(row.GetFrameRate(), true);
        EXPECT_EQ(static_cast<bool>(drop), multipleOf2997) << row.mName;
        if (!multipleOf2997) {
            EXPECT_EQ(drop.mError, TimecodeError::kDropFrameUnavailable) << row.mName;
        }
        if (drop) {
            EXPECT_EQ(drop.mFormat.mDroppedLabels, row.mLabelsPerSecond / 15) << row.mName;
            EXPECT_EQ(drop.mFormat.mSeparator, ';');
        }
    }
}

// Rates outside the table: n and n x 1000/1001 frames a second of whole ticks are labelled
// n, as wide as their largest label; other rates have no timecode format.
TEST(TimecodeFormatForRate, RatesOutsideTheTable) {
    struct Case {
        const char* name;
        FrameRate rate;
        bool dropFrame;
        TimecodeError error;
        std::uint32_t labels;
        std::uint32_t dropped;
        std::uint8_t width;
    };
    const Case cases[] = {
        {"10 fps", kFrameRate_Video10, false, TimecodeError::kNone, 10, 0, 1},
        {"15 fps", kFrameRate_Video15, false, TimecodeError::kNone, 15, 0, 2},
        {"1000 fps", kFrameRate_Video1000, false, TimecodeError::kNone, 1000, 0, 3},
        {"240 fps", FrameRate::Create(kTicksPerSecond / 240), false, TimecodeError::kNone, 240, 0, 3},
        {"239.76 drop-frame", FrameRate::Create(kFrameRate_VideoNTSC.GetTicksPerFrame() / 8), true,
         TimecodeError::kNone, 240, 16, 3},
        {"89.91 drop-frame", FrameRate::Create(kFrameRate_VideoNTSC.GetTicksPerFrame() / 3), true, TimecodeError::kNone,
         90, 6, 2},
        {"11.988 non-drop", FrameRate::Create(kFrameRate_23976.GetTicksPerFrame() * 2), false, TimecodeError::kNone, 12,
         0, 2},
        {"12.5 fps", kFrameRate_Video12_5, false, TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"12.5 fps drop-frame", kFrameRate_Video12_5, true, TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"a rate built from 29.97", FrameRate(29.97), false, TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"the zero rate", kFrameRate_Zero, false, TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"no ticks", FrameRate::Create(0), false, TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"negative", FrameRate::Create(-kFrameRate_VideoPAL.GetTicksPerFrame()), false,
         TimecodeError::kNoTimecodeFormat, 0, 0, 0},
        {"25 drop-frame", kFrameRate_VideoPAL, true, TimecodeError::kDropFrameUnavailable, 0, 0, 0},
        {"23.976 drop-frame", kFrameRate_23976, true, TimecodeError::kDropFrameUnavailable, 0, 0, 0},
        {"47.952 drop-frame", FrameRate::Create(kFrameRate_23976.GetTicksPerFrame() / 2), true,
         TimecodeError::kDropFrameUnavailable, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TimecodeFormatResult result = TimecodeFormatForRate(c.rate, c.dropFrame);
        EXPECT_EQ(result.mError, c.error) << c.name << ": " << TimecodeErrorText(result.mError);
        if (!result) continue;
        EXPECT_EQ(result.mFormat.mTicksPerFrame, c.rate.GetTicksPerFrame()) << c.name;
        EXPECT_EQ(result.mFormat.mLabelsPerSecond, c.labels) << c.name;
        EXPECT_EQ(result.mFormat.mDroppedLabels, c.dropped) << c.name;
        EXPECT_EQ(result.mFormat.mLastFieldWidth, c.width) << c.name;
    }
}

TEST(TimecodeFormats, ErrorsHaveTextsOfTheirOwn) {
    std::set<std::string> texts;
    for (int error = 0; error <= static_cast<int>(TimecodeError::kInvalidFormat); ++error) {
        const char* text = TimecodeErrorText(static_cast<TimecodeError>(error));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(texts.insert(text).second) << text;
    }
    EXPECT_NE(TimecodeErrorText(static_cast<TimecodeError>(200)), nullptr);
}

// The production rates from what files and users write: within 0.075 % of one rate is that
// rate; between two (23.99 is 0.06 % from 23.976 and 0.04 % from 24) or near none is refused.
TEST(NearestFrameRate, DecimalsAndFractions) {
    const FrameRate r119 = FrameRate::Create(kFrameRate_VideoNTSC.GetTicksPerFrame() / 4);
    const FrameRate r47 = FrameRate::Create(kFrameRate_23976.GetTicksPerFrame() / 2);
    struct Case {
        double decimal;
        FrameRate expected;  // kFrameRate_Zero: not found
        int candidates;
    };
    const Case cases[] = {
        {23.976, kFrameRate_23976, 0},
        {23.98, kFrameRate_23976, 0},
        {23.976023976, kFrameRate_23976, 0},
        {24000.0 / 1001.0, kFrameRate_23976, 0},
        {static_cast<double>(24000.0f / 1001.0f), kFrameRate_23976, 0},
        {24.0, kFrameRate_Film24, 0},
        {24.01, kFrameRate_Film24, 0},
        {25.0, kFrameRate_VideoPAL, 0},
        {29.97, kFrameRate_VideoNTSC, 0},
        {29.970029970029973, kFrameRate_VideoNTSC, 0},
        {30.0, kFrameRate_Video30, 0},
        {47.952, r47, 0},
        {47.95, r47, 0},
        {59.94, kFrameRate_VideoNTSC_HD, 0},
        {59.95, kFrameRate_VideoNTSC_HD, 0},
        {119.88, r119, 0},
        {120.0, FrameRate::Create(kTicksPerSecond / 120), 0},
        {100.0, kFrameRate_Video100, 0},
        {95.904, FrameRate::Create(kFrameRate_23976.GetTicksPerFrame() / 4), 0},
        {23.99, kFrameRate_Zero, 2},
        {29.985, kFrameRate_Zero, 2},
        {12.5, kFrameRate_Zero, 0},
        {25.1, kFrameRate_Zero, 0},
        {1000.0, kFrameRate_Zero, 0},
        {0.0, kFrameRate_Zero, 0},
        {-25.0, kFrameRate_Zero, 0},
        {std::nan(""), kFrameRate_Zero, 0},
        {HUGE_VAL, kFrameRate_Zero, 0},
    };
    for (const Case& c : cases) {
        const NearestFrameRateResult result = NearestFrameRate(c.decimal);
        EXPECT_EQ(result.mFound, c.expected != kFrameRate_Zero) << c.decimal;
        if (result.mFound) {
            EXPECT_EQ(result.mRate, c.expected) << c.decimal;
        }
        EXPECT_EQ(result.mCandidateCount, c.candidates) << c.decimal;
    }
    // The two candidates between 23.976 and 24 are those two.
    const NearestFrameRateResult between = NearestFrameRate(23.99);
    EXPECT_EQ(between.mCandidates[0], kFrameRate_Film24);
    EXPECT_EQ(between.mCandidates[1], kFrameRate_23976);

    struct Fraction {
        std::int64_t numerator;
        std::int64_t denominator;
        FrameRate expected;
    };
    const Fraction fractions[] = {
        {24000, 1001, kFrameRate_23976},
        {2997, 100, kFrameRate_VideoNTSC},
        {-30000, -1001, kFrameRate_VideoNTSC},
        {60000, 1001, kFrameRate_VideoNTSC_HD},
        {120000, 1001, r119},
        {25, 1, kFrameRate_VideoPAL},
        {5994, 100, kFrameRate_VideoNTSC_HD},
        {INT64_MAX, INT64_MAX / 25, kFrameRate_VideoPAL},
        {25, 0, kFrameRate_Zero},
        {-25, 1, kFrameRate_Zero},
        {INT64_MIN, -1, kFrameRate_Zero},
        {INT64_MIN, INT64_MIN, kFrameRate_Zero},
        {2399, 100, kFrameRate_Zero},
    };
    for (const Fraction& f : fractions) {
        const NearestFrameRateResult result = NearestFrameRate(f.numerator, f.denominator);
        EXPECT_EQ(result.mFound, f.expected != kFrameRate_Zero) << f.numerator << "/" << f.denominator;
        if (result.mFound) {
            EXPECT_EQ(result.mRate, f.expected) << f.numerator << "/" << f.denominator;
        }
    }
}

// The tolerance's edges: every production rate finds itself up to 0.075 % either side and
// not beyond, as a double and as a fraction.
TEST(NearestFrameRate, TheToleranceIsThreeFourThousandths) {
    for (const TimecodeFormat& row : TimecodeFormats()) {
        const NearestFrameRateResult exact = NearestFrameRate(row.GetFrameRate().GetValue());
        if (!exact.mFound) continue;  // frames, feet, samples and milliseconds
        EXPECT_EQ(exact.mRate, row.GetFrameRate()) << row.mName;
        const double value = row.GetFrameRate().GetValue();
        for (const double factor : {1.0 + 0.00074, 1.0 - 0.00074}) {
            const NearestFrameRateResult near = NearestFrameRate(value * factor);
            // Inside the tolerance of this rate; when also inside that of its 0.1 % neighbour
            // it is refused between the two.
            EXPECT_TRUE(near.mFound ? near.mRate == row.GetFrameRate()
                                    : near.mCandidateCount == 2 && (near.mCandidates[0] == row.GetFrameRate() ||
                                                                    near.mCandidates[1] == row.GetFrameRate()))
                << row.mName << " x " << factor;
        }
        for (const double factor : {1.0 + 0.00076, 1.0 - 0.00076}) {
            const NearestFrameRateResult far = NearestFrameRate(value * factor);
            EXPECT_FALSE(far.mFound && far.mRate == row.GetFrameRate()) << row.mName << " x " << factor;
        }
    }
    // 24 x 4003/4000 frames a second lies exactly at the edge above 24; a billionth more is beyond.
    const NearestFrameRateResult edge = NearestFrameRate(24 * 4003, 4000);
    EXPECT_TRUE(edge.mFound && edge.mRate == kFrameRate_Film24);
    EXPECT_FALSE(NearestFrameRate(24LL * 4003 * 250000 + 1, 4000LL * 250000).mFound);
}

}  // namespace
}  // namespace vemtari
