// Reading timecode text: every reading the reader accepts, its refusals, its carries,
// the drop-frame labels that do not exist, feet and frames, the one-frame adjustment,
// and the results defined for fields beyond 32 and 64 bits.
#include <vemtari/Timecode.h>

#include <orlisk/Error.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Frames;
using test::U16;

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kAdjust = kTimecodeFlag_AdjustOneFrame;
const FrameRate kOneTickRate = FrameRate::Create(1);

struct ParseCase {
    const char* group;
    const char* text;
    const FrameRate* rate;
    TimeDisplay mode;
    std::uint32_t flags;
    TickTime expected;
};

void ExpectReads(const ParseCase* inBegin, const ParseCase* inEnd) {
    test::ReportCapture capture;
    for (const ParseCase* c = inBegin; c != inEnd; ++c) {
        EXPECT_EQ(TimecodeToTime(U16(c->text), *c->rate, c->mode, c->flags).GetTicks(), c->expected.GetTicks())
            << c->group << ": \"" << c->text << "\" in mode " << c->mode << ", flags " << c->flags;
        EXPECT_EQ(capture.Count(), 0u) << c->group << ": \"" << c->text << "\" reported";
        capture.Take();
    }
}

TickTime HMSF(int inHours, int inMinutes, int inSeconds, int inFrames, const FrameRate& inRate) {
    return TickTime(3600.0 * inHours + 60.0 * inMinutes + inSeconds) + Frames(inFrames, inRate);
}

