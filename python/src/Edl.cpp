// Edit decision lists in Python: vemtari.read_edl gives the conform library's model of a
// list (EdlList.h), vemtari.conform_edl its conform (EdlConform.h), as `vemtari edl` does.
//
// The model is one C++ EdlList, owned by the Python EdlList. Its lines, events, motion
// effects, split edits, comments, titles and FCM lines are views: each holds the list and
// its index, so that a value set through one is seen through every other, and the list
// lives as long as any of them. The values a view gives (a timecode, the channels, a
// transition) are snapshots taken when asked for.
//
// Text. A list read from bytes writes bytes, one read from str writes str; a str is read as
// its UTF-8 bytes, with the surrogates of "surrogateescape" standing for bytes that are not
// UTF-8, so that a file read with errors="surrogateescape" comes back byte for byte. The
// texts of values are str either way (decoded the same way), and columns count the bytes
// of the UTF-8 text, as the library and the command line count them.
//
// The work: reading, conforming and writing a whole list run without the GIL, on a list no
// other thread can see yet; the views and setters take it, as every Python call does.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vemtari/conform/Edl.h>
#include <vemtari/conform/Errors.h>

#include "Support.h"

namespace vemtari::python {

namespace {

using conform::EdlList;

// The classes BindEdl makes, kept for the life of the process.
struct EdlObjects {
    // Each pointer owns one reference that is not given back, and is null until BindEdl has set
    // it. Functions that use them run only from Python calls, after the module was bound.
    PyObject* mEdlError = nullptr;
    PyObject* mLineKind = nullptr;
    PyObject* mTransitionKind = nullptr;
    PyObject* mPoint = nullptr;
    PyObject* mCommentKind = nullptr;
    PyObject* mSplitKind = nullptr;
};
// The struct is made on the first call and holds plain pointers, so its destruction at exit
// touches no Python object, even when the interpreter has already been shut down.
EdlObjects& Edl() {
    static EdlObjects objects;
    return objects;
}

// Calls the enum class with a number, which gives the existing member of that value. A number
// without a member raises in Python, so the tables in BindEdl must cover each value the library
// can return.
py::object Member(PyObject* inEnum, int inValue) { return py::reinterpret_borrow<py::object>(inEnum)(inValue); }

// A list and whether its text came as bytes.
struct ListHolder {
    EdlList mList;
    // Set once when the text is taken, and copied along when a list is conformed. It decides
    // whether write() and the conformed text come back as bytes or as str.
    bool mBytes = false;
};
using Holder = std::shared_ptr<ListHolder>;

// A list's holder as a method got it: a holder type takes None as an empty one.
void RequireList(const Holder& inList) {
    // A method that takes a const ListHolder& does not need this, as pybind11 refuses None for a
    // reference. The ones that take the shared_ptr do, because they pass it on to views that
    // dereference it later.
    if (!inList) throw py::type_error("expected an EdlList, not None");
}

// A view of element mIndex of one of the list's vectors; Kind tells the views apart.
enum class Kind { kLine, kEvent, kMotion, kSplit, kComment, kTitle, kFrameCodeMode };
// The Kind parameter has no effect on the data: it makes each alias below a C++ type of its own,
// so that pybind11 can register a separate Python class for each. The shared holder keeps the list
// alive after the Python EdlList is gone.
template <Kind K>
struct Ref {
    Holder mHolder;
    // Counts within the vector that belongs to the Kind, from 0. It is not checked on use: it
    // comes either from a loop over that vector or from a cross reference in the model itself.
    std::size_t mIndex;
    // Gives the live model, so a getter called after a setter sees the new value. It dereferences
    // the holder unchecked, which is why RequireList runs before the first view is made.
    const EdlList& List() const noexcept { return mHolder->mList; }
};
using LineRef = Ref<Kind::kLine>;
using EventRef = Ref<Kind::kEvent>;
using MotionRef = Ref<Kind::kMotion>;
using SplitRef = Ref<Kind::kSplit>;
using CommentRef = Ref<Kind::kComment>;
using TitleRef = Ref<Kind::kTitle>;
using FrameCodeModeRef = Ref<Kind::kFrameCodeMode>;

// Snapshots of values, with their text as it is now.
struct TimecodeValue {
    // A copy of the model's value, with its text and mode name as strings of their own. A later
    // set_point changes the list and leaves a snapshot already taken as it was.
    conform::EdlTimecode mValue;
    std::string mText;
    std::string mMode;
};
// A copy of the channel field and its text, independent of the list it was taken from.
struct ChannelsValue {
    conform::EdlChannels mValue;
    std::string mText;
};
// The same for a transition: the kind, wipe and duration stay as they were when the event was
// asked, even if set_transition_frames is called afterwards.
struct TransitionValue {
    conform::EdlTransition mValue;
    std::string mText;
};

// Bytes that are not UTF-8 become lone surrogates instead of an error: byte 0xE9 on its own
// becomes U+DCE9. TakeText makes the reverse step, so such a byte survives the way through Python.
py::str Decode(std::string_view inText) {
    PyObject* text = PyUnicode_DecodeUTF8(inText.data(), static_cast<Py_ssize_t>(inText.size()), "surrogateescape");
    if (!text) throw py::error_already_set();
    // PyUnicode_DecodeUTF8 returns a new reference, so it is taken over here without adding
    // another.
    return py::reinterpret_steal<py::str>(text);
}

// A whole text as the list came: bytes, or str.
py::object TextObject(std::string_view inText, bool inBytes) {
    // Bytes are handed over untouched; only a list that came as a str goes through the decoding.
    if (inBytes) return py::bytes(inText.data(), inText.size());
    return Decode(inText);
}

// The text a list is read from: a str's UTF-8 bytes, or the bytes of a bytes-like object.
struct InputText {
    py::object mKeep;  // the object mView points into
    std::string mCopy;
    std::string_view mView;
    bool mBytes = false;
};
// Accepts three kinds of input and finds the bytes to read for each. It uses the Python API
// throughout, so it has to run before the GIL is released.
InputText TakeText(const py::handle& inText) {
    InputText input;
    if (PyUnicode_Check(inText.ptr())) {
        // The result is a new bytes object that mKeep owns. Surrogates U+DC80 to U+DCFF turn back
        // into the single bytes they stand for; other lone surrogates raise UnicodeEncodeError.
        PyObject* bytes = PyUnicode_AsEncodedString(inText.ptr(), "utf-8", "surrogateescape");
        if (!bytes) throw py::error_already_set();
        input.mKeep = py::reinterpret_steal<py::object>(bytes);
    } else if (PyBytes_Check(inText.ptr())) {
        // A bytes object cannot change, so it is read in place; the reference in mKeep holds it
        // while the GIL is released.
        input.mKeep = py::reinterpret_borrow<py::object>(inText);
    } else if (PyObject_CheckBuffer(inText.ptr())) {
        // A bytearray or memoryview can change while the GIL is released: read a copy.
        Py_buffer view;
        // Asks for one contiguous block, because the copy below takes the bytes in a single run. A
        // memoryview with gaps, such as one sliced with a step, raises here.
        if (PyObject_GetBuffer(inText.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
        input.mCopy.assign(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
        PyBuffer_Release(&view);
        input.mView = input.mCopy;
        // Any buffer counts as bytes, so a list read from a bytearray or memoryview writes bytes.
        input.mBytes = true;
        return input;
    } else {
        throw py::type_error("an edit decision list is read from a str or bytes");
    }
    // Tests the object that was passed, not mKeep, which is a bytes object in both of these
    // branches. A str therefore leaves mBytes false.
    input.mBytes = PyBytes_Check(inText.ptr());
    input.mView = std::string_view(PyBytes_AS_STRING(input.mKeep.ptr()),
                                   static_cast<std::size_t>(PyBytes_GET_SIZE(input.mKeep.ptr())));
    return input;
}

// The one place that turns a library exception into a ModeError. It does not return, so the catch
// blocks that call it need no value to fall back on.
[[noreturn]] void RaiseModeError(const std::exception& inError) {
    PyErr_SetString(Objects().mModeError, inError.what());
    throw py::error_already_set();
}

// A source mode can stand for a pair of modes that the FCM lines choose from, which is why it has
// a parser apart from ModeArgument. The parameter and function names are passed for the library's
// message.
conform::EdlSourceMode SourceMode(const std::string& inText, std::string_view inParameter,
                                  std::string_view inFunction) {
    try {
        return conform::ParseEdlSourceMode(inText, inParameter, inFunction);
    } catch (const conform::UsageError& error) {
        RaiseModeError(error);
    }
}

// A str argument's UTF-8 text: TypeError for other objects.
std::string StrArgument(const py::handle& inValue, const char* inWhat) {
    if (!PyUnicode_Check(inValue.ptr())) throw py::type_error(std::string(inWhat) + " is a str");
    Py_ssize_t size = 0;
    // The pointer is to a UTF-8 copy that the str object itself keeps, so the text is copied
    // before returning. Unlike TakeText this has no surrogateescape: a str with a lone surrogate
    // raises.
    const char* text = PyUnicode_AsUTF8AndSize(inValue.ptr(), &size);
    if (!text) throw py::error_already_set();
    return std::string(text, static_cast<std::size_t>(size));
}

// An int argument within 64 bits: TypeError for other objects, ValueError beyond.
std::int64_t IntArgument(const py::handle& inValue, const char* inWhat) {
    if (!PyLong_Check(inValue.ptr())) throw py::type_error(std::string(inWhat) + " is an int");
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(inValue.ptr(), &overflow);
    // -1 may be the value itself, so the pending error decides whether the conversion failed.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) throw py::value_error(std::string(inWhat) + " does not fit 64 bits");
    return value;
}

// "line 3, column 24: ..." as the command line places a message.
std::string Placed(const conform::EdlMessage& inMessage) {
    std::string place;
    if (inMessage.mLine != 0) place = "line " + std::to_string(inMessage.mLine);
    // The column is written only behind a line, since without one it would point nowhere.
    if (inMessage.mLine != 0 && inMessage.mColumn != 0) place += ", column " + std::to_string(inMessage.mColumn);
    return place.empty() ? inMessage.mText : place + ": " + inMessage.mText;
}

// Each message is copied into a Python object of its own, so the tuple stays usable after the list
// or the conform result it came from is gone.
py::tuple MessageTuple(const conform::ListView<conform::EdlMessage>& inMessages) {
    py::tuple messages(inMessages.size());
    for (std::size_t i = 0; i < inMessages.size(); ++i) messages[i] = py::cast(inMessages[i]);
    return messages;
}

// Raises EdlError for the first error of inMessages (with every error in its messages), or
// for inFallback when none is an error.
[[noreturn]] void RaiseEdlError(const conform::ListView<conform::EdlMessage>& inMessages,
                                const std::string& inFallback) {
    // One pass collects the errors and remembers the first; warnings are left out. As the messages
    // are in line and column order, the first error is also the topmost one in the text.
    py::list errors;
    const conform::EdlMessage* first = nullptr;
    for (const conform::EdlMessage& message : inMessages) {
        if (!message.mIsError) continue;
        if (!first) first = &message;
        errors.append(py::cast(message));
    }
    std::string text = first ? Placed(*first) : inFallback;
    // Three errors give the first one followed by "(and 2 more errors)".
    if (errors.size() > 1) text += " (and " + std::to_string(errors.size() - 1) + " more errors)";
    py::handle type(Edl().mEdlError);
    // Decoded with Decode, because a message may quote bytes of the list that are not UTF-8.
    py::object error = type(Decode(text));
    error.attr("line") = first ? first->mLine : 0;
    error.attr("column") = first ? first->mColumn : 0;
    error.attr("messages") = py::tuple(errors);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// Takes the snapshot the timecode getters return. A value without a mode gives an empty mode name,
// and the text is copied because TextOf only gives a view of it.
TimecodeValue TimecodeOf(const EdlList& inList, const conform::EdlTimecode& inTimecode) {
    const conform::TimeMode* mode = inList.ModeOf(inTimecode);
    return {inTimecode, std::string(inList.TextOf(inTimecode.mSpan)), mode ? mode->mName : std::string()};
}

// Views are equal when they view the same element of the same list.
template <Kind K>
void DefineViewEquality(py::class_<Ref<K>>& ioClass) {
    ioClass
        .def(
            "__eq__",
            [](const Ref<K>& inRef, const Ref<K>& inOther) {
                // Compares the shared holder and the index, not the contents. Two reads of the
                // same text give views that differ, while edl.events[0] asked for twice gives
                // equal ones although each call makes new objects.
                return inRef.mHolder == inOther.mHolder && inRef.mIndex == inOther.mIndex;
            },
            py::is_operator())
        .def("__hash__", [](const Ref<K>& inRef) {
            // Uses the same two parts as __eq__, so equal views share a hash. The address cannot
            // be reused while a view exists, since the view itself keeps the holder alive, and a
            // setter does not alter the hash.
            return py::hash(py::make_tuple(reinterpret_cast<std::uintptr_t>(inRef.mHolder.get()), inRef.mIndex));
        });
}

std::string RefRepr(const char* inType, std::size_t inLine, std::string_view inText) {
    std::string text = "<vemtari." + std::string(inType) + " line " + std::to_string(inLine);
    if (!inText.empty()) text += ": " + py::repr(Decode(inText)).cast<std::string>();
    return text + ">";
}

// ---- Writing values.

// The mode a value is written in: the one named, else the one it is in now.
conform::TimeMode WriteMode(const EdlList& inList, const conform::EdlTimecode& inValue, const py::object& inMode) {
    // A mode named by the caller wins; None means the one the value has now. Returned by value, so
    // the setter that receives it does not depend on the list's own modes, to which a write in a
    // new mode adds.
    if (!inMode.is_none()) return ModeArgument(StrArgument(inMode, "mode"), "mode", "set");
    // ModeOf gives null for a value that is in no mode, and then there is nothing to fall back on
    // and the caller has to name one.
    if (const conform::TimeMode* mode = inList.ModeOf(inValue)) return *mode;
    throw py::value_error("the value has no mode to be written in: name one");
}

// The list's setters report a refusal by returning false; this makes it a ValueError. The message
// is an ordinary argument, so it is built on success too.
void Require(bool inDone, const std::string& inWhat) {
    if (!inDone) throw py::value_error(inWhat);
}

// Uses the Python repr of the time, so the error shows it as the caller would see it at the
// prompt. Callers add what the time was meant to be, such as " as a point".
std::string TimeWords(TickTime inTime, const conform::TimeMode& inMode) {
    return py::repr(py::cast(inTime)).cast<std::string>() + " cannot be written in " + inMode.mName;
}

conform::EdlPoint PointOf(const py::handle& inPoint) {
    // An EdlPoint member and a plain int are both accepted, since the members are ints.
    const std::int64_t point = IntArgument(inPoint, "a point");
    // The number becomes an enum value by a bare cast and then selects one of the event's four
    // timecodes, so it must be held to 0 to 3 before that.
    if (point < 0 || point >= static_cast<std::int64_t>(conform::kEdlPoint_Count))
        throw py::value_error("a point is an EdlPoint: SOURCE_IN, SOURCE_OUT, RECORD_IN or RECORD_OUT");
    return static_cast<conform::EdlPoint>(point);
}

// ---- Conforming.

struct ConformResult {
    // Holds what the conform reported: its messages, the values it changed, the number of failed
    // lines and whether it was applied.
    conform::EdlConformReport mReport;
    Holder mHolder;    // the list in the target mode, as far as it was conformed
    py::object mText;  // the conformed text, or None
};

// Runs in three stages: options and modes are checked, then the input is copied or taken with the
// GIL held, then the list is read, conformed and written without it. A wrong mode is thus raised
// before a wrong type of input.
ConformResult Conform(const py::object& inInput, const std::string& inFrom, const std::string& inTo, bool inKeepFrames,
                      bool inRound, bool inLenient, bool inPoints, bool inKeepGoing) {
    conform::EdlConformOptions options;
    options.mConvert.mKeepFrames = inKeepFrames;
    options.mConvert.mRound = inRound;
    options.mConvert.mLenient = inLenient;
    options.mConvert.mNames = PythonOptionNames("from_mode");
    // kKeepEdit derives the source out from the converted record duration, so the length of an
    // edit does not depend on how two separate points were rounded; kPoints converts each point by
    // itself.
    options.mDurations = inPoints ? conform::EdlDurations::kPoints : conform::EdlDurations::kKeepEdit;
    options.mKeepGoing = inKeepGoing;
    conform::EdlSourceMode from = SourceMode(inFrom, "from_mode", "conform_edl");
    conform::TimeMode to = ModeArgument(inTo, "to_mode", "conform_edl");
    // An optional, so that the conformer can be built inside the try and used after it. The catch
    // does not return, so it holds a value from there on.
    std::optional<conform::EdlConformer> conformer;
    try {
        // The constructor checks that the options and the two modes go together. That is a fault
        // of the call and not of the list, hence ModeError instead of a message.
        conformer.emplace(std::move(from), std::move(to), options, "conform_edl");
    } catch (const conform::UsageError& error) {
        RaiseModeError(error);
    }

    auto holder = std::make_shared<ListHolder>();
    std::optional<InputText> input;
    // An EdlList has been read already and is conformed from its model, with any changes made to
    // it since. Everything else is treated as text.
    if (py::isinstance<ListHolder>(inInput)) {
        const ListHolder& given = inInput.cast<const ListHolder&>();
        // Copied while the GIL is still held, because other threads can reach the given list and
        // may set values in it as soon as the GIL is free.
        holder->mList = given.mList;  // the list given stays as it is
        holder->mBytes = given.mBytes;
    } else {
        input = TakeText(inInput);
        holder->mBytes = input->mBytes;
    }
    ConformResult result;
    std::optional<std::string> text;
    {
        // Inside this block nothing may touch a Python object. The guard's destructor takes the
        // GIL back at the closing brace, and also when an exception leaves the block.
        py::gil_scoped_release release;
        // A text is read with the conformer's own source mode and options; a copied list skips
        // this step.
        if (input) holder->mList = conformer->Read(input->mView);
        result.mReport = conformer->Conform(holder->mList);
        // Without this condition a refused conform would hand back the text unconverted, and the
        // caller could take it for a result. The text stays empty instead and becomes None.
        if (result.mReport.mApplied) text = holder->mList.Write();
    }
    result.mHolder = std::move(holder);
    // Makes a Python object, so it has to come after the block that runs without the GIL. The flag
    // is read through result.mHolder, because holder was moved from on the line before.
    result.mText = text ? TextObject(*text, result.mHolder->mBytes) : py::none();
    return result;
}

// ---- Docstrings.

constexpr const char* kReadDoc = R"(Reads a CMX 3600 edit decision list into its model.

text is a str or bytes (a str is read as its UTF-8 bytes; a file read with
errors="surrogateescape" keeps bytes that are not UTF-8). mode is the list's timecode mode
as `vemtari edl` takes it: a mode named in full ("25", "29.97df", "23.976"), or the rate of
a pair of drop-frame and non-drop modes ("29.97", "59.94"), whose FCM lines then choose.
lenient reads labels the mode never shows (frame 25 at 25) as the library's forgiving
reader does, with a warning message; by default they are errors.

Raises ModeError for a mode that is no list timecode mode. Nothing in the text raises:
every problem is a message of the list (EdlList.messages, EdlList.raise_for_errors()).

>>> text = ("TITLE: T\n"
...         "FCM: NON-DROP FRAME\n"
...         "001  A001  V  C  01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n")
>>> edl = vemtari.read_edl(text, "29.97")
>>> event = edl.events[0]
>>> event.reel, event.record_out.text, event.record_frames
('A001', '01:00:04:12', 132)
>>> edl.write() == text
True)";

// The numbers of the example: 01:00:00:00 at 29.97 non-drop is frame 108000, or 108000 * 1001 /
// 30000 = 3603.6 seconds, which at 25 is 01:00:03:15. The record out, frame 108132, falls at
// 3608.0044 seconds and so in frame 01:00:08:00. That leaves a record duration of 110 frames, and
// 01:00:03:15 plus 110 frames gives the source out.
constexpr const char* kConformDoc = R"(Conforms an edit decision list from one timecode mode into another, as
`vemtari edl --from FROM --to TO` does.

text_or_list is the list's text (str or bytes; the result's text is of the same type) or an
EdlList, which is left as it is. from_mode is the list's mode as read_edl takes it ("29.97"
lets the FCM lines choose); to_mode the mode to write, whose frames fit two digits.

By default each edit is kept whole: record points are the same instants in to_mode (the frame
each falls in; round: the nearest), the source in likewise, and the source out is the source
in plus the converted record duration (times the speed of an M2 motion effect). points
converts every point on its own instead. keep_frames keeps every frame count (frame N stays
frame N: a 23.976 <-> 24 film conform, a drop-frame relabelling). lenient reads labels
from_mode never shows, with a warning. All or nothing: when any line has an error nothing is
applied (text None); keep_going conforms the lines that convert and keeps each failing line
as it was.

Raises ModeError for unknown modes and options that do not go together. Problems of the list
are messages of the result; EdlConformResult.raise_for_errors() raises EdlError for them.

>>> text = ("TITLE: T\n"
...         "FCM: NON-DROP FRAME\n"
...         "001  A001  V  C  01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n")
>>> result = vemtari.conform_edl(text, "29.97", "25")
>>> result.raise_for_errors()
>>> print(result.text, end="")
TITLE: T
FCM: NON-DROP FRAME
001  A001  V  C  01:00:03:15 01:00:08:00 01:00:03:15 01:00:08:00
>>> [(c.field, c.input, c.output) for c in result.changes][:2]
[('source_in', '01:00:00:00', '01:00:03:15'), ('source_out', '01:00:04:12', '01:00:08:00')])";

}  // namespace

// The order matters. The exception and the enums come first, the classes next, and the methods
// that mention several classes last: pybind11 writes a method's signature when it is defined, and
// a type not yet registered would appear there by its C++ name.
void BindEdl(py::module_& ioModule) {
    EdlObjects& objects = Edl();
    // Also a ValueError, so a general handler for bad input catches it. The reference returned is
    // kept in objects for RaiseEdlError.
    objects.mEdlError = PyErr_NewExceptionWithDoc(
        "vemtari.EdlError",
        "An edit decision list with errors, raised by raise_for_errors(). str() is the first error as the command "
        "line places it (\"line 3, column 24: ...\"). Attributes: line and column of the first error (from 1; 0 for "
        "the text or the line as a whole), and messages, every error as an EdlMessage.",
        PyExc_ValueError, nullptr);
    if (!objects.mEdlError) throw py::error_already_set();
    // The module takes its own reference, so the one in objects stays valid whatever Python code
    // does to the attribute.
    ioModule.attr("EdlError") = py::handle(objects.mEdlError);

    // The numbers are written out by hand and have to equal those of conform::EdlLineKind, because
    // the getters cast the C++ value to int and look the member up by it.
    objects.mLineKind = MakeEnum(ioModule, "EdlLineKind",
                                 {{"BLANK", 0},
                                  {"TITLE", 1},
                                  {"FRAME_CODE_MODE", 2},
                                  {"COMMENT", 3},
                                  {"EVENT", 4},
                                  {"MOTION", 5},
                                  {"SPLIT", 6},
                                  {"OTHER", 7}},
                                 "What a line of an edit decision list is.")
                            .release()
                            .ptr();
    // Checks the last number only. A kind inserted before it shifts kOther and stops the build
    // until the table above is brought into line.
    static_assert(static_cast<int>(conform::EdlLineKind::kOther) == 7);
    // Members are looked up by number in the kind getter of EdlTransition, so a new kind in the
    // library needs a row here.
    objects.mTransitionKind =
        MakeEnum(ioModule, "EdlTransitionKind",
                 {{"UNKNOWN", 0},
                  {"CUT", 1},
                  {"DISSOLVE", 2},
                  {"WIPE", 3},
                  {"KEY", 4},
                  {"KEY_BACKGROUND", 5},
                  {"KEY_OUT", 6}},
                 "An event's transition: C, D, Wnnn, K, KB (\"K B\"), KO (\"K O\"), or one the reader does not know.")
            .release()
            .ptr();
    static_assert(static_cast<int>(conform::EdlTransitionKind::kKeyOut) == 6);
    // These numbers also travel the other way: PointOf casts them to conform::EdlPoint for point()
    // and set_point().
    objects.mPoint =
        MakeEnum(ioModule, "EdlPoint", {{"SOURCE_IN", 0}, {"SOURCE_OUT", 1}, {"RECORD_IN", 2}, {"RECORD_OUT", 3}},
                 "Which of an event's four timecodes.")
            .release()
            .ptr();
    static_assert(static_cast<int>(conform::EdlPoint::kRecordOut) == 3);
    objects.mCommentKind =
        MakeEnum(ioModule, "EdlCommentKind", {{"NOTE", 0}, {"FROM_CLIP_NAME", 1}, {"TO_CLIP_NAME", 2}},
                 "A comment that names a clip (\"* FROM CLIP NAME:\", \"* TO CLIP NAME:\"), or any other.")
            .release()
            .ptr();
    static_assert(static_cast<int>(conform::EdlCommentKind::kToClipName) == 2);
    // UNKNOWN is 0, so a SPLIT: line whose kind did not read still has a member to return.
    objects.mSplitKind = MakeEnum(ioModule, "EdlSplitKind", {{"UNKNOWN", 0}, {"AUDIO", 1}, {"VIDEO", 2}},
                                  "What a SPLIT: line delays: AUDIO DELAY= or VIDEO DELAY=.")
                             .release()
                             .ptr();
    static_assert(static_cast<int>(conform::EdlSplitKind::kVideo) == 2);

    // Values -----------------------------------------------------------------------------
    py::class_<conform::EdlSpan> span(ioModule, "EdlSpan",
                                      "Where a value is written: offset and size in bytes of the text as read, and the "
                                      "line and column (from 1, the column in bytes) of its first byte. False for a "
                                      "field the line does not have (line 0).");
    span.attr("__module__") = "vemtari";
    // The four numbers are plain copies. They refer to the text as it was read, so they are
    // offsets into the input and not into what write() gives after a change.
    span.def_readonly("offset", &conform::EdlSpan::mOffset)
        .def_readonly("size", &conform::EdlSpan::mSize)
        .def_readonly("line", &conform::EdlSpan::mLine)
        .def_readonly("column", &conform::EdlSpan::mColumn)
        .def("__bool__", [](const conform::EdlSpan& inSpan) { return inSpan.IsPresent(); })
        .def(
            "__eq__",
            [](const conform::EdlSpan& inSpan, const conform::EdlSpan& inOther) {
                return inSpan.mOffset == inOther.mOffset && inSpan.mSize == inOther.mSize &&
                       inSpan.mLine == inOther.mLine && inSpan.mColumn == inOther.mColumn;
            },
            py::is_operator())
        .def("__hash__",
             [](const conform::EdlSpan& inSpan) {
                 // The same four fields as in __eq__. Adding __eq__ alone would leave the class
                 // unhashable.
                 return py::hash(py::make_tuple(inSpan.mOffset, inSpan.mSize, inSpan.mLine, inSpan.mColumn));
             })
        .def("__repr__", [](const conform::EdlSpan& inSpan) {
            return "vemtari.EdlSpan(offset=" + std::to_string(inSpan.mOffset) +
                   ", size=" + std::to_string(inSpan.mSize) + ", line=" + std::to_string(inSpan.mLine) +
                   ", column=" + std::to_string(inSpan.mColumn) + ")";
        });

    py::class_<conform::EdlMessage>
        message(ioModule, "EdlMessage",
                "One thing the reading or the conform of a list tells: line and column (from 1; 0 for the text or the "
                "line as a whole; the column in bytes), text, and is_error (else a warning). str() places it as the "
                "command line does: \"line 3, column 24: ...\".");
    message.attr("__module__") = "vemtari";
    // The text goes through Decode instead of def_readonly: the default string conversion is
    // strict UTF-8 and would raise on a message that quotes other bytes.
    message.def_readonly("line", &conform::EdlMessage::mLine)
        .def_readonly("column", &conform::EdlMessage::mColumn)
        .def_property_readonly("text", [](const conform::EdlMessage& inMessage) { return Decode(inMessage.mText); })
        .def_readonly("is_error", &conform::EdlMessage::mIsError)
        .def("__str__", [](const conform::EdlMessage& inMessage) { return Decode(Placed(inMessage)); })
        .def(
            "__eq__",
            [](const conform::EdlMessage& inMessage, const conform::EdlMessage& inOther) {
                return inMessage.mLine == inOther.mLine && inMessage.mColumn == inOther.mColumn &&
                       inMessage.mText == inOther.mText && inMessage.mIsError == inOther.mIsError;
            },
            py::is_operator())
        .def("__hash__",
             [](const conform::EdlMessage& inMessage) {
                 return py::hash(
                     py::make_tuple(inMessage.mLine, inMessage.mColumn, inMessage.mText, inMessage.mIsError));
             })
        .def("__repr__", [](const conform::EdlMessage& inMessage) {
            // Says error or warning in words, as the placed text alone does not tell which of the
            // two it is.
            return "<vemtari.EdlMessage " + std::string(inMessage.mIsError ? "error" : "warning") + " " +
                   py::repr(Decode(Placed(inMessage))).cast<std::string>() + ">";
        });

    py::class_<conform::EdlChange> change(ioModule, "EdlChange",
                                          "One value a conform rewrote: line and column (from 1), field "
                                          "(\"source_in\", \"record_out\", \"transition_frames\", \"speed\", "
                                          "\"motion_source\", \"split_delay\", \"fcm\"), input and output text.");
    change.attr("__module__") = "vemtari";
    // The class has no __eq__, so two change objects are equal only when they are the same object;
    // compare the fields instead. The input and output are texts from the list and are decoded as
    // such.
    change.def_readonly("line", &conform::EdlChange::mLine)
        .def_readonly("column", &conform::EdlChange::mColumn)
        .def_property_readonly("field", [](const conform::EdlChange& inChange) { return std::string(inChange.mField); })
        .def_property_readonly("input", [](const conform::EdlChange& inChange) { return Decode(inChange.mInput); })
        .def_property_readonly("output", [](const conform::EdlChange& inChange) { return Decode(inChange.mOutput); })
        .def("__repr__", [](const conform::EdlChange& inChange) {
            return "<vemtari.EdlChange line " + std::to_string(inChange.mLine) + ", column " +
                   std::to_string(inChange.mColumn) + " " + std::string(inChange.mField) + ": " +
                   py::repr(Decode(inChange.mInput)).cast<std::string>() + " -> " +
                   py::repr(Decode(inChange.mOutput)).cast<std::string>() + ">";
        });

    py::class_<TimecodeValue> timecode(
        ioModule, "EdlTimecode",
        "A timecode of a list (an event's point, a motion effect's source, a split edit's delay) as it is now: "
        "text, span, mode (the name of the mode it is written in), read (whether the text is a label of that "
        "mode), and, when read, time (the start of the frame it labels) and frame (counted from 00:00:00:00; "
        "drop-frame counts frames).");
    timecode.attr("__module__") = "vemtari";
    // These getters read the snapshot alone and need no list, so an EdlTimecode can outlive the
    // list it came from.
    timecode.def_property_readonly("text", [](const TimecodeValue& inValue) { return Decode(inValue.mText); })
        .def_property_readonly("span", [](const TimecodeValue& inValue) { return inValue.mValue.mSpan; })
        .def_readonly("mode", &TimecodeValue::mMode)
        .def_property_readonly("read", [](const TimecodeValue& inValue) { return inValue.mValue.mRead; })
        .def_property_readonly("time",
                               [](const TimecodeValue& inValue) -> std::optional<TickTime> {
                                   // An unread timecode gives None instead of whatever mTime
                                   // holds; a zero there would look like the real time
                                   // 00:00:00:00.
                                   if (!inValue.mValue.mRead) return std::nullopt;
                                   return inValue.mValue.mTime;
                               })
        .def_property_readonly("frame",
                               [](const TimecodeValue& inValue) -> std::optional<std::int64_t> {
                                   // The frame is withheld by the same test as the time, so either
                                   // both are None or neither is.
                                   if (!inValue.mValue.mRead) return std::nullopt;
                                   return inValue.mValue.mFrame;
                               })
        .def("__str__", [](const TimecodeValue& inValue) { return Decode(inValue.mText); })
        .def("__repr__", [](const TimecodeValue& inValue) {
            return "<vemtari.EdlTimecode " + py::repr(Decode(inValue.mText)).cast<std::string>() + " " + inValue.mMode +
                   (inValue.mValue.mRead ? "" : " unread") + ">";
        });

    py::class_<ChannelsValue> channels(
        ioModule, "EdlChannels",
        "An event's channel field: text, span, read (a field of V, A, AA, An, B, NONE parts), video (bool), "
        "audio (the audio tracks, 1 to 31, as a frozenset) and tracks (the bits: 1 video, 1 << n audio track n).");
    channels.attr("__module__") = "vemtari";
    channels.def_property_readonly("text", [](const ChannelsValue& inValue) { return Decode(inValue.mText); })
        .def_property_readonly("span", [](const ChannelsValue& inValue) { return inValue.mValue.mSpan; })
        .def_property_readonly("read", [](const ChannelsValue& inValue) { return inValue.mValue.mRead; })
        .def_property_readonly("tracks", [](const ChannelsValue& inValue) { return inValue.mValue.mTracks; })
        .def_property_readonly("video", [](const ChannelsValue& inValue) { return inValue.mValue.HasVideo(); })
        .def_property_readonly("audio",
                               [](const ChannelsValue& inValue) {
                                   py::list tracks;
                                   // Bit 0 is video, so the audio tracks begin at bit 1 and end at
                                   // 31, the top bit of 32. A field with video and audio 1 and 2
                                   // has tracks 1 + 2 + 4 = 7 and gives the set of 1 and 2.
                                   for (unsigned track = 1; track <= 31; ++track)
                                       if (inValue.mValue.HasAudio(track)) tracks.append(track);
                                   // PyFrozenSet_New copies the items and returns a new reference,
                                   // which is taken over as it is. A frozenset matches the
                                   // snapshot: changing it could not change the list.
                                   return py::reinterpret_steal<py::object>(PyFrozenSet_New(tracks.ptr()));
                               })
        .def("__repr__", [](const ChannelsValue& inValue) {
            return "<vemtari.EdlChannels " + py::repr(Decode(inValue.mText)).cast<std::string>() + ">";
        });

    py::class_<TransitionValue> transition(
        ioModule, "EdlTransition",
        "An event's transition: kind (EdlTransitionKind), text (\"K B\" as written), span, wipe (the pattern "
        "number of a wipe, else None), frames (the duration in frames where written and read, else None), "
        "frames_span, and is_timed (all but a cut and a transition the reader does not know).");
    transition.attr("__module__") = "vemtari";
    transition
        .def_property_readonly("kind",
                               [](const TransitionValue& inValue) {
                                   return Member(Edl().mTransitionKind, static_cast<int>(inValue.mValue.mKind));
                               })
        .def_property_readonly("text", [](const TransitionValue& inValue) { return Decode(inValue.mText); })
        .def_property_readonly("span", [](const TransitionValue& inValue) { return inValue.mValue.mSpan; })
        .def_property_readonly("wipe",
                               [](const TransitionValue& inValue) -> std::optional<std::uint32_t> {
                                   // The pattern number belongs to a wipe only, so for other kinds
                                   // the field is not passed on as if it were one.
                                   if (inValue.mValue.mKind != conform::EdlTransitionKind::kWipe) return std::nullopt;
                                   return inValue.mValue.mWipe;
                               })
        .def_property_readonly("frames",
                               [](const TransitionValue& inValue) -> std::optional<std::int64_t> {
                                   const conform::EdlCount& frames = inValue.mValue.mFrames;
                                   // Two different cases give None: the line has no duration
                                   // field, as with a plain cut, or the field is there but its
                                   // digits did not read. frames_span tells them apart, being
                                   // false in the first case.
                                   if (!frames.mSpan.IsPresent() || !frames.mRead) return std::nullopt;
                                   return frames.mValue;
                               })
        .def_property_readonly("frames_span",
                               [](const TransitionValue& inValue) { return inValue.mValue.mFrames.mSpan; })
        .def_property_readonly("is_timed", [](const TransitionValue& inValue) { return inValue.mValue.IsTimed(); })
        .def("__repr__", [](const TransitionValue& inValue) {
            return "<vemtari.EdlTransition " + py::repr(Decode(inValue.mText)).cast<std::string>() + ">";
        });

    // The list and its views --------------------------------------------------------------
    py::class_<ListHolder, Holder> listClass(ioModule, "EdlList",
                                             R"(An edit decision list as read by read_edl: its lines, events, motion
effects, split edits, comments, titles and FCM lines, every value with its span, and the
messages of the reading. Setters on the views change values; write() gives the text with
every change in place and every other byte as read.)");
    // The class is bound with a shared_ptr holder, the same type the views carry. The Python
    // object and its views thus share one count, and the model is freed when the last of them
    // goes.
    listClass.attr("__module__") = "vemtari";

    py::class_<LineRef> line(ioModule, "EdlLine",
                             "A line of a list: number (from 1), kind (EdlLineKind), text (without its line end), "
                             "line_end (\"\\n\", \"\\r\\n\" or \"\" for a last line without one), span, element (the "
                             "event, motion effect, split edit, comment, title or FCM line it reads as, or None) "
                             "and has_error.");
    // The view classes are registered here with no members yet, since their getters return one
    // another: a line gives an event, an event its comments, a comment its event.
    line.attr("__module__") = "vemtari";
    py::class_<EventRef> event(ioModule, "EdlEvent",
                               "An event line: its number, reel, channels, transition and four timecodes, what "
                               "belongs to it (comments, motion effects, split edits, its clip name), and the "
                               "other line of a two-line transition. A view of the list: it shows values as they are "
                               "now.");
    event.attr("__module__") = "vemtari";
    py::class_<MotionRef> motion(ioModule, "EdlMotion",
                                 "An M2 motion effect: reel, speed (frames a second at the list's nominal rate, "
                                 "as a Fraction; None when it did not read), its text, and the source timecode where "
                                 "the effect starts. A view of the list.");
    motion.attr("__module__") = "vemtari";
    py::class_<SplitRef> split(ioModule, "EdlSplit",
                               "A SPLIT: line: kind (EdlSplitKind) and delays (each timecode of the line, a length "
                               "of time). It belongs to the event after it. A view of the list.");
    split.attr("__module__") = "vemtari";
    py::class_<CommentRef> comment(ioModule, "EdlComment",
                                   "A comment line (\"* ...\"): text after the \"*\", kind (EdlCommentKind), the "
                                   "clip name of a FROM or TO CLIP NAME comment (else None), and the event it "
                                   "follows. A view of the list.");
    comment.attr("__module__") = "vemtari";
    py::class_<TitleRef> title(ioModule, "EdlTitle", "A TITLE: line: its text after \"TITLE:\". A view of the list.");
    title.attr("__module__") = "vemtari";
    py::class_<FrameCodeModeRef> fcm(ioModule, "EdlFrameCodeMode",
                                     "An FCM: line: text (\"NON-DROP FRAME\"), read, drop_frame (None unless read) and "
                                     "mode, the name of the mode of the lines after it. A view of the list.");
    fcm.attr("__module__") = "vemtari";
    // Gives the seven view classes the same equality, so a view from edl.events equals the one
    // reached through a line's element or a comment's event.
    DefineViewEquality(line);
    DefineViewEquality(event);
    DefineViewEquality(motion);
    DefineViewEquality(split);
    DefineViewEquality(comment);
    DefineViewEquality(title);
    DefineViewEquality(fcm);

    // Turns a cross reference of the model into a view, or None when the model says there is none.
    // That test must come first, as kEdlIndex_None is a marker and not an index.
    const auto eventAt = [](const Holder& inHolder, std::size_t inIndex) -> py::object {
        if (inIndex == conform::kEdlIndex_None) return py::none();
        return py::cast(EventRef{inHolder, inIndex});
    };

    // EdlList
    listClass
        .def_property_readonly(
            "is_list", [](const ListHolder& inList) { return inList.mList.IsList(); },
            "Whether the text reads as an edit decision list at all: not empty, no NUL byte, "
            "UTF-8 outside comments, and a TITLE, FCM or event line.")
        .def_property_readonly(
            "has_error", [](const ListHolder& inList) { return inList.mList.HasError(); },
            "Whether any message is an error.")
        .def_property_readonly(
            "messages", [](const ListHolder& inList) { return MessageTuple(inList.mList.Messages()); },
            "What the reading found, as EdlMessage, in line and column order; a message of the "
            "text as a whole (line 0) first.")
        .def_property_readonly(
            "changed", [](const ListHolder& inList) { return inList.mList.IsChanged(); },
            "Whether any value's text is not the one read.")
        .def_property_readonly(
            "modes",
            [](const ListHolder& inList) {
                // Sized before it is filled, as a Python tuple has a fixed length. The mode names
                // are copied into str objects.
                py::tuple modes(inList.mList.Modes().size());
                for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = inList.mList.Modes()[i].mName;
                return modes;
            },
            "The names of the modes its timecodes are in: the one read in (two when the FCM lines choose: the "
            "non-drop one, then the drop-frame one), then each mode a value was written in since.")
        .def_property_readonly(
            "lines",
            [](const Holder& inList) {
                // These getters take the shared_ptr and not a reference, because each view needs a
                // share of the list's ownership. That is also why None has to be refused by hand.
                RequireList(inList);
                py::tuple lines(inList->mList.Lines().size());
                // Makes a new view on each access. The views are cheap, one pointer and one index,
                // but a loop over a long list does better to keep the tuple than to ask for
                // edl.lines each time.
                for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = py::cast(LineRef{inList, i});
                return lines;
            },
            "Every line, line N at index N - 1.")
        .def_property_readonly(
            "events",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple events(inList->mList.Events().size());
                // The index is the event's place in the text and not its event number: the first
                // event line is index 0 even when it is numbered 001 or 047.
                for (std::size_t i = 0; i < events.size(); ++i) events[i] = py::cast(EventRef{inList, i});
                return events;
            },
            "The event lines, in the order of the text (each line of a two-line transition is one).")
        .def_property_readonly(
            "motions",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple motions(inList->mList.Motions().size());
                // The index counts motion effects across the whole list, the same numbering that
                // an event's range of motions refers to.
                for (std::size_t i = 0; i < motions.size(); ++i) motions[i] = py::cast(MotionRef{inList, i});
                return motions;
            },
            "The M2 motion effects.")
        .def_property_readonly(
            "splits",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple splits(inList->mList.Splits().size());
                for (std::size_t i = 0; i < splits.size(); ++i) splits[i] = py::cast(SplitRef{inList, i});
                return splits;
            },
            "The SPLIT: lines.")
        .def_property_readonly(
            "comments",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple comments(inList->mList.Comments().size());
                // Numbered over the whole list too, so a comment that follows no event can still
                // be reached here, with None as its event.
                for (std::size_t i = 0; i < comments.size(); ++i) comments[i] = py::cast(CommentRef{inList, i});
                return comments;
            },
            "The comment lines.")
        .def_property_readonly(
            "titles",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple titles(inList->mList.Titles().size());
                for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = py::cast(TitleRef{inList, i});
                return titles;
            },
            "The TITLE: lines.")
        .def_property_readonly(
            "frame_code_modes",
            [](const Holder& inList) {
                RequireList(inList);
                py::tuple modes(inList->mList.FrameCodeModes().size());
                // The FCM lines have an index of their own, which set_drop_frame uses to find the
                // line it changes.
                for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = py::cast(FrameCodeModeRef{inList, i});
                return modes;
            },
            "The FCM: lines.")
        .def(
            "write", [](const ListHolder& inList) { return TextObject(inList.mList.Write(), inList.mBytes); }, Guard(),
            "The list's text with every change in place: bytes for a list read from bytes, else str. A list "
            "unchanged comes back byte for byte.")
        .def(
            "raise_for_errors",
            [](const ListHolder& inList) {
                // Tests two things: a text can fail to be a list, or be a list with errors in it.
                // The fallback text is for the first case, when no message is marked as an error.
                if (!inList.mList.IsList() || inList.mList.HasError())
                    RaiseEdlError(inList.mList.Messages(), "the text is no edit decision list");
            },
            "Raises EdlError for the first error of the reading (with every error in its messages); does "
            "nothing for a list without errors.")
        .def("__repr__", [](const ListHolder& inList) {
            const EdlList& l = inList.mList;
            // A list of 12 events on 40 lines shows as <vemtari.EdlList 12 events, 40 lines>, with
            // ", no list" or ", with errors" added where they apply.
            return "<vemtari.EdlList " + std::to_string(l.Events().size()) + " events, " +
                   std::to_string(l.Lines().size()) + " lines" + (l.IsList() ? "" : ", no list") +
                   (l.HasError() ? ", with errors" : "") + ">";
        });

    // EdlLine
    line.def_property_readonly("number", [](const LineRef& inRef) { return inRef.mIndex + 1; })
        .def_property_readonly("kind",
                               [](const LineRef& inRef) {
                                   // The C++ kind is cast to int and looked up in the Python enum,
                                   // which the table in BindEdl keeps in step.
                                   return Member(Edl().mLineKind,
                                                 static_cast<int>(inRef.List().Lines()[inRef.mIndex].mKind));
                               })
        .def_property_readonly(
            "text",
            [](const LineRef& inRef) { return Decode(inRef.List().TextOf(inRef.List().Lines()[inRef.mIndex].mSpan)); },
            "The line's text as read (a changed value's new text is in write()).")
        .def_property_readonly("span", [](const LineRef& inRef) { return inRef.List().Lines()[inRef.mIndex].mSpan; })
        .def_property_readonly("line_end",
                               [](const LineRef& inRef) {
                                   const conform::EdlLine& l = inRef.List().Lines()[inRef.mIndex];
                                   // The line end is not part of the line's span, so it is cut
                                   // from the text right behind it: for a span at offset 10 with
                                   // size 70 it starts at 80. mEndSize is 0 for a last line
                                   // without one, which gives "".
                                   return std::string(
                                       inRef.List().Text().substr(l.mSpan.mOffset + l.mSpan.mSize, l.mEndSize));
                               })
        .def_property_readonly("has_error",
                               [](const LineRef& inRef) { return inRef.List().Lines()[inRef.mIndex].mHasError; })
        .def_property_readonly("element",
                               [](const LineRef& inRef) -> py::object {
                                   const conform::EdlLine& l = inRef.List().Lines()[inRef.mIndex];
                                   // A line without an element has to be sorted out before its
                                   // index is used for a view.
                                   if (l.mElement == conform::kEdlIndex_None) return py::none();
                                   using K = conform::EdlLineKind;
                                   // mElement is an index into the vector that mKind selects, so
                                   // the number 2 means the third event on an event line and the
                                   // third comment on a comment line. A new kind with an element
                                   // needs a case here, or it gives None.
                                   switch (l.mKind) {
                                       case K::kEvent: return py::cast(EventRef{inRef.mHolder, l.mElement});
                                       case K::kMotion: return py::cast(MotionRef{inRef.mHolder, l.mElement});
                                       case K::kSplit: return py::cast(SplitRef{inRef.mHolder, l.mElement});
                                       case K::kComment: return py::cast(CommentRef{inRef.mHolder, l.mElement});
                                       case K::kTitle: return py::cast(TitleRef{inRef.mHolder, l.mElement});
                                       case K::kFrameCodeMode:
                                           return py::cast(FrameCodeModeRef{inRef.mHolder, l.mElement});
                                       // Blank lines and lines the reader does not know have no
                                       // view class of their own.
                                       default: return py::none();
                                   }
                               })
        .def("__repr__", [](const LineRef& inRef) {
            const conform::EdlLine& l = inRef.List().Lines()[inRef.mIndex];
            return RefRepr("EdlLine", inRef.mIndex + 1, inRef.List().TextOf(l.mSpan));
        });

    // EdlEvent
    const auto ev = [](const EventRef& inRef) -> const conform::EdlEvent& {
        // Returns a reference into the live model, for use within one call only. The getters below
        // copy what they return, so that nothing in Python points into the list's vectors. Each
        // lambda captures ev by value; it holds no state, so it may outlive BindEdl.
        return inRef.List().Events()[inRef.mIndex];
    };
    event
        .def_property_readonly(
            "index", [](const EventRef& inRef) { return inRef.mIndex; }, "Its place in EdlList.events.")
        .def_property_readonly("line", [ev](const EventRef& inRef) { return ev(inRef).mLine; })
        .def_property_readonly(
            "number",
            [ev](const EventRef& inRef) -> std::optional<std::int64_t> {
                const conform::EdlCount& number = ev(inRef).mNumber;
                // A number too long to read gives None here, while number_text still has its
                // digits as written.
                if (!number.mRead) return std::nullopt;
                return number.mValue;
            },
            "The event number (001 is 1); None when its digits do not fit 63 bits.")
        .def_property_readonly("number_text",
                               [ev](const EventRef& inRef) {
                                   return Decode(inRef.List().TextOf(ev(inRef).mNumber.mSpan));
                               })
        .def_property_readonly("reel",
                               [ev](const EventRef& inRef) { return Decode(inRef.List().TextOf(ev(inRef).mReel)); })
        .def_property_readonly("reel_span", [ev](const EventRef& inRef) { return ev(inRef).mReel; })
        .def_property_readonly("channels",
                               [ev](const EventRef& inRef) {
                                   const conform::EdlChannels& c = ev(inRef).mChannels;
                                   // The text is copied into the snapshot along with the field,
                                   // since TextOf returns only a view into the list.
                                   return ChannelsValue{c, std::string(inRef.List().TextOf(c.mSpan))};
                               })
        .def_property_readonly("transition",
                               [ev](const EventRef& inRef) {
                                   const conform::EdlTransition& t = ev(inRef).mTransition;
                                   // The snapshot's text is that of the transition's own span; the
                                   // duration has its own span inside mFrames.
                                   return TransitionValue{t, std::string(inRef.List().TextOf(t.mSpan))};
                               })
        .def(
            "point",
            [ev](const EventRef& inRef, const py::object& inPoint) {
                // PointOf refuses a wrong point before it is used, so Point() gets only one of the
                // four values. The four properties below are the same call with the point fixed.
                return TimecodeOf(inRef.List(), ev(inRef).Point(PointOf(inPoint)));
            },
            py::arg("point"), "The timecode of one point, an EdlPoint.")
        .def_property_readonly("source_in",
                               [ev](const EventRef& inRef) {
                                   return TimecodeOf(inRef.List(), ev(inRef).Point(conform::EdlPoint::kSourceIn));
                               })
        .def_property_readonly("source_out",
                               [ev](const EventRef& inRef) {
                                   return TimecodeOf(inRef.List(), ev(inRef).Point(conform::EdlPoint::kSourceOut));
                               })
        .def_property_readonly("record_in",
                               [ev](const EventRef& inRef) {
                                   return TimecodeOf(inRef.List(), ev(inRef).Point(conform::EdlPoint::kRecordIn));
                               })
        .def_property_readonly("record_out",
                               [ev](const EventRef& inRef) {
                                   return TimecodeOf(inRef.List(), ev(inRef).Point(conform::EdlPoint::kRecordOut));
                               })
        .def_property_readonly(
            "source_frames", [ev](const EventRef& inRef) { return ev(inRef).SourceFrames(); },
            "Source out minus source in, in frames; None unless both read and are in one mode.")
        .def_property_readonly(
            "record_frames", [ev](const EventRef& inRef) { return ev(inRef).RecordFrames(); },
            "Record out minus record in, in frames; None unless both read and are in one mode.")
        .def_property_readonly(
            "source_duration", [ev](const EventRef& inRef) { return ev(inRef).SourceDuration(); },
            "Source out minus source in, as a TickTime; None as for source_frames.")
        .def_property_readonly(
            "record_duration", [ev](const EventRef& inRef) { return ev(inRef).RecordDuration(); },
            "Record out minus record in, as a TickTime; None as for record_frames.")
        .def_property_readonly(
            "outgoing", [ev, eventAt](const EventRef& inRef) { return eventAt(inRef.mHolder, ev(inRef).mOutgoing); },
            "On the transition line of a two-line transition, the event line it comes from; else None.")
        .def_property_readonly(
            "incoming", [ev, eventAt](const EventRef& inRef) { return eventAt(inRef.mHolder, ev(inRef).mIncoming); },
            "On the outgoing line of a two-line transition, the transition line that takes it over; else None.")
        .def_property_readonly(
            "comments",
            [ev](const EventRef& inRef) {
                // The comments of an event lie side by side in the list's vector, so a first index
                // and a count describe them: first 4 and count 2 are comments 4 and 5. The views
                // get these list-wide indexes, not 0 and 1.
                const conform::EdlRange range = ev(inRef).mComments;
                py::tuple items(range.mCount);
                for (std::size_t i = 0; i < range.mCount; ++i)
                    items[i] = py::cast(CommentRef{inRef.mHolder, range.mFirst + i});
                return items;
            },
            "The comments after it.")
        .def_property_readonly(
            "motions",
            [ev](const EventRef& inRef) {
                // Built like comments, from a range into the list's motion effects. A count of 0
                // gives an empty tuple, not None.
                const conform::EdlRange range = ev(inRef).mMotions;
                py::tuple items(range.mCount);
                for (std::size_t i = 0; i < range.mCount; ++i)
                    items[i] = py::cast(MotionRef{inRef.mHolder, range.mFirst + i});
                return items;
            },
            "The M2 motion effects after it.")
        .def_property_readonly(
            "splits",
            [ev](const EventRef& inRef) {
                // The range is into the list's split edits. Each of these splits names this event
                // in its own event property.
                const conform::EdlRange range = ev(inRef).mSplits;
                py::tuple items(range.mCount);
                for (std::size_t i = 0; i < range.mCount; ++i)
                    items[i] = py::cast(SplitRef{inRef.mHolder, range.mFirst + i});
                return items;
            },
            "The SPLIT: lines before it.")
        .def_property_readonly(
            "clip_name", [](const EventRef& inRef) { return Decode(inRef.List().ClipNameOf(inRef.mIndex)); },
            "The name of its clip: its own TO CLIP NAME on the incoming side of a two-line transition, else its "
            "FROM CLIP NAME; an outgoing line without one takes its transition line's FROM CLIP NAME. \"\" when "
            "the list has none.")
        .def(
            "set_point",
            [ev](const EventRef& inRef, const py::object& inPoint, TickTime inTime, const py::object& inMode) {
                // The point is checked first, as the default mode is looked up from the timecode
                // it selects.
                const conform::EdlPoint point = PointOf(inPoint);
                // Setters reach the list through the holder, because List() gives it as const. The
                // change is to the shared model, so each view of this event shows it at once.
                EdlList& list = inRef.mHolder->mList;
                // Worked out before the write, since SetPoint may give the point another mode and
                // the default is the one it has until then.
                const conform::TimeMode mode = WriteMode(list, ev(inRef).Point(point), inMode);
                // A refusal becomes a ValueError such as "... cannot be written in 25 as a point",
                // with the time in front.
                Require(list.SetPoint(inRef.mIndex, point, inTime, mode), TimeWords(inTime, mode) + " as a point");
            },
            py::arg("point"), py::arg("time"), py::arg("mode") = py::none(), Guard(),
            "Writes one point (an EdlPoint) as the label of the frame time falls in, in mode (a list timecode mode "
            "name; by default the one the point is in now), in the width and separators it had. ValueError when "
            "it cannot be written.")
        .def(
            "set_transition_frames",
            [](const EventRef& inRef, std::int64_t inFrames) {
                // Needs a duration already written on the line, because the new digits take the
                // place and the width of the old ones.
                Require(inRef.mHolder->mList.SetTransitionFrames(inRef.mIndex, inFrames),
                        "the transition's duration cannot be " + std::to_string(inFrames) +
                            " frames: the event has no duration written, or the count is negative");
            },
            py::arg("frames"), Guard(),
            "Writes the transition's duration in frames, zero-filled to the width it had (25 over 030 is 025).")
        .def("__repr__", [ev](const EventRef& inRef) {
            return RefRepr("EdlEvent", ev(inRef).mLine, inRef.List().TextOf(ev(inRef).mNumber.mSpan));
        });

    // EdlMotion
    const auto mo = [](const MotionRef& inRef) -> const conform::EdlMotion& {
        return inRef.List().Motions()[inRef.mIndex];
    };
    motion.def_property_readonly("index", [](const MotionRef& inRef) { return inRef.mIndex; })
        .def_property_readonly("line", [mo](const MotionRef& inRef) { return mo(inRef).mLine; })
        .def_property_readonly("reel",
                               [mo](const MotionRef& inRef) { return Decode(inRef.List().TextOf(mo(inRef).mReel)); })
        .def_property_readonly(
            "speed",
            [mo](const MotionRef& inRef) -> py::object {
                const conform::EdlSpeed& speed = mo(inRef).mSpeed;
                // The speed is asked for its rate only when it read; otherwise there is no number
                // behind it.
                if (!speed.mRead) return py::none();
                const boost::rational<std::int64_t> fps = speed.FramesPerSecond();
                // A boost::rational is kept in lowest terms with the sign in the numerator, so
                // -025.0 passes -25 and 1, and 012.5 passes 25 and 2. The Fraction is exact, which
                // a float would not be for every rate.
                return MakeFraction(fps.numerator(), fps.denominator());
            },
            "Frames a second at the nominal rate of the list's mode (30 for 29.97): 048.0 is "
            "Fraction(48), -025.0 Fraction(-25). None when it did not read.")
        .def_property_readonly("speed_text",
                               [mo](const MotionRef& inRef) {
                                   return Decode(inRef.List().TextOf(mo(inRef).mSpeed.mSpan));
                               })
        .def_property_readonly("speed_span", [mo](const MotionRef& inRef) { return mo(inRef).mSpeed.mSpan; })
        .def_property_readonly(
            "speed_decimals", [mo](const MotionRef& inRef) { return mo(inRef).mSpeed.mDecimals; },
            "The decimals the speed is written with: the units of set_speed are of the last one.")
        .def_property_readonly(
            "source", [mo](const MotionRef& inRef) { return TimecodeOf(inRef.List(), mo(inRef).mSource); },
            "Where the effect starts in the source.")
        .def_property_readonly(
            "event", [mo, eventAt](const MotionRef& inRef) { return eventAt(inRef.mHolder, mo(inRef).mEvent); },
            "The event it follows, or None.")
        .def(
            "set_speed",
            [](const MotionRef& inRef, const py::object& inUnits) {
                const std::int64_t units = IntArgument(inUnits, "units");
                // The sign is tested before the cast and && stops there: -1 as an unsigned 64-bit
                // number would be 18446744073709551615. A speed that did not read is refused by
                // SetSpeed itself.
                Require(units >= 0 && inRef.mHolder->mList.SetSpeed(inRef.mIndex, static_cast<std::uint64_t>(units)),
                        "the speed cannot be " + std::to_string(units) +
                            " units: it did not read, or the units are negative");
            },
            py::arg("units"), Guard(),
            "Writes the speed as units of its last decimal (not negative), with its sign and decimals as written and "
            "its whole part zero-filled to the width it had: 500 over 060.0 is 050.0.")
        .def(
            "set_source",
            [mo](const MotionRef& inRef, TickTime inTime, const py::object& inMode) {
                EdlList& list = inRef.mHolder->mList;
                // As for a point, the default mode is taken from the source timecode as it is
                // before the write.
                const conform::TimeMode mode = WriteMode(list, mo(inRef).mSource, inMode);
                Require(list.SetMotionSource(inRef.mIndex, inTime, mode), TimeWords(inTime, mode) + " as a source");
            },
            py::arg("time"), py::arg("mode") = py::none(), Guard(),
            "Writes the source timecode as EdlEvent.set_point writes a point.")
        .def("__repr__", [mo](const MotionRef& inRef) {
            return RefRepr("EdlMotion", mo(inRef).mLine, inRef.List().TextOf(mo(inRef).mSpeed.mSpan));
        });

    // EdlSplit
    const auto sp = [](const SplitRef& inRef) -> const conform::EdlSplit& {
        return inRef.List().Splits()[inRef.mIndex];
    };
    split.def_property_readonly("index", [](const SplitRef& inRef) { return inRef.mIndex; })
        .def_property_readonly("line", [sp](const SplitRef& inRef) { return sp(inRef).mLine; })
        .def_property_readonly("kind",
                               [sp](const SplitRef& inRef) {
                                   // The delays have no direction of their own; this kind tells
                                   // whether they hold back the audio or the video.
                                   return Member(Edl().mSplitKind, static_cast<int>(sp(inRef).mKind));
                               })
        .def_property_readonly("delays",
                               [sp](const SplitRef& inRef) {
                                   // A split line can carry several delays. Each becomes a
                                   // snapshot in the order of the model, and its place in the
                                   // tuple is the number set_delay takes.
                                   const auto& delays = sp(inRef).mDelays;
                                   py::tuple items(delays.size());
                                   for (std::size_t i = 0; i < delays.size(); ++i)
                                       items[i] = py::cast(TimecodeOf(inRef.List(), delays[i]));
                                   return items;
                               })
        .def_property_readonly(
            "event", [sp, eventAt](const SplitRef& inRef) { return eventAt(inRef.mHolder, sp(inRef).mEvent); },
            "The event after it, which it delays, or None.")
        .def(
            "set_delay",
            [sp](const SplitRef& inRef, std::size_t inDelay, TickTime inTime, const py::object& inMode) {
                const auto& delays = sp(inRef).mDelays;
                // The delay is read below to find its default mode, before the library sees the
                // number, so the range has to be checked here. A negative number does not get this
                // far: pybind11 refuses it for a size_t with a TypeError.
                if (inDelay >= delays.size()) throw py::index_error("the line has no such delay");
                EdlList& list = inRef.mHolder->mList;
                const conform::TimeMode mode = WriteMode(list, delays[inDelay], inMode);
                // The mode was copied out of the delay beforehand, so this call may replace the
                // delay freely.
                Require(list.SetSplitDelay(inRef.mIndex, inDelay, inTime, mode),
                        TimeWords(inTime, mode) + " as a delay");
            },
            py::arg("delay"), py::arg("time"), py::arg("mode") = py::none(), Guard(),
            "Writes delay number delay (from 0) as EdlEvent.set_point writes a point.")
        .def("__repr__", [sp](const SplitRef& inRef) {
            const std::size_t lineNumber = sp(inRef).mLine;
            return RefRepr("EdlSplit", lineNumber, {});
        });

    // EdlComment
    const auto co = [](const CommentRef& inRef) -> const conform::EdlComment& {
        // Also a reference for use within one call, as with the events; the comment's text and
        // clip name are decoded into new str objects.
        return inRef.List().Comments()[inRef.mIndex];
    };
    comment.def_property_readonly("index", [](const CommentRef& inRef) { return inRef.mIndex; })
        .def_property_readonly("line", [co](const CommentRef& inRef) { return co(inRef).mLine; })
        .def_property_readonly("text",
                               [co](const CommentRef& inRef) { return Decode(inRef.List().TextOf(co(inRef).mText)); })
        .def_property_readonly("kind",
                               [co](const CommentRef& inRef) {
                                   return Member(Edl().mCommentKind, static_cast<int>(co(inRef).mKind));
                               })
        .def_property_readonly("clip_name",
                               [co](const CommentRef& inRef) -> py::object {
                                   const conform::EdlComment& c = co(inRef);
                                   // None means that the comment is not of a clip-naming form. One
                                   // that is gives its name as a str, so test for None and not for
                                   // truth when the two cases matter.
                                   if (c.mKind == conform::EdlCommentKind::kNote) return py::none();
                                   return Decode(inRef.List().TextOf(c.mClipName));
                               })
        .def_property_readonly(
            "event", [co, eventAt](const CommentRef& inRef) { return eventAt(inRef.mHolder, co(inRef).mEvent); },
            "The event it follows, or None.")
        .def("__repr__", [co](const CommentRef& inRef) {
            return RefRepr("EdlComment", co(inRef).mLine, inRef.List().TextOf(co(inRef).mText));
        });

    // EdlTitle
    title.def_property_readonly("line", [](const TitleRef& inRef) { return inRef.List().Titles()[inRef.mIndex].mLine; })
        .def_property_readonly("text",
                               [](const TitleRef& inRef) {
                                   // The text and the span both come from the same field, mText,
                                   // so the span covers only what follows "TITLE:" and not the
                                   // whole line.
                                   return Decode(inRef.List().TextOf(inRef.List().Titles()[inRef.mIndex].mText));
                               })
        .def_property_readonly("span", [](const TitleRef& inRef) { return inRef.List().Titles()[inRef.mIndex].mText; })
        .def("__repr__", [](const TitleRef& inRef) {
            const conform::EdlTitle& t = inRef.List().Titles()[inRef.mIndex];
            return RefRepr("EdlTitle", t.mLine, inRef.List().TextOf(t.mText));
        });

    // EdlFrameCodeMode
    const auto fc = [](const FrameCodeModeRef& inRef) -> const conform::EdlFrameCodeMode& {
        // The index is a place among the FCM lines, not a line number; the line number is in
        // mLine.
        return inRef.List().FrameCodeModes()[inRef.mIndex];
    };
    fcm.def_property_readonly("index", [](const FrameCodeModeRef& inRef) { return inRef.mIndex; })
        .def_property_readonly("line", [fc](const FrameCodeModeRef& inRef) { return fc(inRef).mLine; })
        .def_property_readonly("text",
                               [fc](const FrameCodeModeRef& inRef) {
                                   return Decode(inRef.List().TextOf(fc(inRef).mValue));
                               })
        .def_property_readonly("span", [fc](const FrameCodeModeRef& inRef) { return fc(inRef).mValue; })
        .def_property_readonly("read", [fc](const FrameCodeModeRef& inRef) { return fc(inRef).mRead; })
        .def_property_readonly("drop_frame",
                               [fc](const FrameCodeModeRef& inRef) -> std::optional<bool> {
                                   // An FCM line that did not read gives None, so it cannot be
                                   // mistaken for False, which means NON-DROP FRAME. Compare with
                                   // "is False" where that difference matters.
                                   if (!fc(inRef).mRead) return std::nullopt;
                                   return fc(inRef).mDropFrame;
                               })
        .def_property_readonly("mode",
                               [fc](const FrameCodeModeRef& inRef) {
                                   const auto modes = inRef.List().Modes();
                                   const std::uint32_t mode = fc(inRef).mMode;
                                   // The line stores its mode as an index into the list's modes.
                                   // An index beyond them stands for no mode and gives an empty
                                   // name instead of reading past the end.
                                   return mode < modes.size() ? modes[mode].mName : std::string();
                               })
        .def(
            "set_drop_frame",
            [](const FrameCodeModeRef& inRef, bool inDropFrame) {
                // Changes the words on this line only. To move the timecodes after it to another
                // mode as well, each has to be set by its own setter, or the whole list conformed.
                Require(inRef.mHolder->mList.SetFrameCodeMode(inRef.mIndex, inDropFrame), "the FCM line cannot be set");
            },
            py::arg("drop_frame"), Guard(),
            "Writes DROP FRAME or NON-DROP FRAME (in lower case where the text read has a lower-case letter). The "
            "values after it keep their modes.")
        .def("__repr__", [fc](const FrameCodeModeRef& inRef) {
            return RefRepr("EdlFrameCodeMode", fc(inRef).mLine, inRef.List().TextOf(fc(inRef).mValue));
        });

    // Conform results ---------------------------------------------------------------------
    py::class_<ConformResult> result(ioModule, "EdlConformResult",
                                     "What conform_edl did: text (the conformed list, or None when nothing was "
                                     "applied), list (the model in the target mode), messages, changes, "
                                     "failed_lines and applied.");
    // The result owns its report, list and text together, so it can be kept after the input is
    // gone.
    result.attr("__module__") = "vemtari";
    // The text was written once, during the conform, while list is the live model. A value set
    // through list afterwards shows in list.write() but not in text.
    result
        .def_property_readonly(
            "text", [](const ConformResult& inResult) { return inResult.mText; },
            "The conformed text (bytes for bytes, str for str), or None when nothing was applied.")
        .def_property_readonly(
            "list", [](const ConformResult& inResult) { return inResult.mHolder; },
            "The list after the conform: every conformed line's values in the target mode, "
            "each line kept for an error in the mode it was read in. Another conform can start "
            "from it.")
        .def_property_readonly(
            "applied", [](const ConformResult& inResult) { return inResult.mReport.mApplied; },
            "Whether the conform was applied: every line, or with keep_going every line that "
            "could be. False for text that is no list.")
        .def_property_readonly(
            "failed_lines", [](const ConformResult& inResult) { return inResult.mReport.mFailedLines; },
            "The number of lines with an error, kept as they were.")
        .def_property_readonly(
            "messages", [](const ConformResult& inResult) { return MessageTuple(inResult.mReport.mMessages); },
            "The reading's messages and the conform's, in line and column order.")
        .def_property_readonly(
            "changes",
            [](const ConformResult& inResult) {
                const auto& changes = inResult.mReport.mChanges;
                py::tuple items(changes.size());
                // Copied one by one into Python objects, which do not depend on the result
                // afterwards.
                for (std::size_t i = 0; i < changes.size(); ++i) items[i] = py::cast(changes[i]);
                return items;
            },
            "Every value rewritten, as EdlChange, in line order.")
        .def_property_readonly("has_error",
                               [](const ConformResult& inResult) {
                                   // Looks through the messages on each call and stops at the
                                   // first error; warnings alone leave it false.
                                   for (const conform::EdlMessage& m : inResult.mReport.mMessages)
                                       if (m.mIsError) return true;
                                   return false;
                               })
        .def(
            "raise_for_errors",
            [](const ConformResult& inResult) {
                const auto& messages = inResult.mReport.mMessages;
                const bool error = std::any_of(messages.begin(), messages.end(),
                                               [](const conform::EdlMessage& m) { return m.mIsError; });
                // There are three grounds to raise. A message may be an error, nothing may have
                // been applied, or with keep_going the conform was applied but some lines were
                // left as they were. The last is why applied alone is not enough to tell a
                // complete conform.
                if (error || !inResult.mReport.mApplied || inResult.mReport.mFailedLines != 0)
                    RaiseEdlError(messages, "nothing was applied");
            },
            "Raises EdlError for the first error (with every error in its messages) when any line failed or "
            "nothing was applied, with keep_going too; does nothing for a clean conform.")
        .def("__repr__", [](const ConformResult& inResult) {
            return "<vemtari.EdlConformResult " + std::string(inResult.mReport.mApplied ? "applied" : "not applied") +
                   ", " + std::to_string(inResult.mReport.mChanges.size()) + " changes, " +
                   std::to_string(inResult.mReport.mFailedLines) + " failed lines>";
        });

    // Functions ---------------------------------------------------------------------------
    ioModule.def(
        "read_edl",
        [](const py::object& inText, const std::string& inMode, bool inLenient) {
            conform::EdlReadOptions options;
            // Done before the text is touched, so an unknown mode raises ModeError even when the
            // text has the wrong type.
            options.mSource = SourceMode(inMode, "mode", "read_edl");
            options.mLenient = inLenient;
            options.mNames = PythonOptionNames("mode");
            // Uses Python objects, so it comes before the GIL is released; the reader below sees
            // only the bytes behind mView.
            const InputText input = TakeText(inText);
            // A new list that nothing in Python refers to until the return, which is what lets it
            // be filled without the GIL.
            auto holder = std::make_shared<ListHolder>();
            holder->mBytes = input.mBytes;
            try {
                // Placed inside the try on purpose: when ReadEdl throws, the guard is destroyed on
                // the way out and the GIL is held again before the handler sets a Python error.
                py::gil_scoped_release release;
                holder->mList = conform::ReadEdl(input.mView, options);
            } catch (const conform::UsageError& error) {
                // Only a refused mode or option comes this way; problems in the text are messages
                // of the list and do not raise.
                RaiseModeError(error);
            }
            // pybind11 wraps this shared_ptr without copying the list, so the views made later
            // share the model that was just read.
            return holder;
        },
        py::arg("text"), py::arg("mode"), py::kw_only(), py::arg("lenient") = false, Guard(), kReadDoc);

    // The names are matched to Conform's parameters by position. Five of them are bools, so
    // swapping two here, or in Conform alone, would still compile and exchange their meaning. The
    // options after kw_only have to be named by the caller.
    ioModule.def("conform_edl", &Conform, py::arg("text_or_list"), py::arg("from_mode"), py::arg("to_mode"),
                 py::kw_only(), py::arg("keep_frames") = false, py::arg("round") = false, py::arg("lenient") = false,
                 py::arg("points") = false, py::arg("keep_going") = false, Guard(), kConformDoc);
}

}  // namespace vemtari::python
