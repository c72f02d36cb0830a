// Media files' start timecode in Python: vemtari.probe reads a file by its path, or its
// bytes in memory, through the media library (vemtari/media/FileTimecode.h), and gives
// the container and the timecodes found as immutable values.
//
// The reading runs without the GIL: a path is encoded first (os.fsencode's bytes, held by
// the call), a buffer stays exported for the whole call, so that its owner cannot resize
// or free it while the library reads it. A file that does not open or read raises the
// OSError of its error number (FileNotFoundError, PermissionError, ...); a file the library
// refuses raises FileTimecodeError, a ValueError, with the reason, the byte offset of the
// fault and the structure being read.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/media/FileTimecode.h>

#include "Support.h"

namespace vemtari::python {

namespace {

using media::FileTimecode;
using media::FileTimecodeError;
using media::FileTimecodeResult;
using media::FileTimecodeSource;
using media::FileTimeReference;

// These three stay null until BindProbe sets them, so whatever uses EnumMember or RaiseRefused
// here needs the binding to have run. Each pointer owns one reference that this code does not give
// back, which keeps the types alive even if the module's attributes are deleted or replaced.
PyObject* sError = nullptr;   // vemtari.FileTimecodeError
PyObject* sReason = nullptr;  // vemtari.FileTimecodeErrorReason
PyObject* sSource = nullptr;  // vemtari.FileTimecodeSource

// The enumerations' members, by the library's values.
const EnumMembers& ReasonMembers() {
    // Built at the first call and then shared by reference. The numbers are cast from the
    // library's own enumerators, because RaiseRefused looks up a member by the number of the error
    // it got; a new library error needs its row here for that lookup to have a member to find.
    static const EnumMembers members = {
        {"NONE", static_cast<long long>(FileTimecodeError::kNone)},
        {"OPEN", static_cast<long long>(FileTimecodeError::kOpen)},
        {"NOT_A_FILE", static_cast<long long>(FileTimecodeError::kNotAFile)},
        {"READ", static_cast<long long>(FileTimecodeError::kRead)},
        {"UNKNOWN_CONTAINER", static_cast<long long>(FileTimecodeError::kUnknownContainer)},
        {"WRONG_CONTAINER", static_cast<long long>(FileTimecodeError::kWrongContainer)},
        {"TRUNCATED", static_cast<long long>(FileTimecodeError::kTruncated)},
        {"PAST_END", static_cast<long long>(FileTimecodeError::kPastEnd)},
        {"BAD_SIZE", static_cast<long long>(FileTimecodeError::kBadSize)},
        {"TOO_DEEP", static_cast<long long>(FileTimecodeError::kTooDeep)},
        {"TOO_MANY", static_cast<long long>(FileTimecodeError::kTooMany)},
        {"MISSING", static_cast<long long>(FileTimecodeError::kMissing)},
        {"BAD_VALUE", static_cast<long long>(FileTimecodeError::kBadValue)},
        {"UNSUPPORTED_RATE", static_cast<long long>(FileTimecodeError::kUnsupportedRate)},
        {"DROP_FRAME_UNAVAILABLE", static_cast<long long>(FileTimecodeError::kDropFrameUnavailable)},
        {"UNSUPPORTED", static_cast<long long>(FileTimecodeError::kUnsupported)},
        {"BAD_OPTION", static_cast<long long>(FileTimecodeError::kBadOption)},
    };
    return members;
}

const EnumMembers& SourceMembers() {
    // TimecodeFromState reads a source back as a std::uint8_t, so a value added here has to lie
    // from 0 to 255 to come back from a pickle.
    static const EnumMembers members = {
        {"TIMECODE_TRACK", static_cast<long long>(FileTimecodeSource::kTimecodeTrack)},
        {"MATERIAL_PACKAGE", static_cast<long long>(FileTimecodeSource::kMaterialPackage)},
        {"FILE_SOURCE_PACKAGE", static_cast<long long>(FileTimecodeSource::kFileSourcePackage)},
        {"TIME_REFERENCE", static_cast<long long>(FileTimecodeSource::kTimeReference)},
        {"TELEVISION_HEADER", static_cast<long long>(FileTimecodeSource::kTelevisionHeader)},
        {"TIME_CODE_ATTRIBUTE", static_cast<long long>(FileTimecodeSource::kTimeCodeAttribute)},
        {"GOP_HEADER", static_cast<long long>(FileTimecodeSource::kGopHeader)},
    };
    return members;
}

// This runs the object's own __repr__, which may be any Python code: the GIL has to be held, and
// an exception raised there comes out as a C++ exception.
std::string Repr(const py::handle& inValue) { return py::repr(inValue).cast<std::string>(); }

// A name the library keeps as UTF-8 (read from another encoding when the file has one).
py::str NameText(const media::FileTimecodeName& inName) {
    const std::string_view text = inName.View();
    // With "replace", bytes that are not valid UTF-8 become U+FFFD instead of raising, so an odd
    // name in a file cannot make a property, a repr or a comparison fail.
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!decoded) throw py::error_already_set();
    // The decoder returns a new reference, so it is taken over here; borrowing it would leak one
    // string at each call.
    return py::reinterpret_steal<py::str>(decoded);
}

template <typename T>
py::object Optional(const std::optional<T>& inValue) {
    // Only a missing value becomes None: a duration of 0 stays 0 and a false flag stays False.
    // Both branches of the conditional must have one type, hence the py::object around None. The
    // value inside is copied, so the Python object does not depend on inValue living on.
    return inValue ? py::cast(*inValue) : py::object(py::none());
}

std::string ContainerName(media::FileContainer inContainer) { return media::FileContainerName(inContainer); }

std::string SourceText(const FileTimecode& inTimecode) {
    char text[48];
    // The writer's return value is used as the text's length, so the string is built from exactly
    // that many characters and does not search for a terminator. The size passed in keeps the
    // writer within the 48 bytes.
    return std::string(text, media::WriteFileTimecodeSource(inTimecode, text, sizeof text));
}

// --- Values ---------------------------------------------------------------------------------

// What a probe gave: the container and the timecodes, each a FileTimecode object.
struct ProbeResult {
    // A kUnknown container is also what ResultFromState gives for a state whose container name is
    // empty.
    media::FileContainer mContainer = media::FileContainer::kUnknown;
    // This is a Python object, so making, copying or destroying a ProbeResult needs the GIL. Probe
    // therefore creates its ProbeResult only after the reading, when the GIL is held again. Left
    // as it is, the member is an empty tuple.
    py::tuple mTimecodes;
    std::uint32_t mOmitted = 0;
};

py::tuple ReferenceState(const FileTimeReference& inReference) {
    // The order of these seven fields is the pickled form: ReferenceFromState reads them back by
    // position, 0 for the samples up to 6 for the originator's truncation. A field added, dropped
    // or moved here needs the same change there, and in the size it checks.
    return py::make_tuple(inReference.mSamples, inReference.mSampleRate, inReference.mExact,
                          inReference.mOnFrameBoundary, Optional(inReference.mDurationSamples),
                          NameText(inReference.mOriginator), inReference.mOriginator.mTruncated);
}

// Every field of a timecode as Python values, for equality, hashing and repr.
py::tuple TimecodeState(const FileTimecode& inTimecode) {
    const FileTimecode& t = inTimecode;
    // Seventeen fields, read back by position in TimecodeFromState. A field left out would be
    // ignored by equality and lost by pickling. The time reference goes in as its own tuple of
    // seven rather than as a FileTimeReference object, so it is compared and hashed by its fields,
    // and ReferenceFromState can rebuild it. Hashing this tuple needs the format, label and time
    // objects to be hashable too.
    return py::make_tuple(EnumMember(sSource, static_cast<long long>(t.mSource)), t.mTrackId, t.mFormat, t.mFrame,
                          t.mLabel, t.mTime, t.mEditFrames, Optional(t.mDurationFrames), Optional(t.mMax24Hours),
                          Optional(t.mNegativeTimes), t.mRateNumerator, t.mRateDenominator, t.mFramesPerSecond,
                          Optional(t.mUserBits), NameText(t.mName), t.mName.mTruncated,
                          t.mTimeReference ? py::object(ReferenceState(*t.mTimeReference)) : py::object(py::none()));
}

py::tuple ResultState(const ProbeResult& inResult) {
    // The container goes in by name, not by number, so a pickled result does not depend on the
    // order of the library's enumeration. The timecodes stay FileTimecode objects, so comparing
    // two results calls their own __eq__ on them, one by one.
    return py::make_tuple(ContainerName(inResult.mContainer), inResult.mTimecodes, inResult.mOmitted);
}

std::string TimecodeRepr(const FileTimecode& inTimecode) {
    // The text is a summary, not the whole state: two timecodes that differ only in, say, user
    // bits or duration are unequal but print the same. Text fields go through Python's repr, which
    // adds the quotes and escapes odd characters.
    std::string text = "vemtari.FileTimecode(source=" + Repr(py::str(SourceText(inTimecode))) +
                       ", format=" + Repr(py::str(std::string(inTimecode.mFormat.mName))) +
                       ", frame=" + std::to_string(inTimecode.mFrame) + ", label=" + Repr(py::cast(inTimecode.mLabel));
    if (!inTimecode.mName.IsEmpty()) text += ", name=" + Repr(NameText(inTimecode.mName));
    return text + ")";
}

// --- Pickling: the states back to values -----------------------------------------------------

py::tuple StateTuple(const py::handle& inState, std::size_t inSize, const char* inWhat) {
    // The size macro does no checking of its own, so the type test has to come first. Once both
    // have passed, the callers may index every position below inSize without a further check.
    if (!PyTuple_Check(inState.ptr()) || PyTuple_GET_SIZE(inState.ptr()) != static_cast<Py_ssize_t>(inSize))
        throw py::type_error(std::string(inWhat) + " state is a tuple of " + std::to_string(inSize) + " fields");
    return py::reinterpret_borrow<py::tuple>(inState);
}

bool StateFlag(const py::handle& inValue, const char* inWhat) {
    // Only the two bool objects pass: 1 and 0 are refused, although Python counts them equal to
    // True and False. With that settled, comparing with Py_True is enough to read the value.
    if (!PyBool_Check(inValue.ptr())) throw py::type_error(std::string(inWhat) + " is True or False");
    return inValue.ptr() == Py_True;
}

std::uint64_t StateUInt64(const py::handle& inValue, const char* inWhat) {
    if (!PyLong_Check(inValue.ptr())) throw py::type_error(std::string(inWhat) + " is an int");
    const unsigned long long value = PyLong_AsUnsignedLongLong(inValue.ptr());
    // The largest value and the error mark are the same number, so only the pending exception
    // tells them apart. 2**64 - 1 comes back with no exception and is returned; 2**64 and -1 come
    // back as the same bits with an OverflowError set, which is cleared to make way for the
    // ValueError.
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::value_error(std::string(inWhat) + " is an int from 0 to 2**64 - 1");
    }
    return value;
}

