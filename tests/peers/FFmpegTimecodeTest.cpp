// Every label of a whole day beside FFmpeg's libavutil, in both directions, for every row
// of the timecode format table that FFmpeg labels too: the rows of hours, minutes,
// seconds and frames at a rate of their own that av_timecode_check_frame_rate accepts.
//
// For each frame of the day: the text WriteTimecode writes equals av_timecode_make_string's,
// separators aside (FFmpeg writes ':' everywhere but before drop-frame frames, where it
// writes ';'); ReadTimecode reads FFmpeg's text, as FFmpeg spells it, strictly and back to
// the frame; FFmpeg's av_timecode_init_from_string reads our text, spelt its way, back to
// the frame; and for the display modes' rows TimecodeToTime reads FFmpeg's text back to
// the frame as well.
#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/timecode.h>
}

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace vemtari {
namespace {

// The counting rate of a row as FFmpeg's fraction of frames per second.
AVRational FFmpegRate(const TimecodeFormat& inFormat) {
    const std::int64_t ticks = inFormat.mTicksPerFrame;
    const std::int64_t divisor = std::gcd(kTicksPerSecond, ticks);
    return AVRational{static_cast<int>(kTicksPerSecond / divisor), static_cast<int>(ticks / divisor)};
}

// The rows compared: timecode at a rate of the row's own that FFmpeg has timecode for.
std::vector<const TimecodeFormat*> ComparedRows() {
    std::vector<const TimecodeFormat*> rows;
    for (const TimecodeFormat& format : TimecodeFormats())
        if (format.mForm == TimecodeForm::kTimecode && !format.CountsCallersRate() &&
            av_timecode_check_frame_rate(FFmpegRate(format)) == 0)
            rows.push_back(&format);
    return rows;
}

bool IsSeparator(char inUnit) { return inUnit == ':' || inUnit == ';' || inUnit == '.'; }

// Equal but for which separator stands where.
bool SameLabel(std::string_view inOurs, std::string_view inTheirs) {
    if (inOurs.size() != inTheirs.size()) return false;
    for (std::size_t i = 0; i < inOurs.size(); ++i)
        if (inOurs[i] != inTheirs[i] && !(IsSeparator(inOurs[i]) && IsSeparator(inTheirs[i]))) return false;
    return true;
}

// Our text spelt as av_timecode_init_from_string requires: ':' between hours, minutes and
// seconds, and before the frames ';' for drop-frame, ':' otherwise.
std::string FFmpegSpelling(std::string_view inText, bool inDropFrame) {
    std::string text(inText);
    const std::size_t last = text.find_last_of(":;.");
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsSeparator(text[i])) text[i] = i == last && inDropFrame ? ';' : ':';
    return text;
}

class FFmpegTimecodeTest : public testing::TestWithParam<const TimecodeFormat*> {
protected:
    static void SetUpTestSuite() { av_log_set_level(AV_LOG_QUIET); }
};

TEST_P(FFmpegTimecodeTest, EveryLabelOfADayInBothDirections) {
    const TimecodeFormat& format = *GetParam();
    const FrameRate rate = format.GetFrameRate();
    const AVRational ffmpegRate = FFmpegRate(format);
    AVTimecode timecode{};
    ASSERT_EQ(av_timecode_init(&timecode, ffmpegRate, format.IsDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0, 0,
                               nullptr),
              0);
    const bool hasDisplayMode = format.mTimeDisplay != kTimeDisplay_FromFrameRate;
    const std::int64_t labels = format.LabelsPerDay();
    ASSERT_GT(labels, 0);

    std::vector<std::string> faults;
    const auto fault = [&](std::int64_t inFrame, const std::string& inWhat) {
        faults.push_back("frame " + std::to_string(inFrame) + ": " + inWhat);
    };
    for (std::int64_t frame = 0; frame < labels && faults.size() < 8; ++frame) {
        char theirs[AV_TIMECODE_STR_SIZE];
        av_timecode_make_string(&timecode, theirs, static_cast<int>(frame));
        const std::string_view theirText(theirs);

        char ours[kTimecodeTextCapacity];
        const TickTime time(frame, rate);
        const TimecodeWriteResult written = WriteTimecode(time, format, 0, ours, sizeof ours);
        if (!written) {
            fault(frame, std::string("not written: ") + TimecodeErrorText(written.mError));
            continue;
        }
        const std::string_view ourText(ours, written.mSize);
        if (!SameLabel(ourText, theirText))
            fault(frame, "written \"" + std::string(ourText) + "\", FFmpeg writes \"" + std::string(theirText) + "\"");

        const TimecodeReadResult read = ReadTimecode(theirText, format);
        if (!read || read.mFrame != frame || read.mTime != time)
            fault(frame, "FFmpeg's \"" + std::string(theirText) + "\" reads as frame " + std::to_string(read.mFrame) +
                             " (" + TimecodeErrorText(read.mError) + " at " + std::to_string(read.mPosition) + ")");

        const std::string spelt = FFmpegSpelling(ourText, format.IsDropFrame());
        AVTimecode parsed{};
        if (av_timecode_init_from_string(&parsed, ffmpegRate, spelt.c_str(), nullptr) != 0 || parsed.start != frame)
            fault(frame, "FFmpeg reads \"" + spelt + "\" as frame " + std::to_string(parsed.start));

        if (hasDisplayMode) {
            const TickTime fixed =
                TimecodeToTime(orlisk::utility::AsciiToUTF16(theirText), rate, format.mTimeDisplay, 0);
            if (fixed != time)
                fault(frame, "TimecodeToTime reads FFmpeg's \"" + std::string(theirText) + "\" as frame " +
                                 std::to_string(fixed.ToFrame64(rate)));
        }
    }
    for (const std::string& what : faults) ADD_FAILURE() << format.mName << ", " << what;
}

// A test name from the row's command-line name: "29.97df" becomes "fps29_97df".
std::string RowName(const testing::TestParamInfo<const TimecodeFormat*>& inInfo) {
    std::string name = "fps";
    for (const char unit : inInfo.param->mName)
        name += (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') ? unit : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, FFmpegTimecodeTest, testing::ValuesIn(ComparedRows()), RowName);

// The rates the comparison is made for: each is a row of the table that takes part.
TEST(FFmpegTimecodeRows, HoldEveryProductionRateFFmpegLabels) {
    const std::vector<const TimecodeFormat*> rows = ComparedRows();
    for (const char* name : {"23.976", "25", "29.97df", "48", "59.94df", "100", "119.88df", "120"}) {
        const TimecodeFormat* format = FindTimecodeFormat(name);
        ASSERT_NE(format, nullptr) << name;
        EXPECT_NE(std::find(rows.begin(), rows.end(), format), rows.end()) << name;
    }
}

}  // namespace
}  // namespace vemtari
