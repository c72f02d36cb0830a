// The conform that keeps each edit whole (EdlDurations::kKeepEdit), against frame arithmetic
// of this file's own: lists worked out by hand, a list of every kind of event conformed
// between the rates lists are exchanged in, generated days of edits past midnight in every
// pair of list modes, and the texts and modes a conform refuses.
//
// The arithmetic here is written from the rules, not from the library: a mode is its frame
// length in ticks, its nominal labels a second and the labels drop-frame leaves out; a
// frame's instant is its number times its length, and the frame of the target is that
// instant over the target's frame length, truncated (or the nearest, halves up).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/Errors.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

enum class Way { kTime, kNearest, kKeptFrames };

ConvertOptions OptionsOf(Way inWay) {
    ConvertOptions options;
    options.mRound = inWay == Way::kNearest;
    options.mKeepFrames = inWay == Way::kKeptFrames;
    return options;
}

EdlConformer Conformer(std::string_view inFrom, std::string_view inTo, Way inWay = Way::kTime,
                       bool inKeepGoing = false) {
    EdlConformOptions options;
    options.mConvert = OptionsOf(inWay);
    options.mKeepGoing = inKeepGoing;
    return {ParseEdlSourceMode(inFrom, "--from", "test"), Mode(inTo), options};
}

std::int64_t Wrapped(std::int64_t inValue, std::int64_t inModulus) {
    const std::int64_t rest = inValue % inModulus;
    return rest < 0 ? rest + inModulus : rest;
}

// inNumerator / inDenominator, both not negative, halves away from zero.
std::int64_t RoundedHalfAway(std::int64_t inNumerator, std::int64_t inDenominator) {
    return (2 * inNumerator + inDenominator) / (2 * inDenominator);
}

// inValue zero-filled to inWidth digits.
std::string Digits(std::int64_t inValue, std::size_t inWidth) {
    std::string text = std::to_string(inValue);
    if (text.size() < inWidth) text.insert(0, inWidth - text.size(), '0');
    return text;
}

// A list mode as frame arithmetic: the frame length in ticks, the nominal labels a second,
// and the labels drop-frame leaves out at the start of each minute not divisible by ten.
struct Clock {
    std::int64_t mTicks = 0;
    std::int64_t mLabels = 0;
    std::int64_t mDropped = 0;

    explicit Clock(const TimeMode& inMode)
        : mTicks(inMode.mFrameRate.GetTicksPerFrame()),
          mLabels(inMode.mFormat.mLabelsPerSecond),
          mDropped(inMode.mFormat.mDroppedLabels) {}

    // Frames in the labels of a day: 1296 of its 1440 minutes are not divisible by ten.
    std::int64_t Day() const { return 86400 * mLabels - 1296 * mDropped; }

    // The frame of a label, counted from 00:00:00:00.
    std::int64_t FrameOf(std::int64_t inHours, std::int64_t inMinutes, std::int64_t inSeconds,
                         std::int64_t inFrames) const {
        const std::int64_t minutes = 60 * inHours + inMinutes;
        return (60 * minutes + inSeconds) * mLabels + inFrames - mDropped * (minutes - minutes / 10);
    }

    // The label of a frame wrapped into the day: "01:00:00:00", drop-frame "01:00:00;00".
    std::string Label(std::int64_t inFrame) const {
        const std::int64_t frame = Wrapped(inFrame, Day());
        std::int64_t label = frame;
        if (mDropped != 0) {
            // Ten minutes are a minute of every label and nine that drop; the labels skipped
            // before a frame are those of the dropping minutes begun before it.
            const std::int64_t fullMinute = 60 * mLabels;
            const std::int64_t tenMinutes = 10 * fullMinute - 9 * mDropped;
            const std::int64_t rest = frame % tenMinutes;
            const std::int64_t begun = rest < fullMinute ? 0 : 1 + (rest - fullMinute) / (fullMinute - mDropped);
            label += mDropped * (9 * (frame / tenMinutes) + begun);
        }
        return Digits(label / (3600 * mLabels), 2) + ":" + Digits(label / (60 * mLabels) % 60, 2) + ":" +
               Digits(label / mLabels % 60, 2) + (mDropped != 0 ? ";" : ":") + Digits(label % mLabels, 2);
    }
};

// Frame inFrame of inFrom as a frame of inTo: the one its instant falls in, the nearest one,
// or the same number.
std::int64_t Moved(std::int64_t inFrame, const Clock& inFrom, const Clock& inTo, Way inWay) {
    if (inWay == Way::kKeptFrames) return inFrame;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrame, inFrom.mTicks, &ticks) || ticks > INT64_MAX / 4) {
        ADD_FAILURE() << "frame " << inFrame << " is beyond this file's arithmetic";
        return 0;
    }
    return inWay == Way::kTime ? ticks / inTo.mTicks : (2 * ticks + inTo.mTicks) / (2 * inTo.mTicks);
}

// ---------------------------------------------------------------------------------------
// Lists built from shots

// An event line to write, in frames of the list's mode, with what follows it.
struct Shot {
    std::int64_t mNumber = 1;
    std::string mReel;
    std::string mTransition = "C";  // C, D or W001
    std::int64_t mDuration = -1;    // the transition's frames; -1 where none is written
    std::int64_t mSourceIn = 0;     // a frame of the day
    std::int64_t mSource = 0;       // the source duration: backward from the source in at a reverse speed
    std::int64_t mRecordIn = 0;     // a frame of the list's timeline, past a day after midnight
    std::int64_t mRecord = 0;
    std::optional<std::int64_t> mHalves;  // an M2 line of this many halves of normal speed (-2 reverse, 0 freeze)
    std::string mNote;                    // a comment line after the event

    bool IsReverse() const { return mHalves && *mHalves < 0; }
};

// What an event line and its M2 line say: frames (wrapped into the day when written), the
// transition's frames and the speed in tenths of a frame a second of the nominal rate.
struct Written {
    std::array<std::int64_t, kEdlPoint_Count> mPoints{};
    std::int64_t mDuration = -1;
    std::optional<std::int64_t> mSpeed;
    std::int64_t mMotionSource = 0;
};

Written AsWritten(const Shot& inShot, const Clock& inClock) {
    Written written;
    const std::int64_t sourceOut =
        inShot.IsReverse() ? inShot.mSourceIn - inShot.mSource : inShot.mSourceIn + inShot.mSource;
    written.mPoints = {inShot.mSourceIn, sourceOut, inShot.mRecordIn, inShot.mRecordIn + inShot.mRecord};
    written.mDuration = inShot.mDuration;
    if (inShot.mHalves) written.mSpeed = *inShot.mHalves * inClock.mLabels * 5;
    written.mMotionSource = inShot.mSourceIn;
    return written;
}

