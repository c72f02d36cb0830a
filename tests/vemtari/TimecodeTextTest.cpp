// Writing and reading timecode in any format of the table: every frame of a day at every
// rate, linear days and signs, what strict reading refuses and where, what lenient
// reading normalises, labels and frame numbers, caller buffers, and the day of labels the
// display modes' reader wraps into.
#include <vemtari/TimecodeFormat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ReportCapture.h"
#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Narrow;
using test::U16;

constexpr TimecodeReading kStrict = TimecodeReading::kStrict;
constexpr TimecodeReading kLenient = TimecodeReading::kLenient;

// The rows that count labels at a fixed production rate (milliseconds aside: a day of
// them is 86.4 million labels).
bool IsFixedRateTimecode(const TimecodeFormat& inRow) {
    return inRow.mForm == TimecodeForm::kTimecode && !inRow.CountsCallersRate() &&
           !IsTimeDisplayFormatAudio(inRow.mTimeDisplay);
}

std::vector<const TimecodeFormat*> FixedRateRows() {
    std::vector<const TimecodeFormat*> rows;
    for (const TimecodeFormat& row : TimecodeFormats())
        if (IsFixedRateTimecode(row)) rows.push_back(&row);
    return rows;
}

std::string Write(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags = 0) {
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(inTime, inFormat, inFlags, text, sizeof text);
    EXPECT_TRUE(written) << TimecodeErrorText(written.mError);
    return std::string(text, written.mSize);
}

TickTime FrameTime(std::int64_t inFrame, const TimecodeFormat& inFormat) {
    return TickTime::TicksToTime(inFrame * inFormat.mTicksPerFrame);
}

// A label counted up one by one: S labels to the second, and at the start of each minute
// not divisible by ten the labels 00 to D-1 skipped.
struct LabelCounter {
    std::uint64_t h = 0, m = 0, s = 0, f = 0;
    void Next(std::uint64_t inPerSecond, std::uint64_t inDropped) {
        if (++f < inPerSecond) return;
        f = 0;
        if (++s < 60) return;
        s = 0;
        if (++m == 60) {
            m = 0;
            ++h;
        }
        if (m % 10 != 0) f = inDropped;
    }
};

// Reads "hh?mm?ss?f..." written with no flags; false when the shape is not that.
bool FieldsOf(const std::string& inText, const TimecodeFormat& inFormat, LabelCounter& outLabel) {
    if (inText.size() != 9u + inFormat.mLastFieldWidth || inText[2] != inFormat.mSeparator ||
        inText[5] != inFormat.mSeparator || inText[8] != inFormat.mLastSeparator)
        return false;
    auto number = [&inText](std::size_t inBegin, std::size_t inEnd) {
        std::uint64_t value = 0;
        for (std::size_t i = inBegin; i < inEnd; ++i) value = value * 10 + static_cast<std::uint64_t>(inText[i] - '0');
        return value;
    };
    outLabel = {number(0, 2), number(3, 5), number(6, 8), number(9, inText.size())};
    return true;
}

// ---------------------------------------------------------------------------------------
// Every frame of a day
// ---------------------------------------------------------------------------------------

class EveryFrameOfADay : public testing::TestWithParam<const TimecodeFormat*> {};

// Every frame of a day of labels is written as the label counted up independently, reads
// back strictly as itself (8-bit text, and 16-bit text for every fifth frame), and its
// label (every seventh frame) maps back to it.
TEST_P(EveryFrameOfADay, WritesItsLabelAndReadsBack) {
    const TimecodeFormat& format = *GetParam();
    const std::int64_t day = format.LabelsPerDay();
    ASSERT_GT(day, 0);
    LabelCounter expected;
    int failures = 0;
    for (std::int64_t frame = 0; frame < day; ++frame) {
        const TickTime time = FrameTime(frame, format);
        const std::string text = Write(time, format);
        LabelCounter written;
        const bool sameLabel = FieldsOf(text, format, written) && written.h == expected.h && written.m == expected.m &&
                               written.s == expected.s && written.f == expected.f;
        const TimecodeReadResult read = ReadTimecode(text, format, kStrict);
        bool ok = sameLabel && read && read.mFrame == frame && read.mTime == time && read.mNormalizations == 0;
        if (frame % 5 == 0) {
            const UTF16String wide = FormatTimecode(time, format);
            const TimecodeReadResult readWide = ReadTimecode(orlisk::UTF16StringView(wide), format, kStrict);
            ok = ok && Narrow(wide) == text && readWide.mFrame == frame;
        }
        if (frame % 7 == 0) {
            const TimecodeLabel label = FrameToTimecodeLabel(frame, format);
            const TimecodeFrameResult back = TimecodeLabelToFrame(label, format);
            ok = ok && label.mHours == expected.h && label.mMinutes == expected.m && label.mSeconds == expected.s &&
                 label.mFrames == expected.f && back && back.mFrame == frame;
        }
        if (!ok && ++failures <= 10) {
            ADD_FAILURE() << format.mName << ": frame " << frame << " wrote \"" << text << "\", expected " << expected.h
                          << ":" << expected.m << ":" << expected.s << ":" << expected.f << ", read back frame "
                          << read.mFrame << " (" << TimecodeErrorText(read.mError) << ")";
        }
        expected.Next(format.mLabelsPerSecond, format.mDroppedLabels);
    }
    EXPECT_EQ(failures, 0);
    // The day of labels ends where the next day's first label begins, and wraps to it.
    EXPECT_EQ(expected.h, 24u);
    EXPECT_EQ(expected.m + expected.s + expected.f, 0u);
    const TimecodeReadResult nextDay = ReadTimecode(Write(FrameTime(day, format), format), format, kStrict);
    EXPECT_EQ(nextDay.mFrame, 0);
}

std::string RowName(const testing::TestParamInfo<const TimecodeFormat*>& inInfo) {
    std::string name(inInfo.param->mName);
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(FixedRates, EveryFrameOfADay, testing::ValuesIn(FixedRateRows()), RowName);

// ---------------------------------------------------------------------------------------
// Days and signs
// ---------------------------------------------------------------------------------------

// A linear format labels hours past 23 and a "-" before negative times, and reads its text
// back exactly over several days either side of zero, whatever the flags.
TEST(TimecodeDays, LinearRoundTripsOverSeveralDaysAndBeforeZero) {
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mForm != TimecodeForm::kTimecode || row.CountsCallersRate()) continue;
        const TimecodeFormat linear = row.WithDays(TimecodeDays::kLinear);
        const std::int64_t day = linear.LabelsPerDay();
        int failures = 0;
        for (std::int64_t frame = -3 * day - 7; frame <= 3 * day + 7; frame += 9973) {
            for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(kTimecodeFlag_ShowSign),
                                              static_cast<std::uint32_t>(kTimecodeFlag_NoLeadingZeros)}) {
                const std::string text = Write(FrameTime(frame, linear), linear, flags);
                const TimecodeReadResult read = ReadTimecode(text, linear, kStrict);
                if ((!read || read.mFrame != frame) && ++failures <= 5)
                    ADD_FAILURE() << row.mName << ": frame " << frame << " wrote \"" << text << "\", read "
                                  << read.mFrame << " (" << TimecodeErrorText(read.mError) << ")";
            }
        }
        EXPECT_EQ(failures, 0) << row.mName;
        // The label after the last of a day is hour 24.
        const TimecodeLabel label = FrameToTimecodeLabel(day, linear);
        EXPECT_EQ(label.mHours, 24u) << row.mName;
        EXPECT_EQ(label.mMinutes + label.mSeconds + label.mFrames, 0u) << row.mName;
    }

    const TimecodeFormat pal = FindTimecodeFormat("25")->WithDays(TimecodeDays::kLinear);
    const TimecodeFormat hfr = FindTimecodeFormat("119.88df")->WithDays(TimecodeDays::kLinear);
    struct Case {
        const TimecodeFormat* format;
        TickTime time;
        std::uint32_t flags;
        const char* text;
    };
    const Case cases[] = {
        {&pal, TickTime(100 * 3600.0), 0, "100:00:00:00"},
        {&pal, -TickTime(1.0), 0, "-00:00:01:00"},
        {&pal, -TickTime(1.0), kTimecodeFlag_ShowSign, "-00:00:01:00"},
        {&pal, TickTime(1.0), kTimecodeFlag_ShowSign, "+00:00:01:00"},
        {&pal, TickTime(0.01), kTimecodeFlag_ShowSign, "00:00:00:00"},  // the frame, not the time, is signed
        {&pal, -TickTime(0.01), 0, "00:00:00:00"},
        {&pal, kTime_Max, 0, "100:00:00:00"},
        {&pal, kTime_Min, 0, "-100:00:00:00"},
        {&hfr, FrameTime(431568 * 25, hfr), 0, "25;00;00;000"},
        {&hfr, -FrameTime(7200, hfr), 0, "-00;01;00;008"},
    };
    for (const Case& c : cases) EXPECT_EQ(Write(c.time, *c.format, c.flags), c.text) << c.text;
    // The largest frame count that fits still round-trips.
    const std::int64_t largest = INT64_MAX / pal.mTicksPerFrame;
    for (const std::int64_t frame : {largest, -largest}) {
        const TimecodeReadResult read = ReadTimecode(Write(FrameTime(frame, pal), pal), pal, kStrict);
        EXPECT_EQ(read.mFrame, frame);
    }
}

