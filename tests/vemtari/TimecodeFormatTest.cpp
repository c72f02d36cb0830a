// Writing times as timecode text: every mode, the four flags, drop-frame labels, the
// width of the last field, and the results defined for rates and modes without a text.
#include <vemtari/Timecode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Frames;
using test::Narrow;
using test::Ticks;

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kSign = kTimecodeFlag_ShowSign;
constexpr std::uint32_t kNoZeros = kTimecodeFlag_NoLeadingZeros;
constexpr std::uint32_t kNoHours = kTimecodeFlag_OmitHours;
// One tick to a frame makes the frame number equal to the tick count, so a test can ask for any
// 64-bit frame number, down to INT64_MIN, without a conversion that rounds.
const FrameRate kOneTickRate = FrameRate::Create(1);

// One row of a table: a time written at a rate, in a mode and with flags, has to give the expected
// text. Rows may share a group name, so the failure message adds the ticks, mode and flags.
struct FormatCase {
    const char* group;
    TickTime time;
    // ExpectFormats dereferences this without a test for null, so a row whose mode has a rate of
    // its own still needs an address here, such as &kFrameRate_Zero, and the rate has to outlive
    // the call.
    const FrameRate* rate;
    TimeDisplay mode;
    std::uint32_t flags;
    const char* expected;
};

void ExpectFormats(const FormatCase* inBegin, const FormatCase* inEnd) {
    for (const FormatCase* c = inBegin; c != inEnd; ++c) {
        EXPECT_EQ(Narrow(TimeToTimecode(c->time, *c->rate, c->mode, c->flags)), c->expected)
            << c->group << ": " << c->time.GetTicks() << " ticks, mode " << c->mode << ", flags " << c->flags;
    }
}