// "060.0", "-030.0": at least three whole digits and one decimal.
std::string SpeedText(std::int64_t inTenths) {
    const std::int64_t size = std::abs(inTenths);
    std::string text = inTenths < 0 ? "-" : "";
    text += Digits(size / 10, 3);
    text += '.';
    text += Digits(size % 10, 1);
    return text;
}

struct ListOfShots {
    std::string mText;
    std::vector<std::size_t> mLines;  // of each shot's event line, from 1
};

ListOfShots ListText(const std::vector<Shot>& inShots, const std::vector<Written>& inValues, const Clock& inClock) {
    ListOfShots list;
    list.mText =
        "TITLE: KEEP EDIT\r\nFCM: " + std::string(inClock.mDropped != 0 ? "DROP FRAME" : "NON-DROP FRAME") + "\n";
    std::size_t line = 2;
    for (std::size_t i = 0; i < inShots.size(); ++i) {
        const Shot& shot = inShots[i];
        const Written& values = inValues[i];
        std::string transition = shot.mTransition;
        transition.resize(4, ' ');
        list.mText += Digits(shot.mNumber % 1000, 3) + "  " + shot.mReel + "  V     " + transition + " " +
                      (values.mDuration < 0 ? std::string("   ") : Digits(values.mDuration, 3));
        for (const std::int64_t point : values.mPoints) {
            list.mText += ' ';
            list.mText += inClock.Label(point);
        }
        list.mText += "\n";
        list.mLines.push_back(++line);
        if (!shot.mNote.empty()) {
            list.mText += "* ";
            list.mText += shot.mNote;
            list.mText += '\n';
            ++line;
        }
        if (values.mSpeed) {
            list.mText += "M2   " + shot.mReel + "   " + SpeedText(*values.mSpeed) + "  " +
                          inClock.Label(values.mMotionSource) + "\n";
            ++line;
        }
    }
    return list;
}

// A shot conformed by the rules of keeping the edit: each record point and the source in at
// its own frame of the target, the source out from the source in and the converted record
// duration, with the list's difference of durations kept or its motion effect's speed; and
// whether the conform should warn about the source duration.
Written Conformed(const Shot& inShot, const Clock& inFrom, const Clock& inTo, Way inWay, bool& outWarned) {
    const auto move = [&](std::int64_t inFrame) { return Moved(inFrame, inFrom, inTo, inWay); };
    const std::int64_t recordIn = move(inShot.mRecordIn);
    const std::int64_t recordOut = move(inShot.mRecordIn + inShot.mRecord);
    const std::int64_t record = recordOut - recordIn;
    const std::int64_t sourceIn = move(inShot.mSourceIn);
    const bool kept = inWay == Way::kKeptFrames;
    Written written;
    written.mDuration = inShot.mDuration;
    if (inShot.mDuration >= 0 && !kept) {
        written.mDuration = move(inShot.mDuration);
        if (inShot.mDuration <= inShot.mRecord) written.mDuration = std::min(written.mDuration, record);
    }
    std::int64_t source = inShot.mSource;
    if (inShot.mHalves) {
        const std::int64_t tenths = *inShot.mHalves * inFrom.mLabels * 5;
        const std::int64_t size = RoundedHalfAway(std::abs(tenths) * inTo.mLabels, inFrom.mLabels);
        written.mSpeed = tenths < 0 ? -size : size;
        // Within a frame of the record duration times the speed: |S - R x |speed| / n| < 1.
        const std::int64_t scale = 10 * inFrom.mLabels;
        outWarned = std::abs(inShot.mSource * scale - inShot.mRecord * std::abs(tenths)) >= scale;
        // The rescaled speed as written, or the list's ratio of durations; kept frames keep both.
        if (!kept && !outWarned) source = RoundedHalfAway(record * size, 10 * inTo.mLabels);
        if (!kept && outWarned && inShot.mRecord != 0)
            source = RoundedHalfAway(inShot.mSource * record, inShot.mRecord);
    } else {
        outWarned = inShot.mSource != inShot.mRecord;
        if (!kept) source = std::max<std::int64_t>(0, record + inShot.mSource - inShot.mRecord);
    }
    written.mPoints = {sourceIn, inShot.IsReverse() ? sourceIn - source : sourceIn + source, recordIn, recordOut};
    written.mMotionSource = sourceIn;
    return written;
}

std::vector<Written> AsWritten(const std::vector<Shot>& inShots, const Clock& inClock) {
    std::vector<Written> values;
    for (const Shot& shot : inShots) values.push_back(AsWritten(shot, inClock));
    return values;
}