// A wrapping format writes a negative time as a label of the day before, and with the
// sign shown as the display modes do, which lenient reading brings back; strict reading
// refuses the minus.
TEST(TimecodeDays, WrappingFormatsAndSigns) {
    const TimecodeFormat& pal = *FindTimecodeFormat("25");
    EXPECT_EQ(Write(-FrameTime(1, pal), pal), "23:59:59:24");
    const std::string signedText = Write(-FrameTime(1, pal), pal, kTimecodeFlag_ShowSign);
    EXPECT_EQ(signedText, "-00:00:00:01");
    EXPECT_EQ(ReadTimecode(signedText, pal, kLenient).mFrame, -1);
    const TimecodeReadResult strict = ReadTimecode(signedText, pal, kStrict);
    EXPECT_EQ(strict.mError, TimecodeError::kUnexpectedSign);
    EXPECT_EQ(strict.mPosition, 0u);
    EXPECT_EQ(ReadTimecode("+00:00:00:01", pal, kStrict).mFrame, 1);
    // A wrapping format's label of a frame is the label of that frame of its day.
    const TimecodeLabel last = FrameToTimecodeLabel(-1, pal);
    EXPECT_EQ(last.mHours, 23u);
    EXPECT_EQ(last.mFrames, 24u);
    EXPECT_FALSE(last.mNegative);
    EXPECT_EQ(FrameToTimecodeLabel(pal.LabelsPerDay() * 5 + 3, pal).mFrames, 3u);
}

// Every row of the table, completed where it counts in the caller's rate (samples at
// 48000 Hz, frame counts and feet at 25 fps).
std::vector<TimecodeFormat> CompletedRows() {
    std::vector<TimecodeFormat> rows;
    for (const TimecodeFormat& row : TimecodeFormats())
        rows.push_back(AtRate(row, row.mForm == TimecodeForm::kTimecode ? kFrameRate_Audio48000 : kFrameRate_VideoPAL));
    return rows;
}

// The text of a label as a wrapping timecode format writes it without flags.
std::string LabelText(const TimecodeLabel& inLabel, const TimecodeFormat& inFormat) {
    char text[64];
    std::snprintf(text, sizeof text, "%02llu%c%02u%c%02u%c%0*llu", static_cast<unsigned long long>(inLabel.mHours),
                  inFormat.mSeparator, inLabel.mMinutes, inFormat.mSeparator, inLabel.mSeconds, inFormat.mLastSeparator,
                  inFormat.mLastFieldWidth, static_cast<unsigned long long>(inLabel.mFrames));
    return text;
}

// Every text a wrapping format writes reads back strictly as the frame it labels: its
// place in its day of labels, a label of the day before for a frame before zero, the label
// FrameToTimecodeLabel gives. With the sign shown the text is the display modes' signed
// magnitude, which lenient reading reads back. Frames around zero and around a day either
// side, at their start and halfway through (times truncate toward zero), in every row.
TEST(TimecodeDays, EveryLabelAWrappingFormatWritesReadsBackAsItsFrame) {
    for (const TimecodeFormat& format : CompletedRows()) {
        ASSERT_EQ(format.mDays, TimecodeDays::kWrap) << format.mName;
        const bool timecode = format.mForm == TimecodeForm::kTimecode;
        const std::int64_t day = timecode ? format.LabelsPerDay() : 0;
        const std::int64_t near = timecode ? std::min<std::int64_t>(3 * format.mLabelsPerSecond, 400) : 400;
        int failures = 0;
        const auto fail = [&failures, &format](std::int64_t inFrame, const std::string& inWhat) {
            if (++failures <= 10) ADD_FAILURE() << format.mName << ", frame " << inFrame << ": " << inWhat;
        };
        for (const std::int64_t centre : {-day, std::int64_t{0}, day}) {
            for (std::int64_t frame = centre - near; frame <= centre + near; ++frame) {
                const std::int64_t inDay = timecode ? (frame % day + day) % day : frame;
                const std::int64_t halfway = frame < 0 ? -format.mTicksPerFrame / 2 : format.mTicksPerFrame / 2;
                for (const std::int64_t offset : {std::int64_t{0}, halfway}) {
                    const TickTime time = TickTime::TicksToTime(frame * format.mTicksPerFrame + offset);
                    for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(kTimecodeFlag_NoLeadingZeros)}) {
                        const std::string text = Write(time, format, flags);
                        const TimecodeReadResult read = ReadTimecode(text, format, kStrict);
                        if (!read || read.mFrame != inDay || read.mNormalizations != 0)
                            fail(frame, "\"" + text + "\" reads as " + std::to_string(read.mFrame) + " (" +
                                            TimecodeErrorText(read.mError) + "), not " + std::to_string(inDay));
                    }
                    const std::string signedText = Write(time, format, kTimecodeFlag_ShowSign);
                    const TimecodeReadResult lenient = ReadTimecode(signedText, format, kLenient);
                    const std::int64_t signedFrame = timecode ? frame % day : frame;
                    if (!lenient || lenient.mFrame != signedFrame)
                        fail(frame, "\"" + signedText + "\" reads leniently as " + std::to_string(lenient.mFrame));
                }
                if (timecode &&
                    LabelText(FrameToTimecodeLabel(frame, format), format) != Write(FrameTime(frame, format), format))
                    fail(frame, "the text is not the label's");
            }
        }
        EXPECT_EQ(failures, 0) << format.mName;
    }

    // Where the display modes' text and the format's differ: before zero without a sign.
    struct Case {
        const char* format;
        std::int64_t frame;
        std::uint32_t flags;
        const char* text;
        const char* displayText;
    };
    const Case cases[] = {
        {"29.97df", -1, 0, "23;59;59;29", "23;00;00;01"},
        {"29.97df", -1, kTimecodeFlag_ShowSign, "-00;00;00;01", "-00;00;00;01"},
        {"29.97df", -1798, 0, "23;59;00;02", "23;00;59;28"},  // the last minute of the day: 1798 labels
        {"25", -25, 0, "23:59:59:00", "23:00:01:00"},
        {"25", -25, kTimecodeFlag_OmitHours, "59:59:00", "00:01:00"},
        {"25", -25, kTimecodeFlag_NoLeadingZeros, "23:59:59:0", "23:0:1:0"},
        {"25", -25 * 86400 - 1, 0, "23:59:59:24", "23:00:00:01"},
        {"25", 25 * 86400 + 1, 0, "00:00:00:01", "00:00:00:01"},
        {"ms", -1, 0, "23:59:59.999", "23:00:00.001"},
    };
    for (const Case& c : cases) {
        const TimecodeFormat& format = *FindTimecodeFormat(std::string_view(c.format));
        const TickTime time = FrameTime(c.frame, format);
        EXPECT_EQ(Write(time, format, c.flags), c.text) << c.format << " " << c.frame;
        EXPECT_EQ(Narrow(FormatTimecode(time, format, c.flags)), c.text) << c.format << " " << c.frame;
        EXPECT_EQ(Narrow(TimeToTimecode(time, format.GetFrameRate(), format.mTimeDisplay, c.flags)), c.displayText)
            << c.format << " " << c.frame;
    }
    // Less than a frame before zero is frame 0.
    EXPECT_EQ(Write(-test::Ticks(1), *FindTimecodeFormat("25")), "00:00:00:00");
}

