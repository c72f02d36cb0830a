// The edit decision list's model: what a list reads into and where each value is, lists
// written back byte for byte, and changed values that rewrite only their own bytes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The readings every list is tried in: strict and lenient in a few modes, and at 29.97 with
// the FCM lines choosing.
std::vector<EdlReadOptions> Readings() {
    std::vector<EdlReadOptions> readings;
    for (const char* name : {"29.97ndf", "29.97df", "25", "23.976", "60"}) {
        for (const bool lenient : {false, true}) readings.push_back(In(name, lenient));
    }
    readings.push_back(In("29.97"));
    return readings;
}

// The words of a line, as the reader cuts it.
std::vector<std::string_view> Words(std::string_view inLine) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    const auto blank = [&](std::size_t inAt) {
        return inLine[inAt] == ' ' || inLine[inAt] == '\t' || inLine[inAt] == '\r';
    };
    while (i < inLine.size()) {
        while (i < inLine.size() && blank(i)) ++i;
        const std::size_t begin = i;
        while (i < inLine.size() && !blank(i)) ++i;
        if (i > begin) words.push_back(inLine.substr(begin, i - begin));
    }
    return words;
}

// Read and written unchanged, every list comes back byte for byte, and its lines tile the
// text: each begins where the one before ended, with its line end after it.
TEST(EdlList, ReadAndWrittenIsByteForByte) {
    std::vector<std::string> lists = OddLists();
    lists.push_back(ProjectFile("examples/conform.edl"));
    // The fuzz target's seeds, without the byte that picks its modes.
    for (const char* seed : {"kinds", "conform"})
        lists.push_back(ProjectFile(std::string("fuzz/corpus/EdlFuzzer/") + seed).substr(1));
    for (const std::string& text : lists) {
        for (const EdlReadOptions& reading : Readings()) {
            const EdlList list = ReadEdl(text, reading);
            ASSERT_EQ(list.Write(), text) << reading.mSource.Name();
            EXPECT_FALSE(list.IsChanged());
            const std::vector<std::string> lines = TextLines(text);
            ASSERT_EQ(list.Lines().size(), lines.size()) << text;
            std::size_t offset = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const EdlLine& line = list.Lines()[i];
                std::string expected = lines[i];
                if (i == 0 && offset != 0) expected.erase(0, kByteOrderMark.size());
                if (line.mEndSize == 2) expected.pop_back();  // the carriage return of "\r\n"
                EXPECT_EQ(line.mSpan.mOffset, offset) << text;
                EXPECT_EQ(line.mSpan.mLine, i + 1);
                EXPECT_EQ(line.mSpan.mColumn, 1u);
                EXPECT_EQ(list.TextOf(line.mSpan), expected);
                offset += line.mSpan.mSize + line.mEndSize;
            }
            EXPECT_EQ(offset, text.size()) << text;
        }
    }
}

struct EventCase {
    std::int64_t mNumber;
    const char* mReel;
    std::uint32_t mTracks;
    EdlTransitionKind mKind;
    const char* mTransition;
    std::uint32_t mWipe;
    std::int64_t mFrames;  // -1: none written
    std::int64_t mSourceFrames;
    std::int64_t mRecordFrames;
    const char* mClipName;
    std::size_t mOutgoing;
    std::size_t mIncoming;
};