TEST(TimecodeToTime, FieldsSignsAndSeparators) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const TickTime oneTwoThreeFour = HMSF(1, 2, 3, 4, pal);
    const ParseCase cases[] = {
        {"fields", "01:02:03:04", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"semicolons", "01;02;03;04", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"points", "01.02.03.04", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"mixed", "01;02.03:04", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"no leading zeros", "1:2:3:4", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"flags other than adjust", "01:02:03:04", &pal, kTimeDisplay_25, 0xFFFFFFF7u, oneTwoThreeFour},
        {"minus", "-01:00:00:00", &pal, kTimeDisplay_25, kNone, -TickTime(3600.0)},
        {"plus", "+01:00:00:00", &pal, kTimeDisplay_25, kNone, TickTime(3600.0)},
        {"two fields", "5:10", &pal, kTimeDisplay_25, kNone, HMSF(0, 0, 5, 10, pal)},
        {"three fields", "1:2:3", &pal, kTimeDisplay_25, kNone, HMSF(0, 1, 2, 3, pal)},
        {"leading separator, one number", ":12", &pal, kTimeDisplay_25, kNone, Frames(12, pal)},
        {"signed leading separator", "-:12", &pal, kTimeDisplay_25, kNone, -Frames(12, pal)},
        {"trailing separator", "12:", &pal, kTimeDisplay_25, kNone, TickTime(12.0)},
        {"empty first field", "::12", &pal, kTimeDisplay_25, kNone, Frames(12, pal)},
        {"only separators", "::", &pal, kTimeDisplay_25, kNone, kTime_Zero},
        {"four fields after a leading separator", ":1:2:3:4", &pal, kTimeDisplay_25, kNone, oneTwoThreeFour},
        {"fixed modes read with any rate", "01:00:00:00", &kFrameRate_Zero, kTimeDisplay_25, kNone, TickTime(3600.0)},
        {"24", "00:00:01:23", &kFrameRate_Film24, kTimeDisplay_24, kNone, Frames(47, kFrameRate_Film24)},
        {"50", "00:00:01:49", &kFrameRate_VideoPAL_HD, kTimeDisplay_50, kNone, Frames(99, kFrameRate_VideoPAL_HD)},
        {"60", "00:00:01:59", &kFrameRate_Video60, kTimeDisplay_60, kNone, Frames(119, kFrameRate_Video60)},
        {"23.976 labels", "01:00:01:01", &kFrameRate_23976, kTimeDisplay_23976, kNone,
         Frames(24 * 3601 + 1, kFrameRate_23976)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

TEST(TimecodeToTime, PackedDigits) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const ParseCase cases[] = {
        {"frames", "12", &pal, kTimeDisplay_25, kNone, Frames(12, pal)},
        {"seconds and frames, carried", "1234", &pal, kTimeDisplay_25, kNone, HMSF(0, 0, 13, 9, pal)},
        {"minutes, carried", "102030", &pal, kTimeDisplay_25, kNone, HMSF(0, 10, 21, 5, pal)},
        {"an hour", "1000000", &pal, kTimeDisplay_25, kNone, TickTime(3600.0)},
        {"hours beyond 99 wrap", "25000000", &pal, kTimeDisplay_25, kNone, TickTime(3600.0)},
        {"signed", "-1000", &pal, kTimeDisplay_25, kNone, -TickTime(10.0)},
        {"milliseconds take three digits", "1500", &kFrameRate_Audio48000, kTimeDisplay_Milliseconds, kNone,
         TickTime(1.5)},
        {"samples take five digits", "100000", &kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNone, TickTime(1.0)},
        {"8000 Hz takes four digits", "10001", &kFrameRate_Audio8000, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Audio8000)},
        {"1000 per second takes three digits", "1001", &kFrameRate_Video1000, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Video1000)},
        {"100 per second takes two", "101", &kFrameRate_Video100, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Video100)},
        {"drop-frame minute", "10000", &kFrameRate_VideoNTSC, kTimeDisplay_2997DF, kNone,
         Frames(1800, kFrameRate_VideoNTSC)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

// A last field above the counting rate carries into seconds, then seconds into minutes,
// minutes into hours, and hours wrap into one day.
TEST(TimecodeToTime, Carries) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const FrameRate& ntsc = kFrameRate_VideoNTSC;
    const ParseCase cases[] = {
        {"everything carries", "99:99:99:99", &pal, kTimeDisplay_25, kNone, HMSF(4, 40, 42, 24, pal)},
        {"a whole rate stays", "00:00:00:25", &pal, kTimeDisplay_25, kNone, TickTime(1.0)},
        {"30 stays at 30", "00:00:00:30", &kFrameRate_Video30, kTimeDisplay_30, kNone, TickTime(1.0)},
        {"30 carries at 29.97", "00:00:00:30", &ntsc, kTimeDisplay_2997NDF, kNone, Frames(30, ntsc)},
        {"29 stays at 29.97", "00:00:00:29", &ntsc, kTimeDisplay_2997NDF, kNone, Frames(29, ntsc)},
        {"59.94 NDF second", "00:00:01:00", &kFrameRate_VideoNTSC_HD, kTimeDisplay_5994NDF, kNone,
         Frames(60, kFrameRate_VideoNTSC_HD)},
        {"59.94 carries at 60", "00:00:00:61", &kFrameRate_VideoNTSC_HD, kTimeDisplay_5994NDF, kNone,
         Frames(61, kFrameRate_VideoNTSC_HD)},
        {"23.976 carries at 24", "00:00:00:50", &kFrameRate_23976, kTimeDisplay_23976, kNone,
         Frames(50, kFrameRate_23976)},
        {"drop-frame carries at 30", "00;00;59;30", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1800, ntsc)},
        {"milliseconds carry at 1000", "00:00:00.1500", &kFrameRate_Audio48000, kTimeDisplay_Milliseconds, kNone,
         TickTime(1.5)},
        {"samples carry", "00:00:00:48001", &kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Audio48000)},
        {"the caller's rate carries", "00:00:00:30", &kFrameRate_Video12, kTimeDisplay_25, kNone,
         HMSF(0, 0, 2, 6, pal)},
        {"24 hours wrap", "24:00:00:00", &pal, kTimeDisplay_25, kNone, kTime_Zero},
        {"minutes into the next day", "23:60:00:00", &pal, kTimeDisplay_25, kNone, kTime_Zero},
        // A day of 29.97 NDF labels lasts 86486.4 s: its last label reads as itself.
        {"a day of 29.97 NDF labels is longer than a day", "23:59:59:29", &ntsc, kTimeDisplay_2997NDF, kNone,
         Frames(86400 * 30 - 1, ntsc)},
        {"and before zero", "-23:59:59:29", &ntsc, kTimeDisplay_2997NDF, kNone, -Frames(86400 * 30 - 1, ntsc)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

// Dropped labels read as the first frame of their minute (00), or the frames before it.
TEST(TimecodeToTime, DropFrameLabels) {
    const FrameRate& ntsc = kFrameRate_VideoNTSC;
    const FrameRate& ntscHD = kFrameRate_VideoNTSC_HD;
    const ParseCase cases[] = {
        {"first frame of minute 1", "00;01;00;02", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1800, ntsc)},
        {"label 00 does not exist", "00;01;00;00", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1800, ntsc)},
        {"last frame of minute 0", "00;00;59;29", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1799, ntsc)},
        {"second 1 of minute 1", "00;01;01;00", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1828, ntsc)},
        {"tenth minute keeps its labels", "00;10;00;00", &ntsc, kTimeDisplay_2997DF, kNone, Frames(17982, ntsc)},
        {"tenth minute keeps its labels", "00;10;00;01", &ntsc, kTimeDisplay_2997DF, kNone, Frames(17983, ntsc)},
        {"eleventh minute", "00;11;00;02", &ntsc, kTimeDisplay_2997DF, kNone, Frames(19782, ntsc)},
        {"second hour", "01;00;00;00", &ntsc, kTimeDisplay_2997DF, kNone, Frames(107892, ntsc)},
        {"colons", "00:01:00:02", &ntsc, kTimeDisplay_2997DF, kNone, Frames(1800, ntsc)},
        {"mode from rate", "00;01;00;02", &ntsc, kTimeDisplay_FromFrameRate, kNone, Frames(1800, ntsc)},
        {"non-drop text with semicolons", "00;01;00;00", &ntsc, kTimeDisplay_2997NDF, kNone, Frames(1800, ntsc)},
        {"59.94 first frame of minute 1", "00;01;00;04", &ntscHD, kTimeDisplay_5994DF, kNone, Frames(3600, ntscHD)},
        {"59.94 label 03", "00;01;00;03", &ntscHD, kTimeDisplay_5994DF, kNone, Frames(3599, ntscHD)},
        {"59.94 label 02", "00;01;00;02", &ntscHD, kTimeDisplay_5994DF, kNone, Frames(3598, ntscHD)},
        {"59.94 label 00", "00;01;00;00", &ntscHD, kTimeDisplay_5994DF, kNone, Frames(3600, ntscHD)},
        {"59.94 second hour", "01;00;00;00", &ntscHD, kTimeDisplay_5994DF, kNone, Frames(215784, ntscHD)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

TEST(TimecodeToTime, DropFrameLabel01Reports) {
    test::ReportCapture capture;
    EXPECT_EQ(TimecodeToTime(U16("00;01;00;01"), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, kNone),
              Frames(1799, kFrameRate_VideoNTSC));
    test::ExpectOneAssertion(capture, "inFrames != 1", "vemtari::NTSCDropFrame_HMSFToTime");
    EXPECT_EQ(TimecodeToTime(U16("00;01;00;01"), kFrameRate_VideoNTSC_HD, kTimeDisplay_5994DF, kNone),
              Frames(3597, kFrameRate_VideoNTSC_HD));
    test::ExpectOneAssertion(capture, "inFrames != 1", "vemtari::NTSCDropFrame_HMSFToTime");
}

TEST(TimecodeToTime, FrameCountsMillisecondsAndSamples) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const ParseCase cases[] = {
        {"frames", "250", &pal, kTimeDisplay_Frames, kNone, Frames(250, pal)},
        {"frames before zero", "-250", &pal, kTimeDisplay_Frames, kNone, -Frames(250, pal)},
        {"frames signed", "+250", &pal, kTimeDisplay_Frames, kNone, Frames(250, pal)},
        {"frames after a separator", ":250", &pal, kTimeDisplay_Frames, kNone, Frames(250, pal)},
        {"frames do not carry", "99999", &pal, kTimeDisplay_Frames, kNone, Frames(99999, pal)},
        {"every 64-bit frame", "9223372036854775807", &kOneTickRate, kTimeDisplay_Frames, kNone,
         test::Ticks(INT64_MAX)},
        {"milliseconds", "00:00:01.500", &kFrameRate_Audio48000, kTimeDisplay_Milliseconds, kNone, TickTime(1.5)},
        {"milliseconds, short field", "1.5", &kFrameRate_Audio48000, kTimeDisplay_Milliseconds, kNone,
         Frames(1005, kFrameRate_Video1000)},
        {"one number after a separator counts the caller's rate", ".500", &kFrameRate_Audio48000,
         kTimeDisplay_Milliseconds, kNone, Frames(500, kFrameRate_Audio48000)},
        {"samples", "00:00:01:00001", &kFrameRate_Audio48000, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Audio48000)},
        {"samples from rate", "00:00:01:00001", &kFrameRate_Audio48000, kTimeDisplay_FromFrameRate, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Audio48000)},
        {"192000 unfilled", "00:00:01:1", &kFrameRate_Audio192000, kTimeDisplay_AudioSamples, kNone,
         TickTime(1.0) + Frames(1, kFrameRate_Audio192000)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

TEST(TimecodeToTime, FeetAndFrames) {
    const FrameRate& film = kFrameRate_Film24;
    const ParseCase cases[] = {
        {"35 mm", "1+01", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"other separators", "1:01", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"other separators", "1;01", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"other separators", "1.01", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"packed", "101", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"packed eight digits", "12345678", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(1975374, film)},
        {"frames only", "5", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(5, film)},
        {"two digits are frames", "99", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(99, film)},
        {"before zero", "-1+01", &film, kTimeDisplay_35mmFeetFrames, kNone, -Frames(17, film)},
        {"before zero, no frames", "-1+00", &film, kTimeDisplay_35mmFeetFrames, kNone, -Frames(16, film)},
        {"signed", "+1+01", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(17, film)},
        {"feet alone", "12+", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(192, film)},
        {"frames alone", ":5", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(5, film)},
        {"frames after a plus sign", "++5", &film, kTimeDisplay_35mmFeetFrames, kNone, Frames(5, film)},
        {"a sign alone", "-", &film, kTimeDisplay_35mmFeetFrames, kNone, kTime_Zero},
        {"a separator alone", "+", &film, kTimeDisplay_35mmFeetFrames, kNone, kTime_Zero},
        {"16 mm", "1+05", &film, kTimeDisplay_16mmFeetFrames, kNone, Frames(45, film)},
        {"frames of a foot or more add", "1+50", &film, kTimeDisplay_16mmFeetFrames, kNone, Frames(90, film)},
        {"totals beyond 32 bits", "3000000000+0", &kOneTickRate, kTimeDisplay_35mmFeetFrames, kNone,
         test::Ticks(48000000000)},
        {"the largest total", "576460752303423487+15", &kOneTickRate, kTimeDisplay_35mmFeetFrames, kNone,
         test::Ticks(INT64_MAX)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

// Timecode moves toward zero, frame counts and feet and frames away from it.
TEST(TimecodeToTime, AdjustOneFrame) {
    const FrameRate& film = kFrameRate_Film24;
    const ParseCase cases[] = {
        {"timecode", "00:00:01:00", &film, kTimeDisplay_24, kAdjust, Frames(23, film)},
        {"timecode before zero", "-00:00:01:00", &film, kTimeDisplay_24, kAdjust, -Frames(23, film)},
        {"zero becomes minus one frame", "00:00:00:00", &film, kTimeDisplay_24, kAdjust, -Frames(1, film)},
        {"signed zero becomes one frame", "-00:00:00:00", &film, kTimeDisplay_24, kAdjust, Frames(1, film)},
        {"after the day wrap", "24:00:00:00", &film, kTimeDisplay_24, kAdjust, -Frames(1, film)},
        {"in the caller's rate", "00:00:01:00", &kFrameRate_VideoPAL, kTimeDisplay_24, kAdjust,
         TickTime(1.0) - Frames(1, kFrameRate_VideoPAL)},
        {"frames", "10", &film, kTimeDisplay_Frames, kAdjust, Frames(11, film)},
        {"frames before zero", "-10", &film, kTimeDisplay_Frames, kAdjust, -Frames(11, film)},
        {"one number after a separator", ":10", &film, kTimeDisplay_24, kAdjust, Frames(11, film)},
        {"feet and frames", "1+01", &film, kTimeDisplay_35mmFeetFrames, kAdjust, Frames(18, film)},
        {"feet and frames before zero", "-1+01", &film, kTimeDisplay_35mmFeetFrames, kAdjust, -Frames(18, film)},
        {"zero feet and frames", "0+00", &film, kTimeDisplay_35mmFeetFrames, kAdjust, -Frames(1, film)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

TEST(TimecodeToTime, Refusals) {
    struct Case {
        const char* text;
        TimeDisplay mode;
    };
    const Case cases[] = {
        {"-", kTimeDisplay_25},
        {"+", kTimeDisplay_25},
        {":", kTimeDisplay_25},
        {"-:", kTimeDisplay_25},
        {"+;", kTimeDisplay_25},
        {"1::2", kTimeDisplay_25},
        {"1:2:3:4:5", kTimeDisplay_25},
        {"1:2:3:4:", kTimeDisplay_25},
        {":1:2:3:4:", kTimeDisplay_25},
        {"1:2a", kTimeDisplay_25},
        {" 1", kTimeDisplay_25},
        {"1 ", kTimeDisplay_25},
        {"1+2", kTimeDisplay_25},
        {"1-2", kTimeDisplay_25},
        {"--1", kTimeDisplay_25},
        {"+-1", kTimeDisplay_25},
        {"x", kTimeDisplay_25},
        {"1,5", kTimeDisplay_25},
        {"2:50", kTimeDisplay_Frames},
        {"250:", kTimeDisplay_Frames},
        {"::250", kTimeDisplay_Frames},
        {"-", kTimeDisplay_Frames},
        {"1e3", kTimeDisplay_Frames},
        {"1.5", kTimeDisplay_Frames},
        {"123456789", kTimeDisplay_35mmFeetFrames},
        {"000000001", kTimeDisplay_35mmFeetFrames},
        {"1++1", kTimeDisplay_35mmFeetFrames},
        {"::5", kTimeDisplay_35mmFeetFrames},
        {"1+2+3", kTimeDisplay_35mmFeetFrames},
        {"1+2+", kTimeDisplay_35mmFeetFrames},
        {"1-2", kTimeDisplay_35mmFeetFrames},
        {"--1", kTimeDisplay_35mmFeetFrames},
        {"1+x", kTimeDisplay_16mmFeetFrames},
        {" 1+01", kTimeDisplay_16mmFeetFrames},
    };
    test::ReportCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(TimecodeToTime(U16(c.text), kFrameRate_Film24, c.mode, kNone), kTime_Invalid)
            << "\"" << c.text << "\" in mode " << c.mode;
        EXPECT_EQ(TimecodeToTime(U16(c.text), kFrameRate_Film24, c.mode, kAdjust), kTime_Invalid)
            << "\"" << c.text << "\" with the adjustment";
    }
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(TimecodeToRatioTime(U16("1::2"), kFrameRate_Film24, kTimeDisplay_24, kNone), RatioTime(-400000));
}

// Only the text's own units are read: a unit beyond 8 bits whose low byte is a digit, a
// NUL inside the text, or the last unit of a longer buffer.
TEST(TimecodeToTime, ReadsTheTextsUnitsOnly) {
    UTF16String wide = U16("01:02");
    wide[4] = static_cast<orlisk::UTF16Char>(0x0100 + '2');
    EXPECT_EQ(TimecodeToTime(wide, kFrameRate_VideoPAL, kTimeDisplay_25, kNone), kTime_Invalid);
    EXPECT_EQ(TimecodeToTime(wide, kFrameRate_VideoPAL, kTimeDisplay_35mmFeetFrames, kNone), kTime_Invalid);

    UTF16String withNul = U16("12:00");
    withNul[2] = 0;
    EXPECT_EQ(TimecodeToTime(withNul, kFrameRate_VideoPAL, kTimeDisplay_25, kNone), kTime_Invalid);
    EXPECT_EQ(TimecodeToTime(withNul, kFrameRate_VideoPAL, kTimeDisplay_Frames, kNone), kTime_Invalid);

    // A string cut out of a longer one reads only up to its own end.
    const UTF16String longer = U16("00:00:01:05:99");
    const UTF16String cut = longer.substr(0, 11);
    EXPECT_EQ(TimecodeToTime(cut, kFrameRate_VideoPAL, kTimeDisplay_25, kNone), Frames(30, kFrameRate_VideoPAL));
}

TEST(TimecodeToTime, EmptyTextReportsAndGivesZero) {
    test::ReportCapture capture;
    for (const TimeDisplay mode : {kTimeDisplay_25, kTimeDisplay_Frames, kTimeDisplay_35mmFeetFrames}) {
        EXPECT_EQ(TimecodeToTime(UTF16String(), kFrameRate_VideoPAL, mode, kAdjust), kTime_Zero);
        test::ExpectOneAssertion(capture, "!inTimecodeString.empty()", "vemtari::TimecodeToTime");
    }
    EXPECT_EQ(TimecodeToRatioTime(UTF16String(), kFrameRate_VideoPAL, kTimeDisplay_25, kNone), RatioTime(0));
    test::ExpectOneAssertion(capture, "!inTimecodeString.empty()", "vemtari::TimecodeToTime");
}

// At a rate that is not a whole number the carry takes whole rates' worth of frames, which
// can leave the last field above the rate.
TEST(TimecodeToTime, CarryAtAFractionalRateReports) {
    test::ReportCapture capture;
    const FrameRate& rate = kFrameRate_Video12_5;
    EXPECT_EQ(TimecodeToTime(U16("0:0:0:20"), rate, kTimeDisplay_AudioSamples, kNone), Frames(20, rate));
    EXPECT_EQ(capture.Count(), 0u);
    // 400 frames: 32 seconds carried at 12 frames each leave 16; 32 s at 12.5 are 400 frames.
    EXPECT_EQ(TimecodeToTime(U16("0:0:0:400"), rate, kTimeDisplay_AudioSamples, kNone), Frames(416, rate));
    test::ExpectOneAssertion(capture, "!(frames > frameRate.GetValue() && frameRate.GetValue() >= 1)",
                             "vemtari::SMPTEStringToTime");
}

// The carry at a rate that is not whole can leave a frame count whose ticks leave 64 bits:
// they wrap, as in every other timecode mode, and the time wraps into one day; the text
// is not refused, and the adjustment moves that time by one frame.
TEST(TimecodeToTime, FramesLeftByAFractionalCarryWrapIntoOneDay) {
    struct Case {
        const char* text;
        FrameRate rate;
        bool adjust;
        std::int64_t frames;  // joined frame number, worked out by hand from the carry
    };
    // 1.5 fps: 444734790 / 1.5 = 296489860 s carried at 1 frame each leave 148244930
    // frames; 296489909 s are 14:18:29 after the carry and the hour wrap, 51509 s, and
    // 1.5 * 51509 = 77263 frames, 148322193 in all.
    // 12.5 fps: 39520944427 / 12.5 = 3161675554 s carried at 12 frames each leave
    // 1580837779; the seconds wrap to 11:12:34, 40354 s, 504425 frames, 1581342204 in all.
    const Case cases[] = {
        {"49;444734790", FrameRate(1.5), false, 148322193},
        {"0:39520944427", kFrameRate_Video12_5, false, 1581342204},
        {"0:39520944427", kFrameRate_Video12_5, true, 1581342204},
        {"-0:39520944427", kFrameRate_Video12_5, false, -1581342204},
        {"-0:39520944427", kFrameRate_Video12_5, true, -1581342204},
    };
    test::ReportCapture capture;
    constexpr auto kDay = static_cast<std::uint64_t>(86400 * kTicksPerSecond);
    for (const Case& c : cases) {
        // The frames' ticks modulo 2^64, then into (-24 h, 24 h] keeping the sign, then the
        // adjustment's frame toward zero.
        const std::int64_t tick = c.rate.GetTicksPerFrame();
        const auto ticks =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(c.frames) * static_cast<std::uint64_t>(tick));
        const std::uint64_t magnitude =
            ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
        const auto inDay = static_cast<std::int64_t>((magnitude - 1) % kDay + 1);
        std::int64_t expected = ticks < 0 ? -inDay : inDay;
        if (c.adjust) expected += c.text[0] == '-' ? tick : -tick;
        const TickTime read =
            TimecodeToTime(U16(c.text), c.rate, kTimeDisplay_AudioSamples, c.adjust ? kAdjust : kNone);
        EXPECT_NE(read, kTime_Invalid) << c.text;
        EXPECT_EQ(read.GetTicks(), expected)
            << "\"" << c.text << "\" at " << tick << " ticks per frame" << (c.adjust ? ", adjusted" : "");
    }
    capture.Take();
}

TEST(TimecodeToTime, ZeroRateWhereFramesAreCountedIsAContractError) {
    test::ReportCapture capture;
    for (const TimeDisplay mode : {kTimeDisplay_Frames, kTimeDisplay_35mmFeetFrames}) {
        EXPECT_THROW(TimecodeToTime(U16("12"), kFrameRate_Zero, mode, kNone), orlisk::config::Error);
        test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");
    }
    EXPECT_THROW(TimecodeToTime(U16(":12"), kFrameRate_Zero, kTimeDisplay_25, kNone), orlisk::config::Error);
    test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");

    EXPECT_THROW(TimecodeToTime(U16("00:00:01:00"), kFrameRate_Zero, kTimeDisplay_AudioSamples, kNone),
                 orlisk::config::Error);
    auto reports = capture.Take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].condition, "inFrameRate != kFrameRate_Zero");
    EXPECT_EQ(reports[0].function, "vemtari::GetFrameRateForTimeDisplay");
    EXPECT_EQ(reports[1].kind, orlisk::debug::Report::Kind::Contract);

    // A mode outside the table counts in the zero rate.
    EXPECT_THROW(TimecodeToTime(U16("00:00:01:00"), kFrameRate_VideoPAL, static_cast<TimeDisplay>(7), kNone),
                 orlisk::config::Error);
    reports = capture.Take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].condition, "false");
    EXPECT_EQ(reports[0].function, "vemtari::GetFrameRateForTimeDisplay");
    EXPECT_EQ(reports[1].kind, orlisk::debug::Report::Kind::Contract);
}

// Left open: fields beyond the data model. Fields up to 2^63-1 carry exactly; longer
// ones are refused.
TEST(TimecodeToTime, FieldsBeyond32And64Bits) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const ParseCase cases[] = {
        {"hours beyond 32 bits wrap", "99999999999999:00:00:00", &pal, kTimeDisplay_25, kNone, TickTime(15 * 3600.0)},
        {"seconds of 2^63-1", "0:0:9223372036854775807:0", &pal, kTimeDisplay_25, kNone, TickTime(55807.0)},
        {"last field of 2^63-1", "0:0:0:9223372036854775807", &pal, kTimeDisplay_25, kNone,
         TickTime(2232.0) + Frames(7, pal)},
        {"packed 2^63-1", "9223372036854775807", &pal, kTimeDisplay_25, kNone, HMSF(7, 17, 58, 7, pal)},
        {"minutes and hours of 2^63-1", "9223372036854775807:9223372036854775807:0:0", &pal, kTimeDisplay_25, kNone,
         HMSF(1, 7, 0, 0, pal)},
        {"drop-frame hours beyond 32 bits", "4294967320;01;00;02", &kFrameRate_VideoNTSC, kTimeDisplay_2997DF, kNone,
         Frames(107892 * 16 + 1800, kFrameRate_VideoNTSC)},
    };
    ExpectReads(std::begin(cases), std::end(cases));

    // The longest last fields in the writer's layout read like any other spelling.
    for (const char* last : {"999999999999999999", "9223372036854775807"}) {
        const std::string plain = std::string("00:00:00:") + last;
        const std::string other = std::string("0:0:0:") + last;
        EXPECT_EQ(TimecodeToTime(U16(plain.c_str()), pal, kTimeDisplay_25, kNone),
                  TimecodeToTime(U16(other.c_str()), pal, kTimeDisplay_25, kNone))
            << last;
    }
    EXPECT_EQ(TimecodeToTime(U16("00:00:00:9223372036854775808"), pal, kTimeDisplay_25, kNone), kTime_Invalid);

    test::ReportCapture capture;
    for (const char* text : {"9223372036854775808", "0:0:0:9223372036854775808", "99999999999999999999:00:00:00"}) {
        for (const TimeDisplay mode : {kTimeDisplay_25, kTimeDisplay_Frames}) {
            EXPECT_EQ(TimecodeToTime(U16(text), pal, mode, kNone), kTime_Invalid) << text << " mode " << mode;
        }
    }
    // Feet and frames totalling 2^63 frames or more.
    for (const char* text :
         {"576460752303423488+0", "576460752303423487+16", "1+9223372036854775807", "9223372036854775808+0"}) {
        EXPECT_EQ(TimecodeToTime(U16(text), kOneTickRate, kTimeDisplay_35mmFeetFrames, kNone), kTime_Invalid) << text;
    }
    EXPECT_EQ(capture.Count(), 0u);
}