template <typename T>
std::optional<T> StateOptional(const py::handle& inValue, T (*inRead)(const py::handle&, const char*),
                               const char* inWhat) {
    // The inverse of Optional: None gives no value, and anything else must pass the reader for the
    // plain type. For a bool this keeps three states apart: None, True and False.
    if (inValue.is_none()) return std::nullopt;
    return inRead(inValue, inWhat);
}

template <typename T>
T StateInteger(const py::handle& inValue, const char* inWhat) {
    // This wrapper has exactly the signature that StateOptional takes as a function pointer, so
    // one reader serves both for required integers and for optional ones.
    return IntegerFrom<T>(inValue, inWhat);
}

void StateName(media::FileTimecodeName& outName, const py::handle& inText, const py::handle& inTruncated) {
    if (!PyUnicode_Check(inText.ptr())) throw py::type_error("a name is a str");
    const std::string text = py::reinterpret_borrow<py::str>(inText).cast<std::string>();
    // The limit counts bytes of UTF-8, not characters: an accented letter such as é takes two. The
    // test must come before the copy below, which has no bound of its own and would otherwise
    // write past the name's fixed capacity.
    if (text.size() > media::kFileTimecodeNameCapacity || text.find('\0') != std::string::npos)
        throw py::value_error("a name holds at most " + std::to_string(media::kFileTimecodeNameCapacity) +
                              " bytes of UTF-8 and no NUL");
    std::copy(text.begin(), text.end(), outName.mText);
    // The copy writes no terminator, so the length is kept here. The narrowing loses nothing as
    // long as kFileTimecodeNameCapacity is at most 255, since the test above bounds the size by
    // it.
    outName.mSize = static_cast<std::uint8_t>(text.size());
    outName.mTruncated = StateFlag(inTruncated, "name_truncated");
}