// Every kind of line reads into its element, each value with the text and the place it was
// written at, and what belongs to an event belongs to it.
TEST(EdlList, ReadsEveryKindOfLine) {
    const EdlList list = ReadEdl(kModelList, In("29.97ndf"));
    EXPECT_TRUE(list.Messages().empty()) << list.Messages()[0].mText;
    using K = EdlLineKind;
    const K kinds[] = {K::kTitle,   K::kFrameCodeMode, K::kEvent,  K::kComment, K::kEvent, K::kEvent, K::kComment,
                       K::kComment, K::kComment,       K::kMotion, K::kSplit,   K::kEvent, K::kEvent};
    ASSERT_EQ(list.Lines().size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(list.Lines()[i].mKind, kinds[i]) << "line " << i + 1;
        EXPECT_NE(list.Lines()[i].mElement, kEdlIndex_None) << "line " << i + 1;
    }

    const std::uint32_t video = kEdlTrack_Video;
    const std::uint32_t a1 = EdlAudioTrack(1);
    const std::uint32_t a2 = EdlAudioTrack(2);
    const std::size_t none = kEdlIndex_None;
    const EventCase cases[] = {
        {1, "A001", video, EdlTransitionKind::kCut, "C", 0, -1, 132, 132, "SHOT_010.MOV", none, none},
        // The outgoing side of the dissolve: a cut of no length, named by the dissolve's FROM CLIP NAME.
        {2, "A002", video, EdlTransitionKind::kCut, "C", 0, -1, 0, 0, "SHOT_020.MOV", none, 2},
        {2, "A003", video | a1 | a2, EdlTransitionKind::kDissolve, "D", 0, 30, 300, 300, "SHOT_030.MOV", 1, none},
        // 01:00:14:12 to 01:00:16:02 is 50 frames of record; 2 s 20 frames of source is 80.
        {3, "A004", a2, EdlTransitionKind::kWipe, "W012", 12, 15, 80, 50, "", none, none},
        {4, "A005", video | a1, EdlTransitionKind::kKeyBackground, "K B", 0, -1, 90, 90, "", none, none},
    };
    ASSERT_EQ(list.Events().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const EventCase& c = cases[i];
        const EdlEvent& event = list.Events()[i];
        const std::string_view line = list.TextOf(list.Lines()[event.mLine - 1].mSpan);
        EXPECT_TRUE(event.mNumber.mRead);
        EXPECT_EQ(event.mNumber.mValue, c.mNumber) << i;
        EXPECT_EQ(list.TextOf(event.mReel), c.mReel) << i;
        EXPECT_TRUE(event.mChannels.mRead) << i;
        EXPECT_EQ(event.mChannels.mTracks, c.mTracks) << i;
        EXPECT_EQ(event.mTransition.mKind, c.mKind) << i;
        EXPECT_EQ(list.TextOf(event.mTransition.mSpan), c.mTransition) << i;
        EXPECT_EQ(event.mTransition.mWipe, c.mWipe) << i;
        EXPECT_EQ(event.mTransition.mFrames.mSpan.IsPresent(), c.mFrames >= 0) << i;
        if (c.mFrames >= 0) {
            EXPECT_EQ(event.mTransition.mFrames.mValue, c.mFrames) << i;
        }
        EXPECT_EQ(event.SourceFrames(), c.mSourceFrames) << i;
        EXPECT_EQ(event.RecordFrames(), c.mRecordFrames) << i;
        EXPECT_EQ(event.RecordDuration(), TickTime(c.mRecordFrames, kFrameRate_VideoNTSC)) << i;
        EXPECT_EQ(list.ClipNameOf(i), c.mClipName) << i;
        EXPECT_EQ(event.mOutgoing, c.mOutgoing) << i;
        EXPECT_EQ(event.mIncoming, c.mIncoming) << i;
        // The four points are the last four words, each at its own column.
        const std::vector<std::string_view> words = Words(line);
        for (std::size_t p = 0; p < kEdlPoint_Count; ++p) {
            const EdlTimecode& point = event.mPoints[p];
            const std::string_view word = words[words.size() - kEdlPoint_Count + p];
            EXPECT_EQ(list.TextOf(point.mSpan), word);
            EXPECT_EQ(line.substr(point.mSpan.mColumn - 1, point.mSpan.mSize), word);
            EXPECT_EQ(point.mSpan.mLine, event.mLine);
            EXPECT_EQ(list.ModeOf(point)->mName, "29.97ndf");
            EXPECT_EQ(point.mTime, TickTime(point.mFrame, kFrameRate_VideoNTSC));
        }
    }
    // 01:00:00:00 is frame 108000 at 29.97 non-drop, in column 30.
    EXPECT_EQ(list.Events()[0].Point(EdlPoint::kSourceIn).mFrame, 108000);
    EXPECT_EQ(list.Events()[0].Point(EdlPoint::kSourceIn).mSpan.mColumn, 30u);

    // The three comments after the dissolve are its own; the clip name goes without blanks.
    const EdlEvent& dissolve = list.Events()[2];
    EXPECT_EQ(dissolve.mComments.mFirst, 1u);
    EXPECT_EQ(dissolve.mComments.mCount, 3u);
    EXPECT_EQ(list.Comments()[0].mEvent, 0u);
    EXPECT_EQ(list.Comments()[2].mKind, EdlCommentKind::kToClipName);
    EXPECT_EQ(list.TextOf(list.Comments()[2].mClipName), "SHOT_030.MOV");
    EXPECT_EQ(list.Comments()[3].mKind, EdlCommentKind::kNote);
    EXPECT_EQ(list.TextOf(list.Comments()[3].mText), "EFFECT NAME IS CROSS DISSOLVE");
    // The motion effect follows the dissolve; the split edit delays the wipe after it.
    ASSERT_EQ(list.Motions().size(), 1u);
    const EdlMotion& motion = list.Motions()[0];
    EXPECT_EQ(motion.mEvent, 2u);
    EXPECT_EQ(dissolve.mMotions.mCount, 1u);
    EXPECT_EQ(list.TextOf(motion.mReel), "A003");
    EXPECT_EQ(motion.mSpeed.FramesPerSecond(), boost::rational<std::int64_t>(60));
    EXPECT_EQ(motion.mSpeed.mDecimals, 1u);
    EXPECT_EQ(motion.mSource.mFrame, 3 * 3600 * 30);
    ASSERT_EQ(list.Splits().size(), 1u);
    const EdlSplit& split = list.Splits()[0];
    EXPECT_EQ(split.mEvent, 3u);
    EXPECT_EQ(list.Events()[3].mSplits.mFirst, 0u);
    EXPECT_EQ(list.Events()[3].mSplits.mCount, 1u);
    EXPECT_EQ(split.mKind, EdlSplitKind::kAudio);
    ASSERT_EQ(split.mDelays.size(), 1u);
    EXPECT_EQ(split.mDelays[0].mFrame, 10);
    EXPECT_EQ(list.TextOf(list.Titles()[0].mText), "MODEL REEL");
    ASSERT_EQ(list.FrameCodeModes().size(), 1u);
    EXPECT_TRUE(list.FrameCodeModes()[0].mRead);
    EXPECT_FALSE(list.FrameCodeModes()[0].mDropFrame);
}

