// The 32-bit SMPTE word beside FFmpeg's libavutil over every frame of a day:
// av_timecode_get_smpte_from_framenum and av_timecode_get_smpte give the word vemtari
// packs, and av_timecode_make_smpte_tc_string2 reads vemtari's word as the text FFmpeg
// writes for that frame. Frames above 30 fps test the halved frame and the field bit.
#include <vemtari/BinaryTimecode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

extern "C" {
#include <libavutil/timecode.h>
}

namespace vemtari {
namespace {

struct Rate {
    const char* format;
    AVRational rate;
};

// The test's name in gtest's messages and ctest's list.
void PrintTo(const Rate& inParam, std::ostream* outStream) { *outStream << inParam.format; }

class FFmpegSmpteWord : public testing::TestWithParam<Rate> {};

TEST_P(FFmpegSmpteWord, EveryFrameOfADay) {
    const Rate& param = GetParam();
    const TimecodeFormat* format = FindTimecodeFormat(param.format);
    ASSERT_NE(format, nullptr);
    const bool drop = format->IsDropFrame();
    AVTimecode timecode{};
    ASSERT_EQ(av_timecode_init(&timecode, param.rate, drop ? AV_TIMECODE_FLAG_DROPFRAME : 0, 0, nullptr), 0);
    const std::int64_t day = format->LabelsPerDay();
    ASSERT_GT(day, 0);
    int failures = 0;
    for (std::int64_t frame = 0; frame < day && failures < 10; ++frame) {
        const BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtFrame(frame, *format);
        ASSERT_TRUE(label) << "frame " << frame;
        const BinaryTimecodeWordResult word = PackS12MWord(label.mLabel, *format);
        ASSERT_TRUE(word) << "frame " << frame << ": " << BinaryTimecodeErrorText(word.mError);
        const int number = static_cast<int>(frame);
        const std::uint32_t fromFrame = av_timecode_get_smpte_from_framenum(&timecode, number);
        const std::uint32_t fromFields =
            av_timecode_get_smpte(param.rate, drop, label.mLabel.mHours, label.mLabel.mMinutes, label.mLabel.mSeconds,
                                  label.mLabel.mFrames);
        char theirs[AV_TIMECODE_STR_SIZE];
        char read[AV_TIMECODE_STR_SIZE];
        av_timecode_make_string(&timecode, theirs, number);
        av_timecode_make_smpte_tc_string2(read, param.rate, word.mWord, 0, 0);
        const BinaryTimecodeLabelResult back = UnpackS12MWord(fromFrame, *format);
        if (fromFrame != word.mWord || fromFields != word.mWord || std::string(read) != theirs ||
            back.mLabel != label.mLabel) {
            ++failures;
            ADD_FAILURE() << param.format << " frame " << frame << " (" << theirs << "): vemtari " << std::hex
                          << word.mWord << ", from the frame " << fromFrame << ", from the fields " << fromFields
                          << "; FFmpeg reads vemtari's word as " << read << "; vemtari reads FFmpeg's with error "
                          << BinaryTimecodeErrorText(back.mError);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FFmpegSmpteWord,
                         testing::Values(Rate{"25", {25, 1}}, Rate{"29.97df", {30000, 1001}}, Rate{"30", {30, 1}},
                                         Rate{"50", {50, 1}}, Rate{"59.94df", {60000, 1001}}),
                         [](const testing::TestParamInfo<Rate>& inInfo) {
                             std::string name = inInfo.param.format;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "fps_" + name;
                         });

// FFmpeg writes the color-frame, binary-group and field flags as zero (its word has
// places for them); vemtari's reader keeps them. Its own reader ignores them, so a word
// with every flag set reads as the same text.
TEST(FFmpegSmpteWord, FlagsFFmpegLeavesOut) {
    const TimecodeFormat& format = *FindTimecodeFormat("30");
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(12345, format).mLabel;
    const std::uint32_t plain = PackS12MWord(label, format).mWord;
    label.mColorFrame = true;
    label.mField = true;
    label.mBinaryGroupFlags = kBinaryGroupFlags_All;
    const std::uint32_t flagged = PackS12MWord(label, format).mWord;
    EXPECT_EQ(flagged, plain | 0x808080C0u);
    char a[AV_TIMECODE_STR_SIZE];
    char b[AV_TIMECODE_STR_SIZE];
    EXPECT_STREQ(av_timecode_make_smpte_tc_string2(a, AVRational{30, 1}, plain, 0, 0),
                 av_timecode_make_smpte_tc_string2(b, AVRational{30, 1}, flagged, 0, 0));
    EXPECT_EQ(UnpackS12MWord(flagged, format).mLabel, label);
}

}  // namespace
}  // namespace vemtari