FileTimeReference ReferenceFromState(const py::handle& inState) {
    // Fields are read in the order ReferenceState writes them. The first one of a wrong type or
    // range throws, so a caller gets either a complete reference or an exception, not a partly
    // filled one.
    const py::tuple s = StateTuple(inState, 7, "a FileTimeReference");
    FileTimeReference r;
    r.mSamples = StateUInt64(s[0], "samples");
    r.mSampleRate = StateInteger<std::uint32_t>(s[1], "sample_rate");
    r.mExact = StateFlag(s[2], "exact");
    r.mOnFrameBoundary = StateFlag(s[3], "on_frame_boundary");
    r.mDurationSamples = StateOptional<std::uint64_t>(s[4], &StateUInt64, "duration_samples");
    StateName(r.mOriginator, s[5], s[6]);
    return r;
}

FileTimecode TimecodeFromState(const py::handle& inState) {
    // The size and the positions below mirror TimecodeState. Checking the size first means a state
    // with more or fewer fields is refused as a whole instead of being read with its fields
    // shifted.
    const py::tuple s = StateTuple(inState, 17, "a FileTimecode");
    FileTimecode t;
    const auto source = IntegerFrom<std::uint8_t>(s[0], "source");
    // An empty name from the library is taken as the sign of a number that is no source, so the
    // test looks only at the first character. It runs before the value is stored, which keeps such
    // a number out of mSource and out of the later lookups in EnumMember.
    if (*media::FileTimecodeSourceName(static_cast<FileTimecodeSource>(source)) == '\0')
        throw py::value_error("source is a FileTimecodeSource");
    t.mSource = static_cast<FileTimecodeSource>(source);
    t.mTrackId = StateInteger<std::uint32_t>(s[1], "track_id");
    // The type is tested before the cast, here and for the label and the time below, so that a
    // wrong object gives a TypeError naming the field. The cast alone would fail with pybind11's
    // cast_error, which Python sees as a RuntimeError.
    if (!py::isinstance<TimecodeFormat>(s[2])) throw py::type_error("format is a TimecodeFormat");
    t.mFormat = s[2].cast<TimecodeFormat>();
    t.mFrame = StateInteger<std::int64_t>(s[3], "frame");
    if (!py::isinstance<TimecodeLabel>(s[4])) throw py::type_error("label is a TimecodeLabel");
    t.mLabel = s[4].cast<TimecodeLabel>();
    if (!py::isinstance<TickTime>(s[5])) throw py::type_error("time is a TickTime");
    t.mTime = s[5].cast<TickTime>();
    t.mEditFrames = StateInteger<std::int64_t>(s[6], "edit_frames");
    t.mDurationFrames = StateOptional<std::int64_t>(s[7], &StateInteger<std::int64_t>, "duration_frames");
    t.mMax24Hours = StateOptional<bool>(s[8], &StateFlag, "max_24_hours");
    t.mNegativeTimes = StateOptional<bool>(s[9], &StateFlag, "negative_times");
    t.mRateNumerator = StateInteger<std::uint32_t>(s[10], "rate_numerator");
    t.mRateDenominator = StateInteger<std::uint32_t>(s[11], "rate_denominator");
    t.mFramesPerSecond = StateInteger<std::uint16_t>(s[12], "frames_per_second");
    t.mUserBits = StateOptional<std::uint32_t>(s[13], &StateInteger<std::uint32_t>, "user_bits");
    StateName(t.mName, s[14], s[15]);
    // The reference is a nested state tuple or None, as TimecodeState wrote it; a
    // FileTimeReference object in this place is refused by the tuple check.
    if (!s[16].is_none()) t.mTimeReference = ReferenceFromState(s[16]);
    return t;
}