// ---------------------------------------------------------------------------------------
// Strict reading
// ---------------------------------------------------------------------------------------

// Every label drop-frame leaves out, at every drop-frame rate of the table, in every hour:
// strict reading refuses it at its last field; lenient reading takes it to the minute's
// first frame (00) or the frames before it, as the display modes' reader does, and says so.
TEST(StrictReading, RefusesEveryDroppedLabel) {
    std::size_t rates = 0;
    for (const TimecodeFormat& format : TimecodeFormats()) {
        if (!format.IsDropFrame()) continue;
        ++rates;
        const std::uint64_t dropped = format.mDroppedLabels;
        int failures = 0;
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; ++m) {
                if (m % 10 == 0) continue;
                char first[300];
                std::snprintf(first, sizeof first, "%02d;%02d;00;%0*llu", h, m, format.mLastFieldWidth,
                              static_cast<unsigned long long>(dropped));
                const TimecodeReadResult minuteStart = ReadTimecode(first, format, kStrict);
                ASSERT_TRUE(minuteStart) << first;
                for (std::uint64_t f = 0; f < dropped; ++f) {
                    char text[300];
                    std::snprintf(text, sizeof text, "%02d:%02d:00:%0*llu", h, m, format.mLastFieldWidth,
                                  static_cast<unsigned long long>(f));
                    const TimecodeReadResult strict = ReadTimecode(text, format, kStrict);
                    const TimecodeReadResult lenient = ReadTimecode(text, format, kLenient);
                    const std::int64_t expected =
                        minuteStart.mFrame - (f == 0 ? 0 : static_cast<std::int64_t>(dropped - f));
                    const bool ok = strict.mError == TimecodeError::kDroppedLabel && strict.mPosition == 9 && lenient &&
                                    lenient.mFrame == expected &&
                                    lenient.mNormalizations == kTimecodeNormalized_DroppedLabel;
                    if (!ok && ++failures <= 5)
                        ADD_FAILURE() << format.mName << " \"" << text << "\": strict "
                                      << TimecodeErrorText(strict.mError) << " at " << strict.mPosition
                                      << ", lenient frame " << lenient.mFrame << " bits " << lenient.mNormalizations;
                }
            }
        }
        EXPECT_EQ(failures, 0) << format.mName;
    }
    EXPECT_EQ(rates, 3u) << "29.97, 59.94 and 119.88 drop-frame";
    // The display modes' reader reads the same frames for the same labels.
    test::ReportCapture capture;
    for (const TimeDisplay mode : {kTimeDisplay_2997DF, kTimeDisplay_5994DF}) {
        const TimecodeFormat& format = *FindTimecodeFormat(mode);
        for (const char* text : {"00;01;00;00", "00;01;00;01", "13;59;00;03", "23;01;00;02"}) {
            const TimecodeReadResult lenient = ReadTimecode(text, format, kLenient);
            EXPECT_EQ(lenient.mTime, TimecodeToTime(U16(text), format.GetFrameRate(), mode, 0)) << text;
        }
    }
    capture.Take();  // label 01 reports in the display modes' reader, never in the format's
}

// Every value out of range in every field of every fixed-rate format, and the other
// refusals, each at the first unit at fault.
TEST(StrictReading, RefusesFieldsOutOfRangeWhereTheyStand) {
    for (const TimecodeFormat* row : FixedRateRows()) {
        const TimecodeFormat& format = *row;
        const std::string zeros(format.mLastFieldWidth, '0');
        auto expect = [&format](const std::string& inText, TimecodeError inError, std::size_t inPosition) {
            const TimecodeReadResult read = ReadTimecode(inText, format, kStrict);
            EXPECT_EQ(read.mError, inError)
                << format.mName << " \"" << inText << "\": " << TimecodeErrorText(read.mError);
            EXPECT_EQ(read.mPosition, inPosition) << format.mName << " \"" << inText << "\"";
        };
        for (int value = 60; value < 100; ++value) {
            const std::string two = std::to_string(value);
            expect("00:" + two + ":00:" + zeros, TimecodeError::kFieldOutOfRange, 3);
            expect("00:00:" + two + ":" + zeros, TimecodeError::kFieldOutOfRange, 6);
        }
        for (int hours = 24; hours < 100; ++hours)
            expect(std::to_string(hours) + ":00:00:" + zeros, TimecodeError::kHoursOutOfRange, 0);
        std::uint64_t limit = 1;
        for (int i = 0; i < format.mLastFieldWidth; ++i) limit *= 10;
        for (std::uint64_t f = format.mLabelsPerSecond; f < limit; ++f) {
            std::string last = std::to_string(f);
            last.insert(0, format.mLastFieldWidth - last.size(), '0');
            expect("00:00:01:" + last, TimecodeError::kFieldOutOfRange, 9);
        }
        // The first fault in the text is the one reported.
        expect("24:60:60:" + zeros, TimecodeError::kHoursOutOfRange, 0);
        expect("00:60:60:" + zeros, TimecodeError::kFieldOutOfRange, 3);
        // The same hours are fine in the linear form.
        EXPECT_TRUE(ReadTimecode("24:00:00:" + zeros, format.WithDays(TimecodeDays::kLinear), kStrict));
    }

    const TimecodeFormat& pal = *FindTimecodeFormat("25");
    struct Case {
        const char* text;
        TimecodeError error;
        std::size_t position;
    };
    const Case cases[] = {
        {"", TimecodeError::kEmpty, 0},
        {"-", TimecodeError::kEmpty, 1},
        {"+:", TimecodeError::kEmpty, 2},
        {"-00:00:01:00", TimecodeError::kUnexpectedSign, 0},
        {"00:0-:01:00", TimecodeError::kUnexpectedSign, 4},
        {"00:00:01:00+", TimecodeError::kUnexpectedSign, 11},
        {"00:00:01:00x", TimecodeError::kUnexpectedCharacter, 11},
        {" 00:00:01:00", TimecodeError::kUnexpectedCharacter, 0},
        {"00:00\xc2\xb7"
         "01:00",
         TimecodeError::kUnexpectedCharacter, 5},
        {"00::01:00", TimecodeError::kUnexpectedCharacter, 3},
        {"1:2:3:4:5", TimecodeError::kTooManyFields, 7},
        {"99999999999999999999:00:00:00", TimecodeError::kTooLarge, 0},
        {"00:00:01:60", TimecodeError::kFieldOutOfRange, 9},
        {"0000160", TimecodeError::kFieldOutOfRange, 5},  // packed: 1 s and 60 frames
    };
    for (const Case& c : cases) {
        const TimecodeReadResult read = ReadTimecode(c.text, pal, kStrict);
        EXPECT_EQ(read.mError, c.error) << "\"" << c.text << "\": " << TimecodeErrorText(read.mError);
        EXPECT_EQ(read.mPosition, c.position) << "\"" << c.text << "\"";
    }
}