// The lines of a report's warnings at the source out of an event.
std::set<std::size_t> SourceOutWarnings(const EdlList& inList, const EdlConformReport& inReport) {
    std::set<std::size_t> lines;
    for (const EdlMessage& message : inReport.mMessages) {
        if (message.mIsError || message.mLine == 0) continue;
        const EdlLine& line = inList.Lines()[message.mLine - 1];
        if (line.mKind != EdlLineKind::kEvent || line.mElement == kEdlIndex_None) continue;
        if (message.mColumn == inList.Events()[line.mElement].Point(EdlPoint::kSourceOut).mSpan.mColumn)
            lines.insert(message.mLine);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------
// Lists worked out by hand

struct HandCase {
    const char* mFrom;
    const char* mTo;
    Way mWay;
    std::string mInput;
    std::string mOutput;
    std::vector<std::size_t> mWarned;  // lines warned about at their source out
};

// Each case as worked out with the frame arithmetic in its comments: a frame is counted
// from 00:00:00:00, f' = floor(f x target rate / source rate).
std::vector<HandCase> HandCases() {
    return {
        // 25 -> 24: f' = floor(f x 24 / 25). Record 01:00:00:00 = 90000 -> 86400, 01:00:04:12 =
        // 90112 -> 86507.52 -> 86507 = 01:00:04:11, 01:00:06:12 = 90162 -> 86555 = 01:00:06:11,
        // 01:00:08:12 -> 01:00:08:11, 01:00:10:12 = 90262 -> 86651 = 01:00:10:11. Event 1 lasts
        // 107 frames: source 01:00:00:00 + 107 = 01:00:04:11. The dissolve's 30 frames are 1.2 s,
        // 28.8 frames of 24: 028; its source in 03:00:00:13 = 270013 -> 259212 = 03:00:00:12, plus
        // 48. The M2 speed 050.0 (2x at 25) is 048.0 at 24; 100 source frames over 50 agree with
        // it, so the source lasts 48 x 48 / 24 = 96 frames: 04:00:04:00. Event 004 has no source
        // duration over 50 record frames: 48 - 50 is below zero, so none, with a warning.
        {"25",
         "24",
         Way::kTime,
         "TITLE: HAND 25\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n"
         "002  A002  V  C        02:00:10:00 02:00:10:00 01:00:04:12 01:00:04:12\n"
         "002  A003  V  D    030 03:00:00:13 03:00:02:13 01:00:04:12 01:00:06:12\n"
         "003  A004  V  C        04:00:00:00 04:00:04:00 01:00:06:12 01:00:08:12\n"
         "M2   A004       050.0 04:00:00:00\n"
         "004  A005  V  C        05:00:00:00 05:00:00:00 01:00:08:12 01:00:10:12\n",
         "TITLE: HAND 25\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        01:00:00:00 01:00:04:11 01:00:00:00 01:00:04:11\n"
         "002  A002  V  C        02:00:10:00 02:00:10:00 01:00:04:11 01:00:04:11\n"
         "002  A003  V  D    028 03:00:00:12 03:00:02:12 01:00:04:11 01:00:06:11\n"
         "003  A004  V  C        04:00:00:00 04:00:04:00 01:00:06:11 01:00:08:11\n"
         "M2   A004       048.0 04:00:00:00\n"
         "004  A005  V  C        05:00:00:00 05:00:00:00 01:00:08:11 01:00:10:11\n",
         {8}},
        // 24 -> 25: f' = floor(f x 25 / 24), which keeps every label of 24 and lengthens each
        // second by a frame. Event 001's source lasts 51 frames over 48: 3 more than its record,
        // kept over its 50 frames of 25: 10:00:02:03. The wipe's 12 frames are 12.5 of 25: 012.
        // 048.0 (2x) is 050.0; 25 record frames take 50 source frames.
        {"24",
         "25",
         Way::kTime,
         "TITLE: HAND 24\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        10:00:00:00 10:00:02:03 01:00:00:00 01:00:02:00\n"
         "002  A002  V  W001 012 11:00:00:05 11:00:01:05 01:00:02:00 01:00:03:00\n"
         "003  A003  V  C        12:00:00:00 12:00:02:00 01:00:03:00 01:00:04:00\n"
         "M2   A003      048.0                12:00:00:00\n",
         "TITLE: HAND 24\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        10:00:00:00 10:00:02:03 01:00:00:00 01:00:02:00\n"
         "002  A002  V  W001 012 11:00:00:05 11:00:01:05 01:00:02:00 01:00:03:00\n"
         "003  A003  V  C        12:00:00:00 12:00:02:00 01:00:03:00 01:00:04:00\n"
         "M2   A003      050.0                12:00:00:00\n",
         {3}},
        // 29.97df -> 29.97ndf: the same rate, so the same frames relabelled. 00:00:59;28 = 1798,
        // 00:01:00;02 = 1800 (the minute drops ;00 and ;01), 00:01:05;02 = 1950, 00:10:00;00 =
        // 18000 - 2 x 9 = 17982 = 00:09:59:12, plus 150 = 00:10:04:12.
        {"29.97df",
         "29.97ndf",
         Way::kTime,
         "TITLE: HAND DF\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        00:00:59;28 00:01:00;02 00:00:59;28 00:01:00;02\n"
         "002  A002  V  D    030 00:10:00;00 00:10:05;00 00:01:00;02 00:01:05;02\n",
         "TITLE: HAND DF\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        00:00:59:28 00:01:00:00 00:00:59:28 00:01:00:00\n"
         "002  A002  V  D    030 00:09:59:12 00:10:04:12 00:01:00:00 00:01:05:00\n",
         {}},
        // And back.
        {"29.97ndf",
         "29.97df",
         Way::kTime,
         "TITLE: HAND DF\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        00:00:59:28 00:01:00:00 00:00:59:28 00:01:00:00\n"
         "002  A002  V  D    030 00:09:59:12 00:10:04:12 00:01:00:00 00:01:05:00\n",
         "TITLE: HAND DF\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        00:00:59;28 00:01:00;02 00:00:59;28 00:01:00;02\n"
         "002  A002  V  D    030 00:10:00;00 00:10:05;00 00:01:00;02 00:01:05;02\n",
         {}},
        // 29.97ndf -> 29.97df past midnight: a day of non-drop labels is 2592000 frames, of
        // drop-frame ones 2589408. 23:59:50:00 = 2591700 is frame 2292 of the next drop-frame
        // day: 1800 in its first minute and 492 in the second, which drops 2 labels:
        // 00:01:16;14. 600 frames on, 2592300 - 2589408 = 2892: 00:01:36;14. The next event's
        // record in 00:00:10:00 is of the next day (2592300), so it starts where event 001
        // ends, and ends 300 frames on at 00:01:46;14. 05:00:00:00 = 540000 is 30 blocks of
        // ten minutes (17982 frames) and 540: 540000 + 30 x 18 = 540540 labels, 05:00:18;00.
        {"29.97ndf",
         "29.97df",
         Way::kTime,
         "TITLE: HAND MIDNIGHT DF\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        05:00:00:00 05:00:20:00 23:59:50:00 00:00:10:00\n"
         "002  A002  V  C        06:00:00:00 06:00:10:00 00:00:10:00 00:00:20:00\n",
         "TITLE: HAND MIDNIGHT DF\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        05:00:18;00 05:00:38;00 00:01:16;14 00:01:36;14\n"
         "002  A002  V  C        06:00:21;18 06:00:31;18 00:01:36;14 00:01:46;14\n",
         {}},
        // 23.976 -> 24 past midnight: f' = floor(f x 1.001). 23:59:50:00 = 2073360 -> 2075433.36,
        // past the 2073600 labels of a day by 1833: 00:01:16:09; 480 frames on, 2073840 ->
        // 2075913 = 00:01:36:09. Event 002's record in is of the next day, 2073840: the same
        // frame, and 120 on, 2073960 -> 2076033 = 00:01:41:09. Sources: 01:00:00:00 = 86400 ->
        // 86486 = 01:00:03:14, plus 480 = 01:00:23:14; 02:00:00:00 = 172800 -> 172972 =
        // 02:00:07:04, plus 120 = 02:00:12:04.
        {"23.976",
         "24",
         Way::kTime,
         "TITLE: HAND MIDNIGHT FILM\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        01:00:00:00 01:00:20:00 23:59:50:00 00:00:10:00\n"
         "002  A002  V  C        02:00:00:00 02:00:05:00 00:00:10:00 00:00:15:00\n",
         "TITLE: HAND MIDNIGHT FILM\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        01:00:03:14 01:00:23:14 00:01:16:09 00:01:36:09\n"
         "002  A002  V  C        02:00:07:04 02:00:12:04 00:01:36:09 00:01:41:09\n",
         {}},
        // 59.94df -> 50: f' = floor(f x 1001 / 1200). 01:00:00;00 = 216000 - 4 x 54 = 215784 ->
        // 179999.82 -> 00:59:59:49; 01:00:02;00 = 215904 -> 180099 = 01:00:01:49; 01:00:03;00 =
        // 215964 -> 180149 = 01:00:02:49. Reverse at -060.0 (1x) is -050.0: the source runs
        // back 100 frames from 10:00:00;00 = 2157840 -> 1799998 = 09:59:59:48, to 09:59:57:48.
        // The freeze 000.0 stays with no source duration: 11:00:00;10 = 2373634 -> 1980006 =
        // 11:00:00:06.
        {"59.94df",
         "50",
         Way::kTime,
         "TITLE: HAND 5994\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        10:00:00;00 09:59:58;00 01:00:00;00 01:00:02;00\n"
         "M2   A001      -060.0                10:00:00;00\n"
         "002  A002  V  C        11:00:00;10 11:00:00;10 01:00:02;00 01:00:03;00\n"
         "M2   A002       000.0                11:00:00;10\n",
         "TITLE: HAND 5994\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        09:59:59:48 09:59:57:48 00:59:59:49 01:00:01:49\n"
         "M2   A001      -050.0                09:59:59:48\n"
         "002  A002  V  C        11:00:00:06 11:00:00:06 01:00:01:49 01:00:02:49\n"
         "M2   A002       000.0                11:00:00:06\n",
         {}},
        // 25 -> 24 to the nearest frame: f' = round(f x 0.96). 01:00:00:01 = 90001 -> 86400.96 ->
        // 86401; 01:00:00:13 = 90013 -> 86412.48 -> 86412 = 01:00:00:12: 11 frames. The dissolve
        // of 12 frames, its whole event, is 11.52 -> 12 frames of 24, longer than the event:
        // 011. 01:00:00:23 -> 86422.08 -> 86422: the single-line dissolve of 30 frames over 10 was
        // longer than its event already, and is 28.8 -> 029.
        {"25",
         "24",
         Way::kNearest,
         "TITLE: HAND ROUND\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        05:00:00:00 05:00:00:00 01:00:00:01 01:00:00:01\n"
         "001  A002  V  D    012 06:00:00:00 06:00:00:12 01:00:00:01 01:00:00:13\n"
         "002  A003  V  D    030 07:00:00:00 07:00:00:10 01:00:00:13 01:00:00:23\n",
         "TITLE: HAND ROUND\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        05:00:00:00 05:00:00:00 01:00:00:01 01:00:00:01\n"
         "001  A002  V  D    011 06:00:00:00 06:00:00:11 01:00:00:01 01:00:00:12\n"
         "002  A003  V  D    029 07:00:00:00 07:00:00:10 01:00:00:12 01:00:00:22\n",
         {}},
        // 29.97df -> 25: f' = floor(f x 1001 / 1200). Record 01:00:00;00 = 107892 -> 89999 =
        // 00:59:59:24, 01:00:03;00 = 107982 -> 90074 = 01:00:02:24, 01:00:05;00 = 108042 ->
        // 90125 = 01:00:05:00. 033.3 at 30 is 27.75 at 25, 027.8 to one decimal; 100 source
        // frames over 90 agree with 033.3 (99.9), so the source lasts 75 x 27.8 / 25 = 83.4 ->
        // 83 frames from 00:10:00;00 = 17982 -> 14999 = 00:09:59:24: 00:10:03:07. Event 002 says
        // 2x (060.0 -> 050.0) but its source lasts 30 frames over 60: the ratio is kept, 30 x
        // 51 / 60 = 25.5 -> 26 frames from 00:20:00;00 = 35964 -> 29999, with a warning.
        {"29.97df",
         "25",
         Way::kTime,
         "TITLE: HAND 2997 TO 25\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        00:10:00;00 00:10:03;10 01:00:00;00 01:00:03;00\n"
         "M2   A001       033.3                00:10:00;00\n"
         "002  A002  V  C        00:20:00;00 00:20:01;00 01:00:03;00 01:00:05;00\n"
         "M2   A002       060.0                00:20:00;00\n",
         "TITLE: HAND 2997 TO 25\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        00:09:59:24 00:10:03:07 00:59:59:24 01:00:02:24\n"
         "M2   A001       027.8                00:09:59:24\n"
         "002  A002  V  C        00:19:59:24 00:20:01:00 01:00:02:24 01:00:05:00\n"
         "M2   A002       050.0                00:19:59:24\n",
         {5}},
        // 29.97df -> 23.976: f' = floor(f x 0.8). 00:01:00;02 = 1800 -> 1440 = 00:01:00:00,
        // 00:01:00;17 = 1815 -> 1452 = 00:01:00:12, 00:01:01;17 = 1845 -> 1476 = 00:01:01:12.
        // -030.0 (1x back) is -024.0; the source runs back 24 frames from 00:00:59;29 = 1799 ->
        // 1439 = 00:00:59:23.
        {"29.97df",
         "23.976",
         Way::kTime,
         "TITLE: HAND 2997 TO 23976\n"
         "FCM: DROP FRAME\n"
         "001  A001  V  C        00:01:00;02 00:01:00;17 00:01:00;02 00:01:00;17\n"
         "002  A002  V  C        00:00:59;29 00:00:58;29 00:01:00;17 00:01:01;17\n"
         "M2   A002      -030.0                00:00:59;29\n",
         "TITLE: HAND 2997 TO 23976\n"
         "FCM: NON-DROP FRAME\n"
         "001  A001  V  C        00:01:00:00 00:01:00:12 00:01:00:00 00:01:00:12\n"
         "002  A002  V  C        00:00:59:23 00:00:58:23 00:01:00:12 00:01:01:12\n"
         "M2   A002      -024.0                00:00:59:23\n",
         {}},
    };
}

TEST(EdlKeepEdit, HandWorkedConforms) {
    for (const HandCase& hand : HandCases()) {
        SCOPED_TRACE(std::string(hand.mFrom) + " -> " + hand.mTo + "\n" + hand.mInput);
        const EdlConformer conformer = Conformer(hand.mFrom, hand.mTo, hand.mWay);
        EdlList list = conformer.Read(hand.mInput);
        const EdlConformReport report = conformer.Conform(list);
        EXPECT_TRUE(report.mApplied);
        EXPECT_EQ(report.mFailedLines, 0u);
        EXPECT_EQ(list.Write(), hand.mOutput);
        const std::set<std::size_t> warned(hand.mWarned.begin(), hand.mWarned.end());
        EXPECT_EQ(SourceOutWarnings(list, report), warned);
        for (const EdlMessage& message : report.mMessages) EXPECT_FALSE(message.mIsError) << message.mText;
    }
}

// ---------------------------------------------------------------------------------------
// A list of every kind of event, against the arithmetic

// Every kind of event from 01:00:00:00 in a mode: cuts, a two-line dissolve with its clip
// names, a wipe, 2x, 1.5x, reverse, freeze, a source longer than its record, a speed the
// durations do not follow, a source shorter than its record, dissolves longer than and as
// long as their events, speeds the durations follow to within a frame and to a frame.
std::vector<Shot> EveryKindOfEvent(const Clock& inClock) {
    const std::int64_t n = inClock.mLabels;
    std::vector<Shot> shots = {
        {1, "A001", "C", -1, inClock.FrameOf(1, 0, 10, 0), 4 * n + 7, 0, 4 * n + 7, {}, "FROM CLIP NAME: SHOT_010.MOV"},
        {2, "A002", "C", -1, inClock.FrameOf(2, 10, 25, 5), 0, 0, 0, {}, ""},
        {2, "A003", "D", 30, inClock.FrameOf(3, 0, 0, 13), 2 * n + 11, 0, 2 * n + 11, {}, "TO CLIP NAME: SHOT_030.MOV"},
        {3, "A004", "W001", 15, inClock.FrameOf(4, 30, 0, 0), n + 1, 0, n + 1, {}, ""},
        {4, "A005", "C", -1, inClock.FrameOf(5, 0, 0, 0), 4 * n + 10, 0, 2 * n + 5, 4, ""},
        {5, "A006", "C", -1, inClock.FrameOf(6, 0, 2, 0), n + 3, 0, n + 3, -2, ""},
        {6, "A007", "C", -1, inClock.FrameOf(7, 0, 0, 5), 0, 0, n / 2, 0, ""},
        {7, "A008", "C", -1, inClock.FrameOf(8, 0, 0, 0), 17, 0, 11, 3, ""},
        {8, "A009", "C", -1, inClock.FrameOf(9, 0, 0, 0), 2 * n + 3, 0, 2 * n, {}, ""},
        {9, "A010", "C", -1, inClock.FrameOf(10, 0, 0, 0), n, 0, n, 4, ""},
        {10, "A011", "C", -1, inClock.FrameOf(11, 0, 0, 0), 0, 0, n, {}, ""},
        {11, "A012", "D", 45, inClock.FrameOf(12, 0, 0, 0), 20, 0, 20, {}, ""},
        {12, "A013", "D", 12, inClock.FrameOf(13, 0, 0, 0), 12, 0, 12, {}, ""},
        // 2x a frame off: not within a frame, so the ratio; 0.5x half a frame off: within.
        {13, "A014", "C", -1, inClock.FrameOf(14, 0, 0, 0), 2 * n + 1, 0, n, 4, ""},
        {14, "A015", "C", -1, inClock.FrameOf(15, 0, 0, 0), 3, 0, 5, 1, ""},
    };
    std::int64_t record = inClock.FrameOf(1, 0, 0, 0);
    for (Shot& shot : shots) {
        shot.mRecordIn = record;
        record += shot.mRecord;
    }
    return shots;
}

// A list that runs past midnight on both sides: an event across it, a two-line dissolve and
// a reverse effect whose source runs back across it on the next day.
std::vector<Shot> PastMidnight(const Clock& inClock) {
    const std::int64_t n = inClock.mLabels;
    std::vector<Shot> shots = {
        {1, "B001", "C", -1, inClock.FrameOf(10, 0, 0, 0), 10 * n, 0, 10 * n, {}, ""},
        {2, "B002", "C", -1, inClock.FrameOf(23, 59, 55, 0), 15 * n + 2, 0, 15 * n + 2, {}, ""},
        {3, "B003", "C", -1, inClock.FrameOf(3, 0, 0, 0), 0, 0, 0, {}, ""},
        {3, "B004", "D", 20, inClock.FrameOf(4, 0, 0, 0), 3 * n, 0, 3 * n, {}, ""},
        {4, "B005", "C", -1, inClock.FrameOf(0, 0, 1, 0), 2 * n, 0, 2 * n, -2, ""},
        {5, "B006", "C", -1, inClock.FrameOf(5, 0, 0, 0), 2 * n + 2, 0, n + 1, 4, ""},
    };
    std::int64_t record = inClock.FrameOf(23, 59, 40, 0);
    for (Shot& shot : shots) {
        shot.mRecordIn = record;
        record += shot.mRecord;
    }
    return shots;
}

// Both lists, conformed between the rates lists are exchanged in, come out as the arithmetic
// says, to the byte, with the warnings the rules give.
TEST(EdlKeepEdit, EveryKindOfEventAgainstTheArithmetic) {
    struct Pair {
        const char* mFrom;
        const char* mTo;
        Way mWay;
    };
    const Pair pairs[] = {
        {"23.976", "24", Way::kTime},
        {"24", "23.976", Way::kTime},
        {"24", "25", Way::kTime},
        {"25", "24", Way::kTime},
        {"29.97df", "29.97ndf", Way::kTime},
        {"29.97ndf", "29.97df", Way::kTime},
        {"29.97df", "25", Way::kTime},
        {"29.97df", "23.976", Way::kTime},
        {"59.94df", "50", Way::kTime},
        {"29.97", "25", Way::kTime},
        {"59.94", "23.976", Way::kTime},
        {"25", "24", Way::kNearest},
        {"29.97df", "25", Way::kNearest},
        {"24", "23.976", Way::kNearest},
        {"59.94df", "29.97df", Way::kNearest},
        {"23.976", "24", Way::kKeptFrames},
        {"29.97df", "29.97ndf", Way::kKeptFrames},
        {"25", "24", Way::kKeptFrames},
    };
    for (const Pair& pair : pairs) {
        const EdlConformer conformer = Conformer(pair.mFrom, pair.mTo, pair.mWay);
        const Clock from(conformer.From().mFrameCodeModeChooses ? *DropFrameCounterpart(conformer.From().mMode)
                                                                : conformer.From().mMode);
        const Clock to(conformer.To());
        for (const std::vector<Shot>& shots : {EveryKindOfEvent(from), PastMidnight(from)}) {
            const ListOfShots input = ListText(shots, AsWritten(shots, from), from);
            std::vector<Written> conformed;
            std::set<std::size_t> warned;
            for (std::size_t i = 0; i < shots.size(); ++i) {
                bool warns = false;
                conformed.push_back(Conformed(shots[i], from, to, pair.mWay, warns));
                if (warns) warned.insert(input.mLines[i]);
            }
            const ListOfShots expected = ListText(shots, conformed, to);
            SCOPED_TRACE(std::string(pair.mFrom) + " -> " + pair.mTo + " way " +
                         std::to_string(static_cast<int>(pair.mWay)) + "\n" + input.mText);
            EdlList list = conformer.Read(input.mText);
            ASSERT_FALSE(list.HasError()) << list.Messages()[0].mText;
            const EdlConformReport report = conformer.Conform(list);
            EXPECT_TRUE(report.mApplied);
            EXPECT_EQ(report.mFailedLines, 0u);
            EXPECT_EQ(list.Write(), expected.mText);
            if (pair.mWay != Way::kKeptFrames) {
                EXPECT_EQ(SourceOutWarnings(list, report), warned);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Generated days of edits in every pair of list modes

// The modes a list can be written in, from the library's table.
std::vector<TimeMode> ListModes() {
    std::vector<TimeMode> modes;
    for (const ModeRow& row : ModeRows()) {
        if (row.mKind != ModeKind::Timecode) continue;
        TimeMode mode = MakeTimeMode(row, kFrameRate_VideoPAL);  // the rate only for rows that take one
        if (IsListTimecodeMode(mode) && IsListTargetMode(mode)) modes.push_back(std::move(mode));
    }
    return modes;
}

// "R042": a reel's name of the same width as the others.
std::string Reel(std::int64_t inNumber) {
    std::string reel(1, 'R');
    reel += Digits(inNumber, 3);
    return reel;
}

// A day of edits from 01:00:00:00 on, past midnight: gapless on the record side, of 1 frame
// to 3 minutes, some two-line dissolves, wipes and motion effects (forward, reverse and
// freeze, in halves of normal speed), source ins anywhere in the first inSourceDay frames.
std::vector<Shot> DayOfEdits(const Clock& inClock, std::int64_t inSourceDay, std::mt19937_64& ioRandom) {
    const auto below = [&](std::int64_t inEnd) {
        return static_cast<std::int64_t>(ioRandom() % static_cast<std::uint64_t>(inEnd));
    };
    const std::int64_t n = inClock.mLabels;
    std::vector<Shot> shots;
    std::int64_t record = inClock.FrameOf(1, 0, 0, 0);
    const std::int64_t end = record + inClock.Day() + 60 * n;
    std::int64_t number = 1;
    while (record < end) {
        Shot shot;
        shot.mNumber = number++;
        shot.mReel = Reel(below(1000));
        shot.mRecordIn = record;
        shot.mRecord = below(10) < 3 ? 1 + below(n) : 1 + below(180 * n);
        shot.mSourceIn = below(inSourceDay);
        shot.mSource = shot.mRecord;
        const std::int64_t kind = below(10);
        if (kind == 0) {
            Shot outgoing = shot;
            outgoing.mRecord = 0;
            outgoing.mSource = 0;
            shots.push_back(outgoing);
            shot.mReel = Reel(below(1000));
            shot.mSourceIn = below(inSourceDay);
            shot.mTransition = "D";
            shot.mDuration = 1 + below(std::min<std::int64_t>(shot.mRecord + 10, 999));
        } else if (kind == 1) {
            shot.mTransition = "W001";
            shot.mDuration = 1 + below(std::min<std::int64_t>(shot.mRecord + 10, 999));
        } else if (kind == 2) {
            constexpr std::int64_t kHalves[] = {-4, -2, -1, 0, 1, 3, 4, 6};
            shot.mHalves = kHalves[below(std::size(kHalves))];
            shot.mSource = RoundedHalfAway(shot.mRecord * std::abs(*shot.mHalves), 2);
        }
        shots.push_back(shot);
        record += shot.mRecord;
    }
    return shots;
}

// Every pair of list modes, a generated day each: the record side stays gapless and each
// point is the frame its time falls in, an event at normal speed lasts on its source what
// it lasts on its record, a motion effect's source follows its rescaled speed, and a
// transition keeps its length of time within its event. The same mode on both sides, and
// kept frames there and back, give the list to the byte.
TEST(EdlKeepEdit, GeneratedDaysKeepEveryEdit) {
    const std::vector<TimeMode> modes = ListModes();
    ASSERT_GE(modes.size(), 10u);
    std::int64_t sourceDay = INT64_MAX;  // source ins that are labels of every mode's day
    for (const TimeMode& mode : modes) {
        EXPECT_EQ(Clock(mode).Day(), mode.LabelsPerDay()) << mode.mName;
        sourceDay = std::min(sourceDay, Clock(mode).Day());
    }
    std::mt19937_64 random(20240229);
    for (const TimeMode& fromMode : modes) {
        const Clock from(fromMode);
        const std::vector<Shot> shots = DayOfEdits(from, sourceDay, random);
        const ListOfShots input = ListText(shots, AsWritten(shots, from), from);
        for (const TimeMode& toMode : modes) {
            SCOPED_TRACE(fromMode.mName + " -> " + toMode.mName);
            const Clock to(toMode);
            const bool same = fromMode.mName == toMode.mName;
            // Rounding has something to do only where a time of the source can fall between
            // frames of the target.
            const bool rounds = !same && from.mTicks % to.mTicks != 0;
            // To the nearest frame for a third of the pairs where it does something.
            const bool nearest = rounds && random() % 3 == 0;
            for (const Way way : {Way::kTime, Way::kNearest}) {
                if (way == Way::kNearest && !nearest) continue;
                const EdlConformer conformer = Conformer(fromMode.mName, toMode.mName, way);
                EdlList list = conformer.Read(input.mText);
                const EdlConformReport report = conformer.Conform(list);
                ASSERT_TRUE(report.mApplied);
                ASSERT_EQ(report.mFailedLines, 0u);
                if (same) {
                    EXPECT_EQ(list.Write(), input.mText);
                    continue;
                }
                ASSERT_EQ(list.Events().size(), shots.size());
                const std::int64_t day = to.Day();
                std::size_t motion = 0;
                for (std::size_t i = 0; i < shots.size(); ++i) {
                    const Shot& shot = shots[i];
                    const EdlEvent& event = list.Events()[i];
                    const auto frame = [&](EdlPoint inPoint) { return event.Point(inPoint).mFrame; };
                    const std::int64_t recordIn = Moved(shot.mRecordIn, from, to, way);
                    const std::int64_t recordOut = Moved(shot.mRecordIn + shot.mRecord, from, to, way);
                    ASSERT_EQ(frame(EdlPoint::kRecordIn), Wrapped(recordIn, day)) << "event " << i;
                    ASSERT_EQ(frame(EdlPoint::kRecordOut), Wrapped(recordOut, day)) << "event " << i;
                    ASSERT_EQ(frame(EdlPoint::kSourceIn), Wrapped(Moved(shot.mSourceIn, from, to, way), day));
                    if (i > 0) {
                        ASSERT_EQ(frame(EdlPoint::kRecordIn), list.Events()[i - 1].Point(EdlPoint::kRecordOut).mFrame);
                    }
                    const std::int64_t record = Wrapped(*event.RecordFrames(), day);
                    ASSERT_EQ(record, recordOut - recordIn);
                    const std::int64_t source = Wrapped(*event.SourceFrames(), day);
                    if (!shot.mHalves) {
                        ASSERT_EQ(source, record) << "event " << i << " on line " << event.mLine;
                    } else {
                        const EdlSpeed& speed = list.Motions()[motion++].mSpeed;
                        const std::int64_t tenths = std::abs(*shot.mHalves) * from.mLabels * 5;
                        ASSERT_EQ(speed.mUnits,
                                  static_cast<std::uint64_t>(RoundedHalfAway(tenths * to.mLabels, from.mLabels)));
                        ASSERT_EQ(speed.mSign == '-', *shot.mHalves < 0);
                        const std::int64_t expected =
                            RoundedHalfAway(record * static_cast<std::int64_t>(speed.mUnits), 10 * to.mLabels);
                        ASSERT_EQ(shot.IsReverse() ? Wrapped(-source, day) : source, expected)
                            << "event " << i << " on line " << event.mLine;
                    }
                    if (shot.mDuration >= 0) {
                        std::int64_t duration = Moved(shot.mDuration, from, to, way);
                        if (shot.mDuration <= shot.mRecord) duration = std::min(duration, record);
                        ASSERT_EQ(event.mTransition.mFrames.mValue, duration) << "event " << i;
                    }
                }
            }
        }
        // Frame N stays frame N, there and back: into the mode of the same rate that differs
        // in dropping labels, the other film rate, and for a sample of modes one other (the
        // way back rewrites every value to what it was, the slowest conform there is). The
        // whole day goes: with frames kept, a list that starts past the target's day of
        // labels would come back as labels of another day.
        std::vector<std::string> roundTrips;
        if (const std::optional<TimeMode> counterpart = DropFrameCounterpart(fromMode))
            roundTrips.push_back(counterpart->mName);
        if (fromMode.mName == "23.976" || fromMode.mName == "24")
            roundTrips.emplace_back(fromMode.mName == "24" ? "23.976" : "24");
        if (random() % 4 == 0) roundTrips.push_back(modes[static_cast<std::size_t>(random() % modes.size())].mName);
        for (const std::string& toName : roundTrips) {
            SCOPED_TRACE(fromMode.mName + " -> " + toName + " -> " + fromMode.mName + ", frames kept");
            const EdlConformer there = Conformer(fromMode.mName, toName, Way::kKeptFrames);
            EdlList list = there.Read(input.mText);
            ASSERT_TRUE(there.Conform(list).mApplied);
            const EdlConformReport back = Conformer(toName, fromMode.mName, Way::kKeptFrames).Conform(list);
            ASSERT_TRUE(back.mApplied);
            EXPECT_EQ(list.Write(), input.mText);
        }
    }
}

// ---------------------------------------------------------------------------------------
// What a conform refuses

// The column of the first byte of inWord on a line of inText, from 1.
std::size_t ColumnOf(const std::string& inText, std::size_t inLine, std::string_view inWord) {
    return TextLines(inText)[inLine - 1].find(inWord) + 1;
}

// One bad label fails the list; with mKeepGoing its line keeps every value and the others
// are conformed.
TEST(EdlKeepEdit, LabelThatIsNoLabelFailsTheList) {
    // 25 -> 24: 02:00:00:12 = 180012 -> 172811.52 = 02:00:00:11; 01:00:00:12 = 90012 -> 86411 =
    // 01:00:00:11; 01:00:01:12 = 90037 -> 86435 = 01:00:01:11; the source lasts 24 frames.
    // 04:00:00:12 -> 04:00:00:11; 01:00:02:12 = 90062 -> 86459 = 01:00:02:11; 01:00:03:12 =
    // 90087 -> 86483 = 01:00:03:11.
    const std::string text =
        "TITLE: BAD LABEL\n"
        "FCM: NON-DROP FRAME\n"
        "001  A001  V  C        02:00:00:12 02:00:01:12 01:00:00:12 01:00:01:12\n"
        "002  A002  V  C        03:00:00:00 03:00:01:00 01:00:01:12 01:00:01:30\n"
        "003  A003  V  C        04:00:00:12 04:00:01:12 01:00:02:12 01:00:03:12\n";
    const std::string kept =
        "TITLE: BAD LABEL\n"
        "FCM: NON-DROP FRAME\n"
        "001  A001  V  C        02:00:00:11 02:00:01:11 01:00:00:11 01:00:01:11\n"
        "002  A002  V  C        03:00:00:00 03:00:01:00 01:00:01:12 01:00:01:30\n"
        "003  A003  V  C        04:00:00:11 04:00:01:11 01:00:02:11 01:00:03:11\n";
    const std::size_t column = ColumnOf(text, 4, "01:00:01:30") + 9;  // its frames
    for (const bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing);
        const EdlConformer conformer = Conformer("25", "24", Way::kTime, keepGoing);
        EdlList list = conformer.Read(text);
        const EdlConformReport report = conformer.Conform(list);
        EXPECT_EQ(report.mApplied, keepGoing);
        EXPECT_EQ(report.mFailedLines, 1u);
        const auto error = std::find_if(report.mMessages.begin(), report.mMessages.end(),
                                        [](const EdlMessage& m) { return m.mIsError; });
        ASSERT_NE(error, report.mMessages.end());
        EXPECT_EQ(error->mLine, 4u);
        EXPECT_EQ(error->mColumn, column);
        EXPECT_EQ(list.Write(), keepGoing ? kept : text);
        EXPECT_EQ(list.ModeOf(list.Events()[1].Point(EdlPoint::kSourceIn))->mName, "25");
    }
}

// An event whose motion effect has no speed that reads fails with its M2 line: neither is
// half conformed.
TEST(EdlKeepEdit, MotionEffectWithoutASpeedFailsItsEvent) {
    const std::string text =
        "TITLE: BAD SPEED\n"
        "FCM: NON-DROP FRAME\n"
        "001  A001  V  C        02:00:00:12 02:00:01:12 01:00:00:12 01:00:01:12\n"
        "002  A002  V  C        03:00:00:12 03:00:02:12 01:00:01:12 01:00:02:12\n"
        "M2   A002       2X     03:00:00:12\n";
    const EdlConformer conformer = Conformer("25", "24", Way::kTime, true);
    EdlList list = conformer.Read(text);
    const EdlConformReport report = conformer.Conform(list);
    EXPECT_TRUE(report.mApplied);
    EXPECT_EQ(report.mFailedLines, 2u);
    const std::vector<std::string> in = TextLines(text);
    const std::vector<std::string> out = TextLines(list.Write());
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(out[2], "001  A001  V  C        02:00:00:11 02:00:01:11 01:00:00:11 01:00:01:11");
    EXPECT_EQ(out[3], in[3]);
    EXPECT_EQ(out[4], in[4]);
}

// Text that is no list is refused as a whole, mKeepGoing or not, with an error where it
// went wrong (line 0 for the text as a whole); a clip name in Latin-1 is no reason to.
TEST(EdlKeepEdit, TextThatIsNoListIsRefused) {
    const std::string event = "001  A001  V  C        02:00:00:12 02:00:01:12 01:00:00:12 01:00:01:12\n";
    struct NoList {
        std::string mText;
        std::size_t mLine;
        std::size_t mColumn;
    };
    const NoList notLists[] = {
        {"", 0, 0},
        {"TITLE: NUL\n" + event.substr(0, 10) + std::string(1, '\0') + event.substr(10), 2, 11},
        {"TITLE: CAF\xC9\n" + event, 1, 11},
        {event + "M2   A\xE9      050.0  02:00:00:12\n", 2, 7},
        {"* FROM CLIP NAME: SHOT_010.MOV\nM2   A001   050.0  02:00:00:12\n\n", 0, 0},
    };
    for (const NoList& text : notLists) {
        for (const bool keepGoing : {false, true}) {
            SCOPED_TRACE(text.mText);
            const EdlConformer conformer = Conformer("25", "24", Way::kTime, keepGoing);
            EdlList list = conformer.Read(text.mText);
            EXPECT_FALSE(list.IsList());
            const EdlConformReport report = conformer.Conform(list);
            EXPECT_FALSE(report.mApplied);
            EXPECT_TRUE(std::any_of(report.mMessages.begin(), report.mMessages.end(), [&](const EdlMessage& m) {
                return m.mIsError && m.mLine == text.mLine && m.mColumn == text.mColumn;
            }));
            EXPECT_EQ(list.Write(), text.mText);
        }
    }
    const std::string latin1 = "TITLE: LATIN-1\n" + event + "* FROM CLIP NAME: CAF\xC9.MOV\n";
    const EdlConformer conformer = Conformer("25", "24");
    EdlList list = conformer.Read(latin1);
    EXPECT_TRUE(list.IsList());
    EXPECT_TRUE(conformer.Conform(list).mApplied);
    EXPECT_EQ(TextLines(list.Write())[1], "001  A001  V  C        02:00:00:11 02:00:01:11 01:00:00:11 01:00:01:11");
    EXPECT_EQ(TextLines(list.Write())[2], "* FROM CLIP NAME: CAF\xC9.MOV");
}

// With a mode named in full, an FCM line that says otherwise is an error of that line: the
// list fails, and with mKeepGoing the FCM line stays as it was and the events are conformed
// in the mode named.
TEST(EdlKeepEdit, FcmLineAgainstTheModeNamedIsItsError) {
    struct Case {
        const char* mFrom;
        const char* mTo;
        std::string mText;
        std::string mKept;
    };
    const Case cases[] = {
        // 25 -> 24 as above.
        {"25", "24",
         "TITLE: SAYS DROP\nFCM: DROP FRAME\n001  A001  V  C        02:00:00:12 02:00:01:12 01:00:00:12 01:00:01:12\n",
         "TITLE: SAYS DROP\nFCM: DROP FRAME\n001  A001  V  C        02:00:00:11 02:00:01:11 01:00:00:11 01:00:01:11\n"},
        // 29.97df -> 29.97ndf: 00:01:00;02 is frame 1800, 00:01:00:00.
        {"29.97df", "29.97ndf",
         "TITLE: SAYS NDF\nFCM: NON-DROP FRAME\n001  A001  V  C        00:01:00;02 00:01:00;03 00:01:00;02 00:01:00;03\n",
         "TITLE: SAYS NDF\nFCM: NON-DROP FRAME\n001  A001  V  C        00:01:00:00 00:01:00:01 00:01:00:00 00:01:00:01\n"},
    };
    for (const Case& fcm : cases) {
        for (const bool keepGoing : {false, true}) {
            SCOPED_TRACE(fcm.mText);
            const EdlConformer conformer = Conformer(fcm.mFrom, fcm.mTo, Way::kTime, keepGoing);
            EdlList list = conformer.Read(fcm.mText);
            const EdlConformReport report = conformer.Conform(list);
            EXPECT_EQ(report.mApplied, keepGoing);
            EXPECT_EQ(report.mFailedLines, 1u);
            ASSERT_FALSE(report.mMessages.empty());
            EXPECT_TRUE(report.mMessages[0].mIsError);
            EXPECT_EQ(report.mMessages[0].mLine, 2u);
            EXPECT_EQ(report.mMessages[0].mColumn, 6u);  // the frame code mode after "FCM: "
            EXPECT_EQ(list.Write(), keepGoing ? fcm.mKept : fcm.mText);
        }
    }
}

// A list's rate is always named, and a list is written only where its frames take two digits.
TEST(EdlKeepEdit, ModesThatCannotBeUsedThrow) {
    for (const char* name : {"auto", "AUTO", "frames@25", "ms", "seconds", "nonsense"})
        EXPECT_THROW(ParseEdlSourceMode(name, "--from", "test"), UsageError) << name;
    const EdlSourceMode from = ParseEdlSourceMode("29.97", "--from", "test");
    for (const char* name : {"100", "119.88df", "119.88ndf", "120"})
        EXPECT_THROW(static_cast<void>(EdlConformer(from, Mode(name), {})), UsageError) << name;
    EXPECT_NO_THROW(static_cast<void>(EdlConformer(from, Mode("96"), {})));
    EXPECT_NO_THROW(static_cast<void>(EdlConformer(ParseEdlSourceMode("120", "--from", "test"), Mode("60"), {})));
}

}  // namespace
}  // namespace vemtari::conform::test