ProbeResult ResultFromState(const py::handle& inState) {
    const py::tuple s = StateTuple(inState, 3, "a FileTimecodeResult");
    ProbeResult r;
    if (!PyUnicode_Check(s[0].ptr())) throw py::type_error("container is a str");
    const std::string container = s[0].cast<std::string>();
    const std::optional<media::FileContainer> found = media::FindFileContainer(container);
    // An empty name is accepted and becomes kUnknown below; any other name the library does not
    // find is a ValueError.
    if (!found && !container.empty()) throw py::value_error("no container is named " + container);
    r.mContainer = found.value_or(media::FileContainer::kUnknown);
    // The braces turn the constant into a signed size, so both sides of the comparison are signed,
    // and a constant that did not fit would not compile. The 8 in the message is written by hand
    // and has to follow the constant if that changes.
    if (!PyTuple_Check(s[1].ptr()) || PyTuple_GET_SIZE(s[1].ptr()) > Py_ssize_t{media::kFileTimecodeMaxTimecodes})
        throw py::type_error("timecodes is a tuple of at most 8 FileTimecode");
    // Each item is checked because the tuple itself is kept, not copied. Another object let in
    // here would show up in timecodes, and an unhashable one, such as a list, would make the
    // result's hash raise.
    for (const py::handle item : py::reinterpret_borrow<py::tuple>(s[1]))
        if (!py::isinstance<FileTimecode>(item)) throw py::type_error("timecodes is a tuple of FileTimecode");
    r.mTimecodes = py::reinterpret_borrow<py::tuple>(s[1]);
    r.mOmitted = StateInteger<std::uint32_t>(s[2], "omitted");
    return r;
}

// --- Reading --------------------------------------------------------------------------------

// The format of format=: a TimecodeFormat, or a name the mode grammar reads as timecode text.
std::optional<TimecodeFormat> FormatArgument(const py::object& inFormat) {
    // No value means that the caller leaves the library's own default in place, so None is not
    // turned into a format here.
    if (inFormat.is_none()) return std::nullopt;
    if (py::isinstance<TimecodeFormat>(inFormat)) return inFormat.cast<TimecodeFormat>();
    if (!PyUnicode_Check(inFormat.ptr()))
        throw py::type_error("format is a TimecodeFormat, a mode name or None, not " + Repr(inFormat));
    std::string why;
    // The library writes its reason for refusing the name into why, which is read only when
    // nothing was found.
    const std::optional<TimecodeFormat> named =
        conform::FindTimecodeFormatNamed(TextOf(py::reinterpret_borrow<py::str>(inFormat)), &why);
    if (!named) {
        // The exception type belongs to the bindings rather than to pybind11, so it is set as
        // Python's pending error first; error_already_set then picks it up and carries it through
        // the C++ frames.
        PyErr_SetString(Objects().mModeError, ("format: " + why).c_str());
        throw py::error_already_set();
    }
    return named;
}

