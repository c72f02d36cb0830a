// Time display modes: the mode for a rate, the rate of a mode, the groups of modes and
// the report sites of the two lookups.
#include <vemtari/Timecode.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <type_traits>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

// The tests cast plain ints from -2 to 1000 to TimeDisplay, so its type has to hold negative
// values and values that name no mode.
static_assert(std::is_same_v<std::underlying_type_t<TimeDisplay>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<PulldownCadence>, std::int32_t>);
// The group tests further down list modes as raw numbers, which mean the right modes only while
// this numbering holds.
static_assert(kTimeDisplay_24 == 100 && kTimeDisplay_60 == 108 && kTimeDisplay_Frames == 109 &&
              kTimeDisplay_23976 == 110 && kTimeDisplay_35mmFeetFrames == 112 && kTimeDisplay_AudioSamples == 200 &&
              kTimeDisplay_Milliseconds == 201 && kTimeDisplay_FromFrameRate == 999);
// Each flag has a bit of its own, so flags combine without loss: OmitHours with ShowSign is 5, and
// either can still be tested alone.
static_assert(kTimecodeFlag_OmitHours == 1 && kTimecodeFlag_NoLeadingZeros == 2 && kTimecodeFlag_ShowSign == 4 &&
              kTimecodeFlag_AdjustOneFrame == 8);
static_assert(std::is_same_v<TimecodeFlags, orlisk::utility::Flags<std::uint32_t>>);
// A single flag can be passed where a TimecodeFlags is expected, without a cast at the call.
static_assert(std::is_convertible_v<decltype(kTimecodeFlag_ShowSign), TimecodeFlags>);

const std::vector<TimeDisplay> kAllModes = test::DisplayModes();

// The two mode columns differ only in the 29.97 and 59.94 rows; for the other rates the drop flag
// must make no difference.
struct RateCase {
    const FrameRate* rate;
    const char* name;
    TimeDisplay dropFrame;     // the mode with inDropFrame set
    TimeDisplay nonDropFrame;  // and without
};

// 0 stands for "reports the assertion and gives kTimeDisplay_2997DF".
constexpr TimeDisplay kNoMode = static_cast<TimeDisplay>(0);

