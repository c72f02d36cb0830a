// Conforming an edit decision list: every timecode of a list (EdlList.h) from one timecode
// mode into another, every other byte kept, and every edit kept whole.
//
//   const EdlConformer conformer(ParseEdlSourceMode("29.97", "--from", "edl"),
//                                ParseTimeMode("25", "--to", "edl"), {});
//   EdlList list = conformer.Read(text);
//   const EdlConformReport report = conformer.Conform(list);
//   if (report.mApplied) list.Write();  // 001  A001  V  C  01:00:03:15 01:00:08:00 01:00:03:15 01:00:08:00
//
// What is converted: the four points of each event, a transition's duration in frames, a
// motion effect's source timecode and speed, a split edit's delay; FCM lines follow the
// target mode.
//
// What a conform keeps (EdlDurations). By default the edit: an event's record in and out
// points are each the same instant relabelled in the target mode, truncated to the frame
// it falls in (or the nearest frame with mRound), so equal points stay equal and the record
// side stays gapless; its source in point is converted the same way, and its source out is
// the source in plus the converted record duration, so that an event at normal speed has
// a source duration equal to its record duration. Where the list's two durations differed,
// the event keeps that difference in frames (a source duration below zero becomes zero),
// with a warning. An event with a motion effect (an M2 line of its reel after it, or the
// one M2 line after an event that is no part of a two-line transition) has the
// source duration of its record duration times the speed the M2 line is written with,
// rounded half away from zero (a reverse or freeze speed by its size: the source runs
// backward from the source in when its out point is before it); where the list's source
// duration was not within a frame of its record duration times its speed (a list that
// writes the record duration, say), the event keeps the ratio of its two durations instead
// (an event of no record length keeps its source duration), with a warning. A transition's duration is the same length
// of time in frames of the target, and no longer than its event's record duration when it was not before. kPoints
// converts each point on its own, each to its own nearest time, as a conform of single values does. With mKeepFrames
// every frame count is kept instead (23.976 <-> 24 film conform, drop-frame <-> non-drop relabelling): frame N stays
// frame N, and every duration stays as it was. A motion effect's speed is kept as a multiple of normal speed: it is
// rescaled when the nominal rates differ (050.0 at 25 is 048.0 at 24), rounded half away from zero to the decimals it
// was written with.
//
// Midnight and the day. An out point earlier than its in point crosses midnight: the
// duration is counted across the day boundary, and the converted out point is the
// converted in point plus that duration, wrapped into the target's day of labels. The
// record side is one timeline: an event whose record in is nearer to the day after the
// previous event's record out than to its own day is of that next day, so a list that runs
// past midnight is converted as the times it lasts, and stays gapless where the day of
// labels differs in length between the modes (23.976 and 24, drop-frame and non-drop).
//
// Bytes: a timecode is replaced by the target's text of the same length in place, so the
// columns stay aligned; it keeps its separators, except that drop-frame text has ";" before
// the frames and non-drop text none. FCM lines say "DROP FRAME" or "NON-DROP FRAME" for the
// target. Everything else, spacing, comments, reel names and line ends included, stays byte
// for byte, and a list whose source and target modes are the same comes out unchanged.
//
// All or nothing. The whole list is converted before any value is written: when any line
// has an error (of the reading, or a value that does not convert), or the text is no list
// at all, nothing is changed and mApplied is false. With mKeepGoing the lines that convert
// are conformed and each line with an error keeps every value it had (half of an event
// conformed would be worse than none); text that is no list is still refused.
//
// The model after a conform is a list in the target mode: the values of every conformed
// line are in it (EdlList::ModeOf), with their new times, frames and durations, and its FCM
// lines lead into it, so that another conform can start from it (29.97ndf to 29.97df and
// back gives the list as read). A line kept for an error keeps its values in the mode they
// were read in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/EdlList.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {

// One value that was rewritten.
struct EdlChange {
    std::size_t mLine;        // from 1
    std::size_t mColumn;      // from 1
    std::string_view mField;  // "source_in", "record_out", "transition_frames", "speed", "motion_source",
                              // "split_delay", "fcm"
    std::string mInput;
    std::string mOutput;
};

// What a conform keeps of an event's durations (see above).
enum class EdlDurations : std::uint8_t {
    kKeepEdit,  // source out from source in and the record duration: the edit stays whole
    kPoints,    // every point on its own, at its nearest time
};

struct EdlConformOptions {
    ConvertOptions mConvert;  // the time or the frame count kept, rounding, lenience, flags
    EdlDurations mDurations = EdlDurations::kKeepEdit;
    bool mKeepGoing = false;  // conform the lines that convert when others do not
};

struct EdlConformReport {
    // The reading's messages and the conform's, in line order and within a line in column
    // order (the reading's first at the same column); those of the text as a whole first.
    std::vector<EdlMessage> mMessages;
    std::vector<EdlChange> mChanges;  // in line order, within a line in the order of the fields
    std::size_t mFailedLines = 0;     // lines with an error, kept as they were
    // Whether the list now holds the conform, to be written: every line conformed, or with
    // mKeepGoing every line that could be. False for text that is no list.
    bool mApplied = false;
};

class EdlConformer {
public:
    // Throws UsageError naming inCommand for a source mode that is not list timecode, a
    // target whose labels CMX 3600 cannot write (IsListTargetMode), or options that do not
    // go together (as ValueConverter does); its messages, and those of Read and Conform,
    // name the modes and options as inOptions.mConvert.mNames does.
    EdlConformer(EdlSourceMode inFrom, TimeMode inTo, EdlConformOptions inOptions, std::string_view inCommand = "edl");

    // How a list to conform is read: in the source mode, with the lenience and flags of the
    // options.
    EdlReadOptions ReadOptions() const;
    EdlList Read(std::string_view inText) const { return ReadEdl(inText, ReadOptions()); }

    // Conforms ioList in place (see above) and says what it did. A line whose values are in
    // a mode the conformer does not convert from (a list read in another mode) is an error
    // of that line.
    EdlConformReport Conform(EdlList& ioList) const;

    // Whether every line comes out unchanged: the same mode on both sides.
    bool IsIdentity() const noexcept { return !mFrom.mFrameCodeModeChooses && mFrom.mMode.mName == mTo.mName; }

    const EdlSourceMode& From() const noexcept { return mFrom; }
    const TimeMode& To() const noexcept { return mTo; }
    const EdlConformOptions& Options() const noexcept { return mOptions; }

    // A source mode with its converters: of timecodes, and of frame counts (transition
    // durations) when the time is kept.
    struct Side {
        TimeMode mMode;
        ValueConverter mTimecodes;
        std::optional<ValueConverter> mFrameCounts;
    };

    // The side that converts from inMode, or nullptr.
    const Side* SideOf(const TimeMode& inMode) const noexcept;

private:
    EdlSourceMode mFrom;
    TimeMode mTo;
    EdlConformOptions mOptions;
    std::vector<Side> mSides;  // the fixed source, or the non-drop and drop-frame ones
};

}  // namespace vemtari::conform