// A rate below one frame per second carries nothing; results beyond a day wrap into it,
// and exactly 24 hours stays.
TEST(TimecodeToTime, SlowRatesWrapIntoOneDay) {
    const FrameRate halfPerSecond(0.5);
    const ParseCase cases[] = {
        {"no carry", "0:0:0:5", &halfPerSecond, kTimeDisplay_AudioSamples, kNone, TickTime(10.0)},
        {"exactly a day", "0:0:0:43200", &halfPerSecond, kTimeDisplay_AudioSamples, kNone, TickTime(86400.0)},
        {"four days", "0:0:0:172800", &halfPerSecond, kTimeDisplay_AudioSamples, kNone, TickTime(86400.0)},
        {"four days and 2 s", "0:0:0:172801", &halfPerSecond, kTimeDisplay_AudioSamples, kNone, TickTime(2.0)},
        {"before zero", "-0:0:0:172801", &halfPerSecond, kTimeDisplay_AudioSamples, kNone, -TickTime(2.0)},
    };
    ExpectReads(std::begin(cases), std::end(cases));
}

// Text in the writer's own layout ("hh:mm:ss:" and a last field) reads like the same
// fields spelled any other way: with a three-digit hours field, without leading zeros,
// or through a leading separator.
TEST(TimecodeToTime, EverySpellingOfTheSameFieldsReadsTheSame) {
    test::ReportCapture capture;
    test::SplitMix random(2024);
    const TimeDisplay modes[] = {kTimeDisplay_25,          kTimeDisplay_2997DF, kTimeDisplay_2997NDF,
                                 kTimeDisplay_5994DF,      kTimeDisplay_23976,  kTimeDisplay_Milliseconds,
                                 kTimeDisplay_AudioSamples};
    const char* separators[] = {":", ";", "."};
    for (const TimeDisplay mode : modes) {
        const FrameRate rate = mode == kTimeDisplay_AudioSamples || mode == kTimeDisplay_Milliseconds
                                   ? kFrameRate_Audio48000
                                   : GetFrameRateForTimeDisplay(mode, kFrameRate_Zero);
        for (int i = 0; i < 3000; ++i) {
            // Fields past their range too, so that every carry is taken.
            const auto h = random.Below(100), m = random.Below(100), s = random.Below(100);
            const std::uint64_t f = random.Below(i % 2 == 0 ? 100 : 1000000);
            const std::string sep = separators[random.Below(3)];
            const std::string last = std::to_string(f);
            auto two = [](std::uint64_t inValue) { return (inValue < 10 ? "0" : "") + std::to_string(inValue); };
            const std::string plain = two(h) + sep + two(m) + ":" + two(s) + sep + last;
            const TickTime expected = TimecodeToTime(U16(plain.c_str()), rate, mode, kNone);
            const std::vector<std::string> others = {
                "0" + plain,
                std::to_string(h) + ":" + std::to_string(m) + ";" + std::to_string(s) + "." + last,
                ":" + plain,
                "+" + std::string("0") + plain,
            };
            for (const std::string& other : others) {
                ASSERT_EQ(TimecodeToTime(U16(other.c_str()), rate, mode, kNone), expected)
                    << "\"" << plain << "\" and \"" << other << "\" in mode " << mode;
            }
            ASSERT_EQ(TimecodeToTime(U16(("-" + plain).c_str()), rate, mode, kNone),
                      TimecodeToTime(U16(("-0" + plain).c_str()), rate, mode, kNone))
                << plain;
        }
    }
    capture.Take();  // dropped label 01 and fractional carries may report
}

