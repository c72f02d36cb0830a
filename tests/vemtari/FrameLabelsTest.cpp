// Labels of consecutive frames: byte for byte what the single-label writer gives for each
// frame's start, for every label of a day of every format of the table (and, for the
// formats of many labels a second, windows around every minute of the day), written in one
// call or in chunks of any size, with the refusals at the edges of 64-bit ticks.
#include <vemtari/TimeRange.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vemtari/TimeText.h>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A row of the table, completed with a rate when it counts in the caller's: samples at
// 48000 a second, frame counts and feet at 24 fps.
TimecodeFormat Completed(const TimecodeFormat& inRow) {
    if (!inRow.CountsCallersRate()) return inRow;
    return AtRate(inRow, inRow.mForm == TimecodeForm::kTimecode ? kFrameRate_Audio48000 : kFrameRate_Film24);
}

// The labels of the frames as the single-label writer gives them, each with the separator.
std::string OneByOne(std::int64_t inFirst, std::size_t inCount, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                     char inSeparator) {
    std::string text;
    char label[kTimecodeTextCapacity];
    for (std::size_t i = 0; i < inCount; ++i) {
        TickTime time;
        EXPECT_TRUE(FrameStart(inFirst + static_cast<std::int64_t>(i), inFormat.GetFrameRate(), time));
        const TimecodeWriteResult one = WriteTimecode(time, inFormat, inFlags, label, sizeof label);
        EXPECT_TRUE(one);
        text.append(label, one.mSize);
        text.push_back(inSeparator);
    }
    return text;
}

// The labels from WriteFrameLabels, with a capacity the size of the single writer's text.
std::string Counted(std::int64_t inFirst, std::size_t inCount, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                    char inSeparator, std::size_t inCapacity) {
    std::string text(inCapacity, '\0');
    const LabelWriteResult written =
        WriteFrameLabels(inFirst, inCount, inFormat, inFlags, inSeparator, text.data(), text.size());
    EXPECT_TRUE(written) << TimecodeErrorText(written.mError);
    EXPECT_EQ(written.mLabels, inCount);
    text.resize(written.mSize);
    return text;
}

// Compares a window of labels; on a difference, names the first label that differs.
void ExpectWindow(std::int64_t inFirst, std::size_t inCount, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
    const std::string expected = OneByOne(inFirst, inCount, inFormat, inFlags, '\n');
    const std::string got = Counted(inFirst, inCount, inFormat, inFlags, '\n', expected.size());
    if (got == expected) return;
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    const std::size_t line = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    ADD_FAILURE() << inFormat.mName << " from frame " << inFirst << ": expected \""
                  << expected.substr(from, expected.find('\n', from) - from) << "\", got \""
                  << got.substr(from, got.find('\n', from) - from) << "\"";
}

// Every label of a day from 100 before midnight to 100 past the next one: the day wraps
// twice. For formats of more than 20 million labels a day (samples, milliseconds), and for
// all of them under the sanitizers, windows around every minute of the day and the wrap.
TEST(WriteFrameLabels, EveryLabelOfADayIsTheSingleWritersLabel) {
    for (const TimecodeFormat& row : TimecodeFormats()) {
        const TimecodeFormat format = Completed(row);
        SCOPED_TRACE(std::string(format.mName));
        const std::int64_t day = format.LabelsPerDay();
        if (day == 0) {  // frame counts and feet: a run through zero and past several widths
            ExpectWindow(-1200, 150000, format, 0);
            continue;
        }
        if (!kSanitized && day <= 20000000) {
            constexpr std::size_t kChunk = 1 << 20;
            for (std::int64_t first = -100; first < day + 100; first += static_cast<std::int64_t>(kChunk))
                ExpectWindow(first, static_cast<std::size_t>(std::min<std::int64_t>(kChunk, day + 100 - first)), format,
                             0);
            continue;
        }
        // The first labels of each minute and the last of the one before.
        const std::int64_t window = kSanitized ? 300 : 3000;
        const std::int64_t perMinute = 60 * static_cast<std::int64_t>(format.mLabelsPerSecond);
        const std::int64_t perTen = day / 144;
        for (std::int64_t tens = 0; tens <= 144; ++tens) {
            for (std::int64_t minute = 0; minute < 10; ++minute) {
                const std::int64_t start =
                    tens * perTen + (minute == 0 ? 0 : perMinute + (minute - 1) * (perMinute - format.mDroppedLabels));
                ExpectWindow(start - window / 2, static_cast<std::size_t>(window), format, 0);
            }
        }
    }
}

// Flags, linear days and negative frames: what the writer counts on where it can and writes
// one by one where widths and signs change, still the single writer's.
TEST(WriteFrameLabels, FlagsLinearDaysAndNegativeFrames) {
    const TimecodeFlags flagSets[] = {0, kTimecodeFlag_OmitHours, kTimecodeFlag_NoLeadingZeros, kTimecodeFlag_ShowSign,
                                      kTimecodeFlag_OmitHours | kTimecodeFlag_ShowSign};
    for (const char* name : {"25", "29.97df", "59.94df", "23.976", "ms"}) {
        const TimecodeFormat& row = *FindTimecodeFormat(name);
        for (const TimecodeFormat& format : {row, row.WithDays(TimecodeDays::kLinear)}) {
            for (const TimecodeFlags flags : flagSets) {
                SCOPED_TRACE(std::string(name) + (format.mDays == TimecodeDays::kLinear ? " linear" : " wrap") +
                             " flags " + std::to_string(flags.Get()));
                ExpectWindow(-5000, 12000, format, flags);  // through zero
                const std::int64_t hour = format.LabelsPerDay() / 24;
                ExpectWindow(hour - 3000, 6000, format, flags);        // the first hour's end
                ExpectWindow(100 * hour - 3000, 6000, format, flags);  // 100 hours
            }
        }
    }
}