// Strictness is about values, not spelling: every spelling of a real label reads.
TEST(StrictReading, AcceptsEverySpellingOfARealLabel) {
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    const std::int64_t frame = 107892 + 1800;  // 01;01;00;02
    for (const char* text :
         {"01;01;00;02", "01:01:00:02", "01:01:00;02", "01.01.00.02", "1:1:0:2", "+01;01;00;02", "1010002"}) {
        const TimecodeReadResult read = ReadTimecode(text, df, kStrict);
        EXPECT_TRUE(read) << text << ": " << TimecodeErrorText(read.mError);
        EXPECT_EQ(read.mFrame, frame) << text;
    }
}

// Strict reading takes the whole label, as the format writes it: every field, or the
// packed digits of every field. A text that leaves fields out is refused where the first
// missing field would be (an empty field, a leading separator, else the end of the text);
// lenient reading reads it as the display modes' reader does, and says fields were missing.
TEST(StrictReading, TakesTheWholeLabel) {
    const TimecodeFormat& pal = *FindTimecodeFormat("25");
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    const TimecodeFormat samples = AtRate(*FindTimecodeFormat("samples"), kFrameRate_Audio48000);
    const TimecodeFormat feet = AtRate(*FindTimecodeFormat("feet35"), kFrameRate_Film24);
    const TimecodeFormat linear = pal.WithDays(TimecodeDays::kLinear);
    struct Case {
        const TimecodeFormat* format;
        const char* text;
        std::size_t position;  // of the missing field
        std::int64_t frame;    // read leniently
    };
    const Case cases[] = {
        {&pal, "01:00:00", 8, 25 * 60},  // minutes, seconds and frames
        {&pal, "00;00;00;", 9, 0},
        {&pal, "1:2:3:", 6, 25 * (3600 + 2 * 60 + 3)},
        {&pal, "01:02", 5, 27},
        {&pal, "12:", 3, 25 * 12},
        {&pal, "7", 1, 7},
        {&pal, "1234", 4, 25 * 12 + 34},
        {&pal, "000000", 6, 0},  // minutes, seconds and frames packed, no hours
        {&pal, ":12", 0, 12},
        {&pal, "+::12", 1, 12},
        {&linear, "-:12", 1, -12},
        {&linear, "-5:00", 5, -125},
        {&df, "01;00", 5, 30},
        {&df, "::12", 0, 12},
        {&samples, "010000000", 9, 48000 * 60},  // five digits of samples, then seconds and minutes
        {&feet, "5", 1, 5},
        {&feet, "-15", 3, -15},
        {&feet, "12+", 3, 12 * 16},
        {&feet, ":5", 0, 5},
        {&feet, "-+5", 1, -5},
    };
    for (const Case& c : cases) {
        const TimecodeReadResult strict = ReadTimecode(c.text, *c.format, kStrict);
        EXPECT_EQ(strict.mError, TimecodeError::kMissingField)
            << c.format->mName << " \"" << c.text << "\": " << TimecodeErrorText(strict.mError);
        EXPECT_EQ(strict.mPosition, c.position) << c.format->mName << " \"" << c.text << "\"";
        const TimecodeReadResult lenient = ReadTimecode(c.text, *c.format, kLenient);
        EXPECT_TRUE(lenient) << c.text;
        EXPECT_EQ(lenient.mFrame, c.frame) << c.format->mName << " \"" << c.text << "\"";
        EXPECT_TRUE((lenient.mNormalizations & kTimecodeNormalized_MissingField) != 0) << c.text;
        if (c.format->mTimeDisplay != kTimeDisplay_FromFrameRate && c.format->mDays == TimecodeDays::kWrap) {
            EXPECT_EQ(lenient.mTime, TimecodeToTime(U16(c.text), c.format->GetFrameRate(), c.format->mTimeDisplay, 0))
                << c.text;
        }
    }
    // The whole label, in any spelling, packed or not, reads strictly with nothing missing.
    for (const char* text : {"0000000", "1:0:0:0", "01:00:00:00", "1000000", "+01.00.00.00"}) {
        const TimecodeReadResult read = ReadTimecode(text, pal, kStrict);
        EXPECT_TRUE(read && read.mFrame == 25 * 3600 * (text[0] == '0' && text[1] == '0' ? 0 : 1)) << text;
    }
    EXPECT_EQ(ReadTimecode("0010000000", samples, kStrict).mFrame, 48000 * 60);
    for (const char* text : {"0+05", "005", "12+00", "1200"}) EXPECT_TRUE(ReadTimecode(text, feet, kStrict)) << text;
}

// ---------------------------------------------------------------------------------------
// Lenient reading
// ---------------------------------------------------------------------------------------

TEST(LenientReading, ReportsEachNormalisation) {
    const TimecodeFormat& pal = *FindTimecodeFormat("25");
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    const TimecodeFormat linear = pal.WithDays(TimecodeDays::kLinear);
    constexpr std::uint32_t kCarried = kTimecodeNormalized_CarriedField;
    constexpr std::uint32_t kDropped = kTimecodeNormalized_DroppedLabel;
    constexpr std::uint32_t kWrapped = kTimecodeNormalized_WrappedHours;
    struct Case {
        const TimecodeFormat* format;
        const char* text;
        std::int64_t frame;
        std::uint32_t normalizations;
    };
    const Case cases[] = {
        {&pal, "01:02:03:04", 25 * 3723 + 4, 0},
        {&pal, "00:00:00:25", 25, kCarried},
        {&pal, "00:00:60:00", 25 * 60, kCarried},
        {&pal, "00:60:00:00", 25 * 3600, kCarried},
        {&pal, ":250", 250, kCarried | kTimecodeNormalized_MissingField},
        {&pal, "24:00:00:00", 0, kWrapped},
        {&pal, "23:60:00:00", 0, kCarried | kWrapped},
        {&pal, "99:99:99:99", 25 * (4 * 3600 + 40 * 60 + 42) + 24, kCarried | kWrapped},
        {&pal, "-00:00:01:00", -25, 0},
        {&linear, "24:00:00:00", 25 * 86400, 0},
        {&linear, "23:60:00:00", 25 * 86400, kCarried},
        {&df, "00;01;00;00", 1800, kDropped},
        {&df, "00;01;00;01", 1799, kDropped},
        {&df, "00;00;59;30", 1800, kCarried | kDropped},
        {&df, "00;01;00;02", 1800, 0},
    };
    for (const Case& c : cases) {
        const TimecodeReadResult read = ReadTimecode(c.text, *c.format, kLenient);
        EXPECT_TRUE(read) << c.text << ": " << TimecodeErrorText(read.mError);
        EXPECT_EQ(read.mFrame, c.frame) << c.text;
        EXPECT_EQ(read.mNormalizations, c.normalizations) << c.text;
        EXPECT_EQ(read.mTime, FrameTime(c.frame, *c.format)) << c.text;
    }
}

// Lenient reading accepts exactly what the display modes' reader accepts, with the same
// time, in every display mode at its own rate (the caller's rate rows at whole rates).
TEST(LenientReading, ReadsAsTheDisplayModesReaderDoes) {
    test::ReportCapture capture;
    test::SplitMix random(0x1E41E47);
    constexpr char kAlphabet[] = "0123456789:;.+-0123456789::9";
    int compared = 0;
    int accepted = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate) continue;
        for (const FrameRate& callers : {kFrameRate_VideoPAL, kFrameRate_Audio48000, kFrameRate_Video1000}) {
            const FrameRate rate = row.CountsCallersRate() ? callers : row.GetFrameRate();
            const TimecodeFormat format = AtRate(row, rate);
            for (int i = 0; i < 4000; ++i) {
                std::string text;
                const std::uint64_t length = 1 + random.Below(14);
                for (std::uint64_t k = 0; k < length; ++k) text += kAlphabet[random.Below(sizeof kAlphabet - 1)];
                // A sign alone: zero feet in the display modes' reader, no time in the format's.
                if (row.mForm == TimecodeForm::kFeetFrames && (text == "-" || text == "+")) continue;
                const TickTime fixed = TimecodeToTime(U16(text.c_str()), rate, row.mTimeDisplay, 0);
                const TimecodeReadResult lenient = ReadTimecode(text, format, kLenient);
                ++compared;
                if (fixed == kTime_Invalid) {
                    EXPECT_FALSE(lenient) << row.mName << " \"" << text << "\" read " << lenient.mFrame;
                } else {
                    ++accepted;
                    EXPECT_TRUE(lenient && lenient.mTime == fixed)
                        << row.mName << " \"" << text << "\": " << TimecodeErrorText(lenient.mError) << ", "
                        << lenient.mTime.GetTicks() << " ticks, not " << fixed.GetTicks();
                }
            }
        }
    }
    EXPECT_GT(accepted, compared / 4) << "the texts reach the readings, not only the refusals";
    capture.Take();
}