// Texts of random units from the reader's alphabet and beyond: a unit outside it is
// always refused, and timecode always reads into one day (one frame more with the
// adjustment) or is refused. Run under the sanitizers, this also shows that no text is
// read past its end.
TEST(TimecodeToTime, RandomTextsReadIntoOneDayOrAreRefused) {
    test::ReportCapture capture;
    test::SplitMix random(77);
    const orlisk::UTF16Char alphabet[] = {'0', '1', '5', '9', ':', ';', '.', '+', '-', ' ', 'a', 0, 0x663};
    const struct {
        TimeDisplay mode;
        const FrameRate* rate;
    } subjects[] = {
        {kTimeDisplay_25, &kFrameRate_VideoPAL},
        {kTimeDisplay_2997DF, &kFrameRate_VideoNTSC},
        {kTimeDisplay_5994NDF, &kFrameRate_VideoNTSC_HD},
        {kTimeDisplay_Milliseconds, &kFrameRate_Audio48000},
        {kTimeDisplay_AudioSamples, &kFrameRate_Audio44100},
        {kTimeDisplay_FromFrameRate, &kFrameRate_23976},
        {kTimeDisplay_Frames, &kFrameRate_Film24},
        {kTimeDisplay_35mmFeetFrames, &kFrameRate_Film24},
    };
    const auto isSeparator = [](orlisk::UTF16Char inUnit) { return inUnit == ':' || inUnit == ';' || inUnit == '.'; };
    int readAsTimecode = 0;
    for (int i = 0; i < 20000; ++i) {
        UTF16String text(1 + random.Below(24), '0');
        for (auto& unit : text) unit = alphabet[random.Below(i % 2 == 0 ? 9 : std::size(alphabet))];
        const bool foreign = text.find_first_not_of(U16("0123456789:;.+-")) != UTF16String::npos;
        // One number after a separator counts frames of any size, without a wrap.
        const std::size_t start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
        const bool singleNumber =
            start < text.size() && isSeparator(text[start]) &&
            std::none_of(text.begin() + static_cast<std::ptrdiff_t>(start) + 1, text.end(), isSeparator);
        for (const auto& subject : subjects) {
            const bool timecode =
                subject.mode != kTimeDisplay_Frames && subject.mode != kTimeDisplay_35mmFeetFrames && !singleNumber;
            for (const std::uint32_t flags : {kNone, kAdjust}) {
                const TickTime time = TimecodeToTime(text, *subject.rate, subject.mode, flags);
                if (foreign) {
                    ASSERT_EQ(time, kTime_Invalid) << test::Narrow(text) << " in mode " << subject.mode;
                } else if (timecode && time != kTime_Invalid) {
                    const TickTime bound = TickTime(86400.0) + Frames(1, *subject.rate);
                    ASSERT_LE(time, bound) << test::Narrow(text) << " in mode " << subject.mode;
                    ASSERT_GE(time, -bound) << test::Narrow(text) << " in mode " << subject.mode;
                    ++readAsTimecode;
                }
            }
        }
    }
    EXPECT_GT(readAsTimecode, 10000) << "the texts reach the carries and the day wrap";
    capture.Take();  // dropped label 01 reports
}