// The channels and transitions a list writes, case aside; other text is kept unread.
TEST(EdlList, ChannelsAndTransitions) {
    const struct {
        const char* mChannels;
        bool mRead;
        std::uint32_t mTracks;
    } channels[] = {
        {"V", true, kEdlTrack_Video},
        {"a", true, EdlAudioTrack(1)},
        {"A2/V", true, EdlAudioTrack(2) | kEdlTrack_Video},
        {"AA", true, EdlAudioTrack(1) | EdlAudioTrack(2)},
        {"A31", true, EdlAudioTrack(31)},
        {"NONE", true, 0},
        {"A0", false, 0},
        {"A32", false, 0},
        {"V/", false, 0},
        {"X", false, 0},
    };
    for (const auto& c : channels) {
        const std::string text =
            std::string("001  A  ") + c.mChannels + "  C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01";
        const EdlList list = ReadEdl(text, In("25"));
        ASSERT_EQ(list.Events().size(), 1u) << c.mChannels;
        EXPECT_FALSE(list.HasError()) << c.mChannels;  // unknown channels are no error
        EXPECT_EQ(list.Events()[0].mChannels.mRead, c.mRead) << c.mChannels;
        EXPECT_EQ(list.Events()[0].mChannels.mTracks, c.mTracks) << c.mChannels;
    }
    const struct {
        const char* mTransition;
        EdlTransitionKind mKind;
        std::int64_t mFrames;  // -1: none
    } transitions[] = {
        {"c", EdlTransitionKind::kCut, -1},
        {"D 000", EdlTransitionKind::kDissolve, 0},
        {"w999 0300", EdlTransitionKind::kWipe, 300},
        {"K", EdlTransitionKind::kKey, -1},
        {"KO 010", EdlTransitionKind::kKeyOut, 10},
        {"k o 010", EdlTransitionKind::kKeyOut, 10},
        {"KB", EdlTransitionKind::kKeyBackground, -1},
    };
    for (const auto& c : transitions) {
        const std::string text =
            std::string("001  A  V  ") + c.mTransition + "  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01";
        const EdlList list = ReadEdl(text, In("25"));
        ASSERT_EQ(list.Events().size(), 1u) << c.mTransition;
        EXPECT_FALSE(list.HasError()) << c.mTransition;
        const EdlTransition& transition = list.Events()[0].mTransition;
        EXPECT_EQ(transition.mKind, c.mKind) << c.mTransition;
        EXPECT_EQ(transition.mFrames.mSpan.IsPresent(), c.mFrames >= 0) << c.mTransition;
        if (c.mFrames >= 0) {
            EXPECT_EQ(transition.mFrames.mValue, c.mFrames) << c.mTransition;
        }
    }
}