// Writing in chunks of any capacity, resuming where each call stopped, gives the text of
// one call; a chunk holds whole labels only.
TEST(WriteFrameLabels, ChunkedWritingEqualsOneCall) {
    for (const char* name : {"25", "29.97df", "frames", "ms"}) {
        const TimecodeFormat format = Completed(*FindTimecodeFormat(name));
        const std::int64_t first = 107800;  // across the drop-frame minute 1 of hour 1
        const std::size_t count = 700;
        const std::string whole = OneByOne(first, count, format, 0, ',');
        for (std::size_t capacity = 1; capacity <= 60; capacity += capacity < 20 ? 1 : 7) {
            SCOPED_TRACE(std::string(name) + " capacity " + std::to_string(capacity));
            std::string joined;
            std::size_t done = 0;
            int calls = 0;
            while (done < count && calls++ < 100000) {
                std::vector<char> chunk(capacity, '#');
                const LabelWriteResult written = WriteFrameLabels(first + static_cast<std::int64_t>(done), count - done,
                                                                  format, 0, ',', chunk.data(), chunk.size());
                if (written.mLabels == 0) {
                    // Only a capacity below one label stops it.
                    ASSERT_EQ(written.mError, TimecodeError::kBufferTooSmall);
                    ASSERT_LT(capacity, whole.find(',') + 1);
                    break;
                }
                ASSERT_TRUE(written || written.mError == TimecodeError::kBufferTooSmall);
                ASSERT_LE(written.mSize, capacity);
                ASSERT_EQ(chunk[written.mSize - 1], ',');
                joined.append(chunk.data(), written.mSize);
                done += written.mLabels;
            }
            if (done == count) {
                EXPECT_EQ(joined, whole);
            }
        }
    }
}

TEST(WriteFrameLabels, RangesAndRefusals) {
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    // A range's labels, resumed from an offset.
    const TimeRange range = TimeRangeOfLabels("00;00;59;00", "00;01;01;00", df).mRange;
    char text[4096];
    const LabelWriteResult all = WriteRangeLabels(range, df, 0, ' ', 0, text, sizeof text);
    ASSERT_TRUE(all);
    EXPECT_EQ(all.mLabels, 58u);  // two labels dropped at minute 1
    EXPECT_EQ(std::string(text, all.mSize), OneByOne(1770, 58, df, 0, ' '));
    const LabelWriteResult rest = WriteRangeLabels(range, df, 0, ' ', 50, text, sizeof text);
    EXPECT_EQ(std::string(text, rest.mSize), OneByOne(1820, 8, df, 0, ' '));
    EXPECT_EQ(WriteRangeLabels(range, df, 0, ' ', 58, text, sizeof text).mLabels, 0u);

    // The last frames whose start fits 64-bit ticks, then a refusal, never a wrapped label.
    const std::int64_t lastFrame = INT64_MAX / df.GetFrameRate().GetTicksPerFrame();
    const LabelWriteResult edge = WriteFrameLabels(lastFrame - 2, 10, df, 0, '\n', text, sizeof text);
    EXPECT_EQ(edge.mError, TimecodeError::kTooLarge);
    EXPECT_EQ(edge.mLabels, 3u);
    EXPECT_EQ(std::string(text, edge.mSize), OneByOne(lastFrame - 2, 3, df, 0, '\n'));
    EXPECT_EQ(WriteFrameLabels(INT64_MIN, 1, df, 0, '\n', text, sizeof text).mError, TimecodeError::kTooLarge);
    // At one tick a frame the last frame is INT64_MAX itself: its label, then the refusal.
    int oneTickRows = 0;
    for (const TimecodeFormat& row : TimecodeFormats()) {
        if (!row.CountsCallersRate()) continue;
        const TimecodeFormat tick = AtRate(row, FrameRate::Create(1));
        SCOPED_TRACE(row.mName);
        TickTime time;
        char label[kTimecodeTextCapacity];
        if (!FrameStart(INT64_MAX, tick.GetFrameRate(), time)) continue;  // a row whose rate is not its frames'
        const TimecodeWriteResult one = WriteTimecode(time, tick, 0, label, sizeof label);
        if (!one) continue;  // a form that writes no label this far out
        ++oneTickRows;
        const std::string last = std::string(label, one.mSize) + '\n';
        const LabelWriteResult end = WriteFrameLabels(INT64_MAX, 2, tick, 0, '\n', text, sizeof text);
        EXPECT_EQ(end.mError, TimecodeError::kTooLarge);
        EXPECT_EQ(std::string(text, end.mSize), last);
    }
    EXPECT_GT(oneTickRows, 0);

    // A row of the caller's rate not completed; nothing to write; no room.
    const TimecodeFormat& samples = *FindTimecodeFormat("samples");
    EXPECT_EQ(WriteFrameLabels(0, 5, samples, 0, '\n', text, sizeof text).mError, TimecodeError::kNoRate);
    EXPECT_EQ(WriteRangeLabels(range, samples, 0, '\n', 0, text, sizeof text).mError, TimecodeError::kNoRate);
    EXPECT_TRUE(WriteFrameLabels(0, 0, df, 0, '\n', nullptr, 0));
    const LabelWriteResult none = WriteFrameLabels(0, 1, df, 0, '\n', text, 11);
    EXPECT_EQ(none.mError, TimecodeError::kBufferTooSmall);
    EXPECT_EQ(none.mLabels, 0u);
}

}  // namespace
}  // namespace vemtari
