// The edit decision list as a model: a CMX 3600 list read into its lines, events, motion
// effects, split edits, comments, titles and FCM lines, every value with the place it was
// written, so that a program can look at a list, change values and write it back with every
// other byte as it was.
//
//   EdlList list = ReadEdl(text, {ParseEdlSourceMode("29.97", "--from", "edl")});  // FCM lines choose
//   const EdlEvent& event = list.Events()[0];          // 001  A001  V  C  01:00:00:00 ...
//   event.RecordFrames();                               // 132: record out minus record in
//   list.SetPoint(0, EdlPoint::kRecordOut, time, *list.ModeOf(event.Point(EdlPoint::kRecordOut)));
//   list.Write();                                       // the text, with that one timecode rewritten
//
// Lines. The text is cut at each line feed; a carriage return before it belongs to the line
// end, a byte order mark at the start of the text to no line. A line is of the first kind
// that fits its first word (words are runs of bytes other than space, tab and carriage
// return):
//
//   * FROM CLIP NAME: SHOT_010.MOV       a comment: the first word begins with "*"
//   TITLE: REEL ONE                      a title ("title:" in any case)
//   FCM: NON-DROP FRAME                  the frame code mode of the lines after it
//   002  A003  V  D  030  <four timecodes>   an event: the first word is digits
//   M2   A004  048.0  04:30:00:00        a motion effect
//   SPLIT:    AUDIO DELAY=  00:00:00:10  a split edit
//   (nothing but blanks)                 blank
//   anything else                        other: kept, and not read
//
// An event is its number, reel, channels, transition (C, D, Wnnn, K, KB, KO; "K B" and
// "K O" also, as one span), the transition's duration in frames where it has one, and the
// source in, source out, record in and record out timecodes, which are always its last
// four words. Edge cases: a word between the transition (or its duration) and the
// timecodes is an error, and so is a duration after a cut; an unknown transition is an
// error, and its duration is read but never converted. An M2 line is the reel, the speed in
// frames a second of the list's nominal rate (a signed decimal: 048.0, -025.0) and the
// source timecode where the effect starts. A split edit gives the delay of its audio or
// video as a timecode; every timecode on its line is one.
//
// What belongs to an event. Comments, clip names and motion effects belong to the event
// they follow; a SPLIT: line belongs to the event after it, as CMX 3600 writes a split edit
// before the event it delays. Before the first event (or after a line that did not read as
// an event) they belong to none. An event holds the ranges of its comments, motion effects
// and split edits in the list's vectors of them, which are in the order of the text.
//
// Two-line transitions. A dissolve, wipe or key between two clips is written as two lines
// with one event number: the outgoing clip (a cut, often of no length), then the incoming
// clip with the transition and its duration. Each line is an event of its own, with its own
// reel, timecodes and durations, as a conform needs them: every point is a value to rewrite
// and every line's durations are its own. The relation is kept: the transition line's
// mOutgoing is the event before it, whose mIncoming is the transition line: the pair is an
// event line with a transition that takes time after an event line of the same number, with
// no other event line between them. The comments after the pair ("* FROM CLIP NAME:" the
// outgoing clip, "* TO CLIP NAME:" the incoming one) follow the transition line and belong
// to it; ClipNameOf gives each side its name.
//
// Reading is strict by default: a timecode that is not a label the list's mode shows (frame
// 25 at 25 fps, a label drop-frame skips, hours of 24) is an error naming its line and
// column; lenient reading reads it as the library's forgiving reader does, with a warning.
// The mode is always named: an FCM line says drop-frame or not, never the rate. With a
// mode of a rate that has both (EdlSourceMode: "29.97", "59.94") the FCM lines choose,
// and an event, M2 or SPLIT: line before any FCM line is an error of the line, which then
// has no element; with a mode named in full ("25", "29.97df") an FCM line that says
// otherwise is an error of the FCM line, and the mode stays. A value that does not read
// leaves its field unread (mRead false) and the rest of the line read; a line that does
// not read as its kind (an event of seven words) has no element. Nothing in the reading
// allocates in proportion to a number in the text, and no text makes it fail: every
// problem is a message.
//
// Text that is no edit decision list is refused as a whole (IsList() false): an empty
// text, a NUL byte, bytes that are not UTF-8 outside comments (clip names in comments are
// often in another encoding), or no TITLE, FCM or event line at all. Its messages are then
// the errors that say why (the first NUL byte, the first bytes that are not UTF-8), not
// what its lines would say as a list's.
//
// Writing gives the text as read with the changed values in place of theirs: a list read
// and written unchanged comes back byte for byte, line ends, tabs, trailing blanks and
// unknown lines included. A changed value rewrites only its span: a timecode in the width
// and separators it had (drop-frame with ";" before the frames), a frame count zero-filled
// to its width, a speed in its decimals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/rational.hpp>