// Texts near real labels: a written label with up to three units changed, dropped or
// added, from the units timecode is made of.
std::string MutatedLabel(test::SplitMix& ioRandom, std::string inText) {
    constexpr char kUnits[] = "0123456789:;.+-0123456789:9";
    const std::uint64_t changes = ioRandom.Below(4);
    for (std::uint64_t i = 0; i < changes; ++i) {
        const std::size_t at = inText.empty() ? 0 : ioRandom.Below(inText.size());
        const char unit = kUnits[ioRandom.Below(sizeof kUnits - 1)];
        switch (ioRandom.Below(3)) {
            case 0:
                if (!inText.empty()) inText[at] = unit;
                break;
            case 1:
                if (!inText.empty()) inText.erase(at, 1);
                break;
            default: inText.insert(at, 1, unit); break;
        }
    }
    return inText;
}

// Lenient reading gives TimecodeToTime's time, and accepts what it accepts, in every
// display mode at the format's own rate: the rows of the caller's rate completed at whole
// rates and at rates that are not (12.5, 29.97 and 23.976 samples a second, 26853.1468...
// at 9459450 ticks, 1.5 a second), over written labels, labels changed a little, packed
// digits and random texts.
TEST(LenientReading, GivesTheDisplayModesReadersTime) {
    test::ReportCapture capture;
    test::SplitMix random(0x7E417);
    const FrameRate callersRates[] = {kFrameRate_VideoPAL,        kFrameRate_Audio48000, kFrameRate_Audio44100,
                                      kFrameRate_Video12_5,       kFrameRate_VideoNTSC,  kFrameRate_23976,
                                      FrameRate::Create(9459450), FrameRate(1.5),        kFrameRate_Video1000};
    constexpr char kAlphabet[] = "0123456789:;.+-0123456789::9";
    int compared = 0;
    int accepted = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate) continue;
        for (const FrameRate& callers : callersRates) {
            if (!row.CountsCallersRate() && &callers != callersRates) continue;  // one rate of its own
            const FrameRate rate = row.CountsCallersRate() ? callers : row.GetFrameRate();
            const TimecodeFormat format = AtRate(row, rate);
            ASSERT_FALSE(format.CountsCallersRate()) << row.mName;
            int failures = 0;
            for (int i = 0; i < 6000; ++i) {
                std::string text;
                if (i % 3 == 2) {
                    const std::uint64_t length = 1 + random.Below(14);
                    for (std::uint64_t k = 0; k < length; ++k) text += kAlphabet[random.Below(sizeof kAlphabet - 1)];
                } else {
                    const auto frame = static_cast<std::int64_t>(random.Below(4 * 86400 * 1000)) - 86400 * 1000;
                    text = Write(TickTime(frame, rate), format, random.Below(2) != 0 ? kTimecodeFlag_ShowSign : 0u);
                    if (i % 3 == 1) text = MutatedLabel(random, text);
                }
                // A sign alone: zero feet in the display modes' reader, no time in the format's.
                if (text.empty() || (row.mForm == TimecodeForm::kFeetFrames && (text == "-" || text == "+"))) continue;
                const TickTime fixed = TimecodeToTime(U16(text.c_str()), rate, row.mTimeDisplay, 0);
                const TimecodeReadResult lenient = ReadTimecode(text, format, kLenient);
                ++compared;
                const bool same = fixed == kTime_Invalid ? !lenient : lenient && lenient.mTime == fixed;
                accepted += fixed != kTime_Invalid ? 1 : 0;
                if (!same && ++failures <= 5)
                    ADD_FAILURE() << row.mName << " at " << rate.GetTicksPerFrame() << " ticks, \"" << text
                                  << "\": " << TimecodeErrorText(lenient.mError) << ", " << lenient.mTime.GetTicks()
                                  << " ticks, not " << fixed.GetTicks();
            }
            EXPECT_EQ(failures, 0) << row.mName << " at " << rate.GetTicksPerFrame() << " ticks";
        }
    }
    EXPECT_GT(accepted, compared / 2) << "the texts reach the readings, not only the refusals";
    // The example of a rate that is not whole: 88 s and 88 samples at 9459450 ticks a sample.
    const TimecodeFormat odd = AtRate(*FindTimecodeFormat("samples"), FrameRate::Create(9459450));
    EXPECT_EQ(ReadTimecode("88.88", odd, kLenient).mTime.GetTicks(), 22354231699800);
    // There the format's labels count whole samples a second and lenient reading clock
    // seconds, and says so; at a whole rate the two are one.
    const TimecodeFormat slow = AtRate(*FindTimecodeFormat("samples"), kFrameRate_Video12_5);
    EXPECT_EQ(ReadTimecode("00:00:02:01", slow, kStrict).mFrame, 25);
    const TimecodeReadResult clock = ReadTimecode("00:00:02:01", slow, kLenient);
    EXPECT_EQ(clock.mFrame, 26);
    EXPECT_EQ(clock.mNormalizations, kTimecodeNormalized_ClockSeconds);
    EXPECT_EQ(Write(TickTime(26, kFrameRate_Video12_5), slow), "00:00:02:02");
    EXPECT_EQ(ReadTimecode("00:00:00:11", slow, kLenient).mNormalizations, 0u);
    const TimecodeFormat whole = AtRate(*FindTimecodeFormat("samples"), kFrameRate_Audio48000);
    EXPECT_EQ(ReadTimecode("23:59:59:47999", whole, kLenient).mNormalizations, 0u);
    capture.Take();
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// For the display modes' rows the text is TimeToTimecode's, whatever the flags, for times
// from zero on and with ShowSign; a timecode time before zero without it is the label of
// its frame in the day before, which TimeToTimecode writes for that frame.
TEST(WriteTimecode, DisplayModesWriteTheDisplayModesText) {
    test::ReportCapture capture;
    test::SplitMix random(0x3017E);
    int failures = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate) continue;
        for (const FrameRate& callers : {kFrameRate_VideoPAL, kFrameRate_Audio48000, kFrameRate_Audio192000,
                                         kFrameRate_Video12_5, FrameRate(0.5)}) {
            const TimecodeFormat format = AtRate(row, callers);
            if (format.CountsCallersRate()) continue;  // samples below one a second have no format
            for (int i = 0; i < 2000; ++i) {
                const std::int64_t ticks =
                    i < 4 ? std::array<std::int64_t, 4>{0, INT64_MAX, INT64_MIN, -1}[static_cast<std::size_t>(i)]
                          : static_cast<std::int64_t>(random.Next()) >> random.Below(40);
                const TickTime time = TickTime::TicksToTime(ticks);
                const auto flags = static_cast<std::uint32_t>(random.Below(8));
                TickTime shown = time;
                const std::int64_t day = format.LabelsPerDay();
                if (format.mForm == TimecodeForm::kTimecode && time < kTime_Zero &&
                    (flags & kTimecodeFlag_ShowSign) == 0) {
                    const std::int64_t frame = ticks / format.mTicksPerFrame;  // toward zero
                    shown = FrameTime((frame % day + day) % day, format);
                }
                const std::string expected = Narrow(TimeToTimecode(shown, callers, row.mTimeDisplay, flags));
                const std::string written = Write(time, format, flags);
                if (written != expected && ++failures <= 10)
                    ADD_FAILURE() << row.mName << " at " << callers.GetTicksPerFrame() << " ticks, " << ticks
                                  << " ticks, flags " << flags << ": \"" << written << "\", not \"" << expected << "\"";
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(WriteTimecode, CallersBuffersAndFormatsWithoutARate) {
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    const TickTime time = FrameTime(1800, df);
    char narrow[11];
    orlisk::UTF16Char wide[11];
    const TimecodeWriteResult fits = WriteTimecode(time, df, 0, narrow, sizeof narrow);
    ASSERT_TRUE(fits);
    EXPECT_EQ(std::string(narrow, fits.mSize), "00;01;00;02");
    const TimecodeWriteResult fitsWide = WriteTimecode(time, df, 0, wide, 11);
    ASSERT_TRUE(fitsWide);
    EXPECT_EQ(UTF16String(wide, fitsWide.mSize), U16("00;01;00;02"));
    const TimecodeWriteResult small = WriteTimecode(time, df, 0, narrow, 10);
    EXPECT_EQ(small.mError, TimecodeError::kBufferTooSmall);
    EXPECT_EQ(small.mSize, 0u);
    EXPECT_EQ(WriteTimecode(time, df, 0, wide, 0).mError, TimecodeError::kBufferTooSmall);

    // Rows of the caller's rate write and read once completed with one.
    for (const char* name : {"frames", "feet16", "feet35", "samples"}) {
        const TimecodeFormat& row = *FindTimecodeFormat(std::string_view(name));
        EXPECT_EQ(WriteTimecode(time, row, 0, narrow, sizeof narrow).mError, TimecodeError::kNoRate) << name;
        EXPECT_EQ(ReadTimecode("1", row).mError, TimecodeError::kNoRate) << name;
        EXPECT_TRUE(FormatTimecode(time, row).empty()) << name;
        const TimecodeFormat completed = AtRate(row, kFrameRate_Film24);
        const TimecodeReadResult read = ReadTimecode(Write(TickTime(100.0), completed), completed);
        EXPECT_EQ(read.mFrame, 2400) << name;
        EXPECT_EQ(AtRate(row, kFrameRate_Zero).mTicksPerFrame, kTimecodeCallersRate) << name;
    }
    EXPECT_EQ(Write(TickTime(17.0 / 24), AtRate(*FindTimecodeFormat("feet35"), kFrameRate_Film24)), "1+01");
    EXPECT_EQ(Write(-TickTime(1.0), AtRate(*FindTimecodeFormat("frames"), kFrameRate_VideoPAL)), "-25");
}

// Samples below one a second would have no labels: AtRate leaves the row uncompleted, and
// a samples format built by hand at such a rate is refused; labels of either are the zero
// label, never a negative one, and read back as no frame.
TEST(WriteTimecode, SamplesBelowOneASecondHaveNoFormat) {
    const TimecodeFormat& samples = *FindTimecodeFormat("samples");
    TimecodeFormat byHand = AtRate(samples, kFrameRate_Audio48000);
    byHand.mTicksPerFrame = FrameRate(0.5).GetTicksPerFrame();
    byHand.mLabelsPerSecond = 0;
    for (const FrameRate& slow : {FrameRate(0.5), FrameRate(0.999), FrameRate::Create(kTicksPerSecond + 1)}) {
        const TimecodeFormat format = AtRate(samples, slow);
        EXPECT_TRUE(format.CountsCallersRate()) << slow.GetTicksPerFrame();
        EXPECT_EQ(format.mLabelsPerSecond, 0u);
        char text[kTimecodeTextCapacity];
        EXPECT_EQ(WriteTimecode(-FrameTime(5, byHand), format, 0, text, sizeof text).mError, TimecodeError::kNoRate);
        EXPECT_EQ(ReadTimecode("23:59:59:5", format).mError, TimecodeError::kNoRate);
    }
    EXPECT_EQ(AtRate(samples, FrameRate(1.0)).mLabelsPerSecond, 1u);  // one a second is a format
    char text[kTimecodeTextCapacity];
    EXPECT_EQ(WriteTimecode(-FrameTime(5, byHand), byHand, 0, text, sizeof text).mError, TimecodeError::kInvalidFormat);
    for (const TimecodeReading reading : {kStrict, kLenient})
        EXPECT_EQ(ReadTimecode("23:59:59:5", byHand, reading).mError, TimecodeError::kInvalidFormat);
    for (const TimecodeFormat* format : {&samples, static_cast<const TimecodeFormat*>(&byHand)}) {
        for (const std::int64_t frame : {std::int64_t{-5}, std::int64_t{5}, INT64_MIN, INT64_MAX}) {
            const TimecodeLabel label = FrameToTimecodeLabel(frame, *format);
            EXPECT_FALSE(label.mNegative) << frame;
            EXPECT_EQ(label.mHours + label.mMinutes + label.mSeconds + label.mFrames, 0u) << frame;
        }
        EXPECT_EQ(TimecodeLabelToFrame({23, 59, 59, 5, false}, *format).mError, TimecodeError::kInvalidFormat);
    }
    const TimecodeFormat linear = byHand.WithDays(TimecodeDays::kLinear);
    EXPECT_FALSE(FrameToTimecodeLabel(-5, linear).mNegative);
    EXPECT_EQ(ReadTimecode("-00:00:00:5", linear, kLenient).mError, TimecodeError::kInvalidFormat);
}

// Formats built by hand whose fields contradict each other are refused, never trusted.
TEST(WriteTimecode, FormatsThatContradictThemselves) {
    TimecodeFormat wide = *FindTimecodeFormat("25");
    wide.mLastFieldWidth = 200;
    TimecodeFormat drop = *FindTimecodeFormat("29.97df");
    drop.mLabelsPerSecond = 2;
    TimecodeFormat foot = AtRate(*FindTimecodeFormat("feet35"), kFrameRate_Film24);
    foot.mFramesPerFoot = 0;
    TimecodeFormat form = *FindTimecodeFormat("25");
    form.mForm = static_cast<TimecodeForm>(9);
    TimecodeFormat negative = *FindTimecodeFormat("25");
    negative.mTicksPerFrame = -1;
    for (const TimecodeFormat* format : {&wide, &drop, &foot, &form, &negative}) {
        char text[kTimecodeTextCapacity];
        EXPECT_FALSE(WriteTimecode(TickTime(1.0), *format, 0, text, sizeof text));
        EXPECT_FALSE(ReadTimecode("00:00:01:00", *format));
        // Labels need no rate; contradictions they refuse.
        if (format != &negative) {
            EXPECT_FALSE(TimecodeLabelToFrame({0, 0, 1, 0, false}, *format));
        }
        (void)FrameToTimecodeLabel(12345, *format);
    }
}

// A separator outside ASCII would be a UTF-8 byte in 8-bit text and that byte widened in
// 16-bit text, and no reader reads it: such a format is refused in both directions, in
// every form; an ASCII separator the reader does not know is still written, alike in both.
TEST(WriteTimecode, RefusesSeparatorsOutsideASCII) {
    const TimecodeFormat feet = AtRate(*FindTimecodeFormat("feet35"), kFrameRate_Film24);
    const TimecodeFormat frames = AtRate(*FindTimecodeFormat("frames"), kFrameRate_Film24);
    for (const TimecodeFormat* row : {FindTimecodeFormat("25"), FindTimecodeFormat("29.97df"), &feet, &frames}) {
        for (const char separator : {'\x80', '\xc2', '\xff'}) {
            for (const bool last : {false, true}) {
                TimecodeFormat format = *row;
                (last ? format.mLastSeparator : format.mSeparator) = separator;
                char narrow[kTimecodeTextCapacity];
                orlisk::UTF16Char wide[kTimecodeTextCapacity];
                for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(kTimecodeFlag_ShowSign)}) {
                    EXPECT_EQ(WriteTimecode(TickTime(1.0), format, flags, narrow, sizeof narrow).mError,
                              TimecodeError::kNonAsciiSeparator)
                        << row->mName;
                    EXPECT_EQ(WriteTimecode(-TickTime(1.0), format, flags, wide, kTimecodeTextCapacity).mError,
                              TimecodeError::kNonAsciiSeparator)
                        << row->mName;
                }
                EXPECT_TRUE(FormatTimecode(TickTime(1.0), format).empty()) << row->mName;
                std::string text = "00:00:01:00";
                text[last ? 8 : 2] = separator;
                for (const TimecodeReading reading : {kStrict, kLenient}) {
                    const TimecodeReadResult read = ReadTimecode(text, format, reading);
                    EXPECT_EQ(read.mError, TimecodeError::kNonAsciiSeparator) << row->mName;
                    EXPECT_EQ(read.mPosition, 0u);
                }
                // Labels have no separators.
                EXPECT_TRUE(TimecodeLabelToFrame(FrameToTimecodeLabel(100, format), format)) << row->mName;
            }
        }
    }
    TimecodeFormat slash = *FindTimecodeFormat("25");
    slash.mSeparator = '/';
    char narrow[kTimecodeTextCapacity];
    orlisk::UTF16Char wide[kTimecodeTextCapacity];
    const TimecodeWriteResult a = WriteTimecode(TickTime(1.0), slash, 0, narrow, sizeof narrow);
    const TimecodeWriteResult b = WriteTimecode(TickTime(1.0), slash, 0, wide, kTimecodeTextCapacity);
    ASSERT_TRUE(a && b && a.mSize == b.mSize);
    EXPECT_EQ(std::string(narrow, a.mSize), "00/00/01:00");
    EXPECT_EQ(UTF16String(wide, b.mSize), U16("00/00/01:00"));
    EXPECT_STRNE(TimecodeErrorText(TimecodeError::kNonAsciiSeparator),
                 TimecodeErrorText(TimecodeError::kInvalidFormat));
}

