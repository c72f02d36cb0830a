// Frame numbers to timecode labels and back (FrameToTimecodeLabel, TimecodeLabelToFrame)
// against a label counted up one frame at a time, over whole days: the table's timecode
// rows and rates outside it, drop-frame and non-drop, through each way the split is
// done (the multipliers of a day, 64-bit division past the first day of a linear format
// and for label counts the multipliers do not cover).
#include <vemtari/TimecodeFormat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

// A label ticking one frame at a time: the drop-frame rule stated once, the labels 0 to
// D-1 left out at the start of each minute not divisible by ten.
struct Ticker {
    std::uint64_t hours = 0;
    std::uint32_t minutes = 0, seconds = 0;
    std::uint64_t frames = 0;

    void Tick(std::uint64_t inPerSecond, std::uint64_t inDropped) {
        if (++frames < inPerSecond) return;
        frames = 0;
        if (++seconds < 60) return;
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            ++hours;
        }
        if (minutes % 10 != 0) frames = inDropped;
    }
    bool Is(const TimecodeLabel& inLabel) const {
        return inLabel.mHours == hours && inLabel.mMinutes == minutes && inLabel.mSeconds == seconds &&
               inLabel.mFrames == frames && !inLabel.mNegative;
    }
    std::string Text() const {
        return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds) + ":" +
               std::to_string(frames);
    }
};

std::string Text(const TimecodeLabel& inLabel) {
    return std::string(inLabel.mNegative ? "-" : "") + std::to_string(inLabel.mHours) + ":" +
           std::to_string(inLabel.mMinutes) + ":" + std::to_string(inLabel.mSeconds) + ":" +
           std::to_string(inLabel.mFrames);
}

struct Named {
    std::string name;
    TimecodeFormat format;
};

// The test's name in gtest's messages.
void PrintTo(const Named& inNamed, std::ostream* outStream) { *outStream << inNamed.name; }

// The table's fixed timecode rows (milliseconds included), and rates outside the table:
// n and n x 1000/1001 frames a second at counts the table does not have, a drop-frame
// rate the table does not have (89.91), and rates above 120 labels a second, which the
// multipliers do not cover.
std::vector<Named> Formats() {
    std::vector<Named> formats;
    for (const TimecodeFormat& row : TimecodeFormats())
        if (row.mForm == TimecodeForm::kTimecode && !row.CountsCallersRate())
            formats.push_back({std::string(row.mName), row});
    struct Rate {
        const char* name;
        std::int64_t frames;
        bool ntsc, dropFrame;
    };
    for (const Rate rate : {Rate{"1", 1, false, false}, Rate{"7", 7, false, false}, Rate{"35.964", 36, true, false},
                            Rate{"72", 72, false, false}, Rate{"89.91df", 90, true, true},
                            Rate{"144", 144, false, false}, Rate{"240", 240, false, false}}) {
        const FrameRate frameRate = rate.ntsc ? FrameRate::Create(kTicksPerSecond / 1000 * 1001 / rate.frames)
                                              : FrameRate::Create(kTicksPerSecond / rate.frames);
        const TimecodeFormatResult format = TimecodeFormatForRate(frameRate, rate.dropFrame);
        EXPECT_TRUE(format) << rate.name;
        // A rate the table has come to hold is tested as its row, above.
        if (format && FindTimecodeFormat(std::string_view(rate.name)) == nullptr)
            formats.push_back({rate.name, format.mFormat});
    }
    return formats;
}

class LabelOfEveryFrame : public testing::TestWithParam<Named> {};

// Every frame of a day splits into the counted label, and joins back to its frame. Above
// 120 labels a second (non-drop there) every 997th frame, against the label divided out.
TEST_P(LabelOfEveryFrame, IsTheCountedLabel) {
    const Named& named = GetParam();
    const TimecodeFormat& format = named.format;
    const std::int64_t day = format.LabelsPerDay();
    ASSERT_GT(day, 0);
    const std::uint64_t perSecond = format.mLabelsPerSecond;
    int failures = 0;
    const auto check = [&](std::int64_t inFrame, const Ticker& inExpected) {
        const TimecodeLabel label = FrameToTimecodeLabel(inFrame, format);
        const TimecodeFrameResult back = TimecodeLabelToFrame(label, format);
        if ((!inExpected.Is(label) || !back || back.mFrame != inFrame) && ++failures <= 5) {
            ADD_FAILURE() << named.name << " frame " << inFrame << ": " << Text(label) << ", counted "
                          << inExpected.Text() << ", back to " << back.mFrame;
        }
    };
    if (perSecond > 120) {
        ASSERT_FALSE(format.IsDropFrame());
        for (std::int64_t frame = 0; frame < day; frame += 997) {
            const auto f = static_cast<std::uint64_t>(frame);
            Ticker expected;
            expected.hours = f / (3600 * perSecond);
            expected.minutes = static_cast<std::uint32_t>(f / (60 * perSecond) % 60);
            expected.seconds = static_cast<std::uint32_t>(f / perSecond % 60);
            expected.frames = f % perSecond;
            check(frame, expected);
        }
        EXPECT_EQ(failures, 0);
        return;
    }
    Ticker expected;
    for (std::int64_t frame = 0; frame < day; ++frame) {
        check(frame, expected);
        expected.Tick(perSecond, format.mDroppedLabels);
    }
    EXPECT_EQ(failures, 0);
    // A day of labels ends at hour 24, where the next day's first label begins.
    EXPECT_EQ(expected.Text(), "24:0:0:0");
}