// Raises what a refused reading is: the OSError of its error number for a file that did
// not open or read, else FileTimecodeError. inPath is what the path was given as (None for
// bytes in memory).
[[noreturn]] void RaiseRefused(const FileTimecodeResult& inResult, const py::object& inPath) {
    // Without an error number there is nothing to choose an OSError subclass by, so such a failure
    // falls through to FileTimecodeError with the reason OPEN or READ. A path refused as kNotAFile
    // takes that way too, whatever its error number.
    if ((inResult.mError == FileTimecodeError::kOpen || inResult.mError == FileTimecodeError::kRead) &&
        inResult.mSystemError != 0) {
        // The call below reads errno, so it is set directly before, with nothing between that
        // could change it. Python picks the subclass from the number: ENOENT gives
        // FileNotFoundError, EACCES gives PermissionError. A null filename leaves the filename
        // out.
        errno = inResult.mSystemError;
        PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, inPath.is_none() ? nullptr : inPath.ptr());
        throw py::error_already_set();
    }
    char text[media::kFileTimecodeMessageCapacity];
    std::string message(text, media::WriteFileTimecodeMessage(inResult, text, sizeof text));
    if (!inPath.is_none()) message += ": " + Repr(inPath);
    py::handle type(sError);
    // The exception is created as an object, not just set by type and message, because the
    // attributes below have to be put on that very instance before it is raised.
    py::object error = type(message);
    error.attr("reason") = EnumMember(sReason, static_cast<long long>(inResult.mError));
    error.attr("offset") = inResult.mErrorOffset;
    // The context may be a null pointer, which must not reach py::str.
    error.attr("context") = py::str(inResult.mErrorContext != nullptr ? inResult.mErrorContext : "");
    const std::string container = ContainerName(inResult.mContainer);
    // A container without a name becomes None here, while the container property of a result gives
    // the name as it is.
    error.attr("container") = container.empty() ? py::object(py::none()) : py::object(py::str(container));
    error.attr("filename") = inPath;
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

ProbeResult Probe(const py::object& inFile, const py::object& inFormat) {
    // The format is settled first, so a wrong one raises before the file is opened or a buffer
    // exported, and while the GIL is still held for the Python calls this takes.
    const std::optional<TimecodeFormat> format = FormatArgument(inFormat);
    media::FileTimecodeOptions options;
    // The options keep a pointer into the local format, so it must outlive both of the reading
    // calls below. With no format given the pointer keeps its default.
    if (format) options.mFormat = &*format;
    // Declared outside the branches because it is filled while the GIL is released and read after
    // it is back. Python objects are made from it only then.
    FileTimecodeResult result;
    py::object path = py::none();
    PyObject* file = inFile.ptr();
    // bytes and bytearray are ruled out before __fspath__ is looked for: they are a file's
    // contents, not its name, even in a subclass that defines that method. Any other object with
    // __fspath__ is a path, even if it also offers a buffer.
    const bool pathLike = !PyBytes_Check(file) && !PyByteArray_Check(file) && py::hasattr(inFile, "__fspath__");
    if (PyUnicode_Check(file) || pathLike) {
        // For an os.PathLike this gives the str or bytes behind it, and that is what error
        // messages and the filename attribute show, not the object passed in. A str comes back as
        // itself; a bytes result skips the encoding below.
        path = py::reinterpret_steal<py::object>(PyOS_FSPath(file));
        if (!path) throw py::error_already_set();
        // os.fsencode: the bytes the system takes, surrogate escapes undone.
        const py::object encoded = PyUnicode_Check(path.ptr())
                                       ? py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(path.ptr()))
                                       : path;
        if (!encoded) throw py::error_already_set();
        const char* bytes = PyBytes_AS_STRING(encoded.ptr());
        // The library gets a plain C string, which ends at the first NUL: a path "a\0b" would
        // otherwise open the file "a". The length has to come from the bytes object, since a
        // search for the end of the string would stop at that same NUL.
        if (std::string_view(bytes, static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.ptr()))).find('\0') !=
            std::string_view::npos)
            throw py::value_error("embedded null byte");
        // Declared after encoded, so it is destroyed first: the GIL is back before the reference
        // to the encoded bytes is dropped. The same order holds if the reading throws.
        const py::gil_scoped_release released;
        result = media::ReadFileTimecode(bytes, options);
    } else if (PyObject_CheckBuffer(file)) {
        Py_buffer view;
        // Only memory in one run can be handed over as a pointer and a length, so a stepped view
        // such as memoryview(b)[::2] is refused. RaiseBufferRefused must not return, as the view
        // is not filled in that case.
        if (PyObject_GetBuffer(file, &view, PyBUF_C_CONTIGUOUS) != 0) RaiseBufferRefused();
        // This must stand before the GIL is released below. Locals are destroyed in reverse, so
        // the GIL comes back first and PyBuffer_Release, which needs it, runs after; swapped, it
        // would run without the GIL. Being a destructor, it also ends the export when the reading
        // throws.
        const std::unique_ptr<Py_buffer, void (*)(Py_buffer*)> held(&view, PyBuffer_Release);
        const py::gil_scoped_release released;
        // view.len counts bytes whatever the item type: a view of ten 16-bit items has a length of
        // 20.
        media::MemorySource source(view.buf, static_cast<std::size_t>(view.len));
        result = media::ReadFileTimecode(source, options);
    } else {
        throw py::type_error(
            "file is a path (str or os.PathLike) or the file's bytes (bytes, bytearray, memoryview), "
            "not " +
            Repr(py::type::handle_of(inFile)));
    }
    // Both branches have closed their scopes by now, so the GIL is held, as raising needs. For a
    // buffer, path is still None, which leaves a file name out of the error.
    if (!result) RaiseRefused(result, path);
    ProbeResult probed;
    probed.mContainer = result.mContainer;
    probed.mOmitted = result.mOmitted;
    // The new tuple's slots are null until the loop fills them, so it must not reach Python code
    // before the loop ends. A count of 0 gives an empty tuple, which is a normal result and not an
    // error.
    probed.mTimecodes = py::tuple(result.mCount);
    // PyTuple_SET_ITEM takes over the reference it is given, hence the release(); without it the
    // object would be freed while the tuple still pointed to it. The cast copies each timecode, so
    // the objects outlive the local result.
    for (std::size_t i = 0; i < result.mCount; ++i)
        PyTuple_SET_ITEM(probed.mTimecodes.ptr(), static_cast<Py_ssize_t>(i),
                         py::cast(result.mTimecodes[i]).release().ptr());
    return probed;
}

}  // namespace