// ---------------------------------------------------------------------------------------
// Labels and frame numbers
// ---------------------------------------------------------------------------------------

TEST(TimecodeLabel, RefusesLabelsTheFormatNeverShows) {
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    const TimecodeFormat linear = df.WithDays(TimecodeDays::kLinear);
    struct Case {
        const TimecodeFormat* format;
        TimecodeLabel label;
        TimecodeError error;
        std::int64_t frame;
    };
    const Case cases[] = {
        {&df, {0, 1, 0, 2, false}, TimecodeError::kNone, 1800},
        {&df, {0, 1, 0, 1, false}, TimecodeError::kDroppedLabel, 0},
        {&df, {0, 10, 0, 0, false}, TimecodeError::kNone, 17982},
        {&df, {24, 0, 0, 0, false}, TimecodeError::kHoursOutOfRange, 0},
        {&df, {0, 0, 1, 0, true}, TimecodeError::kUnexpectedSign, 0},
        {&df, {0, 60, 0, 0, false}, TimecodeError::kFieldOutOfRange, 0},
        {&df, {0, 0, 60, 0, false}, TimecodeError::kFieldOutOfRange, 0},
        {&df, {0, 0, 0, 30, false}, TimecodeError::kFieldOutOfRange, 0},
        {&linear, {24, 0, 0, 0, false}, TimecodeError::kNone, 24 * 107892},
        {&linear, {0, 0, 1, 0, true}, TimecodeError::kNone, -30},
        {&linear, {UINT64_MAX / 2, 0, 0, 0, false}, TimecodeError::kTooLarge, 0},
    };
    for (const Case& c : cases) {
        const TimecodeFrameResult result = TimecodeLabelToFrame(c.label, *c.format);
        EXPECT_EQ(result.mError, c.error)
            << c.label.mHours << ":" << c.label.mMinutes << ":" << c.label.mSeconds << ":" << c.label.mFrames;
        if (result) {
            EXPECT_EQ(result.mFrame, c.frame);
        }
    }
    const TimecodeLabel before = FrameToTimecodeLabel(-30, linear);
    EXPECT_TRUE(before.mNegative);
    EXPECT_EQ(before.mSeconds, 1u);
}

