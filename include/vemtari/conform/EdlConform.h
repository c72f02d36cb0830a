// Conforming an edit decision list: every timecode of a list (EdlList.h) from one timecode
// mode into another, every other byte kept.
//
//   const EdlConformer conformer(ParseTimeMode("29.97ndf", "--from", "edl"),
//                                ParseTimeMode("25", "--to", "edl"), {});
//   EdlList list = conformer.Read(text);
//   const EdlConformReport report = conformer.Conform(list);
//   list.Write();  // 001  A001  V  C  01:00:03:15 01:00:08:00 01:00:03:15 01:00:08:00
//
// What is converted: the four points of each event, a transition's duration in frames, a
// motion effect's source timecode and speed, a split edit's delay; FCM lines follow the
// target mode.
//
// What a conform keeps: by default the time. Every timecode is the same instant relabelled
// in the target mode, truncated to the frame it falls in (or the nearest frame with
// mRound), and transition durations and split delays are durations of the same length.
// Each point is converted on its own, so equal points stay equal and the record side stays
// gapless, but an event's source and record durations can come out a frame apart (the
// model keeps both: EdlEvent::SourceFrames, RecordFrames). With mKeepFrames the frame count
// is kept instead (23.976 <-> 24 film conform, drop-frame <-> non-drop relabelling): every
// duration stays as it was. A motion effect's speed is kept as a multiple of normal speed:
// it is rescaled when the nominal rates differ (050.0 at 25 is 048.0 at 24), rounded half
// away from zero to the decimals it was written with.
//
// Bytes: a timecode is replaced by the target's text of the same length in place, so the
// columns stay aligned; it keeps its separators, except that drop-frame text has ";" before
// the frames and non-drop text none. FCM lines say "DROP FRAME" or "NON-DROP FRAME" for the
// target. Everything else, spacing, comments, reel names and line ends included, stays byte
// for byte, and a list whose source and target modes are the same comes out unchanged.
//
// Lines are conformed whole: a line with an error (of the reading, or a value that does
// not convert) keeps every value it had, as half of an event conformed would be worse than
// none, and the other lines are still conformed.
//
// The model after a conform is a list in the target mode: the values of every conformed
// line are in it (EdlList::ModeOf), with their new times, frames and durations, and its FCM
// lines lead into it, so that another conform can start from it (29.97ndf to 29.97df and
// back gives the list as read). A line kept for an error keeps its values in the mode they
// were read in.
#pragma once

#include <cstddef>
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

struct EdlConformReport {
    // The reading's messages and the conform's, in line order and within a line in column
    // order (the reading's first at the same column).
    std::vector<EdlMessage> mMessages;
    std::vector<EdlChange> mChanges;  // in line order, within a line in the order of the fields
    std::size_t mFailedLines = 0;     // lines with an error, kept as they were
};

class EdlConformer {
public:
    // inFrom nullopt: 29.97 drop-frame or non-drop as each FCM line says. Throws UsageError
    // naming inCommand for a mode that is not list timecode, or options that do not go
    // together (as ValueConverter does).
    EdlConformer(std::optional<TimeMode> inFrom, TimeMode inTo, ConvertOptions inOptions,
                 std::string_view inCommand = "edl");

    // How a list to conform is read: in the source mode, with the lenience and flags of the
    // options.
    EdlReadOptions ReadOptions() const;
    EdlList Read(std::string_view inText) const { return ReadEdl(inText, ReadOptions()); }

    // Conforms every line of ioList in place (see above) and says what it did. A line whose
    // values are in a mode the conformer does not convert from (a list read in another mode)
    // is an error of that line.
    EdlConformReport Conform(EdlList& ioList) const;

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

    // The side that converts from inMode, or nullptr.
    const Side* SideOf(const TimeMode& inMode) const noexcept;

private:
    std::optional<TimeMode> mFrom;
    TimeMode mTo;
    ConvertOptions mOptions;
    std::vector<Side> mSides;  // the fixed source, or the non-drop and drop-frame ones
};

}  // namespace vemtari::conform