TEST(TimeToTimecode, TimecodeFieldsAndFlags) {
    // At 25 frames a second, 30 frames are one second and 5 frames. Both fields then have one
    // digit, which makes the padding and its absence visible.
    const TickTime oneSecondFiveFrames = Frames(30, kFrameRate_VideoPAL);
    // Without a sign, a time before zero shows its hours as 23 minus the hours of its magnitude,
    // while the other fields stay those of the magnitude. -7200.5 s is 2 hours and 12.5 frames, so
    // it reads 21:00:00:12; kTime_Invalid is -15:06:40:00 with a sign and 08:06:40:00 without, as
    // 23 - 15 = 8. The sign comes from the time and not from the truncated frame count: half a
    // frame before zero still writes -00:00:00:00.
    const FormatCase cases[] = {
        {"zero", kTime_Zero, &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "00:00:00:00"},
        {"zero gets no sign", kTime_Zero, &kFrameRate_VideoPAL, kTimeDisplay_25, kSign, "00:00:00:00"},
        {"fields", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "00:00:01:05"},
        {"no zeros", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, kNoZeros, "0:0:1:5"},
        {"omit hours", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, kNoHours, "00:01:05"},
        {"sign", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, kSign, "+00:00:01:05"},
        {"all flags", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, kSign | kNoZeros | kNoHours,
         "+0:1:5"},
        {"high bits ignored", oneSecondFiveFrames, &kFrameRate_VideoPAL, kTimeDisplay_25, 0xFFFFFFF0u, "00:00:01:05"},
        {"hours wrap", TickTime(25 * 3600.0), &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "01:00:00:00"},
        {"two-digit fields", TickTime(37230.0) + Frames(17, kFrameRate_VideoPAL), &kFrameRate_VideoPAL, kTimeDisplay_25,
         kNoZeros, "10:20:30:17"},
        {"before zero", -Frames(1, kFrameRate_VideoPAL), &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "23:00:00:01"},
        {"before zero signed", -Frames(1, kFrameRate_VideoPAL), &kFrameRate_VideoPAL, kTimeDisplay_25, kSign,
         "-00:00:00:01"},
        {"before zero, hours omitted", -Frames(1, kFrameRate_VideoPAL), &kFrameRate_VideoPAL, kTimeDisplay_25, kNoHours,
         "00:00:01"},
        {"half a frame before zero", -Ticks(10160640000 / 2), &kFrameRate_VideoPAL, kTimeDisplay_25, kSign,
         "-00:00:00:00"},
        {"one tick before zero, unsigned", -Ticks(1), &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "23:00:00:00"},
        {"two hours before zero", -TickTime(7200.5), &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "21:00:00:12"},
        {"invalid time", kTime_Invalid, &kFrameRate_VideoPAL, kTimeDisplay_25, kNone, "08:06:40:00"},
        {"invalid time signed", kTime_Invalid, &kFrameRate_VideoPAL, kTimeDisplay_25, kSign, "-15:06:40:00"},
        {"largest time", kTime_Max, &kFrameRate_VideoPAL, kTimeDisplay_25, kSign, "+04:00:00:00"},
        {"24", Frames(24 * 61 + 23, kFrameRate_Film24), &kFrameRate_Zero, kTimeDisplay_24, kNone, "00:01:01:23"},
        {"30", Frames(30 * 61 + 29, kFrameRate_Video30), &kFrameRate_Zero, kTimeDisplay_30, kNone, "00:01:01:29"},
        {"50", Frames(50 * 61 + 49, kFrameRate_VideoPAL_HD), &kFrameRate_Zero, kTimeDisplay_50, kNone, "00:01:01:49"},
        {"60", Frames(60 * 61 + 59, kFrameRate_Video60), &kFrameRate_Zero, kTimeDisplay_60, kNone, "00:01:01:59"},
        {"fixed modes ignore the rate", oneSecondFiveFrames, &kFrameRate_Audio48000, kTimeDisplay_25, kNone,
         "00:00:01:05"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Non-drop 29.97 and 59.94 count the real NTSC frames and label them 30 and 60 to the
// second; 23.976 labels its frames 24 to the second.
TEST(TimeToTimecode, NonDropNTSCLabelsTheRealFrames) {
    // A minute of labels is 60 * 30 = 1800 frames at 29.97, which last 60.06 real seconds, so the
    // labels fall behind the clock. The row of one real second shows the same at 23.976: 23 whole
    // frames have passed and frame 23 is still running, hence 00:00:00:23.
    const FormatCase cases[] = {
        {"29.97 NDF minute", Frames(1800, kFrameRate_VideoNTSC), &kFrameRate_VideoNTSC, kTimeDisplay_2997NDF, kNone,
         "00:01:00:00"},
        {"29.97 NDF last label", Frames(29, kFrameRate_VideoNTSC), &kFrameRate_VideoNTSC, kTimeDisplay_2997NDF, kNone,
         "00:00:00:29"},
        {"29.97 NDF hour of labels", Frames(108000, kFrameRate_VideoNTSC), &kFrameRate_VideoNTSC, kTimeDisplay_2997NDF,
         kNone, "01:00:00:00"},
        {"59.94 NDF", Frames(3600 + 59, kFrameRate_VideoNTSC_HD), &kFrameRate_VideoNTSC_HD, kTimeDisplay_5994NDF, kNone,
         "00:01:00:59"},
        {"23.976", Frames(24 * 3600 + 25, kFrameRate_23976), &kFrameRate_23976, kTimeDisplay_23976, kNone,
         "01:00:01:01"},
        {"23.976 one real second", TickTime(1.0), &kFrameRate_23976, kTimeDisplay_23976, kNone, "00:00:00:23"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Drop-frame: at 29.97 the labels 00 and 01 (at 59.94 00 to 03) are left out at the
// start of every minute that is not a multiple of ten.
TEST(TimeToTimecode, DropFrameLabels) {
    const FrameRate& ntsc = kFrameRate_VideoNTSC;
    const FrameRate& ntscHD = kFrameRate_VideoNTSC_HD;
    // The frame numbers follow from how many labels a minute holds. Minute 0 has 1800 and minutes
    // 1 to 9 have 1798 each, so minute 2 starts at 1800 + 1798 = 3598, minute 10 at 1800 + 9 *
    // 1798 = 17982 and hour 1 at 6 * 17982 = 107892. At 59.94 the counts are 3600 and 3596, which
    // gives 35964 and 215784. Times before zero skip labels by their magnitude: frame -1800 is
    // -00;01;00;02, or hour 23 - 0 without a sign.
    const FormatCase cases[] = {
        {"first minute rollover", Frames(1799, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;00;59;29"},
        {"first minute rollover", Frames(1800, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;01;00;02"},
        {"second minute", Frames(3597, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;01;59;29"},
        {"second minute", Frames(3598, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;02;00;02"},
        {"tenth minute", Frames(17981, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;09;59;29"},
        {"tenth minute", Frames(17982, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;10;00;00"},
        {"tenth minute", Frames(17983, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;10;00;01"},
        {"eleventh minute", Frames(17982 + 1800, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;11;00;02"},
        {"second hour", Frames(107891, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "00;59;59;29"},
        {"second hour", Frames(107892, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "01;00;00;00"},
        {"end of the day of labels", Frames(24 * 107892 - 1, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "23;59;59;29"},
        {"signed", -Frames(1800, ntsc), &ntsc, kTimeDisplay_2997DF, kSign, "-00;01;00;02"},
        {"unsigned before zero", -Frames(1800, ntsc), &ntsc, kTimeDisplay_2997DF, kNone, "23;01;00;02"},
        {"no zeros", Frames(1800, ntsc), &ntsc, kTimeDisplay_2997DF, kNoZeros, "0;1;0;2"},
        {"59.94 rollover", Frames(3599, ntscHD), &ntscHD, kTimeDisplay_5994DF, kNone, "00;00;59;59"},
        {"59.94 rollover", Frames(3600, ntscHD), &ntscHD, kTimeDisplay_5994DF, kNone, "00;01;00;04"},
        {"59.94 tenth minute", Frames(35964, ntscHD), &ntscHD, kTimeDisplay_5994DF, kNone, "00;10;00;00"},
        {"59.94 second hour", Frames(215784, ntscHD), &ntscHD, kTimeDisplay_5994DF, kNone, "01;00;00;00"},
        {"mode from rate", Frames(1800, ntsc), &ntsc, kTimeDisplay_FromFrameRate, kNone, "00;01;00;02"},
        {"mode from rate 59.94", Frames(3600, ntscHD), &ntscHD, kTimeDisplay_FromFrameRate, kNone, "00;01;00;04"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(TimeToTimecode, AudioSamplesAndMilliseconds) {
    const TickTime oneSecondOneSample = TickTime(1.0) + Frames(1, kFrameRate_Audio48000);
    // The last field is as wide as the highest label of a second: 7999 at 8000 gives four digits,
    // 999 at 1000 three and 9 at 10 one. 192000 would need six and is written without fill. A rate
    // with a fraction counts its whole part of labels, so frame 25 at 12.5 is 2 * 12 + 1, or
    // 00:00:02:01. Milliseconds truncate, one tick short of 61.005 s being .004, and without
    // leading zeros .5 means 5 milliseconds, not half a second.
    const FormatCase cases[] = {
        {"milliseconds", TickTime(1.5), &kFrameRate_Zero, kTimeDisplay_Milliseconds, kNone, "00:00:01.500"},
        {"milliseconds", Ticks(61005 * 254016000LL), &kFrameRate_Audio48000, kTimeDisplay_Milliseconds, kNone,
         "00:01:01.005"},
        {"milliseconds truncate", Ticks(61005 * 254016000LL - 1), &kFrameRate_Audio48000, kTimeDisplay_Milliseconds,
         kNone, "00:01:01.004"},
        {"milliseconds no zeros", Ticks(61005 * 254016000LL), &kFrameRate_Audio48000, kTimeDisplay_Milliseconds,
         kNoZeros, "0:1:1.5"},
        {"milliseconds signed", -TickTime(1.5), &kFrameRate_Zero, kTimeDisplay_Milliseconds, kSign, "-00:00:01.500"},
        {"48000", oneSecondOneSample, &kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNone, "00:00:01:00001"},
        {"48000 from rate", oneSecondOneSample, &kFrameRate_Audio48000, kTimeDisplay_FromFrameRate, kNone,
         "00:00:01:00001"},
        {"48000 no zeros", oneSecondOneSample, &kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNoZeros, "0:0:1:1"},
        {"48000 last sample", TickTime(1.0) - Frames(1, kFrameRate_Audio48000), &kFrameRate_Audio48000,
         kTimeDisplay_AudioSamples, kNone, "00:00:00:47999"},
        {"192000 no fill", TickTime(1.0) + Frames(1, kFrameRate_Audio192000), &kFrameRate_Audio192000,
         kTimeDisplay_AudioSamples, kNone, "00:00:01:1"},
        {"96000 five digits", Frames(7, kFrameRate_Audio96000), &kFrameRate_Audio96000, kTimeDisplay_AudioSamples,
         kNone, "00:00:00:00007"},
        {"11025 five digits", Frames(7, kFrameRate_Audio11025), &kFrameRate_Audio11025, kTimeDisplay_AudioSamples,
         kNone, "00:00:00:00007"},
        {"8000 four digits", Frames(7, kFrameRate_Audio8000), &kFrameRate_Audio8000, kTimeDisplay_AudioSamples, kNone,
         "00:00:00:0007"},
        {"1000 three digits", Frames(7, kFrameRate_Video1000), &kFrameRate_Video1000, kTimeDisplay_AudioSamples, kNone,
         "00:00:00:007"},
        {"100 two digits", Frames(7, kFrameRate_Video100), &kFrameRate_Video100, kTimeDisplay_AudioSamples, kNone,
         "00:00:00:07"},
        {"10 no fill", Frames(7, kFrameRate_Video10), &kFrameRate_Video10, kTimeDisplay_AudioSamples, kNone,
         "00:00:00:7"},
        {"12.5 counts 12 labels", Frames(25, kFrameRate_Video12_5), &kFrameRate_Video12_5, kTimeDisplay_AudioSamples,
         kNone, "00:00:02:01"},
        {"29.97 counts 29 labels", Frames(30, kFrameRate_VideoNTSC), &kFrameRate_VideoNTSC, kTimeDisplay_AudioSamples,
         kNone, "00:00:01:01"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(TimeToTimecode, FrameCountsAndFeetAndFrames) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const FrameRate& film = kFrameRate_Film24;
    // A foot is 16 frames in the 35 mm mode and 40 in the 16 mm mode: frame 207 is 12 * 16 + 15,
    // or 12+15, and frame 45 is 1+05. The frames after the plus keep two digits even with
    // kNoZeros. Half a frame before zero differs by mode: the frame count truncates to 0 and
    // writes no minus, while feet and frames take the sign of the time and write -0+00. INT64_MIN
    // has no positive counterpart in signed 64 bits, so its digits cannot come from plain
    // negation.
    const FormatCase cases[] = {
        {"frames", Frames(100, pal), &pal, kTimeDisplay_Frames, kNone, "100"},
        {"frames before zero", -Frames(100, pal), &pal, kTimeDisplay_Frames, kNone, "-100"},
        {"frames before zero signed", -Frames(100, pal), &pal, kTimeDisplay_Frames, kSign, "-100"},
        {"frames signed", Frames(100, pal), &pal, kTimeDisplay_Frames, kSign, "+100"},
        {"frames other flags", Frames(100, pal), &pal, kTimeDisplay_Frames, kNoZeros | kNoHours, "100"},
        {"half a frame before zero", -Ticks(10160640000 / 2), &pal, kTimeDisplay_Frames, kSign, "0"},
        {"half a frame after zero", Ticks(10160640000 / 2), &pal, kTimeDisplay_Frames, kSign, "+0"},
        {"zero rate", TickTime(10.0), &kFrameRate_Zero, kTimeDisplay_Frames, kNone, "0"},
        {"every tick", Ticks(INT64_MIN), &kOneTickRate, kTimeDisplay_Frames, kNone, "-9223372036854775808"},
        {"35 mm", Frames(17, film), &film, kTimeDisplay_35mmFeetFrames, kNone, "1+01"},
        {"35 mm before zero", -Frames(17, film), &film, kTimeDisplay_35mmFeetFrames, kNone, "-1+01"},
        {"35 mm before zero signed", -Frames(17, film), &film, kTimeDisplay_35mmFeetFrames, kSign, "-1+01"},
        {"35 mm signed", Frames(17, film), &film, kTimeDisplay_35mmFeetFrames, kSign, "+1+01"},
        {"35 mm no zeros", Frames(17, film), &film, kTimeDisplay_35mmFeetFrames, kNoZeros, "1+01"},
        {"35 mm frames of a foot", Frames(16 * 12 + 15, film), &film, kTimeDisplay_35mmFeetFrames, kNone, "12+15"},
        {"35 mm half a frame before zero", -Ticks(10584000000 / 2), &film, kTimeDisplay_35mmFeetFrames, kNone, "-0+00"},
        {"16 mm", Frames(45, film), &film, kTimeDisplay_16mmFeetFrames, kNone, "1+05"},
        {"16 mm last frame of a foot", Frames(79, film), &film, kTimeDisplay_16mmFeetFrames, kNone, "1+39"},
        {"zero rate", TickTime(10.0), &kFrameRate_Zero, kTimeDisplay_35mmFeetFrames, kNone, "0+00"},
        {"feet beyond 32 bits", Ticks(INT64_MAX), &kOneTickRate, kTimeDisplay_35mmFeetFrames, kNone,
         "576460752303423487+15"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Numbers of every length, at the edges where one more digit is needed.
TEST(TimeToTimecode, NumbersAtEveryPowerOfTen) {
    // The 19 rounds reach 10^18, so power + 1 still fits the signed frame number below. The
    // multiplication after the last round makes 10^19, which unsigned 64 bits still hold.
    std::uint64_t power = 1;
    for (int digits = 1; digits <= 19; ++digits, power *= 10) {
        for (const std::uint64_t value : {power - 1, power, power + 1}) {
            // The first round starts at 1 - 1 = 0, for which the code below would expect the
            // negative text -0, while the frame mode writes 0 without a minus.
            if (value == 0) continue;
            const auto frames = static_cast<std::int64_t>(value);
            EXPECT_EQ(Narrow(TimeToTimecode(Ticks(frames), kOneTickRate, kTimeDisplay_Frames, kNone)),
                      std::to_string(value));
            std::string negative = "-";
            negative += std::to_string(value);
            EXPECT_EQ(Narrow(TimeToTimecode(Ticks(-frames), kOneTickRate, kTimeDisplay_Frames, kNone)), negative);
            // The expected feet are worked out here independently, 16 frames to the foot and the
            // remainder filled to two digits: 1001 gives 62 and 9, so 62+09.
            std::string feet = std::to_string(value / 16);
            feet += value % 16 < 10 ? "+0" : "+";
            feet += std::to_string(value % 16);
            EXPECT_EQ(Narrow(TimeToTimecode(Ticks(frames), kOneTickRate, kTimeDisplay_35mmFeetFrames, kNone)), feet);
        }
    }
    // 100 s plus 4,800,000 samples less one is 200 s less one sample, so the text names the last
    // sample of second 199: 3 minutes, 19 seconds, sample 47999.
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(100.0) + Frames(100 * 48000 - 1, kFrameRate_Audio48000),
                                    kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNoZeros)),
              "0:3:19:47999");
}

TEST(TimeToTimecode, RatioTimes) {
    EXPECT_EQ(Narrow(RatioTimeToTimecode(RatioTime(3, 2), kFrameRate_Zero, kTimeDisplay_Milliseconds, kNone)),
              "00:00:01.500");
    // -1001/30000 s is exactly one 29.97 frame before zero, so a single tick lost in turning the
    // ratio into ticks would truncate the last field to 00.
    EXPECT_EQ(Narrow(RatioTimeToTimecode(RatioTime(-1001, 30000), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, kSign)),
              "-00;00;00;01");
    EXPECT_EQ(Narrow(RatioTimeToTimecode(RatioTime(60060, 1000), kFrameRate_VideoNTSC, kTimeDisplay_Frames, kNone)),
              "1800");
}

TEST(TimeToTimecode, ModeFromAnUnlistedRateIsDropFrame) {
    test::ReportCapture capture;
    // The fallback replaces the caller's rate as well as the mode: 60.06 s at 12 frames a second
    // would be frame 720, yet the text counts 1800 frames of 29.97 and skips labels 00 and 01.
    EXPECT_EQ(Narrow(TimeToTimecode(Frames(1800, kFrameRate_VideoNTSC), kFrameRate_Video12, kTimeDisplay_FromFrameRate,
                                    kNone)),
              "00;01;00;02");
    test::ExpectOneAssertion(capture, "false", "vemtari::GetTimeDisplayForFrameRate");
}

// Left open: rates below one frame per second and modes outside the table.
TEST(TimeToTimecode, DefinedTextWithoutAWholeFramePerSecond) {
    test::ReportCapture capture;
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(10.0), kFrameRate_Zero, kTimeDisplay_AudioSamples, kNone)), "00:00:00:0");
    test::ExpectOneAssertion(capture, "inFrameRate != kFrameRate_Zero", "vemtari::GetFrameRateForTimeDisplay");

    // Half a frame per second: the whole count of frames goes to the last field.
    const FrameRate halfPerSecond(0.5);
    // 10 s are 5 frames. The 7201 s of the next check are 3600.5 frames, truncated to 3600, and
    // nothing carries into seconds or hours because a second holds no whole label.
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(10.0), halfPerSecond, kTimeDisplay_AudioSamples, kNone)), "00:00:00:5");
    EXPECT_EQ(Narrow(TimeToTimecode(-TickTime(7201.0), halfPerSecond, kTimeDisplay_AudioSamples, kSign)),
              "-00:00:00:3600");
    // This is the length of a 25 fps frame with a minus, so 2 s divide to frame -50. The text
    // keeps the 50 without a sign, and the hours stay 00 instead of becoming 23.
    const FrameRate negativeRate = FrameRate::Create(-10160640000);
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(2.0), negativeRate, kTimeDisplay_AudioSamples, kNone)), "00:00:00:50");
    // Neither the half-frame rate nor the negative one reports anything. The count of 0 also
    // relies on ExpectOneAssertion above having emptied the capture.
    EXPECT_EQ(capture.Count(), 0u);

    // Each value is cast to a mode that has no row in the table. The two times have to give the
    // same zero fields, so neither the rate nor the size of the time reaches the text; the sign
    // alone still follows the time.
    for (const int value : {0, 113, 202, -5}) {
        EXPECT_EQ(Narrow(TimeToTimecode(TickTime(3723.0), kFrameRate_VideoPAL, static_cast<TimeDisplay>(value), kNone)),
                  "00:00:00:0")
            << value;
        test::ExpectOneAssertion(capture, "false", "vemtari::GetFrameRateForTimeDisplay");
        EXPECT_EQ(Narrow(TimeToTimecode(-TickTime(1.0), kFrameRate_VideoPAL, static_cast<TimeDisplay>(value), kSign)),
                  "-00:00:00:0");
        test::ExpectOneAssertion(capture, "false", "vemtari::GetFrameRateForTimeDisplay");
    }
}

// A rate of no ticks per frame has no frame boundaries: every time is frame 0.
TEST(TimeToTimecode, RateWithoutTicksPerFrame) {
    test::ReportCapture capture;
    // A length of 0 ticks is not the same rate as kFrameRate_Zero: that one is reported by
    // GetFrameRateForTimeDisplay in the test above, while this one gets past it and is reported in
    // TickTime::ToFrame64, where frames are counted.
    const FrameRate noTicks = FrameRate::Create(0);
    EXPECT_EQ(Narrow(TimeToTimecode(TickTime(5.0), noTicks, kTimeDisplay_AudioSamples, kNone)), "00:00:00:0");
    test::ExpectOneAssertion(capture, "inFrameRate.GetTicksPerFrame() != 0", "vemtari::TickTime::ToFrame64");
}

// Every mode writes text for the extreme times in every flag combination.
TEST(TimeToTimecode, ExtremeTimesInEveryMode) {
    const std::vector<TimeDisplay> modes = test::DisplayModesAndFromFrameRate();
    // kTime_Max is not the largest tick count: it falls on a full hour (+04:00:00:00 in the first
    // test), and INT64_MAX does not. The ends of the 64-bit range are therefore tried as well.
    const TickTime times[] = {kTime_Min, kTime_Max, kTime_Invalid, Ticks(INT64_MIN), Ticks(INT64_MAX)};
    const FrameRate rates[] = {kFrameRate_VideoNTSC, kFrameRate_Audio192000, FrameRate::Create(1)};
    test::ReportCapture capture;
    for (const TimeDisplay mode : modes) {
        for (const TickTime time : times) {
            for (const FrameRate& rate : rates) {
                for (std::uint32_t flags = 0; flags < 8; ++flags) {
                    const std::string text = Narrow(TimeToTimecode(time, rate, mode, flags));
                    // An empty text would pass the two checks after this one, since its size is 0
                    // and find_first_not_of finds nothing in it.
                    EXPECT_FALSE(text.empty());
                    EXPECT_LE(text.size(), 30u) << text;
                    EXPECT_EQ(text.find_first_not_of("0123456789:;.+-"), std::string::npos) << text;
                    // The reading flag and the bits without a meaning change nothing.
                    EXPECT_EQ(Narrow(TimeToTimecode(time, rate, mode, flags | kTimecodeFlag_AdjustOneFrame | 0xF0u)),
                              text);
                }
            }
        }
    }
    capture.Take();  // mode 999 with a one-tick rate reports its fallback
}

}  // namespace
}  // namespace vemtari