// ---------------------------------------------------------------------------------------
// The display modes' reader wraps into the mode's day of labels
// ---------------------------------------------------------------------------------------

// Every frame of the last minute of the day of labels, in every display mode that writes
// timecode, reads back as itself (at 23.976 and the NTSC non-drop modes a day of labels
// lasts 86486.4 s, longer than 24 hours).
TEST(TimecodeToTime, TheLastMinuteOfTheDayReadsBackInEveryMode) {
    test::ReportCapture capture;
    int checked = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (row.mTimeDisplay == kTimeDisplay_FromFrameRate || row.mForm != TimecodeForm::kTimecode) continue;
        const FrameRate rate = row.CountsCallersRate() ? kFrameRate_Audio8000 : row.GetFrameRate();
        const TimecodeFormat format = AtRate(row, rate);
        const std::int64_t day = format.LabelsPerDay();
        int failures = 0;
        for (std::int64_t frame = day - 60 * format.mLabelsPerSecond; frame < day; ++frame) {
            const TickTime time = FrameTime(frame, format);
            const UTF16String text = TimeToTimecode(time, rate, row.mTimeDisplay, 0);
            const TickTime read = TimecodeToTime(text, rate, row.mTimeDisplay, 0);
            ++checked;
            if (read != time && ++failures <= 3)
                ADD_FAILURE() << row.mName << ": frame " << frame << " \"" << Narrow(text) << "\" read frame "
                              << read.ToFrame64(rate);
        }
        EXPECT_EQ(failures, 0) << row.mName;
    }
    EXPECT_GT(checked, 60 * 1000);
    const FrameRate& ntsc = kFrameRate_VideoNTSC;
    EXPECT_EQ(TimecodeToTime(U16("23:58:36:16"), kFrameRate_23976, kTimeDisplay_23976, 0),
              TickTime(2071600, kFrameRate_23976));
    EXPECT_EQ(TimecodeToTime(U16("23:59:59:29"), ntsc, kTimeDisplay_2997NDF, 0), TickTime(2591999, ntsc));
    EXPECT_EQ(TimecodeToTime(U16("23:59:59:59"), kFrameRate_VideoNTSC_HD, kTimeDisplay_5994NDF, 0),
              TickTime(5183999, kFrameRate_VideoNTSC_HD));
    EXPECT_EQ(capture.Count(), 0u);
}

// ---------------------------------------------------------------------------------------
// A row's own code and the general code
// ---------------------------------------------------------------------------------------