// Drop-frame durations count frames, not labels: a minute's first two labels are skipped.
TEST(EdlList, DropFrameDurationsCountFrames) {
    const std::string text = "FCM: DROP FRAME\n001  A  V  C  00:00:59;28 00:01:00;02 00:09:59;29 00:10:00;00\n";
    for (const EdlReadOptions& reading : {In("29.97df"), In("29.97")}) {
        const EdlList list = ReadEdl(text, reading);
        ASSERT_EQ(list.Events().size(), 1u);
        EXPECT_EQ(list.ModeOf(list.Events()[0].mPoints[0])->mName, "29.97df");
        EXPECT_EQ(list.Events()[0].Point(EdlPoint::kSourceOut).mFrame, 1800);
        EXPECT_EQ(list.Events()[0].SourceFrames(), 2);  // 00:00:59;28 00:00:59;29 | 00:01:00;02
        EXPECT_EQ(list.Events()[0].RecordFrames(), 1);  // the tenth minute keeps its labels
    }
    // A point that does not read leaves the durations it is in unknown, the others known.
    const EdlList bad = ReadEdl("001  A  V  C  00:00:00:00 00:00:00:30 00:00:00:00 00:00:01:00", In("25"));
    ASSERT_EQ(bad.Events().size(), 1u);
    EXPECT_FALSE(bad.Events()[0].Point(EdlPoint::kSourceOut).mRead);
    EXPECT_EQ(bad.Events()[0].SourceFrames(), std::nullopt);
    EXPECT_EQ(bad.Events()[0].SourceDuration(), std::nullopt);
    EXPECT_EQ(bad.Events()[0].RecordFrames(), 25);
}

struct ReadCase {
    const char* mText;
    const char* mMode;  // a mode, or a rate whose FCM lines choose
    bool mLenient;
    std::size_t mLine;
    std::size_t mColumn;
    const char* mMessage;
    bool mIsError;
    std::size_t mEvents;  // events read
};