TEST(TimecodeToRatioTime, GivesExactSeconds) {
    EXPECT_EQ(TimecodeToRatioTime(U16("00;01;00;02"), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, kNone),
              RatioTime(60060, 1000));
    EXPECT_EQ(TimecodeToRatioTime(U16("-00:00:01.500"), kFrameRate_Zero, kTimeDisplay_Milliseconds, kNone),
              RatioTime(-3, 2));
}

}  // namespace
}  // namespace vemtari

namespace vemtari {
namespace {

// A count of frames whose ticks leave 64 bits is refused rather than wrapped into a time
// that looks valid.
TEST(TimecodeToTime, FrameCountsBeyondSixtyFourBitTicksAreRefused) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const std::int64_t mostFrames = INT64_MAX / pal.GetTicksPerFrame();
    const std::string most = std::to_string(mostFrames);
    const std::string tooMany = std::to_string(mostFrames + 1);
    EXPECT_EQ(TimecodeToTime(U16(most.c_str()), pal, kTimeDisplay_Frames, kNone), Frames(mostFrames, pal));
    EXPECT_EQ(TimecodeToTime(U16(("-" + most).c_str()), pal, kTimeDisplay_Frames, kNone), -Frames(mostFrames, pal));
    struct Case {
        std::string text;
        TimeDisplay mode;
        const FrameRate* rate;
    };
    const Case refused[] = {
        {tooMany, kTimeDisplay_Frames, &pal},
        {"-" + tooMany, kTimeDisplay_Frames, &pal},
        {"9223372036854775807", kTimeDisplay_Frames, &pal},
        {":" + tooMany, kTimeDisplay_25, &pal},  // a single number after a separator counts frames
        {"99999999999999+00", kTimeDisplay_35mmFeetFrames, &kFrameRate_Film24},
        {"-99999999999999+00", kTimeDisplay_16mmFeetFrames, &kFrameRate_Film24},
    };
    for (const auto& c : refused)
        EXPECT_EQ(TimecodeToTime(U16(c.text.c_str()), *c.rate, c.mode, kNone), kTime_Invalid) << c.text;
}

// The adjustment adds a frame to such a count: the largest count that still fits reads
// with the adjustment as long as the frame fits too, and is refused once it does not.
TEST(TimecodeToTime, AdjustedFrameCountsBeyondSixtyFourBitTicksAreRefused) {
    const FrameRate& pal = kFrameRate_VideoPAL;
    const FrameRate& film = kFrameRate_Film24;
    const std::int64_t mostPal = INT64_MAX / pal.GetTicksPerFrame();
    const std::int64_t mostFilm = INT64_MAX / film.GetTicksPerFrame();
    const std::int64_t mostFeet = mostFilm / 16;  // feet whose frames stay below mostFilm
    struct Case {
        std::string text;
        TimeDisplay mode;
        const FrameRate* rate;
        TickTime expected;
    };
    const Case cases[] = {
        {std::to_string(mostPal - 1), kTimeDisplay_Frames, &pal, Frames(mostPal, pal)},
        {"-" + std::to_string(mostPal - 1), kTimeDisplay_Frames, &pal, -Frames(mostPal, pal)},
        {std::to_string(mostPal), kTimeDisplay_Frames, &pal, kTime_Invalid},
        {"-" + std::to_string(mostPal), kTimeDisplay_Frames, &pal, kTime_Invalid},
        {":" + std::to_string(mostPal), kTimeDisplay_25, &pal, kTime_Invalid},
        {"0+" + std::to_string(mostFilm - 1), kTimeDisplay_35mmFeetFrames, &film, Frames(mostFilm, film)},
        {"0+" + std::to_string(mostFilm), kTimeDisplay_35mmFeetFrames, &film, kTime_Invalid},
        {"-0+" + std::to_string(mostFilm), kTimeDisplay_35mmFeetFrames, &film, kTime_Invalid},
        {std::to_string(mostFeet) + "+" + std::to_string(mostFilm - 16 * mostFeet), kTimeDisplay_35mmFeetFrames, &film,
         kTime_Invalid},
    };
    for (const Case& c : cases) {
        const TickTime read = TimecodeToTime(U16(c.text.c_str()), *c.rate, c.mode, kTimecodeFlag_AdjustOneFrame);
        EXPECT_EQ(read, c.expected) << "\"" << c.text << "\" in mode " << c.mode << ": read " << read.GetTicks()
                                    << " ticks, expected " << c.expected.GetTicks();
    }
}

}  // namespace
}  // namespace vemtari