#include <vemtari/vemtari.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/ListView.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {

class EdlConformer;

// The index of no element ("belongs to no event", "no clip name").
inline constexpr std::size_t kEdlIndex_None = static_cast<std::size_t>(-1);

// Where a value is written: bytes of the list's text as read, and the line and column
// (both from 1, the column in bytes) of its first byte. A field the line does not have
// (the duration of a cut) has mLine 0.
struct EdlSpan {
    std::size_t mOffset = 0;
    std::size_t mSize = 0;
    std::size_t mLine = 0;
    std::size_t mColumn = 0;

    constexpr bool IsPresent() const noexcept { return mLine != 0; }
};

// What a line of a list is (see the table above).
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

struct EdlLine {
    EdlLineKind mKind = EdlLineKind::kBlank;
    EdlSpan mSpan;             // the line without its line end, from column 1
    std::size_t mEndSize = 0;  // its line end: 1 for "\n", 2 for "\r\n", 0 for a last line without one
    // Its element in the list's vector of its kind (Events(), Motions(), ...), or
    // kEdlIndex_None: a blank or other line, or one that did not read as its kind.
    std::size_t mElement = kEdlIndex_None;
    bool mHasError = false;  // the reading found an error on the line
};

// A timecode: an event's point, a motion effect's source, a split edit's delay.
struct EdlTimecode {
    EdlSpan mSpan;
    TickTime mTime;            // the start of the frame its label names; zero when not read
    std::int64_t mFrame = 0;   // that frame, counted from 00:00:00:00 at the mode's rate (drop-frame counts frames)
    std::uint32_t mNotes = 0;  // ConvertNote bits: what a lenient reading changed
    std::uint32_t mMode = 0;   // the mode it is written in: an index into EdlList::Modes()
    bool mRead = false;        // whether the text is a label of the mode; else an error said why
};

// A whole number written in decimal digits: an event number, a duration in frames.
struct EdlCount {
    EdlSpan mSpan;            // not present when the line has none
    std::int64_t mValue = 0;  // with mRead
    bool mRead = false;       // the digits fit 63 bits
};

enum class EdlTransitionKind { kUnknown, kCut, kDissolve, kWipe, kKey, kKeyBackground, kKeyOut };

struct EdlTransition {
    EdlSpan mSpan;  // "C", "D", "W001", "K", "KB"; "K B" as one span
    EdlTransitionKind mKind = EdlTransitionKind::kUnknown;
    std::uint32_t mWipe = 0;  // a wipe's pattern: 1 for W001
    EdlCount mFrames;         // the duration in frames ("D 030"), where written
    // Whether it takes time: all but a cut (and a transition the reader does not know).
    constexpr bool IsTimed() const noexcept {
        return mKind != EdlTransitionKind::kUnknown && mKind != EdlTransitionKind::kCut;
    }
};

// The tracks of an event as bits of EdlChannels::mTracks: video, and audio tracks 1 to 31.
inline constexpr std::uint32_t kEdlTrack_Video = 1u;
constexpr std::uint32_t EdlAudioTrack(unsigned inTrack) noexcept {
    return inTrack >= 1 && inTrack <= 31 ? 1u << inTrack : 0u;
}

// The channel field: "/"-separated parts, each V (video), A (audio 1), AA (audio 1 and 2),
// An (audio n, 1 to 31), B (video and audio 1) or NONE; "AA/V" is video and audio 1 and 2.
// Case does not matter. Other text is kept with mRead false, and is no error.
struct EdlChannels {
    EdlSpan mSpan;
    std::uint32_t mTracks = 0;
    bool mRead = false;
    constexpr bool HasVideo() const noexcept { return (mTracks & kEdlTrack_Video) != 0; }
    constexpr bool HasAudio(unsigned inTrack) const noexcept { return (mTracks & EdlAudioTrack(inTrack)) != 0; }
};

