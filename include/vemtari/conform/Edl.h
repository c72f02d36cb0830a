// Conforming an edit decision list: every timecode of a CMX 3600 list from one timecode
// mode into another, every other byte kept.
//
// The reader knows the lines such a list is made of and what each timecode in them means:
//
//   TITLE: REEL ONE                                                kept
//   FCM: NON-DROP FRAME                                            follows the target mode
//   001  A001     V     C        01:00:00:00 01:00:05:00 01:00:00:00 01:00:05:00
//   002  A002     V     D    030 02:00:10:00 02:00:14:00 01:00:05:00 01:00:09:00
//   M2   A002     048.0                02:00:10:00                 motion effect
//   SPLIT:    AUDIO DELAY=  00:00:00:10                            split edit
//   * FROM CLIP NAME: SHOT_010.MOV                                 comment, kept
//
// An event gives its number, reel, channel, transition (C, D, W001, K, KB, KO, with the
// duration in frames for all but a cut) and the source in and out and record in and out
// points. A motion effect gives a reel, a speed in frames a second of the list's rate and
// the source timecode where it starts; a split edit the delay of its audio or video.
//
// What a conform keeps: by default the time. Every timecode is the same instant relabelled
// in the target mode, truncated to the frame it falls in (or the nearest frame with
// --round), and transition durations and split delays are durations of the same length.
// Each point is converted on its own, so equal points stay equal and the record side stays
// gapless, but an event's source and record durations can come out a frame apart. With
// --keep-frames the frame count is kept instead (23.976 <-> 24 film conform, drop-frame <->
// non-drop relabelling): every duration stays as it was. A motion effect's speed is kept as
// a multiple of normal speed: it is rescaled when the nominal rates differ (050.0 at 25 is
// 048.0 at 24), rounded to the decimals it was written with.
//
// Bytes: a timecode is replaced by the target's text of the same length in place, so the
// columns stay aligned; it keeps its separators, except that drop-frame text has ";" before
// the frames and non-drop text none. FCM lines say "DROP FRAME" or "NON-DROP FRAME" for the
// target. Everything else, spacing, comments, reel names and line ends included, stays byte
// for byte, and a list whose source and target modes are the same comes out unchanged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {

// What a line of a list is.
enum class EdlLineKind {
    kBlank,
    kTitle,
    kFrameCodeMode,  // FCM:
    kComment,        // * ...
    kEvent,
    kMotion,  // M2
    kSplit,   // SPLIT:
    kOther,   // a line of no kind the reader knows, kept as it is
};

// One thing a reader of the conformed list should be told about a line.
struct EdlMessage {
    std::size_t mColumn;  // from 1; 0 for the line as a whole
    std::string mText;
    bool mIsError;  // an error: the value was kept unconverted; else a warning
};

// One value that was rewritten.
struct EdlChange {
    std::size_t mColumn;      // from 1
    std::string_view mField;  // "source_in", "record_out", "transition_frames", "speed", "split_delay", "fcm"
    std::string mInput;
    std::string mOutput;
};

struct EdlLineResult {
    EdlLineKind mKind = EdlLineKind::kBlank;
    std::vector<EdlMessage> mMessages;
    std::vector<EdlChange> mChanges;
    bool HasError() const noexcept;
};

// Whether inMode's text is hours, minutes, seconds and frames, as an edit decision list's.
bool IsListTimecodeMode(const TimeMode& inMode);

class EdlConformer {
public:
    // inFrom nullopt: 29.97 drop-frame or non-drop as each FCM line says. Throws UsageError
    // naming inCommand for a mode that is not frame timecode, or options that do not go
    // together (as ValueConverter does).
    EdlConformer(std::optional<TimeMode> inFrom, TimeMode inTo, ConvertOptions inOptions,
                 std::string_view inCommand = "edl");

    // Conforms one line, without its line feed (a carriage return before it stays part of
    // the line), into outLine. Lines are given in order: an FCM line sets the mode of the
    // lines after it. A line with a value that cannot be read or converted is kept as it
    // is, with an error about that value.
    EdlLineResult ConformLine(std::string_view inLine, std::string& outLine);

    // Whether every line comes out unchanged: the same mode on both sides.
    bool IsIdentity() const noexcept { return mFrom && mFrom->mName == mTo.mName; }

    const std::optional<TimeMode>& From() const noexcept { return mFrom; }
    const TimeMode& To() const noexcept { return mTo; }

    // A source mode with its converters: of timecodes, and of frame counts (transition
    // durations) when the time is kept.
    struct Side {
        TimeMode mMode;
        ValueConverter mTimecodes;
        std::optional<ValueConverter> mFrameCounts;
    };

private:
    // The side of the current line, or nullptr with --from auto before any FCM line.
    const Side* CurrentSide() const noexcept;

    std::optional<TimeMode> mFrom;
    TimeMode mTo;
    ConvertOptions mOptions;
    std::vector<Side> mSides;  // the fixed source, or the non-drop and drop-frame ones
    int mAutoSide = -1;        // with --from auto: the side the last FCM line chose
};

}  // namespace vemtari::conform
