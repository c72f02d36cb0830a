// Time ranges (TimeRange.h) as Python values: the immutable TimeRange, the mutable
// TimeRangeSet, the relations and snapping modes as enumerations, the refusals as
// TimeRangeError, and the labels of a range's frames written into one bytes; and a range
// read and written as an in and an out point in a mode (conform/Ranges.h), with the mode
// names vemtari.convert takes.
//
// Every rule is the library's; this file converts arguments and results. A refusal with
// a reason raises TimeRangeError carrying it; one whose result leaves 64-bit ticks raises
// TimeRangeOverflowError, which is also an OverflowError as TickTime's + and - raise.
//
// The labels are written in chunks of kChunkBytes without the GIL: WriteRangeLabels stops
// before a label that does not fit and resumes from a frame offset, so each chunk is one
// call into the library and the output grows as the labels come (to the bytes a label so
// far, times the labels left). Between chunks the GIL is taken back, a caller's bytearray
// is exported the whole time (no other thread can resize it), and Ctrl-C is honoured.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/TimeRange.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Ranges.h>

#include "BytesOutput.h"
#include "Support.h"

namespace vemtari::python {

namespace {

// Takes the enumerator's own spelling: kNegativeDuration is stringized, substr(1) drops the k, and
// PythonName makes the member name from NegativeDuration. The member's value is the C++ number,
// which ErrorReason later relies on to find the member again.
#define VEMTARI_PY_RANGE_ERROR(name) \
    { PythonName(std::string_view(#name).substr(1), ""), static_cast<long long>(TimeRangeError::name) }
// Same scheme for the snapping modes. The value is the C++ enumerator's number, so snap can turn a
// member back into the mode with a plain cast once the number is range-checked.
#define VEMTARI_PY_SNAP(name) \
    { PythonName(std::string_view(#name).substr(1), ""), static_cast<long long>(TimeRangeSnap::name) }

// Set once by BindRanges, with a reference that is not given back, so the class outlives every
// call that uses it. A raw pointer has no destructor; a static py::object would drop its reference
// at process exit, when the interpreter may already be gone.
PyObject* sErrorReason = nullptr;  // vemtari.TimeRangeErrorReason
// Held the same way as sErrorReason, and read by RelationObject. Both are null until BindRanges
// has run, so nothing may raise a refusal or return a relation before that.
PyObject* sRelation = nullptr;     // vemtari.TimeRangeRelation

// The most labels one write_range_labels call writes: about 800 MB of 11-character labels,
// 31 days at 25 fps, 23 minutes of samples at 48 kHz. A range past it is refused before
// anything is allocated (the widest range at the finest rate has 2^63 frames).
constexpr std::int64_t kMostLabels = std::int64_t{1} << 26;
// The room each call into the library gets: some 90000 timecode labels.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// The refusals whose result leaves 64-bit ticks.
bool IsOverflow(TimeRangeError inError) noexcept {
    // Both RaiseRefused and RaisePairRefused choose the exception class by this test. A new reason
    // for a result out of 64-bit range has to be added here too, or Python code that catches
    // OverflowError will not see it.
    return inError == TimeRangeError::kEndTooLarge || inError == TimeRangeError::kDurationTooLarge ||
           inError == TimeRangeError::kStartTooSmall || inError == TimeRangeError::kFrameTooLarge;
}

// Calls the enumeration class with the number, which is how Python looks a member up by its value.
// A number without a member raises instead, so each reason the library can return needs its entry
// in the list BindRanges passes to MakeEnum.
py::object ErrorReason(TimeRangeError inError) {
    PyObject* member = PyObject_CallFunction(sErrorReason, "i", static_cast<int>(inError));
    // A null result means Python has already set an error; error_already_set picks that error up
    // and carries it through the C++ frames.
    if (!member) throw py::error_already_set();
    // PyObject_CallFunction returns a new reference, so it is stolen rather than borrowed;
    // borrowing would add a second one and leak the member's count on each refusal.
    return py::reinterpret_steal<py::object>(member);
}

// Raises the exception of a refusal: inMessage, else the reason's text.
[[noreturn]] void RaiseRefused(TimeRangeError inError, const std::string& inMessage = std::string()) {
    // A borrowed handle is enough here, because Objects() keeps the exception classes and this
    // function only calls one of them.
    py::handle type(IsOverflow(inError) ? Objects().mTimeRangeOverflowError : Objects().mTimeRangeError);
    // The exception is created as an object first, rather than raised by class and text, so that
    // the attributes below can be set on it before anyone catches it.
    py::object error = type(inMessage.empty() ? std::string(TimeRangeErrorText(inError)) : inMessage);
    error.attr("reason") = ErrorReason(inError);
    // These four describe a label that did not read, and no label is at fault here. They are still
    // set to None so that a handler can read them from a TimeRangeError raised here without an
    // AttributeError.
    error.attr("label") = py::none();
    error.attr("text") = py::none();
    error.attr("timecode_reason") = py::none();
    error.attr("position") = py::none();
    // PyErr_SetObject takes its own references, so the local objects may go. The throw must follow
    // at once, since error_already_set fetches the error that was just set.
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// Raises TimeRangeError for a label the reader refused: which label, its text, the reader's
// reason and the character at fault counted from 1, as TimecodeError counts it.
[[noreturn]] void RaiseLabelRefused(const TimeRangeResult& inResult, const py::str& inText, std::string_view inBytes) {
    py::handle type(Objects().mTimeRangeError);
    // The reader's position is a byte offset into the UTF-8 text, while Python counts characters.
    // In ASCII text the two agree; otherwise CharacterIndex converts. In "é:0" the final 0 is at
    // byte 3 but is character index 2, so position becomes 3 when counted from 1.
    const std::size_t position =
        (PyUnicode_IS_ASCII(inText.ptr()) ? inResult.mPosition : CharacterIndex(inBytes, inResult.mPosition)) + 1;
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(inText.ptr()));
    std::string where;
    // A label that stops too early has its fault just past the last character: for a 5-character
    // text and offset 5, position is 6, which is worded as the end. Empty text has no place worth
    // naming, so where stays empty.
    if (position <= length) where = " at character " + std::to_string(position);
    if (position > length && length > 0) where = " at the end";
    // The library numbers the labels, 0 for the in label; anything else is the out label. The same
    // word goes into the message and into the label attribute.
    const char* label = inResult.mLabel == 0 ? "in" : "out";
    // %U takes the Python string itself, so text outside ASCII, or with a null character inside,
    // enters the message whole. On failure the result is a null py::str, hence the check before it
    // is used.
    const py::str message =
        py::reinterpret_steal<py::str>(PyUnicode_FromFormat("the %s label '%U': %s%s", label, inText.ptr(),
                                                            TimecodeErrorText(inResult.mTimecodeError), where.c_str()));
    if (!message) throw py::error_already_set();
    py::object error = type(message);
    error.attr("reason") = ErrorReason(inResult.mError);
    error.attr("label") = py::str(label);
    error.attr("text") = inText;
    error.attr("timecode_reason") = ReasonObject(static_cast<int>(inResult.mTimecodeError));
    // Set even when the fault is past the last character, so position can be one more than the
    // length of text. Code that indexes text with it has to allow for that.
    error.attr("position") = py::int_(position);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// The common way from a library result to a Python value: the range when the result is good,
// otherwise an exception with the reason's standard text. A label refusal needs more detail than
// this gives, so from_labels handles that reason before it calls here.
TimeRange Made(const TimeRangeResult& inResult) {
    if (!inResult) RaiseRefused(inResult.mError);
    return inResult.mRange;
}

// Turns the library's relation into the Python member of the same number, stealing the new
// reference as ErrorReason does. It works for each relation because BindRanges numbers the members
// by the enumerators' own values.
py::object RelationObject(TimeRangeRelation inRelation) {
    PyObject* member = PyObject_CallFunction(sRelation, "i", static_cast<int>(inRelation));
    if (!member) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(member);
}

// The relation an enumeration member (or an int) stands for; ValueError outside them.
TimeRangeRelation RelationOf(const py::handle& inValue) {
    // The bounds check comes before the cast, so the library is handed only numbers from 0 to the
    // relation count less one. Without it an arbitrary int from Python would become an enumerator
    // that does not exist.
    return static_cast<TimeRangeRelation>(
        IntegerIn(inValue, 0, static_cast<long long>(kTimeRangeRelationCount) - 1, "a TimeRangeRelation"));
}

// "FINISHED_BY" of "finished-by".
std::string RelationMemberName(TimeRangeRelation inRelation) {
    // Copied into a string because the letters are changed in place in the next step.
    std::string name = TimeRangeRelationName(inRelation);
    // Upper-cases by ASCII arithmetic instead of toupper, so the names do not depend on the
    // process locale: 'f' becomes 'F', '-' becomes '_', and other characters stay. The sum is an
    // int, so it is cast back to char.
    for (char& c : name) c = c == '-' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

// Each element is converted to a Python object holding its own copy, so the tuple stays valid
// after the array is gone or the set changes. With a count of 0 the pointer is not read, so the
// data pointer of an empty vector will do.
py::tuple RangesTuple(const TimeRange* inRanges, std::size_t inCount) {
    py::tuple ranges(inCount);
    for (std::size_t i = 0; i < inCount; ++i) ranges[i] = inRanges[i];
    return ranges;
}

// A snapshot, not a view: later calls to add or remove do not alter a tuple already handed out.
// Iteration over a set goes through it as well, so a loop may change the set it walks and still
// see the ranges from when it began.
py::tuple SetRanges(const TimeRangeSet& inSet) { return RangesTuple(inSet.Ranges().data(), inSet.Ranges().size()); }

void AddToSet(TimeRangeSet& ioSet, const TimeRange& inRange) {
    // Add reports a refusal by returning false, without a reason, so the reason is supplied here
    // along with a message that speaks of the set. kDurationTooLarge counts as an overflow, which
    // makes this a TimeRangeOverflowError.
    if (!ioSet.Add(inRange))
        RaiseRefused(TimeRangeError::kDurationTooLarge, "the set would span more than 2**63-1 ticks");
}

// Shared by contains and clamp. Being marked noreturn, it can stand as the last statement of
// functions that return a value, with no dummy return after it.
[[noreturn]] void RaiseNotTimeOrRange(const char* inWhat, const py::handle& inValue) {
    throw py::type_error(std::string(inWhat) + " takes a TickTime or a TimeRange, not " +
                         Py_TYPE(inValue.ptr())->tp_name);
}

// Contains(range, time or range), for TimeRange.contains and `in`.
bool RangeContains(const TimeRange& inRange, const py::handle& inItem) {
    // The type is tested instead of letting pybind11 convert, so a plain number is not taken for a
    // time: 5 in range raises TypeError rather than answering False.
    if (py::isinstance<TickTime>(inItem)) return Contains(inRange, inItem.cast<TickTime>());
    if (py::isinstance<TimeRange>(inItem)) return Contains(inRange, inItem.cast<TimeRange>());
    RaiseNotTimeOrRange("contains", inItem);
}

// The same two cases as RangeContains, answered by the set's own methods. It also serves the in
// operator, so that too raises TypeError for a value of another type.
bool SetContains(const TimeRangeSet& inSet, const py::handle& inItem) {
    if (py::isinstance<TickTime>(inItem)) return inSet.Contains(inItem.cast<TickTime>());
    if (py::isinstance<TimeRange>(inItem)) return inSet.Contains(inItem.cast<TimeRange>());
    RaiseNotTimeOrRange("contains", inItem);
}

// Goes through the Python repr of TickTime, so the nested values print exactly as they do alone.
// The reprs of TimeRangeSet and TimeRangeReadResult build on this text.
std::string RangeRepr(const TimeRange& inRange) {
    const auto time = [](TickTime inTime) { return py::repr(py::cast(inTime)).cast<std::string>(); };
    return "vemtari.TimeRange(start=" + time(inRange.Start()) + ", duration=" + time(inRange.Duration()) + ")";
}

// The arguments are all checked before the output object is made, so a call refused for its
// separator or its frame count has not yet touched the caller's bytearray.
py::object WriteLabels(const TimecodeFormat& inFormat, const TimeRange& inRange, std::uint32_t inFlags,
                       const py::bytes& inSeparator, const py::object& inOut) {
    RequireRate(inFormat);
    // A view into the bytes object, which the caller's argument keeps alive for the whole call.
    // Bytes objects do not change, so its one character can still be read below while the GIL is
    // released.
    const std::string_view separator = inSeparator;
    if (separator.size() != 1) throw py::value_error("the separator of range labels is one byte");
    const std::int64_t count = FrameCount(inRange, inFormat.GetFrameRate());
    // kMostLabels is 67108864. The bound is tested on the frame count alone, so a huge range is
    // turned away at once, and the counts passed on to Room below stay small.
    if (count > kMostLabels)
        throw py::value_error("the range has " + std::to_string(count) +
                              " frames at the format's rate, more than the " + std::to_string(kMostLabels) +
                              " labels one call writes: write it in parts");
    BytesOutput output(inOut);
    std::size_t size = 0;
    std::int64_t done = 0;
    do {  // once at least: a format without a rate is refused even for an empty range
        // Asks for a full chunk of space after the bytes already written, then steps past those
        // bytes. The pointer is fetched anew each round because growing the output may move it;
        // one kept from an earlier round could point into freed memory.
        char* room =
            output.Room(size, kChunkBytes, static_cast<std::size_t>(done), static_cast<std::size_t>(count - done)) +
            size;
        // Declared outside the inner block, because the block exists only to bound the time
        // without the GIL and the result is needed after it.
        LabelWriteResult written;
        {
            // Between here and the end of the block nothing may touch a Python object: the call
            // works on C++ values and raw memory only. The destructor takes the GIL back before
            // the bookkeeping, and also if the call throws.
            py::gil_scoped_release released;
            written =
                WriteRangeLabels(inRange, inFormat, TimecodeFlags(inFlags), separator[0], done, room, kChunkBytes);
        }
        // Advanced before the error test, since a chunk that ends for lack of space has still
        // written whole labels. size is where the next chunk starts in the output, done the frame
        // offset it resumes from.
        size += written.mSize;
        done += static_cast<std::int64_t>(written.mLabels);
        // Running out of room is the normal end of a chunk, as long as it wrote something. 200000
        // labels of 11 characters plus separator take 12 bytes each, so at most 87381 fit one
        // chunk and the work needs three rounds. If not even one label fitted, the loop would
        // repeat forever, so that raises, as does any other error.
        if (!written && (written.mError != TimecodeError::kBufferTooSmall || written.mLabels == 0))
            throw py::value_error(TimecodeErrorText(written.mError));
        // Python runs its signal handlers only when asked to from C++, and only with the GIL held.
        // Asking once per chunk bounds the wait for Ctrl-C by the time of one chunk; the throw
        // drops the labels written so far.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    } while (done < count);
    // The room asked for is usually larger than what the labels filled, so the output is given the
    // number of bytes actually written.
    return output.Finish(size);
}

// In and out points in a mode ------------------------------------------------------------

// A point's text: a str, or an int as its decimal text (as vemtari.convert takes values).
py::str PointText(const py::handle& inValue, const char* inWhat) {
    // Keeps the caller's own string object, so the text attribute of a later refusal is exactly
    // what was passed in.
    if (PyUnicode_Check(inValue.ptr())) return py::reinterpret_borrow<py::str>(inValue);
    // 100 becomes "100" and from then on is read like any other text. In Python bool is a subclass
    // of int, so True takes this path too and arrives at the reader as the text True.
    if (PyLong_Check(inValue.ptr())) return py::str(inValue);
    throw py::type_error(std::string(inWhat) + " is a str (or an int frame count), not " +
                         Py_TYPE(inValue.ptr())->tp_name);
}

// Raises the exception of a pair ReadTimeRange refused, with the library's message: for a
// point that does not read, which point (label), its text, the reader's reason for
// timecode and the character at fault counted from 1, as vemtari.convert's ConvertError
// counts it.
[[noreturn]] void RaisePairRefused(const conform::TimeRangeReadResult& inResult, const py::str& inIn,
                                   const py::str& inOut, std::string_view inInBytes, std::string_view inOutBytes,
                                   const conform::TimeMode& inMode) {
    // The same choice of class as in RaiseRefused. The work is not handed to that function because
    // the message and the point's details come from the pair's own result.
    py::handle type(IsOverflow(inResult.mError) ? Objects().mTimeRangeOverflowError : Objects().mTimeRangeError);
    py::object error =
        type(conform::ReadTimeRangeErrorText(inInBytes, inOutBytes, inMode, inResult, PythonOptionNames("mode")));
    // The reason is set for each refusal; the four attributes after it start as None and are
    // filled in only where the refusal is about one point's text.
    error.attr("reason") = ErrorReason(inResult.mError);
    error.attr("label") = py::none();
    error.attr("text") = py::none();
    error.attr("timecode_reason") = py::none();
    error.attr("position") = py::none();
    // Only this reason blames a single point. For the others, such as an out before the in, both
    // texts were read and neither has a position to report.
    if (inResult.mError == TimeRangeError::kLabel) {
        // Picks the reading that failed. The same choice decides the text attribute and the bytes
        // in which the position is counted, so the three have to stay in step.
        const bool in = inResult.mPoint == conform::RangePoint::kIn;
        const conform::ConvertResult& read = in ? inResult.mIn : inResult.mOut;
        const bool timecode = read.mError == conform::ConvertError::kTimecode;
        // Only these two errors are treated as having a place in the text. For any other reading
        // error position stays None, so that mPosition is not presented as a fault it does not
        // mark.
        const bool located = timecode || read.mError == conform::ConvertError::kFinerThanMillisecond;
        error.attr("label") = py::str(conform::RangePointName(inResult.mPoint));
        error.attr("text") = in ? inIn : inOut;
        if (timecode) error.attr("timecode_reason") = ReasonObject(static_cast<int>(read.mTimecodeError));
        // The offset counts UTF-8 bytes, so it is turned into a character index and then counted
        // from 1: a fault at the first byte gives position 1.
        if (located) error.attr("position") = py::int_(CharacterIndex(in ? inInBytes : inOutBytes, read.mPosition) + 1);
    }
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// A ConvertWarning for each note of a point's reading, as vemtari.convert warns, naming the
// point.
void WarnNotes(const conform::ValueConverter& inNotes, const conform::ConvertResult& inRead, const char* inPoint) {
    // mNotes is a set of bits, and each set bit gives its own warning, lowest first. A value of 5,
    // for example, has bits 0 and 2 set and warns twice.
    for (std::uint32_t bit = 0; bit < conform::kConvertNote_Count; ++bit) {
        const auto note = static_cast<conform::ConvertNote>(1u << bit);
        if ((inRead.mNotes & note) == 0) continue;
        const std::string warning = std::string("the ") + inPoint + " point: " + inNotes.NoteText(note, inRead);
        // A non-zero return means the caller's warning filter turned the warning into an
        // exception. It has to be passed on, since going on with a Python error set would break
        // later calls. Stack level 1 places the warning at the Python line that made the call.
        if (PyErr_WarnEx(Objects().mConvertWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
    }
}

// Works in a fixed order: both points to text, the mode, the reading, then refusal or warnings. A
// point of the wrong type is therefore reported before an unknown mode, and warnings come only for
// a pair that made a range.
conform::TimeRangeReadResult ReadPair(const py::object& inIn, const py::object& inOut, const std::string& inMode,
                                      bool inLenient, std::uint32_t inFlags) {
    // Kept in a named local because the view taken below points into this object. For an int the
    // string is new and has no other owner, so a temporary would leave the view dangling.
    const py::str inText = PointText(inIn, "in_point");
    const py::str outText = PointText(inOut, "out_point");
    const conform::TimeMode mode = ModeArgument(inMode, "mode", "read_time_range");
    // The UTF-8 form of a str lives as long as the str.
    const std::string_view in = TextOf(inText);
    // The views also go to RaisePairRefused, which counts characters in them, so both strings must
    // live until the function ends.
    const std::string_view out = TextOf(outText);
    const conform::TimeRangeReadResult result =
        conform::ReadTimeRange(in, out, mode, TimecodeFlags(inFlags), inLenient);
    if (!result) RaisePairRefused(result, inText, outText, in, out, mode);
    // The usual case, with nothing to warn about, ends here and spares building a converter whose
    // only use is to word the notes.
    if ((result.mIn.mNotes | result.mOut.mNotes) == 0) return result;
    // The converter only words the notes: from the mode to itself, without options that
    // could make no sense with it.
    conform::ConvertOptions options;
    // The same leniency and flags as the reading used, so the notes are worded for the conditions
    // under which they arose.
    options.mLenient = inLenient;
    options.mFlags = TimecodeFlags(inFlags);
    options.mNames = PythonOptionNames("mode");
    const conform::ValueConverter notes(mode, mode, options, "read_time_range");
    // The in point warns first. Where warnings are errors, its exception ends the call: the out
    // point's notes are not reported and no result is returned.
    WarnNotes(notes, result.mIn, "in");
    WarnNotes(notes, result.mOut, "out");
    return result;
}

// A range's texts in a mode, with the warning of texts that do not read back as it.
struct RangeTexts {
    // The library's texts are kept together with their note because wording the note takes the
    // mode, and this object does not store the mode.
    conform::TimeRangeText mText;
    std::string mNote;
};

// Does both steps while the mode is at hand: writes the texts, then asks for their note. The
// Python object can then answer each property from stored values, without calling the library
// again.
RangeTexts WritePair(const TimeRange& inRange, const std::string& inMode, std::uint32_t inFlags) {
    const conform::TimeMode mode = ModeArgument(inMode, "mode", "write_time_range");
    RangeTexts texts;
    texts.mText = conform::WriteTimeRange(inRange, mode, TimecodeFlags(inFlags));
    // Must follow the writing, since the note is about the finished texts. By the property's
    // documented rule it is empty when they read back as the range.
    texts.mNote = conform::TimeRangeTextNote(texts.mText, mode);
    return texts;
}

// Equality, hash and repr are all built from this one tuple, so texts that compare equal also hash
// equal. A new field belongs here, or two objects that differ only in it would count as the same.
py::tuple TextsKey(const RangeTexts& inTexts) {
    const conform::TimeRangeText& text = inTexts.mText;
    // The order matters: the repr picks the fields by index, from 0 for the in point to 5 for the
    // note. Moving one here means changing the indexes there.
    return py::make_tuple(text.mIn, text.mOut, text.mDuration, text.mOnLabels, text.mReadsBack, inTexts.mNote);
}

// Gives the spelling Python uses, so the repr of a read result shows next_day=True and not a
// number.
const char* PythonBool(bool inValue) noexcept { return inValue ? "True" : "False"; }

}  // namespace

// Called with a module that already has TimecodeFormat, since a method is added to that class
// below. The enumerations come first, because the functions bound later need sErrorReason and
// sRelation to raise refusals and return relations.
void BindRanges(py::module_& ioModule) {
    // release gives up the owning reference without dropping it, which is what keeps the class
    // alive behind the raw pointer. The list is written out by hand, so a reason added to the
    // library has to be added here as well.
    sErrorReason = MakeEnum(ioModule, "TimeRangeErrorReason",
                            {VEMTARI_PY_RANGE_ERROR(kNone), VEMTARI_PY_RANGE_ERROR(kNegativeDuration),
                             VEMTARI_PY_RANGE_ERROR(kEndTooLarge), VEMTARI_PY_RANGE_ERROR(kNoFrames),
                             VEMTARI_PY_RANGE_ERROR(kFrameTooLarge), VEMTARI_PY_RANGE_ERROR(kLabel),
                             VEMTARI_PY_RANGE_ERROR(kDurationTooLarge), VEMTARI_PY_RANGE_ERROR(kStartTooSmall)},
                            "Why a time range could not be made (TimeRangeError.reason).")
                       .release()
                       .ptr();

    // Built in a loop over the library's own names, so the members follow the library's list by
    // themselves. The index is both the enumerator's number and the member's value, which makes
    // the casts in both directions valid.
    EnumMembers relations;
    for (std::size_t i = 0; i < kTimeRangeRelationCount; ++i) {
        const auto relation = static_cast<TimeRangeRelation>(i);
        relations.emplace_back(RelationMemberName(relation), static_cast<long long>(i));
    }
    // Kept as an object rather than released at once, because two properties are still to be added
    // to the class.
    py::object relation = MakeEnum(ioModule, "TimeRangeRelation", relations,
                                   R"(The thirteen ways two ranges A and B can lie, named for A (A.relation(B)): exactly
one holds for any pair. BEFORE (A ends before B starts), MEETS (A ends where B starts),
OVERLAPS, STARTS (same start, A ends first), DURING (A inside B, at neither end),
FINISHES (same end, A starts later), EQUALS, and their inverses in reverse order:
FINISHED_BY, CONTAINS, STARTED_BY, OVERLAPPED_BY, MET_BY, AFTER. An empty range lies
as the point at its start does: [5, 5) STARTS [5, 10), [10, 10) is MET_BY [5, 10).)");
    // Takes an extra reference for the global pointer. The local object drops its own when this
    // function returns, so without the extra one sRelation would depend on the module keeping the
    // class.
    sRelation = relation.inc_ref().ptr();
    // The enumeration is an ordinary Python class, not a pybind11 one, so def_property_readonly is
    // not available; Python's own property type is called instead.
    const py::object property = py::module_::import("builtins").attr("property");
    // The getter receives the member itself, turns it into the library's value, inverts that and
    // looks the result up as a member. The two None arguments are the setter and the deleter,
    // which makes the property read-only.
    relation.attr("inverse") =
        property(py::cpp_function([](const py::object& inSelf) { return RelationObject(Inverse(RelationOf(inSelf))); }),
                 py::none(), py::none(), "The relation of B to A when A has this one to B (BEFORE <-> AFTER).");
    relation.attr("text") =
        property(py::cpp_function(
                     [](const py::object& inSelf) { return std::string(TimeRangeRelationName(RelationOf(inSelf))); }),
                 py::none(), py::none(),
                 "The relation's name as the library writes it: 'before', 'finished-by', 'met-by'.");

    MakeEnum(ioModule, "TimeRangeSnap",
             {VEMTARI_PY_SNAP(kOutward), VEMTARI_PY_SNAP(kInward), VEMTARI_PY_SNAP(kNearest)},
             "How TimeRange.snap moves a range's start and end onto frame boundaries: OUTWARD (start down, end "
             "up: the frames it touches), INWARD (start up, end down: the whole frames inside; empty when none "
             "fits), NEAREST (each to its nearest boundary, halves up).");

    // TimeRange ---------------------------------------------------------------------------
    py::class_<TimeRange>
        range(ioModule, "TimeRange",
              R"([start, end): a start and a duration of zero or more ticks whose end fits 64-bit ticks.

Immutable and hashable; ordered by start, then duration (an order for sorting, not
containment). A negative duration is refused with TimeRangeError, a start and duration
whose end leaves 64-bit ticks with TimeRangeOverflowError (also an OverflowError).

The frames of a range at a rate are those whose start lies inside it, so the frames of
ranges that meet never overlap and never leave one out.

>>> r = vemtari.TimeRange.from_frames(100, 50, vemtari.FrameRate.VIDEO_PAL)
>>> r.frames(vemtari.FrameRate.VIDEO_PAL)
(100, 50)
>>> r.end == vemtari.TickTime.from_frames(150, vemtari.FrameRate.VIDEO_PAL)
True
>>> df = vemtari.TimecodeFormat.find("29.97df")
>>> midnight = vemtari.TimeRange.from_labels("23;59;59;00", "00;00;01;00", df)
>>> midnight.frame_count(df.rate), r.relation(midnight)
(60, <TimeRangeRelation.BEFORE: 0>))");
    // Names the package as the class's home. Python's pickle finds a class by its module and name,
    // so vemtari.TimeRange has to be importable under exactly that name.
    range.attr("__module__") = "vemtari";
    range
        .def(py::init([](TickTime inStart, TickTime inDuration) { return Made(MakeTimeRange(inStart, inDuration)); }),
             py::arg("start"), py::arg("duration"), "The range of duration ticks from start.")
        .def_static(
            "from_end", [](TickTime inStart, TickTime inEnd) { return Made(TimeRangeFromEnd(inStart, inEnd)); },
            py::arg("start"), py::arg("end"),
            "The range from start up to end (exclusive). TimeRangeError for an end before the start, "
            "TimeRangeOverflowError when they lie more than 2**63-1 ticks apart.")
        .def_static(
            "from_frames",
            [](std::int64_t inFirst, std::int64_t inCount, FrameRate inRate) {
                // At 25 frames a second, first 100 and count 50 run from the start of frame 100,
                // at 4 s, to the start of frame 150, at 6 s.
                return Made(TimeRangeOfFrames(inFirst, inCount, inRate));
            },
            py::arg("first"), py::arg("count"), py::arg("rate"),
            "count frames of rate from frame first: from the start of the first to the start of frame first + "
            "count. TimeRangeError for a negative count or a rate without frames, TimeRangeOverflowError when "
            "a frame's start or the end leaves 64-bit ticks.")
        .def_static(
            "from_labels",
            [](const py::str& inIn, const py::str& inOut, const TimecodeFormat& inFormat) {
                // Comes before the labels are read, so a format that does not pass is reported as
                // such and not as a fault in the in label.
                RequireRate(inFormat);
                // The UTF-8 form of a str lives as long as the str.
                const std::string_view in = TextOf(inIn);
                // Both views serve twice: for the reading, and for counting the character at fault
                // if one of them is refused.
                const std::string_view out = TextOf(inOut);
                const TimeRangeResult result = TimeRangeOfLabels(in, out, inFormat);
                // Handled before Made, which knows only the reason and would raise without the
                // label, its text and the position.
                if (result.mError == TimeRangeError::kLabel) {
                    // RaiseLabelRefused does not return, so the line after it is reached only when
                    // the out label is the one at fault.
                    if (result.mLabel == 0) RaiseLabelRefused(result, inIn, in);
                    RaiseLabelRefused(result, inOut, out);
                }
                // What is left here is a good range or a refusal of the pair as a whole, such as
                // an out before the in where the hours do not wrap.
                return Made(result);
            },
            py::arg("in_label"), py::arg("out_label"), py::arg("format"),
            R"(In and out labels as an edit list writes them (out exclusive), each read strictly in
format. In a format whose hours wrap, an out label before the in label is on the next day
(the range crosses midnight); an out label equal to the in label is the empty range.
A label that does not read raises TimeRangeError with reason LABEL, label ('in' or 'out'),
text, timecode_reason and position; an out before the in of a linear format has reason
NEGATIVE_DURATION.

>>> fmt = vemtari.TimecodeFormat.find("25")
>>> vemtari.TimeRange.from_labels("23:59:59:00", "00:00:00:05", fmt).frame_count(fmt.rate)
30)")
        .def_static(
            "from_label_times",
            [](TickTime inIn, TickTime inOut, const TimecodeFormat& inFormat) {
                // With the example below, at 25 frames a second, the in time is frame 2159975 and
                // the out time frame 5. A day of labels is 2160000 frames, so the out moves to
                // 2160005 and the range holds 30 frames.
                return Made(TimeRangeOfLabelTimes(inIn, inOut, inFormat));
            },
            py::arg("in_time"), py::arg("out_time"), py::arg("format"),
            R"(The rule of from_labels for an in and an out label already read as the times in_time
and out_time: an out before the in is on the next day, a day of format's labels later,
when format is timecode whose hours wrap. TimeRangeError with reason NEGATIVE_DURATION
for an out before the in of any other format; TimeRangeOverflowError when the next day's
out leaves 64-bit ticks.

>>> fmt = vemtari.TimecodeFormat.find("25")
>>> late, early = fmt.read("23:59:59:00").time, fmt.read("00:00:00:05").time
>>> vemtari.TimeRange.from_label_times(late, early, fmt).frame_count(fmt.rate)
30)")
        .def_property_readonly(
            "start", [](const TimeRange& inRange) { return inRange.Start(); }, "The first tick.")
        .def_property_readonly(
            "duration", [](const TimeRange& inRange) { return inRange.Duration(); }, "The ticks it holds, 0 or more.")
        .def_property_readonly(
            "end", [](const TimeRange& inRange) { return inRange.End(); },
            "The first tick after the range (exclusive); start for an empty range.")
        .def_property_readonly(
            "is_empty", [](const TimeRange& inRange) { return inRange.IsEmpty(); },
            "Duration 0: the range holds no tick (it still has a place, its start).")
        .def(
            "frames",
            [](const TimeRange& inRange, FrameRate inRate) {
                TimeRangeFrames frames;
                // FramesOf fills frames through its reference and returns false for a rate without
                // frames. The test keeps a pair that was not computed from being returned;
                // frame_count differs, as it answers 0 for such a rate.
                if (!FramesOf(inRange, inRate, frames)) RaiseRefused(TimeRangeError::kNoFrames);
                return py::make_tuple(frames.mFirst, frames.mCount);
            },
            py::arg("rate"),
            "(first, count): the frames of rate whose start lies in the range (count 0: none, first the frame "
            "the start would begin). TimeRangeError for a rate without frames.")
        .def(
            "frame_count", [](const TimeRange& inRange, FrameRate inRate) { return FrameCount(inRange, inRate); },
            py::arg("rate"), "The count of frames(rate); 0 for a rate without frames.")
        .def(
            "relation",
            [](const TimeRange& inRange, const TimeRange& inOther) {
                return RelationObject(Relation(inRange, inOther));
            },
            py::arg("other"), "How this range lies toward other: a TimeRangeRelation, named for this one.")
        .def("contains", &RangeContains, py::arg("item"),
             "A time: start <= time < end (never for an empty range). A range: every tick of it lies in this "
             "one (an empty range where its point is, or equal to this empty one). `item in range` too.")
        .def("__contains__", &RangeContains)
        .def(
            "intersects",
            [](const TimeRange& inRange, const TimeRange& inOther) { return Intersects(inRange, inOther); },
            py::arg("other"), "The ranges share at least one tick (never with an empty range).")
        .def(
            "intersection",
            [](const TimeRange& inRange, const TimeRange& inOther) {
                // No shared tick is an ordinary answer here, not a refusal, so the empty optional
                // becomes None. The none is wrapped as a plain object because both arms of the
                // conditional need one type.
                const std::optional<TimeRange> shared = Intersection(inRange, inOther);
                return shared ? py::cast(*shared) : py::object(py::none());
            },
            py::arg("other"), "The ticks both share, or None when they share none (ranges that meet, an empty one).")
        .def(
            "hull", [](const TimeRange& inRange, const TimeRange& inOther) { return Made(Hull(inRange, inOther)); },
            py::arg("other"),
            "The smallest range holding both (empty ranges count by their place); TimeRangeOverflowError when "
            "that spans more than 2**63-1 ticks.")
        .def(
            "clamp",
            [](const TimeRange& inRange, const py::object& inItem) -> py::object {
                // The item comes first and the limiting range second; the two are not
                // interchangeable when both are ranges. What comes back has the type of the item:
                // a time for a time, a range for a range.
                if (py::isinstance<TickTime>(inItem)) return py::cast(Clamp(inItem.cast<TickTime>(), inRange));
                if (py::isinstance<TimeRange>(inItem)) return py::cast(Clamp(inItem.cast<TimeRange>(), inRange));
                RaiseNotTimeOrRange("clamp", inItem);
            },
            py::arg("item"),
            "item brought into this range. A time into [start, end] (a time past the range is its end); a "
            "range its part inside this one, or when it lies outside, the empty range at the nearer end.")
        .def(
            "subtract",
            [](const TimeRange& inRange, const TimeRange& inOther) {
                // The result holds a small array and a count, and only the first mCount entries
                // are part of the answer. Taking [3, 5) out of [0, 10) leaves two, [0, 3) and [5,
                // 10).
                const TimeRangeDifference difference = Subtract(inRange, inOther);
                return RangesTuple(difference.mRanges, difference.mCount);
            },
            py::arg("other"),
            "The ticks of this range not in other: a tuple of none, one or two non-empty ranges, in order.")
        .def(
            "shift", [](const TimeRange& inRange, TickTime inOffset) { return Made(Shift(inRange, inOffset)); },
            py::arg("offset"),
            "This range moved by offset (either sign); TimeRangeOverflowError when its start or end leaves "
            "64-bit ticks.")
        .def(
            "snap",
            [](const TimeRange& inRange, FrameRate inRate, const py::object& inMode) {
                // kNearest serves as the upper bound, so it has to remain the last mode. One added
                // after it would be refused here until the bound is changed.
                const auto mode = static_cast<TimeRangeSnap>(
                    IntegerIn(inMode, 0, static_cast<long long>(TimeRangeSnap::kNearest), "a TimeRangeSnap"));
                return Made(Snap(inRange, inRate, mode));
            },
            py::arg("rate"), py::arg("mode"),
            "This range with its start and end on frame boundaries of rate, as mode (a TimeRangeSnap) says. "
            "TimeRangeError for a rate without frames, TimeRangeOverflowError when a boundary or the snapped "
            "duration leaves 64-bit ticks.")
        .def(
            "__eq__", [](const TimeRange& inA, const TimeRange& inB) { return inA == inB; }, py::is_operator())
        .def(
            "__ne__", [](const TimeRange& inA, const TimeRange& inB) { return inA != inB; }, py::is_operator())
        .def(
            "__lt__", [](const TimeRange& inA, const TimeRange& inB) { return inA < inB; }, py::is_operator())
        .def(
            "__le__", [](const TimeRange& inA, const TimeRange& inB) { return inA <= inB; }, py::is_operator())
        .def(
            "__gt__", [](const TimeRange& inA, const TimeRange& inB) { return inA > inB; }, py::is_operator())
        .def(
            "__ge__", [](const TimeRange& inA, const TimeRange& inB) { return inA >= inB; }, py::is_operator())
        .def("__hash__",
             [](const TimeRange& inRange) { return static_cast<py::ssize_t>(std::hash<TimeRange>()(inRange)); })
        .def("__repr__", &RangeRepr)
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // The tuple holds the constructor's arguments in the constructor's order, start and then
    // duration, so it must change together with the signature of __init__.
    BindPickle(range, nullptr,
               [](const TimeRange& inRange) { return py::make_tuple(inRange.Start(), inRange.Duration()); });

    // TimeRangeSet ------------------------------------------------------------------------
    py::class_<TimeRangeSet>
        set(ioModule, "TimeRangeSet",
            R"(Ticks as a union of ranges, held as sorted, disjoint, non-touching, non-empty ranges.

Mutable (unhashable): add unites a range with the set (overlapping and touching ranges
merge), remove takes its ticks out (a range may split in two). The set spans at most
2**63-1 ticks from its first start to its last end; add refuses a range that would make it
span more with TimeRangeOverflowError. len() and iteration are over its ranges.

>>> pal = vemtari.FrameRate.VIDEO_PAL
>>> s = vemtari.TimeRangeSet([vemtari.TimeRange.from_frames(0, 10, pal), vemtari.TimeRange.from_frames(20, 5, pal)])
>>> len(s), s.gaps == (vemtari.TimeRange.from_frames(10, 10, pal),)
(2, True))");
    set.attr("__module__") = "vemtari";
    // Takes any iterable, generators included, and walks it once. The default is an empty tuple,
    // which is immutable and so can be shared between calls.
    set.def(py::init([](const py::iterable& inRanges) {
                // The set is filled as a local value and handed over only when the last item has
                // gone in, so a bad item leaves no half-filled object behind.
                TimeRangeSet made;
                for (const py::handle item : inRanges) {
                    // Tested by hand because a failed cast would surface as pybind11's cast error,
                    // a RuntimeError, instead of a TypeError that names the offending type.
                    if (!py::isinstance<TimeRange>(item))
                        throw py::type_error(std::string("a TimeRangeSet holds TimeRange values, not ") +
                                             Py_TYPE(item.ptr())->tp_name);
                    // Uses the same path as the add method, so the ranges may overlap or touch:
                    // [0, 10) and [5, 15) end up as the single range [0, 15). The limit on the
                    // span holds here as well.
                    AddToSet(made, item.cast<TimeRange>());
                }
                return made;
            }),
            py::arg("ranges") = py::tuple(), "The union of ranges (an iterable of TimeRange).")
        .def("add", &AddToSet, py::arg("range"),
             "Unites range with the set; an empty range adds nothing. TimeRangeOverflowError, leaving the set "
             "unchanged, when the set would then span more than 2**63-1 ticks.")
        .def(
            "remove", [](TimeRangeSet& ioSet, const TimeRange& inRange) { ioSet.Remove(inRange); }, py::arg("range"),
            "Takes the ticks of range out of the set.")
        .def_property_readonly("ranges", &SetRanges, "The ranges, sorted by start, as a tuple.")
        .def_property_readonly(
            "gaps",
            [](const TimeRangeSet& inSet) {
                // Held in a local vector because RangesTuple reads through its pointer; the tuple
                // then has copies of its own.
                const std::vector<TimeRange> gaps = inSet.Gaps();
                return RangesTuple(gaps.data(), gaps.size());
            },
            "The ranges between the set's ranges, from the first start to the last end, as a tuple.")
        .def_property_readonly(
            "total_duration",
            [](const TimeRangeSet& inSet) {
                TickTime total;
                // total is only returned when the call reports success; a false return becomes a
                // TimeRangeOverflowError rather than a sum that does not hold.
                if (!inSet.TotalDuration(total)) RaiseRefused(TimeRangeError::kDurationTooLarge);
                return total;
            },
            "The sum of the ranges' durations.")
        .def("contains", &SetContains, py::arg("item"),
             "A time lies in one of the ranges; every tick of a range lies in one of them (an empty range where "
             "its start lies in one). `item in set` too.")
        .def("__contains__", &SetContains)
        .def("__len__", [](const TimeRangeSet& inSet) { return inSet.Ranges().size(); })
        .def("__bool__", [](const TimeRangeSet& inSet) { return !inSet.IsEmpty(); })
        .def("__iter__", [](const TimeRangeSet& inSet) { return py::iter(SetRanges(inSet)); })
        .def(
            "__eq__", [](const TimeRangeSet& inA, const TimeRangeSet& inB) { return inA.Ranges() == inB.Ranges(); },
            py::is_operator())
        .def(
            "__ne__", [](const TimeRangeSet& inA, const TimeRangeSet& inB) { return inA.Ranges() != inB.Ranges(); },
            py::is_operator())
        .def("__repr__",
             [](const TimeRangeSet& inSet) {
                 // Spelled as the constructor call that takes the same ranges. The separator goes
                 // in front of each range but the first, so an empty set prints as a call with an
                 // empty list.
                 std::string text = "vemtari.TimeRangeSet([";
                 for (std::size_t i = 0; i < inSet.Ranges().size(); ++i)
                     text += (i > 0 ? ", " : "") + RangeRepr(inSet.Ranges()[i]);
                 return text + "])";
             })
        .def("__copy__", [](const TimeRangeSet& inSet) { return inSet; })
        .def(
            "__deepcopy__", [](const TimeRangeSet& inSet, py::object) { return inSet; }, py::arg("memo"));
    // None is Python's way of marking a type unhashable, so hash() raises TypeError. A set can
    // change after it was made, and a dictionary key whose hash changed could no longer be found.
    set.attr("__hash__") = py::none();
    // A tuple with one element, a list, because the constructor takes a single argument: the
    // iterable of ranges. The ranges themselves must not be spread out as separate arguments.
    BindPickle(set, nullptr, [](const TimeRangeSet& inSet) { return py::make_tuple(py::list(SetRanges(inSet))); });

    // The labels of a range's frames --------------------------------------------------------
    auto format = py::reinterpret_borrow<py::class_<TimecodeFormat>>(ioModule.attr("TimecodeFormat"));
    // Adds the method to the class already bound in the module; the borrow is not type-checked, so
    // the attribute must really be that class. separator and out are keyword-only, and the default
    // separator is created once and shared, which is harmless for an immutable bytes.
    format.def("write_range_labels", &WriteLabels, py::arg("range"), py::arg("flags") = 0u, py::kw_only(),
               py::arg("separator") = py::bytes("\n"), py::arg("out") = py::none(), Guard(),
               R"(The labels of the frames of range at the format's rate (TimeRange.frames), each followed
by separator (one byte), in one bytes; with out, a bytearray, its contents are
replaced by them instead and out is returned. The same bytes as
write_frames(range(first, first + count)), written faster: each timecode label is counted
on from the one before. The library's work runs without the GIL, in chunks.

A range of more than 2**26 frames at the format's rate raises ValueError before anything
is allocated: write a longer range in parts (TimeRange.from_frames).

>>> fmt = vemtari.TimecodeFormat.find("25")
>>> fmt.write_range_labels(vemtari.TimeRange.from_frames(24, 3, fmt.rate))
b'00:00:00:24\n00:00:01:00\n00:00:01:01\n')");

    // In and out points in a mode -------------------------------------------------------------
    py::class_<conform::TimeRangeReadResult>
        read(ioModule, "TimeRangeReadResult",
             "What read_time_range read: range (a TimeRange) and next_day (the out point was read on the day after "
             "the in point: the range crosses midnight). Immutable; equal when both are.");
    read.attr("__module__") = "vemtari";
    // The class wraps the library's whole result, but only the range and the day flag are exposed.
    // An object of it exists only for a pair that was read, as ReadPair raises for a refused one.
    read.def_property_readonly(
            "range", [](const conform::TimeRangeReadResult& inResult) { return inResult.mRange; },
            "The range from the in point up to the out point (exclusive).")
        .def_property_readonly(
            "next_day", [](const conform::TimeRangeReadResult& inResult) { return inResult.mNextDay; },
            "The out point lies on the day after the in point (it was before it in wrapping timecode).")
        .def(
            "__eq__",
            [](const conform::TimeRangeReadResult& inA, const conform::TimeRangeReadResult& inB) {
                // Compares the two public fields only. The notes of the reading are left out, so a
                // lenient and a strict reading that arrive at the same range and day are equal.
                return inA.mRange == inB.mRange && inA.mNextDay == inB.mNextDay;
            },
            py::is_operator())
        .def("__hash__",
             [](const conform::TimeRangeReadResult& inResult) {
                 // Hashes the same two fields that the comparison uses, so equal results have
                 // equal hashes. The tuple's hash rests on TimeRange's own.
                 return py::hash(py::make_tuple(inResult.mRange, inResult.mNextDay));
             })
        .def("__repr__", [](const conform::TimeRangeReadResult& inResult) {
            return "vemtari.TimeRangeReadResult(range=" + RangeRepr(inResult.mRange) +
                   ", next_day=" + PythonBool(inResult.mNextDay) + ")";
        });
    // Made only by read_time_range and write_time_range: cls.__new__(cls) would leave the
    // value unmade for a property to read.
    SealConstruction(read);

    // Binds this file's RangeTexts, not the library's text type, since the note has to travel with
    // the texts. Python sees the pair as one flat object.
    py::class_<RangeTexts> texts(ioModule, "TimeRangeText",
                                 R"(What write_time_range wrote: in_point, out_point and duration (texts of the mode);
on_labels (the range begins and ends on labels of the mode, always so for seconds and
ticks); reads_back (read_time_range of in_point and out_point gives the range itself);
note (why it does not read back, "" when it does). Immutable; equal when all are.)");
    texts.attr("__module__") = "vemtari";
    texts
        .def_property_readonly(
            "in_point", [](const RangeTexts& inTexts) { return inTexts.mText.mIn; }, "The in point's text.")
        .def_property_readonly(
            "out_point", [](const RangeTexts& inTexts) { return inTexts.mText.mOut; },
            "The out point's text: the label of the frame after the range's last.")
        .def_property_readonly(
            "duration", [](const RangeTexts& inTexts) { return inTexts.mText.mDuration; },
            "The duration's text, with hours past 23 in timecode.")
        .def_property_readonly(
            "on_labels", [](const RangeTexts& inTexts) { return inTexts.mText.mOnLabels; },
            "The range begins and ends on labels of the mode.")
        .def_property_readonly(
            "reads_back", [](const RangeTexts& inTexts) { return inTexts.mText.mReadsBack; },
            "in_point and out_point read back (read_time_range, no flags) as the range itself.")
        .def_property_readonly(
            "note", [](const RangeTexts& inTexts) { return inTexts.mNote; },
            "Why the texts do not read back as the range, as the command line warns; \"\" when they do.")
        .def(
            "__eq__", [](const RangeTexts& inA, const RangeTexts& inB) { return TextsKey(inA).equal(TextsKey(inB)); },
            py::is_operator())
        .def("__hash__", [](const RangeTexts& inTexts) { return py::hash(TextsKey(inTexts)); })
        .def("__repr__", [](const RangeTexts& inTexts) {
            // The tuple is kept in a local because the helper below refers to it for each of its
            // six fields.
            const py::tuple key = TextsKey(inTexts);
            // Python's repr of each element supplies the quotes and escapes of the strings and the
            // True or False of the flags, so none of that is spelled out here.
            const auto repr = [&key](std::size_t inIndex) { return py::repr(key[inIndex]).cast<std::string>(); };
            return "vemtari.TimeRangeText(in_point=" + repr(0) + ", out_point=" + repr(1) + ", duration=" + repr(2) +
                   ", on_labels=" + repr(3) + ", reads_back=" + repr(4) + ", note=" + repr(5) + ")";
        });
    SealConstruction(texts);

    // The points are taken as plain objects so that PointText can accept both str and int and word
    // its own TypeError. The class of the result is registered above, which pybind11 needs in
    // order to return it.
    ioModule.def("read_time_range", &ReadPair, py::arg("in_point"), py::arg("out_point"), py::arg("mode"),
                 py::kw_only(), py::arg("lenient") = false, py::arg("flags") = 0u, Guard(),
                 R"(Reads a range given as an in and an out point of mode (the out exclusive), as an edit
list writes them and `vemtari range --mode MODE IN OUT` reads them: a TimeRangeReadResult
of range and next_day.

mode is a mode name as vemtari.convert takes it ("25", "29.97df", "frames@25", "ms",
"seconds", "ticks", "s12m:29.97df", ...); each point is read strictly as convert reads a
value of that mode (a str, or an int as its decimal text). In timecode whose hours wrap,
an out point before the in point is on the next day (next_day is True); in other modes
it is refused. An out point equal to the in point is the empty range. lenient reads as
convert(..., lenient=True) does, with a ConvertWarning naming the point for what it
changed; flags are TimecodeFlag bits as reading takes them (ADJUST_ONE_FRAME).

Raises ModeError for an unknown mode, and TimeRangeError with the library's message for a
pair that does not make a range: for a point that does not read, reason LABEL, label (the
point, 'in' or 'out'), text (its text), timecode_reason (for timecode text, else None) and
position (the first character at fault counted from 1, where known, else None);
NEGATIVE_DURATION for an out before the in where the mode does not wrap; a
TimeRangeOverflowError for a range beyond 64-bit ticks.

>>> r = vemtari.read_time_range("23;59;59;00", "00;00;01;00", "29.97df")
>>> r.range.frame_count(vemtari.FrameRate.VIDEO_NTSC), r.next_day
(60, True)
>>> vemtari.read_time_range(100, 150, "frames@25").range.frames(vemtari.FrameRate.VIDEO_PAL)
(100, 50))");
    // Returns the RangeTexts class bound above. Only the range and the mode can be given by
    // position; flags has to be named, as in read_time_range.
    ioModule.def("write_time_range", &WritePair, py::arg("range"), py::arg("mode"), py::kw_only(),
                 py::arg("flags") = 0u, Guard(),
                 R"(Writes range as an in point, an out point and a duration of mode (a mode name as
vemtari.convert takes it), as `vemtari range` writes a range: a TimeRangeText.

In a mode with labels of a rate (timecode, frames, feet, samples, ms) the points are the
labels of the range's first frame and of the frame after its last (the frames whose start
lies in the range), and the duration is their count, with hours past 23; seconds and
ticks are exact. flags are TimecodeFlag bits as writing takes them (SHOW_SIGN,
OMIT_HOURS, ...). reads_back says whether read_time_range gives the range back from the
points, and note says why not. ModeError for an unknown mode.

>>> fmt = vemtari.TimecodeFormat.find("25")
>>> t = vemtari.write_time_range(vemtari.TimeRange.from_labels("23:59:59:00", "00:00:00:05", fmt), "25")
>>> t.in_point, t.out_point, t.duration, t.reads_back
('23:59:59:00', '00:00:00:05', '00:00:01:05', True))");
}

}  // namespace vemtari::python