// Which of an event's four timecodes: the index into EdlEvent::mPoints.
enum class EdlPoint : std::uint8_t { kSourceIn, kSourceOut, kRecordIn, kRecordOut };
inline constexpr std::size_t kEdlPoint_Count = 4;

// Elements of the list's vector of a kind that belong to an event: [mFirst, mFirst + mCount).
struct EdlRange {
    std::size_t mFirst = 0;
    std::size_t mCount = 0;
};

struct EdlEvent {
    std::size_t mLine = 0;  // from 1
    EdlCount mNumber;       // "001"
    EdlSpan mReel;
    EdlChannels mChannels;
    EdlTransition mTransition;
    std::array<EdlTimecode, kEdlPoint_Count> mPoints;  // by EdlPoint
    // A two-line transition: the event this line's transition comes from, and on that
    // outgoing line, the event whose transition takes it over.
    std::size_t mOutgoing = kEdlIndex_None;
    std::size_t mIncoming = kEdlIndex_None;
    EdlRange mComments;                          // in EdlList::Comments()
    EdlRange mMotions;                           // in EdlList::Motions()
    EdlRange mSplits;                            // in EdlList::Splits()
    std::size_t mFromClipName = kEdlIndex_None;  // its "* FROM CLIP NAME:" comment, the first one
    std::size_t mToClipName = kEdlIndex_None;    // its "* TO CLIP NAME:" comment, the first one

    const EdlTimecode& Point(EdlPoint inPoint) const noexcept { return mPoints[static_cast<std::size_t>(inPoint)]; }

    // Out minus in of the source and of the record side, in frames and in time; nullopt
    // unless both points read and are in the same mode. 01:00:00:00 to 01:00:04:12 at
    // 29.97 is 132 frames. The two can differ: the list says both, and a conform that
    // keeps the time converts each point on its own.
    std::optional<std::int64_t> SourceFrames() const noexcept;
    std::optional<std::int64_t> RecordFrames() const noexcept;
    std::optional<TickTime> SourceDuration() const noexcept;
    std::optional<TickTime> RecordDuration() const noexcept;
};

// "FROM CLIP NAME:" and "TO CLIP NAME:" comments name clips; every other comment is a note.
enum class EdlCommentKind { kNote, kFromClipName, kToClipName };

struct EdlComment {
    std::size_t mLine = 0;
    EdlSpan mText;  // after the "*" and the blanks after it, to the end of the last word
    EdlCommentKind mKind = EdlCommentKind::kNote;
    EdlSpan mClipName;                    // the name after the colon and its blanks; not present for a note
    std::size_t mEvent = kEdlIndex_None;  // the event it follows
};

// A motion effect's speed: frames a second at the nominal rate of the list's mode (30 for
// 29.97), as written: an optional sign, digits (at most 9), and at most 6 decimals.
struct EdlSpeed {
    EdlSpan mSpan;
    std::uint64_t mUnits = 0;        // the digits without the point: 480 for 048.0
    std::uint32_t mDecimals = 0;     // 1 for 048.0
    std::uint32_t mWholeDigits = 0;  // 3 for 048.0, as read: the width a new speed is zero-filled to
    char mSign = 0;                  // '-', '+' or 0, as written
    bool mRead = false;
    // The speed in frames a second: 48 for 048.0, -25 for -025.0. REQUIRES: mRead.
    boost::rational<std::int64_t> FramesPerSecond() const;
};

struct EdlMotion {
    std::size_t mLine = 0;
    EdlSpan mReel;
    EdlSpeed mSpeed;
    EdlTimecode mSource;                  // where the effect starts in the source
    std::size_t mEvent = kEdlIndex_None;  // the event it follows
};

enum class EdlSplitKind { kUnknown, kAudio, kVideo };

struct EdlSplit {
    std::size_t mLine = 0;
    EdlSplitKind mKind = EdlSplitKind::kUnknown;  // "AUDIO DELAY=" or "VIDEO DELAY="
    std::vector<EdlTimecode> mDelays;             // every HH:MM:SS:FF of the line, one as a rule; each a length of time
    std::size_t mEvent = kEdlIndex_None;          // the event after it
};

struct EdlTitle {
    std::size_t mLine = 0;
    EdlSpan mText;  // after "TITLE:" and its blanks, to the end of the last word
};