TEST(TimeDisplayForFrameRate, MatchesEveryNamedRate) {
    const RateCase cases[] = {
        {&kFrameRate_23976, "23.976", kTimeDisplay_23976, kTimeDisplay_23976},
        {&kFrameRate_Film24, "24", kTimeDisplay_24, kTimeDisplay_24},
        {&kFrameRate_VideoPAL, "25", kTimeDisplay_25, kTimeDisplay_25},
        {&kFrameRate_VideoNTSC, "29.97", kTimeDisplay_2997DF, kTimeDisplay_2997NDF},
        {&kFrameRate_Video30, "30", kTimeDisplay_30, kTimeDisplay_30},
        {&kFrameRate_VideoPAL_HD, "50", kTimeDisplay_50, kTimeDisplay_50},
        {&kFrameRate_VideoNTSC_HD, "59.94", kTimeDisplay_5994DF, kTimeDisplay_5994NDF},
        {&kFrameRate_Video60, "60", kTimeDisplay_60, kTimeDisplay_60},
        {&kFrameRate_Audio22050, "22050", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio32000, "32000", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio44100, "44100", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio48000, "48000", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio88200, "88200", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio96000, "96000", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio192000, "192000", kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
        {&kFrameRate_Audio8000, "8000", kNoMode, kNoMode},
        {&kFrameRate_Audio11025, "11025", kNoMode, kNoMode},
        {&kFrameRate_Video10, "10", kNoMode, kNoMode},
        {&kFrameRate_Video12, "12", kNoMode, kNoMode},
        {&kFrameRate_Video12_5, "12.5", kNoMode, kNoMode},
        {&kFrameRate_Video15, "15", kNoMode, kNoMode},
        {&kFrameRate_Video100, "100", kNoMode, kNoMode},
        {&kFrameRate_Video1000, "1000", kNoMode, kNoMode},
        {&kFrameRate_Zero, "zero", kNoMode, kNoMode},
    };
    // One capture serves all rows. The checks for a count of zero work only because
    // ExpectOneAssertion leaves the capture empty again.
    test::ReportCapture capture;
    for (const RateCase& c : cases) {
        for (const bool drop : {true, false}) {
            const TimeDisplay expected = drop ? c.dropFrame : c.nonDropFrame;
            // kTimeDisplay_2997DF is both the right answer for 29.97 with drop frame and the
            // fallback for a rate without a mode. The returned value cannot tell the two apart, so
            // the report is checked as well.
            EXPECT_EQ(GetTimeDisplayForFrameRate(*c.rate, drop), expected == kNoMode ? kTimeDisplay_2997DF : expected)
                << c.name << " drop " << drop;
            if (expected == kNoMode) {
                test::ExpectOneAssertion(capture, "false", "vemtari::GetTimeDisplayForFrameRate");
            } else {
                EXPECT_EQ(capture.Count(), 0u) << c.name;
            }
        }
    }
}

TEST(TimeDisplayForFrameRate, RatesBuiltFromDecimalsAreNotTheNamedRates) {
    test::ReportCapture capture;
    // Rates are matched exactly. The NTSC rate is 30000/1001, about 29.97003, so a rate built from
    // 29.97 has a slightly different frame length and falls through to the fallback. The
    // drop-frame mode comes back although the flag is false.
    for (const double decimal : {23.976, 29.97, 59.94}) {
        EXPECT_EQ(GetTimeDisplayForFrameRate(FrameRate(decimal), false), kTimeDisplay_2997DF) << decimal;
        test::ExpectOneAssertion(capture, "false", "vemtari::GetTimeDisplayForFrameRate");
    }
    // Rates built from the whole numbers are exact.
    EXPECT_EQ(GetTimeDisplayForFrameRate(FrameRate(25.0), false), kTimeDisplay_25);
    // A second has 254016000000 ticks, 1000 times the millisecond frame checked below. Both 25 and
    // 48000 divide it evenly, into 10160640000 and 5292000 ticks, so nothing is lost to rounding.
    EXPECT_EQ(GetTimeDisplayForFrameRate(FrameRate(48000.0), true), kTimeDisplay_AudioSamples);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(FrameRateForTimeDisplay, FixedModesIgnoreTheCallersRate) {
    struct Case {
        TimeDisplay mode;
        const FrameRate* expected;
    };
    // The drop and non-drop modes of a rate share one frame length, since dropping changes labels
    // and not time. This is why the lookup in the other direction needs a flag.
    const Case cases[] = {
        {kTimeDisplay_24, &kFrameRate_Film24},
        {kTimeDisplay_25, &kFrameRate_VideoPAL},
        {kTimeDisplay_2997DF, &kFrameRate_VideoNTSC},
        {kTimeDisplay_2997NDF, &kFrameRate_VideoNTSC},
        {kTimeDisplay_30, &kFrameRate_Video30},
        {kTimeDisplay_50, &kFrameRate_VideoPAL_HD},
        {kTimeDisplay_5994DF, &kFrameRate_VideoNTSC_HD},
        {kTimeDisplay_5994NDF, &kFrameRate_VideoNTSC_HD},
        {kTimeDisplay_60, &kFrameRate_Video60},
        {kTimeDisplay_23976, &kFrameRate_23976},
        {kTimeDisplay_Milliseconds, &kFrameRate_Video1000},
    };
    test::ReportCapture capture;
    for (const Case& c : cases) {
        // The zero rate matters most here: the counting modes report it, while a fixed mode must
        // neither return it nor report it.
        for (const FrameRate* given : {&kFrameRate_VideoPAL, &kFrameRate_Zero, &kFrameRate_Audio48000}) {
            EXPECT_EQ(GetFrameRateForTimeDisplay(c.mode, *given).GetTicksPerFrame(), c.expected->GetTicksPerFrame())
                << "mode " << c.mode << " given " << given->GetTicksPerFrame();
        }
    }
    // The literal ties the tick length to a number, which comparing one constant with another
    // would not do.
    EXPECT_EQ(GetFrameRateForTimeDisplay(kTimeDisplay_Milliseconds, kFrameRate_Zero).GetTicksPerFrame(), 254016000);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(FrameRateForTimeDisplay, CountingModesUseTheCallersRate) {
    test::ReportCapture capture;
    for (const TimeDisplay mode :
         {kTimeDisplay_Frames, kTimeDisplay_16mmFeetFrames, kTimeDisplay_35mmFeetFrames, kTimeDisplay_AudioSamples}) {
        // None of the fixed modes has 12.5 or 44100 as its rate, so getting them back shows that
        // the caller's rate was passed through.
        for (const FrameRate* given : {&kFrameRate_VideoPAL, &kFrameRate_Video12_5, &kFrameRate_Audio44100}) {
            EXPECT_EQ(GetFrameRateForTimeDisplay(mode, *given), *given) << mode;
        }
        EXPECT_EQ(capture.Count(), 0u);
        // The zero rate comes back just as it was given, so only the report shows that it was
        // refused.
        EXPECT_EQ(GetFrameRateForTimeDisplay(mode, kFrameRate_Zero), kFrameRate_Zero) << mode;
        test::ExpectOneAssertion(capture, "inFrameRate != kFrameRate_Zero", "vemtari::GetFrameRateForTimeDisplay");
    }
}

TEST(FrameRateForTimeDisplay, ValuesOutsideTheTableGiveTheZeroRate) {
    test::ReportCapture capture;
    // 999 is kTimeDisplay_FromFrameRate, which has a name but no rate of its own. 99, 113, 199 and
    // 202 lie directly beside the two blocks of modes, 100 to 112 and 200 to 201.
    for (const int value : {999, 0, 99, 113, 199, 202, -1}) {
        // A real rate is passed in, so a zero result cannot be the caller's rate handed back.
        EXPECT_EQ(GetFrameRateForTimeDisplay(static_cast<TimeDisplay>(value), kFrameRate_VideoPAL), kFrameRate_Zero)
            << value;
        test::ExpectOneAssertion(capture, "false", "vemtari::GetFrameRateForTimeDisplay");
    }
}

// Silencing one site leaves the other four reporting. Sites stay silenced for the rest
// of the process, so this runs in a child process of its own.
TEST(FrameRateForTimeDisplay, EachReportSiteIsSilencedAlone) {
    // Failed expectations in the child would not reach the parent, so mismatches are counted and
    // leave as the exit status, where 0 means that all five modes behaved.
    EXPECT_EXIT(
        {
            test::ReportCapture capture;
            capture.SilenceSites(true);
            int failures = 0;
            for (const TimeDisplay mode :
                 {kTimeDisplay_Frames, kTimeDisplay_16mmFeetFrames, kTimeDisplay_35mmFeetFrames,
                  kTimeDisplay_AudioSamples, static_cast<TimeDisplay>(5)}) {
                // With the zero rate the four counting modes fail their own rate check, and 5,
                // which is no mode, fails the lookup itself. If two of them shared a site, the
                // second would already be silent and yield no report.
                for (int call = 0; call < 3; ++call) GetFrameRateForTimeDisplay(mode, kFrameRate_Zero);
                if (capture.Take().size() != 1) ++failures;  // reported once, then silent
            }
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TimeDisplayGroups, PredicatesNameExactlyTheirModes) {
    const std::set<int> audio{200, 201};
    const std::set<int> dropFrame{102, 106};
    // 103 and 107 are the non-drop partners of 102 and 106: dropping applies to their rates, but
    // they do not drop.
    const std::set<int> dropFrameApplicable{102, 103, 106, 107};
    // The sweep runs through the gap between 112 and 200 and past 999, so a predicate written as
    // too wide a range of numbers would fail here.
    for (int value = -2; value <= 1000; ++value) {
        const auto mode = static_cast<TimeDisplay>(value);
        EXPECT_EQ(IsTimeDisplayFormatAudio(mode), audio.count(value) == 1) << value;
        EXPECT_EQ(IsTimeDisplayDropFrame(mode), dropFrame.count(value) == 1) << value;
        EXPECT_EQ(IsDropFrameApplicableForTimeDisplay(mode), dropFrameApplicable.count(value) == 1) << value;
    }
    // These four use the enumerators, which ties the raw numbers above to the names.
    EXPECT_TRUE(IsTimeDisplayFormatAudio(kTimeDisplay_Milliseconds));
    EXPECT_FALSE(IsTimeDisplayDropFrame(kTimeDisplay_2997NDF));
    EXPECT_TRUE(IsDropFrameApplicableForTimeDisplay(kTimeDisplay_2997NDF));
    EXPECT_FALSE(IsDropFrameApplicableForTimeDisplay(kTimeDisplay_23976));
}

TEST(TimeDisplayGroups, EveryModeHasARateAndFixedModesAreTheirRatesModes) {
    test::ReportCapture capture;
    for (const TimeDisplay mode : kAllModes) {
        // 48000 serves as a marker: a mode that counts in the caller's rate hands it back, and no
        // fixed mode has that rate.
        const FrameRate rate = GetFrameRateForTimeDisplay(mode, kFrameRate_Audio48000);
        EXPECT_NE(rate, kFrameRate_Zero) << mode;
        // Such modes have no single rate to map back from. Milliseconds is left out because its
        // rate, 1000, has no mode in the other lookup and would report an assertion.
        if (rate == kFrameRate_Audio48000 || mode == kTimeDisplay_Milliseconds) continue;
        // Without the mode's own drop setting, 29.97 and 59.94 could not lead back to both of
        // their modes.
        const bool drop = IsTimeDisplayDropFrame(mode);
        EXPECT_EQ(GetTimeDisplayForFrameRate(rate, drop), mode);
    }
    EXPECT_EQ(capture.Count(), 0u);
}

}  // namespace
}  // namespace vemtari