// A problem is a message naming line and column; strict reading refuses a label the mode
// never shows, lenient reading takes it with a warning; a line that is no event has none.
TEST(EdlList, MessagesNameLineAndColumn) {
    const ReadCase cases[] = {
        // Frame 25 at 25 fps: the frames field, 9 bytes into the timecode at column 15.
        {"TITLE: X\n001  A  V  C  00:00:00:25 00:00:01:00 00:00:00:00 00:00:01:00\n", "25", false, 2, 24,
         "out of range", true, 1},
        {"TITLE: X\n001  A  V  C  00:00:00:25 00:00:01:00 00:00:00:00 00:00:01:00\n", "25", true, 2, 15,
         "read leniently", false, 1},
        {"001  A  V  C  00:00:00;00 00:00:00;01 00:00:00;00 00:01:00;01\n", "29.97df", false, 1, 51 + 9,
         "never shows this label", true, 1},
        {"001  A  V  C  00:00:00:00 00:00:00:01 00:00:00:00\n* X\n", "25", false, 1, 1, "this line has 7 words", true,
         0},
        {"001  A  V  C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\n", "29.97", false, 1, 1,
         "an FCM line must say", true, 0},
        // An FCM line that contradicts a mode named in full is an error of its line.
        {"FCM: DROP FRAME\n", "25", false, 1, 6, "which is not drop-frame", true, 0},
        {"FCM: NON-DROP FRAME\n", "29.97df", false, 1, 6, "which is drop-frame", true, 0},
        {"TITLE: X\n* X\n\n>>> 00:00:00:00 SOURCE\n", "25", false, 4, 5, "no kind an edit decision list has", true, 0},
        {"TITLE: X\nM2   A004     2X                04:30:00:00", "25", false, 2, 15, "is not a speed", true, 0},
    };
    for (const ReadCase& c : cases) {
        const EdlList list = ReadEdl(c.mText, In(c.mMode, c.mLenient));
        ASSERT_EQ(list.Messages().size(), 1u) << c.mText;
        const EdlMessage& message = list.Messages()[0];
        EXPECT_EQ(message.mLine, c.mLine) << c.mText;
        EXPECT_EQ(message.mColumn, c.mColumn) << c.mText << message.mText;
        EXPECT_NE(message.mText.find(c.mMessage), std::string::npos) << message.mText;
        EXPECT_EQ(message.mIsError, c.mIsError) << c.mText;
        EXPECT_EQ(list.Lines()[c.mLine - 1].mHasError, c.mIsError) << c.mText;
        EXPECT_EQ(list.HasError(), c.mIsError) << c.mText;
        EXPECT_EQ(list.Events().size(), c.mEvents) << c.mText;
        EXPECT_EQ(list.Write(), c.mText);
    }
    // What follows a line that did not read as an event belongs to no event.
    const EdlList list = ReadEdl("001  A  V  C  00:00:00:00 00:00:00:01\n* AFTER\nM2 A 050.0 00:00:00:00\n", In("25"));
    ASSERT_EQ(list.Comments().size(), 1u);
    EXPECT_EQ(list.Comments()[0].mEvent, kEdlIndex_None);
    EXPECT_EQ(list.Motions()[0].mEvent, kEdlIndex_None);
}

// Read at a rate, each FCM line sets drop-frame or not for the lines after it.
TEST(EdlList, FrameCodeModesChooseAtARate) {
    const EdlList list = ReadEdl(
        "FCM: NON-DROP FRAME\n001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "FCM: DROP FRAME\n002  B  V  C  01:00:03;18 01:00:04;18 01:00:03;18 01:00:04;18\n",
        In("29.97"));
    EXPECT_FALSE(list.HasError());
    ASSERT_EQ(list.Events().size(), 2u);
    EXPECT_EQ(list.ModeOf(list.Events()[0].mPoints[0])->mName, "29.97ndf");
    EXPECT_EQ(list.ModeOf(list.Events()[1].mPoints[0])->mName, "29.97df");
    // The same frame, labelled in each.
    EXPECT_EQ(list.Events()[0].mPoints[0].mTime, list.Events()[1].mPoints[0].mTime);
}