struct EdlFrameCodeMode {
    std::size_t mLine = 0;
    EdlSpan mValue;           // after "FCM:" and its blanks: "NON-DROP FRAME"
    bool mRead = false;       // DROP FRAME or NON-DROP FRAME, in any case, spaces and hyphens aside
    bool mDropFrame = false;  // with mRead
    std::uint32_t mMode = 0;  // the mode of the lines after it (an index into EdlList::Modes())
};

// One thing a reader of a list should be told.
struct EdlMessage {
    std::size_t mLine = 0;    // from 1; 0 for the text as a whole
    std::size_t mColumn = 0;  // from 1; 0 for the line as a whole
    std::string mText;
    bool mIsError = false;  // an error: the value did not read (or convert); else a warning
};

// The mode a list is read in, as a user names it: a timecode mode ("25", "29.97df"), or
// the rate of a pair of drop-frame and non-drop modes ("29.97", "59.94"), whose FCM lines
// then choose.
struct EdlSourceMode {
    TimeMode mMode;                      // the mode named; of a rate, its non-drop mode
    bool mFrameCodeModeChooses = false;  // FCM lines choose mMode or its DropFrameCounterpart
    // "25", "29.97df"; the rate's name ("29.97") when the FCM lines choose.
    std::string Name() const;
};

// Reads a list's mode given to inOption of inCommand: a timecode mode ParseTimeMode takes,
// or a rate ParseTimeMode refuses as drop-frame or not ("29.97", "2997", "59.94"). Throws
// UsageError for anything else, for a mode that is no list timecode mode, and for "auto",
// saying that a list's FCM lines never give the rate.
EdlSourceMode ParseEdlSourceMode(std::string_view inText, std::string_view inOption, std::string_view inCommand);

struct EdlReadOptions {
    EdlSourceMode mSource;  // the list's mode, which must be a list timecode mode
    bool mLenient = false;  // read labels the mode never shows as the library's forgiving reader does
    TimecodeFlags mFlags;   // of the flags only kTimecodeFlag_AdjustOneFrame matters in reading
    OptionNames mNames;     // the options the messages name (lenient reading, the mode)
};

// Whether inMode's text is hours, minutes, seconds and frames, as an edit decision list's.
bool IsListTimecodeMode(const TimeMode& inMode);

// Throws UsageError naming inOption and inCommand when inMode is no list timecode mode.
void RequireListTimecodeMode(const TimeMode& inMode, std::string_view inOption, std::string_view inCommand);

// Whether a list can be written in inMode: a list timecode mode of fewer than 100 labels a
// second, whose frames take the two digits of CMX 3600's frame field (not 100, 119.88 or
// 120 fps).
bool IsListTargetMode(const TimeMode& inMode);

// Throws UsageError naming inOption and inCommand when inMode is no list target mode.
void RequireListTargetMode(const TimeMode& inMode, std::string_view inOption, std::string_view inCommand);

class EdlList {
public:
    EdlList() = default;  // a list of no lines

    // The text as read; Write() gives it with the changes.
    const std::string& Text() const noexcept { return mText; }

    ListView<EdlLine> Lines() const noexcept { return mLines; }  // line N is Lines()[N - 1]
    ListView<EdlEvent> Events() const noexcept { return mEvents; }
    ListView<EdlMotion> Motions() const noexcept { return mMotions; }
    ListView<EdlSplit> Splits() const noexcept { return mSplits; }
    ListView<EdlComment> Comments() const noexcept { return mComments; }
    ListView<EdlTitle> Titles() const noexcept { return mTitles; }
    ListView<EdlFrameCodeMode> FrameCodeModes() const noexcept { return mFrameCodeModes; }

    // The modes the timecodes are in: the one read in (two when the FCM lines choose: the
    // non-drop one, then the drop-frame one), and each mode a value was written in since.
    ListView<TimeMode> Modes() const noexcept { return mModes; }
    // The mode of one of the list's timecodes (its mMode); nullptr for an index out of range.
    const TimeMode* ModeOf(const EdlTimecode& inTimecode) const noexcept;

    // What the reading found, in line order and within a line in column order; a message
    // of the text as a whole has line 0 and comes first.
    ListView<EdlMessage> Messages() const noexcept { return mMessages; }
    bool HasError() const noexcept;