// Each fixed-rate row of the table is written and read by code of its own, which takes
// its plain labels (no flags, hh:mm:ss and the row's width of last field) by a short path.
// The same format with a separator that no row has is written and read by the general
// code instead; both must give the same text (the separator aside), and the same result
// for any text, over many times and texts near real labels.
TEST(FixedRateRows, TheirOwnCodeAgreesWithTheGeneralCode) {
    for (const TimecodeFormat& row : TimecodeFormats()) ASSERT_NE(row.mSeparator, '.') << row.mName;
    const std::string alphabet = "0123456789:;.+-x ";
    test::SplitMix random(1312);
    for (const TimecodeFormat& table : TimecodeFormats()) {
        if (table.mForm != TimecodeForm::kTimecode || table.CountsCallersRate()) continue;
        for (const TimecodeDays days : {TimecodeDays::kWrap, TimecodeDays::kLinear}) {
            const TimecodeFormat row = table.WithDays(days);
            TimecodeFormat general = row;
            general.mSeparator = '.';
            const std::int64_t day = row.LabelsPerDay();
            const auto perSecond = static_cast<std::int64_t>(row.mLabelsPerSecond);
            std::vector<std::int64_t> frames;
            for (std::int64_t frame = -2 * perSecond; frame < 2 * perSecond; ++frame) {
                frames.push_back(frame);
                frames.push_back(day + frame);
            }
            for (int i = 0; i < 20000; ++i)
                frames.push_back(static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(5 * day))) -
                                 2 * day);
            int failures = 0;
            const auto fail = [&failures, &row](const std::string& inWhat) {
                if (++failures <= 10) ADD_FAILURE() << row.mName << ": " << inWhat;
            };
            const auto sameRead = [](const TimecodeReadResult& inA, const TimecodeReadResult& inB) {
                return inA.mTime == inB.mTime && inA.mFrame == inB.mFrame && inA.mError == inB.mError &&
                       inA.mPosition == inB.mPosition && inA.mNormalizations == inB.mNormalizations;
            };
            for (const std::int64_t frame : frames) {
                // Times at a frame's start and inside it, which truncate to it.
                for (const std::int64_t offset : {std::int64_t{0}, row.mTicksPerFrame / 2}) {
                    const TickTime time = TickTime::TicksToTime(frame * row.mTicksPerFrame + offset);
                    const std::string text = Write(time, row);
                    std::string generalText = Write(time, general);
                    if (generalText.size() > 6 && text.size() == generalText.size())
                        for (std::size_t i = 0; i < text.size(); ++i)
                            if (generalText[i] == '.' && text[i] == row.mSeparator) generalText[i] = text[i];
                    const UTF16String wide = FormatTimecode(time, row);
                    if (text != generalText || Narrow(wide) != text)
                        fail("frame " + std::to_string(frame) + " writes \"" + text + "\", the general code \"" +
                             generalText + "\"");
                    // Before zero the display modes count the hours back, the format the day.
                    if (row.mTimeDisplay != kTimeDisplay_FromFrameRate && days == TimecodeDays::kWrap &&
                        time >= kTime_Zero && TimeToTimecode(time, row.GetFrameRate(), row.mTimeDisplay, 0) != wide)
                        fail("TimeToTimecode differs at frame " + std::to_string(frame));
                }
            }
            // Real labels, and labels with one unit changed: fields out of range, dropped
            // labels, other separators, signs and units that are no part of timecode.
            for (std::size_t i = 0; i < frames.size(); i += 2) {
                std::string text = Write(FrameTime(frames[i], row), row);
                for (int variant = 0; variant < 4; ++variant) {
                    if (variant > 0) text[random.Below(text.size())] = alphabet[random.Below(alphabet.size())];
                    const UTF16String wide = U16(text.c_str());
                    for (const TimecodeReading reading : {kStrict, kLenient}) {
                        const TimecodeReadResult own = ReadTimecode(text, row, reading);
                        const TimecodeReadResult ownWide = ReadTimecode(orlisk::UTF16StringView(wide), row, reading);
                        const TimecodeReadResult theirs = ReadTimecode(text, general, reading);
                        if (!sameRead(own, theirs) || !sameRead(ownWide, theirs))
                            fail("\"" + text + "\" reads as frame " + std::to_string(own.mFrame) + " (" +
                                 std::string(TimecodeErrorText(own.mError)) + "), the general code frame " +
                                 std::to_string(theirs.mFrame) + " (" + TimecodeErrorText(theirs.mError) + ")");
                    }
                    // The display modes' reader reads every real label as strict reading does.
                    const TimecodeReadResult strict = ReadTimecode(text, general, kStrict);
                    if (row.mTimeDisplay != kTimeDisplay_FromFrameRate && days == TimecodeDays::kWrap && strict &&
                        TimecodeToTime(wide, row.GetFrameRate(), row.mTimeDisplay, 0) != strict.mTime)
                        fail("TimecodeToTime differs at \"" + text + "\"");
                }
            }
            EXPECT_EQ(failures, 0) << row.mName;
        }
    }
}

// Row i carries its index, and so does every copy of it; the index only chooses the code
// that writes and reads a format, never what it writes or reads: a copy of every row
// with each other index (or none, or one past the table) gives the same texts and reads.
TEST(FixedRateRows, TheRowIndexAFormatCarriesOnlyChoosesItsCode) {
    const TimecodeFormatList rows = TimecodeFormats();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TimecodeFormat& row = rows.begin()[i];
        EXPECT_EQ(row.mRow, i) << row.mName;
        EXPECT_EQ(row.WithDays(TimecodeDays::kLinear).mRow, i) << row.mName;
        EXPECT_EQ(AtRate(row, kFrameRate_Audio48000).mRow, i) << row.mName;
    }
    EXPECT_EQ(TimecodeFormatForRate(kFrameRate_VideoNTSC, true).mFormat.mRow, FindTimecodeFormat("29.97df")->mRow);
    EXPECT_EQ(TimecodeFormatForRate(FrameRate::Create(kTicksPerSecond / 240), false).mFormat.mRow, kTimecodeNoRow);
    EXPECT_EQ(TimecodeFormat{}.mRow, kTimecodeNoRow);

    const std::string texts[] = {"01:02:03:04", "23;59;59;29", "1:2:3", "99:99:99:99", "-00:00:01:00", "00;01;00;01",
                                 "0000000",     "x",           "",      "::12"};
    const auto sameRead = [](const TimecodeReadResult& inA, const TimecodeReadResult& inB) {
        return inA.mTime == inB.mTime && inA.mFrame == inB.mFrame && inA.mError == inB.mError &&
               inA.mPosition == inB.mPosition && inA.mNormalizations == inB.mNormalizations;
    };
    std::vector<std::uint8_t> indices{kTimecodeNoRow, static_cast<std::uint8_t>(rows.size()), 200};
    for (std::size_t i = 0; i < rows.size(); ++i) indices.push_back(static_cast<std::uint8_t>(i));
    for (const TimecodeFormat& table : rows) {
        for (const TimecodeDays days : {TimecodeDays::kWrap, TimecodeDays::kLinear}) {
            const TimecodeFormat row = AtRate(table, kFrameRate_Film24).WithDays(days);
            for (const std::uint8_t index : indices) {
                TimecodeFormat other = row;
                other.mRow = index;
                int failures = 0;
                for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1799}, std::int64_t{-1},
                                                 std::int64_t{123456789}, -std::int64_t{987654}}) {
                    for (std::uint32_t flags = 0; flags < 8; ++flags) {
                        const TickTime time = TickTime::TicksToTime(frame * row.mTicksPerFrame + 1);
                        char a[kTimecodeTextCapacity], b[kTimecodeTextCapacity];
                        const TimecodeWriteResult wa = WriteTimecode(time, row, flags, a, sizeof a);
                        const TimecodeWriteResult wb = WriteTimecode(time, other, flags, b, sizeof b);
                        const TimecodeWriteResult small = WriteTimecode(time, other, flags, b, 5);
                        const TimecodeWriteResult smallRow = WriteTimecode(time, row, flags, a, 5);
                        if (std::string(a, wa.mSize) != std::string(b, wb.mSize) || wa.mError != wb.mError ||
                            small.mError != smallRow.mError ||
                            FormatTimecode(time, row, flags) != FormatTimecode(time, other, flags))
                            ++failures;
                    }
                }
                for (const std::string& text : texts)
                    for (const TimecodeReading reading : {kStrict, kLenient})
                        if (!sameRead(ReadTimecode(text, row, reading), ReadTimecode(text, other, reading)) ||
                            !sameRead(ReadTimecode(orlisk::UTF16StringView(U16(text.c_str())), row, reading),
                                      ReadTimecode(text, other, reading)))
                            ++failures;
                EXPECT_EQ(failures, 0) << row.mName << " as row " << int{index};
            }
        }
    }
}

}  // namespace
}  // namespace vemtari