// One value changed: its span is rewritten, every other byte of the list stays.
TEST(EdlList, ChangedValuesRewriteOnlyTheirSpans) {
    EdlList list = ReadEdl(kModelList, In("29.97ndf"));
    const TimeMode ndf = Mode("29.97ndf");
    const EdlSpan recordOut = list.Events()[0].Point(EdlPoint::kRecordOut).mSpan;
    const EdlSpan dissolve = list.Events()[2].mTransition.mFrames.mSpan;
    const EdlSpan wipe = list.Events()[3].mTransition.mFrames.mSpan;
    const EdlSpan speed = list.Motions()[0].mSpeed.mSpan;
    const EdlSpan source = list.Motions()[0].mSource.mSpan;
    const EdlSpan delay = list.Splits()[0].mDelays[0].mSpan;
    const EdlSpan fcm = list.FrameCodeModes()[0].mValue;

    ASSERT_TRUE(list.SetPoint(0, EdlPoint::kRecordOut, TickTime(108133, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetTransitionFrames(2, 5));
    ASSERT_TRUE(list.SetTransitionFrames(3, 1234));  // wider than it was
    ASSERT_TRUE(list.SetSpeed(0, 12345));            // 1234.5: a whole part wider than it was
    ASSERT_TRUE(list.SetMotionSource(0, TickTime(324001, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetSplitDelay(0, 0, TickTime(12, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetFrameCodeMode(0, true));
    std::vector<std::pair<EdlSpan, std::string>> edits = {
        {recordOut, "01:00:04:13"}, {dissolve, "005"},      {wipe, "1234"},      {speed, "1234.5"},
        {source, "03:00:00:01"},    {delay, "00:00:00:12"}, {fcm, "DROP FRAME"},
    };
    // The expected text: the list's own, each span replaced from the last one back.
    std::sort(edits.begin(), edits.end(),
              [](const auto& a, const auto& b) { return a.first.mOffset > b.first.mOffset; });
    std::string expected = kModelList;
    for (const auto& [span, text] : edits) {
        expected.replace(span.mOffset, span.mSize, text);
        EXPECT_EQ(list.TextOf(span), text);
    }
    EXPECT_EQ(list.Write(), expected);
    EXPECT_TRUE(list.IsChanged());
    // The model holds the new values, and the written list reads back into them.
    EXPECT_EQ(list.Events()[0].RecordFrames(), 133);
    const EdlList again = ReadEdl(list.Write(), In("29.97ndf"));
    EXPECT_EQ(again.Events()[0].RecordFrames(), 133);
    EXPECT_EQ(again.Events()[2].mTransition.mFrames.mValue, 5);
    EXPECT_EQ(again.Events()[3].mTransition.mFrames.mValue, 1234);
    EXPECT_EQ(again.Motions()[0].mSpeed.FramesPerSecond(), boost::rational<std::int64_t>(12345, 10));
    EXPECT_EQ(again.Motions()[0].mSource.mFrame, 324001);
    EXPECT_EQ(again.Splits()[0].mDelays[0].mFrame, 12);
    EXPECT_TRUE(again.FrameCodeModes()[0].mDropFrame);

    // What cannot be set changes nothing.
    const std::string before = list.Write();
    EXPECT_FALSE(list.SetPoint(5, EdlPoint::kSourceIn, TickTime(), ndf));
    EXPECT_FALSE(list.SetPoint(0, EdlPoint::kSourceIn, TickTime(), Mode("ms")));
    EXPECT_FALSE(list.SetTransitionFrames(0, 5));  // a cut has no duration written
    EXPECT_FALSE(list.SetTransitionFrames(2, -1));
    EXPECT_FALSE(list.SetSpeed(1, 1));
    EXPECT_FALSE(list.SetMotionSource(1, TickTime(), ndf));
    EXPECT_FALSE(list.SetSplitDelay(0, 1, TickTime(), ndf));
    EXPECT_FALSE(list.SetFrameCodeMode(1, false));
    EXPECT_EQ(list.Write(), before);

    // Set back to what they read as, the values are no change at all.
    ASSERT_TRUE(list.SetPoint(0, EdlPoint::kRecordOut, TickTime(108132, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetTransitionFrames(2, 30));
    ASSERT_TRUE(list.SetTransitionFrames(3, 15));
    ASSERT_TRUE(list.SetSpeed(0, 600));
    ASSERT_TRUE(list.SetMotionSource(0, TickTime(324000, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetSplitDelay(0, 0, TickTime(10, kFrameRate_VideoNTSC), ndf));
    ASSERT_TRUE(list.SetFrameCodeMode(0, false));
    EXPECT_FALSE(list.IsChanged());
    EXPECT_EQ(list.Write(), kModelList);
}

// A rewritten timecode keeps the separators of the text it replaces, where the lengths
// agree; drop-frame has ";" before the frames, non-drop none. FCM text keeps lower case.
TEST(EdlList, RewrittenTextKeepsItsStyle) {
    const struct {
        const char* mText;
        const char* mMode;
        std::int64_t mFrame;  // at 29.97
        const char* mWritten;
    } cases[] = {
        {"01:00:00:00", "29.97df", 108000, "01:00:03;18"},  {"01.00.00.00", "29.97df", 108000, "01.00.03;18"},
        {"01;00;00;00", "29.97df", 108000, "01;00;03;18"},  // has a ";" already
        {"01:00:03;18", "29.97ndf", 108000, "01:00:00:00"}, {"01;00;03;18", "25", 108000, "01:00:03:15"},
        {"1:00:00:00", "29.97df", 108000, "01;00;03;18"},  // another length: the library's own text
    };
    for (const auto& c : cases) {
        EdlList list =
            ReadEdl(std::string("001  A  V  C  ") + c.mText + " 00:00:00:00 00:00:00:00 00:00:00:00", In("29.97ndf"));
        ASSERT_EQ(list.Events().size(), 1u) << c.mText;
        ASSERT_TRUE(list.SetPoint(0, EdlPoint::kSourceIn, TickTime(c.mFrame, kFrameRate_VideoNTSC), Mode(c.mMode)));
        EXPECT_EQ(list.TextOf(list.Events()[0].mPoints[0].mSpan), std::string_view(c.mWritten)) << c.mText;
        EXPECT_EQ(list.ModeOf(list.Events()[0].mPoints[0])->mName, Mode(c.mMode).mName);
    }
    for (const auto& [text, written] :
         {std::pair{"fcm: non-drop frame", "fcm: drop frame"}, std::pair{"FCM:NON-DROP FRAME", "FCM:DROP FRAME"}}) {
        EdlList list = ReadEdl(text, In("29.97ndf"));
        ASSERT_TRUE(list.SetFrameCodeMode(0, true));
        EXPECT_EQ(list.Write(), written);
    }
}

// What is written reads back: a time set in a mode is the frame it falls in, and reading
// the written list gives that frame, over a day of each mode.
TEST(EdlList, WrittenTimecodesReadBack) {
    for (const char* name : {"29.97df", "29.97ndf", "25", "23.976", "59.94df", "30", "120"}) {
        const TimeMode mode = Mode(name);
        const std::string zero = mode.mFormat.mLabelsPerSecond > 99 ? "00:00:00:000" : "00:00:00:00";
        const std::string text = "001  A  V  C  " + zero + " " + zero + " " + zero + " " + zero + "\n";
        EdlList list = ReadEdl(text, In(name));
        ASSERT_FALSE(list.HasError()) << name << ": " << list.Messages()[0].mText;
        const std::int64_t length = mode.mFrameRate.GetTicksPerFrame();
        for (std::int64_t frame = 0; frame < mode.LabelsPerDay(); frame += 9973) {
            // A time inside the frame: the label is the frame's.
            const TickTime time = TickTime::TicksToTime(frame * length + length / 2);
            ASSERT_TRUE(list.SetPoint(0, EdlPoint::kRecordIn, time, mode)) << name << " " << frame;
            const EdlList again = ReadEdl(list.Write(), In(name));
            const EdlTimecode& point = again.Events()[0].Point(EdlPoint::kRecordIn);
            ASSERT_TRUE(point.mRead) << name << " " << frame << ": " << again.TextOf(point.mSpan);
            ASSERT_EQ(point.mFrame, frame) << name << ": " << again.TextOf(point.mSpan);
            ASSERT_EQ(list.Events()[0].Point(EdlPoint::kRecordIn).mFrame, frame) << name;
        }
    }
}

}  // namespace
}  // namespace vemtari::conform::test