INSTANTIATE_TEST_SUITE_P(Formats, LabelOfEveryFrame, testing::ValuesIn(Formats()),
                         [](const testing::TestParamInfo<Named>& inInfo) {
                             std::string name = inInfo.param.name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "fps_" + name;
                         });

// Past its first day a linear format splits in 64-bit division; the labels are those of
// the first day, 24 hours on for each day, and the same before zero with a sign. A
// wrapping format brings every frame into its day.
TEST(TimecodeLabel, LaterDaysAndNegativeFramesMatchTheFirstDay) {
    test::SplitMix random(0x1ABE1);
    for (const Named& named : Formats()) {
        const TimecodeFormat& wrapping = named.format;
        const TimecodeFormat linear = wrapping.WithDays(TimecodeDays::kLinear);
        const std::int64_t day = wrapping.LabelsPerDay();
        for (int i = 0; i < 2000; ++i) {
            const auto frame = static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(day)));
            const TimecodeLabel first = FrameToTimecodeLabel(frame, wrapping);
            for (const std::int64_t days : {std::int64_t{1}, std::int64_t{7}, std::int64_t{100000}}) {
                const std::int64_t later = frame + days * day;
                TimecodeLabel expected = first;
                expected.mHours += 24 * static_cast<std::uint64_t>(days);
                const TimecodeLabel linearLabel = FrameToTimecodeLabel(later, linear);
                ASSERT_EQ(Text(linearLabel), Text(expected)) << named.name << " frame " << later;
                ASSERT_EQ(TimecodeLabelToFrame(linearLabel, linear).mFrame, later) << named.name;
                ASSERT_EQ(Text(FrameToTimecodeLabel(later, wrapping)), Text(first)) << named.name;
                ASSERT_EQ(Text(FrameToTimecodeLabel(frame - days * day, wrapping)), Text(first)) << named.name;
            }
            TimecodeLabel negative = FrameToTimecodeLabel(-frame, linear);
            EXPECT_EQ(negative.mNegative, frame != 0) << named.name;
            negative.mNegative = false;
            EXPECT_EQ(Text(negative), Text(first)) << named.name << " frame -" << frame;
        }
        // The extremes of 64 bits split without overflow and join back.
        for (const std::int64_t frame : {INT64_MAX, INT64_MIN + 1}) {
            const TimecodeLabel label = FrameToTimecodeLabel(frame, linear);
            EXPECT_EQ(TimecodeLabelToFrame(label, linear).mFrame, frame) << named.name;
        }
    }
}

// Labels a second whose drop-frame counting has no multipliers (a format built by hand
// that drops one label) take the 64-bit split; they still count as the ticker does.
TEST(TimecodeLabel, FormatsBuiltByHandCountAsTheTickerDoes) {
    TimecodeFormat oneDropped = *FindTimecodeFormat("29.97df");
    oneDropped.mDroppedLabels = 1;
    TimecodeFormat fourDropped = *FindTimecodeFormat("50");
    fourDropped.mDroppedLabels = 4;
    for (const TimecodeFormat* format : {&oneDropped, &fourDropped}) {
        Ticker expected;
        const std::int64_t day = format->LabelsPerDay();
        for (std::int64_t frame = 0; frame < day; ++frame) {
            const TimecodeLabel label = FrameToTimecodeLabel(frame, *format);
            ASSERT_TRUE(expected.Is(label)) << format->mDroppedLabels << " dropped, frame " << frame << ": "
                                            << Text(label) << ", counted " << expected.Text();
            ASSERT_EQ(TimecodeLabelToFrame(label, *format).mFrame, frame);
            expected.Tick(format->mLabelsPerSecond, format->mDroppedLabels);
        }
    }
}

}  // namespace
}  // namespace vemtari