    // Whether the text reads as an edit decision list at all (see above); false for a
    // list of no lines.
    bool IsList() const noexcept { return mIsList; }

    // The text of a value now: as read, or as last set. Empty for a span outside the text.
    std::string_view TextOf(const EdlSpan& inSpan) const noexcept;

    // The name of an event's clip: its own "TO CLIP NAME:" when it is the incoming side of
    // a two-line transition, else its "FROM CLIP NAME:"; an outgoing line without a name of
    // its own takes the "FROM CLIP NAME:" of its transition line. Empty when the list has none.
    std::string_view ClipNameOf(std::size_t inEvent) const noexcept;

    // ---- Changing values. Each rewrites the one span and leaves every other byte; the
    // text it is written in follows the text as read (its width, separators, case), so a
    // value set back to what it read as is no change. Each returns false and changes
    // nothing for an index out of range, a field the line does not have, or a value that
    // cannot be written.

    // A timecode as the label of the frame inTime falls in, written in inMode (which becomes
    // its mode) with inFlags. Where the text has the length of the one read it keeps its
    // separators, except that drop-frame text has ";" before the frames and non-drop text
    // none. The field then holds what reading the new text gives; a time past a day is
    // written, as the library does, as a label of another day.
    bool SetPoint(std::size_t inEvent, EdlPoint inPoint, TickTime inTime, const TimeMode& inMode,
                  TimecodeFlags inFlags = {});
    bool SetMotionSource(std::size_t inMotion, TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags = {});
    bool SetSplitDelay(std::size_t inSplit, std::size_t inDelay, TickTime inTime, const TimeMode& inMode,
                       TimecodeFlags inFlags = {});

    // A transition's duration in frames (not negative), zero-filled to the width it had:
    // 25 over "030" is "025". The event must have a written duration.
    bool SetTransitionFrames(std::size_t inEvent, std::int64_t inFrames);

    // A speed that read, as inUnits of its last decimal, with its sign and decimals as
    // written and its whole part zero-filled to at least the width it had: 500 over "060.0"
    // is "050.0". More than 9 whole digits are written, and do not read back.
    bool SetSpeed(std::size_t inMotion, std::uint64_t inUnits);

    // "DROP FRAME" or "NON-DROP FRAME", in lower case when the text read has a lower case
    // letter.
    bool SetFrameCodeMode(std::size_t inFrameCodeMode, bool inDropFrame);

    // Whether any value's text is not the one read.
    bool IsChanged() const noexcept { return mChangedEdits != 0; }

    // The list's text with every change in place; WriteTo appends it to ioText.
    std::string Write() const;
    void WriteTo(std::string& ioText) const;

private:
    friend EdlList ReadEdl(std::string_view inText, const EdlReadOptions& inOptions);
    friend class EdlConformer;
    struct Reader;

    // A replaced value: the bytes [mOffset, mOffset + mSize) of the text as read.
    struct Edit {
        std::size_t mOffset;
        std::size_t mSize;
        std::string mText;
    };

    std::uint32_t ModeIndex(const TimeMode& inMode);
    void Replace(const EdlSpan& inSpan, std::string inText);
    bool WriteTimecode(EdlTimecode& ioField, TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

    std::string mText;
    EdlReadOptions mOptions;  // of the reading: the lenience and flags a rewritten timecode is read back with
    std::vector<EdlLine> mLines;
    std::vector<EdlEvent> mEvents;
    std::vector<EdlMotion> mMotions;
    std::vector<EdlSplit> mSplits;
    std::vector<EdlComment> mComments;
    std::vector<EdlTitle> mTitles;
    std::vector<EdlFrameCodeMode> mFrameCodeModes;
    std::vector<TimeMode> mModes;
    std::vector<EdlMessage> mMessages;
    std::vector<Edit> mEdits;       // by offset; an entry may hold the text as read again
    std::size_t mChangedEdits = 0;  // the entries whose text is not the one read
    bool mIsList = false;
};

// Reads a whole list (see above). Throws UsageError for a mode that is no list timecode
// mode, or FCM lines to choose at a rate without drop-frame (naming the mode as
// inOptions.mNames.mFrom); every problem of the text is a message of the list.
EdlList ReadEdl(std::string_view inText, const EdlReadOptions& inOptions);

}  // namespace vemtari::conform