void BindProbe(py::module_& ioModule) {
    // Runs while the module is set up, before probe can be called, because reading and raising
    // depend on the three static pointers. Deriving from ValueError lets callers catch a refused
    // file with a plain except ValueError.
    sError = PyErr_NewExceptionWithDoc(
        "vemtari.FileTimecodeError",
        "A media file whose timecode cannot be read: a container not read here, a structure cut short\n"
        "or pointing past the end, a value the container does not allow. Attributes: reason (a\n"
        "FileTimecodeErrorReason), offset (the byte offset of the fault in the file), context (the\n"
        "structure being read at the fault, '' for none), container (the container the first bytes\n"
        "announce, or None) and filename (the path as given, None for bytes).",
        PyExc_ValueError, nullptr);
    if (!sError) throw py::error_already_set();
    // Setting the attribute takes a reference of its own; the one from the creation stays with
    // sError.
    ioModule.attr("FileTimecodeError") = py::handle(sError);
    // release() hands the reference over to the static pointer. Without it the temporary would
    // drop its reference at the end of the statement, and the pointer would depend on the module
    // keeping the enumeration. The same holds for sSource below.
    sReason = MakeEnum(ioModule, "FileTimecodeErrorReason", ReasonMembers(),
                       "Why a file's timecode could not be read (FileTimecodeError.reason).")
                  .release()
                  .ptr();
    sSource = MakeEnum(ioModule, "FileTimecodeSource", SourceMembers(),
                       "Where in its container a timecode was found: a QuickTime or MP4 tmcd track, an MXF material "
                       "or file source package, a WAV's bext time reference, a DPX television header, an OpenEXR "
                       "timeCode attribute, an MPEG-2 GOP header.")
                  .release()
                  .ptr();

    // FileTimeReference ------------------------------------------------------------------
    py::class_<FileTimeReference> reference(ioModule, "FileTimeReference",
                                            R"(A WAV's bext time reference and what the file says beside it.
Immutable, hashable, picklable; equal when every field is.)");
    // pybind11 would name the module the class is bound in. Pickle finds a class by its module and
    // name, so with this setting the class has to be reachable as vemtari.FileTimeReference; the
    // two classes below follow the same rule.
    reference.attr("__module__") = "vemtari";
    // The outer tuple has one element, the state, because _from_state takes the whole state as a
    // single argument and not seven separate ones.
    BindPickle(reference, "_from_state", [](const FileTimeReference& r) { return py::make_tuple(ReferenceState(r)); });
    reference.def_static("_from_state", &ReferenceFromState, py::arg("state"), Guard(),
                         "A time reference from the fields pickling keeps.");
    reference
        .def_property_readonly(
            "samples", [](const FileTimeReference& r) { return r.mSamples; },
            "Samples since midnight, as the chunk holds them.")
        .def_property_readonly(
            "sample_rate", [](const FileTimeReference& r) { return r.mSampleRate; },
            "The fmt chunk's samples a second.")
        .def_property_readonly(
            "exact", [](const FileTimeReference& r) { return r.mExact; },
            "Whether the timecode's time is the reference's exactly: False when the sample rate divides no whole "
            "number of ticks, and the time is the tick at or before it.")
        .def_property_readonly(
            "on_frame_boundary", [](const FileTimeReference& r) { return r.mOnFrameBoundary; },
            "Whether the reference is the start of the timecode's frame: False when it falls inside it (the label "
            "is of the frame it falls in).")
        .def_property_readonly(
            "duration_samples", [](const FileTimeReference& r) { return Optional(r.mDurationSamples); },
            "Samples of the audio data, or None where the file does not say (data that is not PCM or float, no "
            "data chunk).")
        .def_property_readonly(
            "originator", [](const FileTimeReference& r) { return NameText(r.mOriginator); },
            "The chunk's originator field.")
        .def_property_readonly(
            "originator_truncated", [](const FileTimeReference& r) { return r.mOriginator.mTruncated; },
            "Whether the originator was longer and was cut.")
        .def(
            "__eq__",
            [](const FileTimeReference& a, const FileTimeReference& b) {
                // Equality and hash use the same tuple, so equal references have equal hashes, as
                // dict and set require. With py::is_operator, comparing with another type returns
                // NotImplemented, and Python then falls back to plain inequality instead of
                // raising a TypeError.
                return ReferenceState(a).equal(ReferenceState(b));
            },
            py::is_operator())
        .def(
            "__ne__",
            [](const FileTimeReference& a, const FileTimeReference& b) {
                return !ReferenceState(a).equal(ReferenceState(b));
            },
            py::is_operator())
        .def("__hash__", [](const FileTimeReference& r) { return py::hash(ReferenceState(r)); })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def("__repr__", [](const FileTimeReference& r) {
            // Only two of the seven fields are shown, so references that print alike may still be
            // unequal.
            return "vemtari.FileTimeReference(samples=" + std::to_string(r.mSamples) +
                   ", sample_rate=" + std::to_string(r.mSampleRate) + ")";
        });

    // FileTimecode ---------------------------------------------------------------------------
    py::class_<FileTimecode> timecode(ioModule, "FileTimecode",
                                      R"(One timecode found in a media file: the label of its first frame, the format
it counts in and what the container says about it. Immutable, hashable, picklable; equal
when every field is.

frame is the first frame counted from midnight in the format's rate, label its
TimecodeLabel and time its start (for a time reference, the reference's own time).
Fields the container does not have are None (duration_frames, max_24_hours,
negative_times, user_bits, time_reference) or 0 (rate_numerator, rate_denominator,
frames_per_second, track_id, edit_frames).)");
    timecode.attr("__module__") = "vemtari";
    // The state contains objects of other classes: a source member, a TimecodeFormat, a
    // TimecodeLabel and a TickTime. Pickling a timecode works only as long as those can be pickled
    // themselves.
    BindPickle(timecode, "_from_state", [](const FileTimecode& t) { return py::make_tuple(TimecodeState(t)); });
    timecode.def_static("_from_state", &TimecodeFromState, py::arg("state"), Guard(),
                        "A timecode from the fields pickling keeps.");
    timecode
        .def_property_readonly(
            "source", [](const FileTimecode& t) { return EnumMember(sSource, static_cast<long long>(t.mSource)); },
            "Where in the container it was found (a FileTimecodeSource).")
        .def_property_readonly("source_text", &SourceText,
                               "Where it was found as a short phrase: 'tmcd track 2', 'material package'.")
        .def_property_readonly(
            "track_id", [](const FileTimecode& t) { return t.mTrackId; },
            "The track's ID (QuickTime, MXF); 0 where there are no tracks.")
        .def_property_readonly(
            "format", [](const FileTimecode& t) { return t.mFormat; },
            "The TimecodeFormat its labels count in (for a time reference, the format asked for).")
        .def_property_readonly(
            "frame", [](const FileTimecode& t) { return t.mFrame; }, "The first frame, from midnight.")
        .def_property_readonly(
            "label", [](const FileTimecode& t) { return t.mLabel; }, "The first frame's TimecodeLabel.")
        .def_property_readonly(
            "time", [](const FileTimecode& t) { return t.mTime; }, "The first frame's TickTime since midnight.")
        .def_property_readonly(
            "edit_frames", [](const FileTimecode& t) { return t.mEditFrames; },
            "Frames a QuickTime edit list moved the start past the first sample's counter.")
        .def_property_readonly(
            "duration_frames", [](const FileTimecode& t) { return Optional(t.mDurationFrames); },
            "Its length in frames of the format, where the container says it, else None.")
        .def_property_readonly(
            "max_24_hours", [](const FileTimecode& t) { return Optional(t.mMax24Hours); },
            "QuickTime: whether the label wraps at 24 hours; None elsewhere.")
        .def_property_readonly(
            "negative_times", [](const FileTimecode& t) { return Optional(t.mNegativeTimes); },
            "QuickTime: whether negative times are allowed; None elsewhere.")
        .def_property_readonly(
            "rate_numerator", [](const FileTimecode& t) { return t.mRateNumerator; },
            "The rate as the file writes it, frames a second as a fraction: its numerator (0 for none).")
        .def_property_readonly(
            "rate_denominator", [](const FileTimecode& t) { return t.mRateDenominator; },
            "The written rate's denominator (0 for none).")
        .def_property_readonly(
            "frames_per_second", [](const FileTimecode& t) { return t.mFramesPerSecond; },
            "Labels a second as the file writes them (0 for none).")
        .def_property_readonly(
            "user_bits", [](const FileTimecode& t) { return Optional(t.mUserBits); },
            "The label's user bits where the container keeps them (binary group 1 lowest), else None.")
        .def_property_readonly(
            "name", [](const FileTimecode& t) { return NameText(t.mName); },
            "The reel, package or source name; '' for none.")
        .def_property_readonly(
            "name_truncated", [](const FileTimecode& t) { return t.mName.mTruncated; },
            "Whether the name was longer and was cut.")
        .def_property_readonly(
            "time_reference",
            [](const FileTimecode& t) {
                // Each access makes a new Python object from a copy, so two reads give equal
                // objects but not the same one. The copy also stays valid after the timecode is
                // gone.
                return t.mTimeReference ? py::cast(*t.mTimeReference) : py::object(py::none());
            },
            "The FileTimeReference of a WAV's bext chunk, else None.")
        .def(
            "__eq__",
            [](const FileTimecode& a, const FileTimecode& b) { return TimecodeState(a).equal(TimecodeState(b)); },
            py::is_operator())
        .def(
            "__ne__",
            [](const FileTimecode& a, const FileTimecode& b) { return !TimecodeState(a).equal(TimecodeState(b)); },
            py::is_operator())
        .def("__hash__", [](const FileTimecode& t) { return py::hash(TimecodeState(t)); })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def("__repr__", &TimecodeRepr);

    // FileTimecodeResult -----------------------------------------------------------------------
    py::class_<ProbeResult> result(ioModule, "FileTimecodeResult",
                                   R"(What vemtari.probe read from a file: its container ('mov', 'mp4', 'mxf',
'wav', 'bwf', 'rf64', 'dpx', 'exr', 'm2v', 'mpg', 'ts') and the timecodes found, in the
order the file holds them (none for a file without timecode). Immutable, hashable,
picklable.)");
    result.attr("__module__") = "vemtari";
    // The timecodes in this state are FileTimecode objects, so they are pickled through their own
    // _from_state, and ResultFromState receives them already rebuilt.
    BindPickle(result, "_from_state", [](const ProbeResult& r) { return py::make_tuple(ResultState(r)); });
    result.def_static("_from_state", &ResultFromState, py::arg("state"), Guard(),
                      "A result from the fields pickling keeps.");
    result
        .def_property_readonly(
            "container", [](const ProbeResult& r) { return ContainerName(r.mContainer); },
            "The container's short name.")
        .def_property_readonly(
            "timecodes", [](const ProbeResult& r) { return r.mTimecodes; }, "A tuple of FileTimecode.")
        .def_property_readonly(
            "omitted", [](const ProbeResult& r) { return r.mOmitted; }, "Timecodes found past the 8 kept, not read.")
        .def(
            "__eq__", [](const ProbeResult& a, const ProbeResult& b) { return ResultState(a).equal(ResultState(b)); },
            py::is_operator())
        .def(
            "__ne__", [](const ProbeResult& a, const ProbeResult& b) { return !ResultState(a).equal(ResultState(b)); },
            py::is_operator())
        .def("__hash__", [](const ProbeResult& r) { return py::hash(ResultState(r)); })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def("__repr__", [](const ProbeResult& r) {
            // The tuple's repr calls TimecodeRepr for its items, so the text grows with the
            // timecodes. The omitted count is left out, although equality takes it into account.
            return "vemtari.FileTimecodeResult(container=" + Repr(py::str(ContainerName(r.mContainer))) +
                   ", timecodes=" + Repr(r.mTimecodes) + ")";
        });

    // Everything after py::kw_only() must be named: probe(f, "25") raises a TypeError, probe(f,
    // format="25") passes the name on to FormatArgument. The default None leaves the choice of
    // format to the library.
    ioModule.def("probe", &Probe, py::arg("file"), py::kw_only(), py::arg("format") = py::none(), Guard(),
                 R"(The start timecode of a media file, read from its headers and indexes alone: every
tmcd track of a QuickTime movie or MP4, the material and file source packages of MXF, a
WAV's bext time reference, the time code of DPX and OpenEXR, an MPEG-2 stream's first GOP.

file is a path (str or os.PathLike; a bytes path through os.fsdecode or a PathLike) or
the file's bytes (bytes, bytearray, memoryview or another C-contiguous buffer); the
reading runs without the GIL. format is the TimecodeFormat (or a mode name, '29.97df')
that labels a time without a rate, a bext time reference; 25 fps by default.

A file that does not open raises the OSError of its error (FileNotFoundError, ...); one
that cannot be read FileTimecodeError; a file without timecode gives no timecodes.

>>> r = vemtari.probe(open("take.wav", "rb").read(), format="29.97df")  # doctest: +SKIP
>>> r.container, r.timecodes[0].label  # doctest: +SKIP
('bwf', vemtari.TimecodeLabel(1, 0, 0, 0)))");
}

}  // namespace vemtari::python
