// Ranges read and written as in and out points in a time mode: what the writer writes the
// reader reads back as the same range in every kind of mode, an out before the in crosses
// midnight exactly where the value library says so, and a refused pair names its point.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimeRange.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Ranges.h>
#include <vemtari/conform/TimeText.h>

namespace vemtari::conform {
namespace {

TimeMode Mode(std::string_view inName) { return ParseTimeMode(inName, "--mode", "range"); }

// A range of inCount frames from inFirst at inMode's rate, or of ticks for seconds and ticks.
TimeRange FramesRange(const TimeMode& inMode, std::int64_t inFirst, std::int64_t inCount) {
    if (!inMode.IsTimecode())
        return MakeTimeRange(TickTime::TicksToTime(inFirst), TickTime::TicksToTime(inCount)).mRange;
    const TimeRangeResult range = TimeRangeOfFrames(inFirst, inCount, inMode.mFrameRate);
    EXPECT_TRUE(range) << inMode.mName;
    return range.mRange;
}

// Every kind of mode: timecode at its own rate (drop-frame too), frames, feet, samples,
// milliseconds, seconds, ticks and a binary form. Ranges on labels, empty ones, and ones
// that cross midnight where the labels wrap, read back as themselves.
TEST(Ranges, WrittenRangesReadBack) {
    const std::vector<std::string_view> modes = {"25",        "29.97df",   "59.94df",       "23.976",
                                                 "frames@24", "feet35@24", "samples@48000", "ms",
                                                 "seconds",   "ticks",     "s12m:29.97df"};
    for (const std::string_view name : modes) {
        const TimeMode mode = Mode(name);
        std::vector<TimeRange> ranges = {FramesRange(mode, 0, 1), FramesRange(mode, 107892, 1800),
                                         FramesRange(mode, 17982, 0), FramesRange(mode, 1, 54321)};
        if (mode.LabelsPerDay() > 0) {
            // From the last label of a day across midnight.
            ranges.push_back(FramesRange(mode, mode.LabelsPerDay() - 1, 3));
            ranges.push_back(FramesRange(mode, mode.LabelsPerDay() - 1000, 1000));
        }
        for (const TimeRange& range : ranges) {
            const TimeRangeText text = WriteTimeRange(range, mode, 0);
            EXPECT_TRUE(text.mOnLabels && text.mReadsBack) << name << ": " << text.mIn << " " << text.mOut;
            const TimeRangeReadResult back = ReadTimeRange(text.mIn, text.mOut, mode, 0, false);
            ASSERT_TRUE(back) << name << ": " << ReadTimeRangeErrorText(text.mIn, text.mOut, mode, back);
            EXPECT_EQ(back.mRange, range) << name << ": " << text.mIn << " " << text.mOut;
            // An out label at or past the next midnight is the next day's.
            const std::int64_t day = mode.LabelsPerDay();
            EXPECT_EQ(back.mNextDay, day > 0 && range.End() >= TickTime(day, mode.mFrameRate)) << name;
        }
    }
}

// Hand-worked: in and out labels to frames, the next day in wrapping timecode.
TEST(Ranges, MidnightRule) {
    struct Case {
        const char* mMode;
        const char* mIn;
        const char* mOut;
        std::int64_t mFrames;
        bool mNextDay;
    };
    const Case cases[] = {
        {"25", "10:00:00:00", "10:00:01:00", 25, false},
        {"25", "23:59:59:00", "00:00:00:05", 30, true},
        {"25", "10:00:00:00", "10:00:00:00", 0, false},  // equal: empty, never a day
        // 29.97df: the second after 23;59;59;00 holds 30 frames, the next second 30 more.
        {"29.97df", "23;59;59;00", "00;00;01;00", 60, true},
        // Ten minutes from 23;50;00;00 are 17982 frames; minute 0 drops nothing, so 00;01;00;02
        // (the first label of minute 1) is frame 1800.
        {"29.97df", "23;50;00;00", "00;01;00;02", 17982 + 1800, true},
        {"24", "23:00:00:00", "01:00:00:00", 2 * 3600 * 24, true},
        {"ms", "23:59:59.900", "00:00:00.100", 200, true},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const TimeRangeReadResult read = ReadTimeRange(c.mIn, c.mOut, mode, 0, false);
        ASSERT_TRUE(read) << c.mMode << " " << c.mIn << " " << c.mOut << ": "
                          << ReadTimeRangeErrorText(c.mIn, c.mOut, mode, read);
        EXPECT_EQ(FrameCount(read.mRange, mode.mFrameRate), c.mFrames) << c.mMode << " " << c.mIn << " " << c.mOut;
        EXPECT_EQ(read.mNextDay, c.mNextDay) << c.mMode << " " << c.mIn << " " << c.mOut;
        EXPECT_EQ(read.mRange.Start(), read.mIn.mTime) << c.mMode;
    }
}

// The rule is the value library's: for strict labels the pair reads as TimeRangeOfLabels
// makes it, over pairs on both sides of midnight and of the drop-frame minutes.
TEST(Ranges, SameRangeAsTheValueLibrary) {
    for (const std::string_view name : {"25", "29.97df", "59.94df", "23.976", "30"}) {
        const TimeMode mode = Mode(name);
        const std::int64_t day = mode.LabelsPerDay();
        const std::vector<std::int64_t> frames = {0, 1, 1799, 1800, 17981, 17982, day / 2, day - 2, day - 1};
        for (const std::int64_t in : frames) {
            for (const std::int64_t out : frames) {
                const std::string inText = WriteTime(TickTime(in, mode.mFrameRate), mode, 0);
                const std::string outText = WriteTime(TickTime(out, mode.mFrameRate), mode, 0);
                const TimeRangeResult library = TimeRangeOfLabels(inText, outText, mode.mFormat);
                const TimeRangeReadResult read = ReadTimeRange(inText, outText, mode, 0, false);
                ASSERT_TRUE(library && read) << name << " " << inText << " " << outText;
                EXPECT_EQ(read.mRange, library.mRange) << name << " " << inText << " " << outText;
            }
        }
    }
}

// A signed label before zero is read as ReadValue reads it; as an in point it starts the
// range before zero.
TEST(Ranges, SignedTimecode) {
    const TimeMode mode = Mode("25");
    const TimeRangeReadResult read = ReadTimeRange("-00:00:01:00", "00:00:01:00", mode, 0, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.mRange.Start(), TickTime(-25, kFrameRate_VideoPAL));
    EXPECT_EQ(FrameCount(read.mRange, mode.mFrameRate), 50);
    EXPECT_FALSE(read.mNextDay);
}

TEST(Ranges, Refusals) {
    struct Case {
        const char* mMode;
        const char* mIn;
        const char* mOut;
        TimeRangeError mError;
        RangePoint mPoint;  // with kLabel
        const char* mMessageHas;
    };
    const Case cases[] = {
        {"25", "10:00:0x:00", "10:00:01:00", TimeRangeError::kLabel, RangePoint::kIn,
         "the in point '10:00:0x:00' does not read as 25 fps timecode (25): a stray character 'x' (character 8)"},
        {"25", "10:00:00:00", "10:00:00:25", TimeRangeError::kLabel, RangePoint::kOut,
         "the out point '10:00:00:25' does not read as"},
        {"29.97df", "00;00;00;00", "00;01;00;00", TimeRangeError::kLabel, RangePoint::kOut, "never shows this label"},
        {"25", "10:00:00:00", "", TimeRangeError::kLabel, RangePoint::kOut, "the out point is empty"},
        {"seconds", "1/2", "x", TimeRangeError::kLabel, RangePoint::kOut, "the out point 'x' does not read as"},
        // An out before the in where the labels do not wrap.
        {"frames@25", "100", "50", TimeRangeError::kNegativeDuration, RangePoint::kIn,
         "the out point '50' is before the in point '100', and a frame count at 25 fps (frames@25) does not wrap"},
        {"feet35@24", "10+00", "9+15", TimeRangeError::kNegativeDuration, RangePoint::kIn, "does not wrap"},
        {"seconds", "2", "1", TimeRangeError::kNegativeDuration, RangePoint::kIn, "does not wrap"},
        {"ticks", "1", "0", TimeRangeError::kNegativeDuration, RangePoint::kIn, "does not wrap"},
        // More than 2^63 - 1 ticks apart.
        {"ticks", "-9223372036854775807", "9223372036854775807", TimeRangeError::kDurationTooLarge, RangePoint::kIn,
         "is longer than ticks can hold"},
    };
    for (const Case& c : cases) {
        const TimeMode mode = Mode(c.mMode);
        const TimeRangeReadResult read = ReadTimeRange(c.mIn, c.mOut, mode, 0, false);
        EXPECT_FALSE(read) << c.mMode << " " << c.mIn << " " << c.mOut;
        EXPECT_EQ(read.mError, c.mError) << c.mMode << " " << c.mIn << " " << c.mOut;
        if (c.mError == TimeRangeError::kLabel) {
            EXPECT_EQ(read.mPoint, c.mPoint) << c.mIn << " " << c.mOut;
        }
        EXPECT_EQ(read.mRange, TimeRange()) << c.mIn;
        const std::string message = ReadTimeRangeErrorText(c.mIn, c.mOut, mode, read);
        EXPECT_NE(message.find(c.mMessageHas), std::string::npos) << message;
    }
    // The in point is read first: with both bad, the message is about the in point.
    const TimeRangeReadResult both = ReadTimeRange("x", "y", Mode("25"), 0, false);
    EXPECT_EQ(both.mPoint, RangePoint::kIn);
}

// A range off the labels of the mode is written as the frames it holds, and says so; a
// range of a day or more of wrapping labels does not read back.
TEST(Ranges, WritingWhatLabelsCannotShow) {
    const TimeMode pal = Mode("25");
    // [0, 1/3 s): frames 0 to 8 start in it (8 x 0.04 = 0.32 s), so the out label is frame 9.
    const TimeRange third = MakeTimeRange(TickTime(), TickTime::TicksToTime(kTicksPerSecond / 3)).mRange;
    const TimeRangeText text = WriteTimeRange(third, pal, 0);
    EXPECT_EQ(text.mIn, "00:00:00:00");
    EXPECT_EQ(text.mOut, "00:00:00:09");
    EXPECT_EQ(text.mDuration, "00:00:00:09");
    EXPECT_FALSE(text.mOnLabels);
    EXPECT_FALSE(text.mReadsBack);
    EXPECT_NE(TimeRangeTextNote(text, pal), "");
    // The same range in seconds is exact.
    const TimeRangeText seconds = WriteTimeRange(third, Mode("seconds"), 0);
    EXPECT_EQ(seconds.mOut, "1/3");
    EXPECT_TRUE(seconds.mReadsBack);
    EXPECT_EQ(TimeRangeTextNote(seconds, Mode("seconds")), "");

    // 25 hours: the duration has hours past 23, the out label wraps and reads back as 1 hour.
    const TimeRange hours25 = FramesRange(pal, 0, 25 * 3600 * 25);
    const TimeRangeText day = WriteTimeRange(hours25, pal, 0);
    EXPECT_EQ(day.mOut, "01:00:00:00");
    EXPECT_EQ(day.mDuration, "25:00:00:00");
    EXPECT_TRUE(day.mOnLabels);
    EXPECT_FALSE(day.mReadsBack);
    // A frame count does not wrap, so the same range reads back there.
    EXPECT_TRUE(WriteTimeRange(hours25, Mode("frames@25"), 0).mReadsBack);
}

// The next-day rule on times already read, as the value library holds it.
TEST(Ranges, NextDayOfTimesInTheValueLibrary) {
    const TimecodeFormat& pal = Mode("25").mFormat;
    const TickTime second(25, kFrameRate_VideoPAL);
    const TickTime day(86400 * 25, kFrameRate_VideoPAL);
    const TimeRangeResult wrapped = TimeRangeOfLabelTimes(day - second, second, pal);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped.mRange.Duration(), second + second);
    // Hours past 23, a format without labels (seconds) and a linear form: no next day.
    EXPECT_EQ(TimeRangeOfLabelTimes(second, TickTime(), pal.WithDays(TimecodeDays::kLinear)).mError,
              TimeRangeError::kNegativeDuration);
    EXPECT_EQ(TimeRangeOfLabelTimes(second, TickTime(), TimecodeFormat{}).mError, TimeRangeError::kNegativeDuration);
    EXPECT_EQ(TimeRangeOfLabelTimes(second, TickTime(), Mode("frames@25").mFormat).mError,
              TimeRangeError::kNegativeDuration);
    // The next day's out beyond 64-bit ticks.
    const TickTime max = TickTime::TicksToTime(INT64_MAX);
    EXPECT_EQ(TimeRangeOfLabelTimes(max, max - second, pal).mError, TimeRangeError::kFrameTooLarge);
}

}  // namespace
}  // namespace vemtari::conform
