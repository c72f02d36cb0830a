// Binary timecode in Python: the library's label (time address, flags, binary-group flags
// and user bits) as an immutable value, the rows of its layout table with pack and unpack,
// and bulk calls over buffers.
//
// A row's values are Python ints where they fit 64 bits and bytes beyond (the LTC frame,
// byte k holding bits 8k to 8k+7, as the library's LtcFrame holds it); which a row takes
// follows its mBits, so a row the table comes to hold needs nothing here.
//
// The bulk calls hold the GIL only to export a buffer (it stays exported for the whole
// call, so its owner cannot resize it meanwhile), to take a snapshot of a sequence's
// items, to make the output object and to make label objects; the library's work, and
// filling the fresh output array or bytes object that no other thread can see yet, run
// without it; pack_frames and unpack_frames share their chunks with a helper thread
// (ShareChunks, TwoThreads.h). A refusal names the index of the first element refused.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/BinaryTimecode.h>

#include "NativeIntegers.h"
#include "BytesOutput.h"
#include "Support.h"
#include "TwoThreads.h"

namespace vemtari::python {

namespace {

using Error = BinaryTimecodeError;

// The scratch buffers of the bulk calls hold at most this many values, and both ChunkCount and
// ValueInput::Visit step by it, so the buffers, the chunk list and the loops have to keep using
// the same constant. For example 150000 values make three chunks of 65536, 65536 and 18928 values,
// and one scratch buffer then takes 65536 * 8 bytes, or 512 KiB.
constexpr std::size_t kChunk = 65536;  // values a bulk call reads at once, and hands to a thread

// The Python objects of this unit, kept for the life of the process as ModuleObjects are.
struct BinaryObjects {
    PyObject* mError = nullptr;       // vemtari.BinaryTimecodeError
    PyObject* mReason = nullptr;      // vemtari.BinaryTimecodeErrorReason
    PyObject* mGroupFlag = nullptr;   // vemtari.BinaryGroupFlag
    PyObject* mPart = nullptr;        // vemtari.BinaryTimecodePart
    PyObject* mFramePairs = nullptr;  // vemtari.BinaryTimecodeFramePairs
    PyObject* mMisfit = nullptr;      // vemtari.BinaryTimecodeMisfit
    PyObject* mArray = nullptr;       // array.array
};
// BindBinary fills every pointer here while the module is set up, and the bound functions read
// them later without a null check, so a new member has to be set in BindBinary before anything can
// use it. Each pointer owns a reference that is never given back.
BinaryObjects sObjects;

// A row of the library's table; the rows are constants, so a pointer is the row.
struct LayoutRef {
    // Not null in any LayoutRef made here: find raises KeyError before it would wrap a null
    // pointer, and binary_timecode_layouts takes the address of a row. Equality compares this
    // address, so two finds of one row under different names give equal objects.
    const BinaryTimecodeLayout* mRow;
};

// Whether a layout fits a format, and why not.
struct FitInfo {
    BinaryTimecodeFit mFit;
    std::string mText;  // BinaryTimecodeFitText: empty when it fits
};

// Makes one name and value pair for MakeEnum from a scoped enumerator. The name is spelled from
// the source text with its leading k cut off, so kFieldMarksSecond goes to PythonName as
// FieldMarksSecond and appears in Python as FIELD_MARKS_SECOND. An enumerator that does not start
// with k would lose a real letter.
#define VEMTARI_PY_SCOPED(type, name) \
    { PythonName(std::string_view(#name).substr(1), ""), static_cast<long long>(type::name) }
// The counterpart for unscoped constants that share a prefix: the value is the prefix and the name
// pasted together, while the Python name comes from the short name alone. With
// kBinaryTimecodePart_ and DropFrame the value is kBinaryTimecodePart_DropFrame and the text
// handed to PythonName is DropFrame.
#define VEMTARI_PY_MEMBER(prefix, name) \
    { PythonName(#name, ""), static_cast<long long>(prefix##name) }

// Calls the enumeration class with the number, which gives the member, or for a flag enumeration
// the combination of several. A failed call is cleared and not passed on, so RaiseBinary can still
// report its own error when the reason has no member. Needs the GIL.
py::object Member(PyObject* inEnum, long long inValue) {
    // The format letter L reads a C long long from the variable arguments, which is why inValue is
    // declared as exactly that type; a narrower type would need another letter.
    PyObject* member = PyObject_CallFunction(inEnum, "L", inValue);
    if (member) return py::reinterpret_steal<py::object>(member);
    PyErr_Clear();  // a value newer than the enumeration: its number
    return py::int_(inValue);
}

// Exports a C-contiguous buffer of inObject into outView; TypeError for an object that has
// none (a strided view among them: BufferError is no error of a bad argument).
void GetBuffer(const py::handle& inObject, Py_buffer& outView, int inFlags) {
    // On success the caller owns the exported view and has to release it exactly once. On failure
    // there is nothing to release, and every error other than BufferError goes to the caller
    // unchanged.
    if (PyObject_GetBuffer(inObject.ptr(), &outView, inFlags) == 0) return;
    if (!PyErr_ExceptionMatches(PyExc_BufferError)) throw py::error_already_set();
    // Constructing this takes the pending BufferError out of the interpreter, so that its text can
    // be quoted and the TypeError can be raised in its place.
    const py::error_already_set error;
    throw py::type_error(std::string("a contiguous buffer is wanted: ") + error.what());
}

// --- Values of a row --------------------------------------------------------------------

// Whether a row's values are bytes (those wider than 64 bits), and how many bytes a value has.
bool TakesBytes(const BinaryTimecodeLayout& inRow) noexcept { return inRow.mBits > 64; }
// Rounds up to whole bytes: 80 bits give 87 / 8 = 10 bytes, and 25 bits would give 32 / 8 = 4.
std::size_t ValueBytes(const BinaryTimecodeLayout& inRow) noexcept { return (inRow.mBits + 7u) / 8u; }

// Byte k of a value (bits 8k to 8k + 7), and a value from its bytes.
std::uint8_t ByteOf(BinaryTimecodeValue inValue, std::size_t inByte) noexcept {
    // Bytes 0 to 7 come from the low word and bytes 8 and 9 from the 16-bit high word, so byte 9
    // is mHigh shifted right by 8. The index has to stay below 10, the width of the two words
    // together.
    return static_cast<std::uint8_t>(inByte < 8 ? inValue.mLow >> (8 * inByte) : inValue.mHigh >> (8 * (inByte - 8)));
}
// The bulk calls move a value in a few nanoseconds: a little-endian machine copies the
// words of a 10-byte value whole.
BinaryTimecodeValue ValueOfBytes(const std::uint8_t* inBytes, std::size_t inCount) noexcept {
    // The loops below OR bytes into this value, and a short input leaves its upper bytes
    // untouched, so both words have to start at zero.
    BinaryTimecodeValue value;
    // Copying whole words gives the right value only where the lowest byte of a word is stored
    // first. Other machines take the shifting loops below, which give the same value whatever the
    // byte order.
    if constexpr (std::endian::native == std::endian::little) {
        if (inCount == 10) {
            std::memcpy(&value.mLow, inBytes, 8);
            std::memcpy(&value.mHigh, inBytes + 8, 2);
            return value;
        }
    }
    // Both limits guard a count that is not a row's size, since ValueFromPython decodes before it
    // compares the length. A buffer of 12 bytes gives low = 8 and all = 10, so bytes 10 and 11 are
    // ignored; one of 3 bytes gives 3 and 3, and the second loop does nothing.
    const std::size_t low = std::min<std::size_t>(inCount, 8), all = std::min<std::size_t>(inCount, 10);
    for (std::size_t k = 0; k < low; ++k) value.mLow |= std::uint64_t{inBytes[k]} << (8 * k);
    for (std::size_t k = low; k < all; ++k)
        value.mHigh = static_cast<std::uint16_t>(value.mHigh | inBytes[k] << (8 * (k - 8)));
    return value;
}
// The inverse of ValueOfBytes, with the same shortcut for 10 bytes. outBytes needs room for
// inCount bytes, and inCount may be at most 10 because ByteOf has no more to give.
void BytesOfValue(BinaryTimecodeValue inValue, std::size_t inCount, char* outBytes) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        if (inCount == 10) {
            std::memcpy(outBytes, &inValue.mLow, 8);
            std::memcpy(outBytes + 8, &inValue.mHigh, 2);
            return;
        }
    }
    for (std::size_t k = 0; k < inCount; ++k) outBytes[k] = static_cast<char>(ByteOf(inValue, k));
}

py::object ValueToPython(const BinaryTimecodeLayout& inRow, BinaryTimecodeValue inValue) {
    // A row of at most 64 bits has its whole value in the low word, so the high word plays no part
    // here.
    if (!TakesBytes(inRow)) return py::int_(inValue.mLow);
    const std::size_t size = ValueBytes(inRow);
    std::vector<char> bytes(size);
    BytesOfValue(inValue, size, bytes.data());
    return py::bytes(bytes.data(), bytes.size());
}

// Gives the layout's name and the format's text joined by a colon, such as s12m:29.97df, for use
// in error messages. It calls Python's str on the format, so the bulk calls may use it only once
// they hold the GIL again.
std::string FormText(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat) {
    return std::string(inRow.mName) + ":" + py::str(py::cast(inFormat)).cast<std::string>();
}

// The value of inObject as the message shows it: an int in hexadecimal, bytes as Python writes them.
std::string ValueText(const BinaryTimecodeLayout& inRow, const py::handle& inObject) {
    // Only ints from zero up are shown in hexadecimal. A negative int, like bytes, falls through
    // to repr and appears as -5 and not as a signed, padded hex number.
    if (PyLong_Check(inObject.ptr()) && PyObject_RichCompareBool(inObject.ptr(), py::int_(0).ptr(), Py_GE) == 1) {
        // The inner braces take the width from the second argument, and the 2 makes room for the
        // 0x prefix. With 8 hex digits the width is 10, so 5 becomes 0x00000005. The width is a
        // minimum, so an int with too many bits is still shown in full.
        const py::object text = py::str("{:#0{}x}").attr("format")(inObject, inRow.mHexDigits + 2u);
        return text.cast<std::string>();
    }
    return py::repr(inObject).cast<std::string>();
}

// The library's text of an error, with why the layout refuses the format where that is the error.
std::string ReasonText(Error inError, const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat) {
    std::string text = BinaryTimecodeErrorText(inError);
    // Only these two errors can be the fault of the format and not of the value, so only they get
    // the layout's explanation in brackets. The explanation is empty when the layout does fit the
    // format, and then the brackets are left out too.
    if (inError == Error::kFormatNotHeld || inError == Error::kNoFrameTimecode) {
        const std::string why = BinaryTimecodeFitText(inRow, inFormat);
        if (!why.empty()) text += " (" + why + ")";
    }
    return text;
}

// Raises vemtari.BinaryTimecodeError: the library's reason and, in a bulk call, the index
// of the element refused (-1 for a single value).
[[noreturn]] void RaiseBinary(Error inError, std::string inMessage, std::int64_t inIndex) {
    // The index goes into the message as well as into the attribute, so value 7 of a bulk call
    // starts its text with "value 7: ". Single calls pass -1, which leaves the text as it is and
    // makes the index attribute None.
    if (inIndex >= 0) inMessage = "value " + std::to_string(inIndex) + ": " + inMessage;
    py::handle type(sObjects.mError);
    // The exception object is made here and not left to Python, because reason and index are
    // attributes of the instance and have to be set before it is raised. PyErr_SetObject then
    // raises this very instance, and error_already_set carries it through the C++ frames back to
    // pybind11.
    py::object error = type(inMessage);
    error.attr("reason") = Member(sObjects.mReason, static_cast<long long>(inError));
    error.attr("index") = inIndex >= 0 ? py::object(py::int_(inIndex)) : py::object(py::none());
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// For a value that could not be read. inValue is the Python object to show, so a bulk call has to
// fetch it again with the input's Item, and has to hold the GIL to do so.
[[noreturn]] void RaiseRead(Error inError, const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat,
                            const py::handle& inValue, std::int64_t inIndex) {
    RaiseBinary(inError,
                ValueText(inRow, inValue) + " is not " + FormText(inRow, inFormat) + ": " +
                    ReasonText(inError, inRow, inFormat),
                inIndex);
}

// Declared ahead of its definition because RaiseWrite puts the label's repr in its message.
std::string LabelRepr(const BinaryTimecodeLabel& inLabel);

[[noreturn]] void RaiseWrite(Error inError, const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat,
                             const BinaryTimecodeLabel& inLabel, std::int64_t inIndex) {
    RaiseBinary(inError,
                FormText(inRow, inFormat) + " cannot hold " + LabelRepr(inLabel) + ": " +
                    ReasonText(inError, inRow, inFormat),
                inIndex);
}

// For a frame number that has no value in the row. It takes the number itself, so it serves only
// frames that fit 64 bits; larger ones are refused with a ValueError by FrameValue or by the
// report step of PackFrames.
[[noreturn]] void RaiseWriteFrame(Error inError, const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat,
                                  std::int64_t inFrame, std::int64_t inIndex) {
    RaiseBinary(inError,
                FormText(inRow, inFormat) + " has no value for frame " + std::to_string(inFrame) + ": " +
                    ReasonText(inError, inRow, inFormat),
                inIndex);
}

// A value of a row from Python: an int of the row's bits, or its count of bytes. An int
// outside 64 bits (a negative one included) has bits set above the row's: kReservedBit.
BinaryTimecodeValue ValueFromPython(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat,
                                    const py::handle& inValue) {
    const std::string_view name = inRow.mName;
    if (TakesBytes(inRow)) {
        if (PyUnicode_Check(inValue.ptr()) || !PyObject_CheckBuffer(inValue.ptr()))
            throw py::type_error(std::string(name) + " values are bytes");
        Py_buffer view;
        GetBuffer(inValue, view, PyBUF_C_CONTIGUOUS);
        const std::size_t size = static_cast<std::size_t>(view.len);
        // Decoding before the length check lets the view be released at one place, ahead of the
        // throw below. It cannot read too far, as ValueOfBytes stops at the view's length and at
        // 10 bytes, and the value of a wrong length is thrown away.
        const BinaryTimecodeValue value = ValueOfBytes(static_cast<const std::uint8_t*>(view.buf), size);
        PyBuffer_Release(&view);
        if (size != ValueBytes(inRow)) {
            throw py::value_error(std::string(name) + " values are " + std::to_string(ValueBytes(inRow)) +
                                  " bytes, not " + std::to_string(size));
        }
        return value;
    }
    // Besides int this lets through any object with __index__, such as the integer scalars of
    // numpy. Floats and strings have none and get the TypeError.
    if (!PyLong_Check(inValue.ptr()) && !PyIndex_Check(inValue.ptr()))
        throw py::type_error(std::string(name) + " values are int");
    const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(inValue.ptr()));
    if (!number) throw py::error_already_set();
    const unsigned long long bits = PyLong_AsUnsignedLongLong(number.ptr());
    // The failure result has all 64 bits set, which is also what the valid int 2**64 - 1 gives, so
    // only a pending exception tells the two apart. The exception is cleared because RaiseRead
    // calls Python code and raises an error of its own.
    if (bits == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        RaiseRead(Error::kReservedBit, inRow, inFormat, number, -1);
    }
    // Bits between the row's width and bit 63 are passed on as they are; the row's own Read sees
    // them and decides. Only ints that do not fit the 64-bit word are refused in this function.
    return {static_cast<std::uint64_t>(bits), 0};
}

// An int of Python within [0, inMax], for a field; TypeError for other objects.
std::uint64_t FieldValue(const py::handle& inValue, std::uint64_t inMax, const char* inName) {
    const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(inValue.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // An int outside long long gives -1 with overflow set and no exception, so it reaches the
    // range check below and gets the same message as any other bad value: 256 and 2**80 for hours
    // both end in "hours is 0 to 255". A pending exception is a different failure and passes
    // through. inMax therefore has to lie within long long itself.
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || value < 0 || static_cast<unsigned long long>(value) > inMax)
        throw py::value_error(std::string(inName) + " is 0 to " + std::to_string(inMax) + ", not " +
                              py::repr(number).cast<std::string>());
    return static_cast<std::uint64_t>(value);
}

// A flag: True or False (an int is no flag).
bool FlagValue(const py::handle& inValue, const char* inName) {
    if (!PyBool_Check(inValue.ptr()))
        throw py::type_error(std::string(inName) + " is True or False, not " + py::repr(inValue).cast<std::string>());
    // Python has just the two bool objects and bool cannot be subclassed, so once the type check
    // has passed, comparing the address with Py_True is enough.
    return inValue.ptr() == Py_True;
}

// A frame number within 64 bits.
std::int64_t FrameValue(const py::handle& inValue) {
    const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(inValue.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // Negative frames pass, since whether a frame before zero has a label depends on the format.
    // Only a number past 64 bits is stopped here, as a plain ValueError and not as a
    // BinaryTimecodeError.
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0)
        throw py::value_error("the frame " + py::repr(number).cast<std::string>() + " is beyond 64 bits");
    return value;
}

// --- The label --------------------------------------------------------------------------

py::tuple LabelKey(const BinaryTimecodeLabel& inLabel) {
    // Serves as both the hash key and the pickled state, so its order has to stay that of
    // MakeLabel's parameters: _from_state feeds the nine items back by position. The flags go in
    // as Python bools, which matters because FlagValue refuses 0 and 1 when the state is read
    // back. A field added to the label needs a place here, in MakeLabel and in the size check of
    // _from_state.
    return py::make_tuple(inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, inLabel.mDropFrame,
                          inLabel.mColorFrame, inLabel.mField, inLabel.mBinaryGroupFlags, inLabel.mUserBits);
}

// These limits are the widths of the C++ fields and not the ranges of a clock. Because FieldValue
// enforces them first, the narrowing casts in MakeLabel lose no bits.
constexpr std::uint64_t kByteMax = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint64_t kUserBitsMax = std::numeric_limits<std::uint32_t>::max();

// The one way from Python arguments to a label, shared by the constructor, replace and
// _from_state, so all three check alike. It takes plain handles so that a bad argument gets the
// message of FieldValue or FlagValue with the field's name. Only storage ranges are checked:
// hours=200 makes a label, and check or a pack call refuses it later.
BinaryTimecodeLabel MakeLabel(const py::handle& inHours, const py::handle& inMinutes, const py::handle& inSeconds,
                              const py::handle& inFrames, const py::handle& inDropFrame, const py::handle& inColorFrame,
                              const py::handle& inField, const py::handle& inGroupFlags, const py::handle& inUserBits) {
    BinaryTimecodeLabel label;
    label.mHours = static_cast<std::uint8_t>(FieldValue(inHours, kByteMax, "hours"));
    label.mMinutes = static_cast<std::uint8_t>(FieldValue(inMinutes, kByteMax, "minutes"));
    label.mSeconds = static_cast<std::uint8_t>(FieldValue(inSeconds, kByteMax, "seconds"));
    label.mFrames = static_cast<std::uint8_t>(FieldValue(inFrames, kByteMax, "frames"));
    label.mDropFrame = FlagValue(inDropFrame, "drop_frame");
    label.mColorFrame = FlagValue(inColorFrame, "color_frame");
    label.mField = FlagValue(inField, "field");
    label.mBinaryGroupFlags = static_cast<std::uint8_t>(FieldValue(inGroupFlags, kByteMax, "binary_group_flags"));
    label.mUserBits = static_cast<std::uint32_t>(FieldValue(inUserBits, kUserBitsMax, "user_bits"));
    return label;
}

std::string LabelRepr(const BinaryTimecodeLabel& inLabel) {
    // Writes a constructor call that gives the same label back. The four address fields are always
    // shown and the rest only when they differ from the constructor's defaults, so label
    // 1:00:00:00 with the drop-frame flag reads vemtari.BinaryTimecodeLabel(1, 0, 0, 0,
    // drop_frame=True).
    std::string text = "vemtari.BinaryTimecodeLabel(" + std::to_string(inLabel.mHours) + ", " +
                       std::to_string(inLabel.mMinutes) + ", " + std::to_string(inLabel.mSeconds) + ", " +
                       std::to_string(inLabel.mFrames);
    if (inLabel.mDropFrame) text += ", drop_frame=True";
    if (inLabel.mColorFrame) text += ", color_frame=True";
    if (inLabel.mField) text += ", field=True";
    if (inLabel.mBinaryGroupFlags != 0) text += ", binary_group_flags=" + std::to_string(inLabel.mBinaryGroupFlags);
    if (inLabel.mUserBits != 0) {
        // The text is 0x, eight digits and the closing zero, 11 characters in all, so 16 are
        // enough.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(inLabel.mUserBits));
        text += std::string(", user_bits=") + hex;
    }
    return text + ")";
}

unsigned GroupNumber(const py::handle& inGroup) {
    const std::uint64_t group = FieldValue(inGroup, 8, "a binary group number");
    // FieldValue's range starts at 0, so the group number 0 gets past it and needs this check of
    // its own.
    if (group < 1) throw py::value_error("a binary group number is 1 to 8, not 0");
    return static_cast<unsigned>(group);
}

// --- Bulk input ---------------------------------------------------------------------------

// Integers from a buffer of any native integer type, or from a sequence (converted with
// the GIL when the call starts), handed out in chunks without the GIL: as words (unsigned
// 64 bits) or as frames (signed 64 bits, in the same bits).
class IntegerInput {
public:
    IntegerInput(const py::handle& inObject, bool inFrames) : mFrames(inFrames) {
        // An object that exports a buffer is read in place, with no conversion of its items;
        // anything else is treated as a sequence and converted here, while the GIL is held. The
        // order matters for array.array and the like, which are sequences too and would otherwise
        // take the slower way.
        if (PyObject_CheckBuffer(inObject.ptr()) && !PyUnicode_Check(inObject.ptr())) {
            OpenBuffer(inObject);
            return;
        }
        mItems = py::reinterpret_steal<py::object>(PySequence_Fast(inObject.ptr(), "expected a sequence of ints"));
        if (!mItems) throw py::error_already_set();
        mCount = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(mItems.ptr()));
        PyObject** items = PySequence_Fast_ITEMS(mItems.ptr());
        mValues.resize(mCount);
        for (std::size_t i = 0; i < mCount; ++i) {
            // An item that is no int at all ends the call right here with a TypeError, even when
            // an earlier item would be refused by the layout. Only ints of the wrong size are put
            // off until their turn comes.
            if (!PyIndex_Check(items[i])) throw py::type_error("expected ints, not " + TypeName(items[i]));
            const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(items[i]));
            if (!number) throw py::error_already_set();
            // An int that does not fit is noted and not raised, so that the elements before it are
            // judged first. If item 2 is refused by the layout and item 5 is past 64 bits, the
            // error names item 2, as it would for a buffer.
            bool fits = true;
            if (mFrames) {
                int overflow = 0;
                const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
                if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
                fits = overflow == 0;
                mValues[i] = static_cast<std::uint64_t>(value);
            } else {
                const unsigned long long value = PyLong_AsUnsignedLongLong(number.ptr());
                fits = !(value == static_cast<unsigned long long>(-1) && PyErr_Occurred());
                // The overflow error must not stay pending while the loop goes on calling Python
                // functions, where it could be taken for a failure of a later item.
                if (!fits) PyErr_Clear();
                mValues[i] = value;
            }
            // Keeps the first such index only. The number stored in mValues for it has no meaning,
            // and no caller uses it because Read reports a count that ends before it.
            if (!fits && mUnfit == kNone) mUnfit = i;
        }
    }
    ~IntegerInput() {
        // Releasing a buffer is a Python call, so the object has to be destroyed with the GIL
        // held. The bulk functions see to that by keeping it as a local outside the part that runs
        // without the GIL.
        if (mHeld) PyBuffer_Release(&mView);
    }
    // A copy would release the same view a second time, so copying is ruled out.
    IntegerInput(const IntegerInput&) = delete;
    IntegerInput& operator=(const IntegerInput&) = delete;

    std::size_t Size() const noexcept { return mCount; }

    // Items [inBegin, inBegin + inCount) into outValues; returns how many come before the
    // first that is no word (a negative number, one past 64 bits) or no frame (one past 64
    // bits), inCount when none is. No Python calls: the GIL is not needed.
    std::size_t Read(std::size_t inBegin, std::size_t inCount, std::uint64_t* outValues) const noexcept {
        if (!mHeld) {
            std::memcpy(outValues, mValues.data() + inBegin, inCount * sizeof(std::uint64_t));
            // The first test keeps the unsigned subtraction from wrapping when the unfit item lies
            // before this range. With mUnfit at 70000 and a chunk from 65536 of 65536 items the
            // result is 4464. When nothing is unfit, mUnfit is the largest size_t, the difference
            // is far above inCount, and the full count is returned.
            return mUnfit >= inBegin && mUnfit - inBegin < inCount ? mUnfit - inBegin : inCount;
        }
        // The element type is chosen once per call, outside the loop, so Copy runs as a plain loop
        // over one C++ type.
        return WithNativeInteger(mFormat, [&]<typename T>(std::type_identity<T>) noexcept {
            return Copy<T>(inBegin, inCount, outValues);
        });
    }

    // Element inIndex as a Python int, for a message.
    py::object Item(std::size_t inIndex) const {
        if (!mHeld) return py::reinterpret_borrow<py::object>(PySequence_Fast_ITEMS(mItems.ptr())[inIndex]);
        return WithNativeInteger(mFormat, [&]<typename T>(std::type_identity<T>) -> py::object {
            // Reads the element with the buffer's own type and not from the 64-bit words, so a
            // refused -5 appears in the message as -5 and not as a huge unsigned number.
            T value;
            std::memcpy(&value, static_cast<const unsigned char*>(mView.buf) + inIndex * sizeof(T), sizeof(T));
            return py::int_(value);
        });
    }

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    static std::string TypeName(PyObject* inObject) { return Py_TYPE(inObject)->tp_name; }

    void OpenBuffer(const py::handle& inObject) {
        GetBuffer(inObject, mView, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS);
        mFormat =
            NativeIntegerFormat(mView, "a buffer of integers is wanted (array.array('Q'), memoryview.cast('Q'), ...)",
                                "a buffer of native-sized integers is wanted");
        mHeld = true;
        // The view's len counts bytes, so dividing by the item size gives the number of integers:
        // 800 bytes of 8-byte items are 100.
        mCount = static_cast<std::size_t>(mView.len / mView.itemsize);
    }

    // The constructor checked that the items are T's size.
    template <typename T>
    std::size_t Copy(std::size_t inBegin, std::size_t inCount, std::uint64_t* outValues) const noexcept {
        const auto* base = static_cast<const unsigned char*>(mView.buf) + inBegin * sizeof(T);
        for (std::size_t i = 0; i < inCount; ++i) {
            // Copied through memcpy because a buffer's start need not be aligned for T; a
            // memoryview cast from the middle of some bytes may begin at any address.
            T value;
            std::memcpy(&value, base + i * sizeof(T), sizeof(T));
            // Only two cases can fail. A negative number is no word, but is fine as a frame; an
            // unsigned 64-bit number above the signed maximum is no frame, but is fine as a word.
            // Narrower unsigned types fit both ways, so no test is compiled for them.
            if constexpr (std::is_signed_v<T>) {
                if (!mFrames && value < 0) return i;
            } else if constexpr (sizeof(T) == sizeof(std::uint64_t)) {
                if (mFrames && value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) return i;
            }
            // The cast extends the sign, so -1 from an 8-bit buffer becomes a word of all ones,
            // and PackFrames gets -1 back when it casts the word to a signed 64-bit number.
            outValues[i] = static_cast<std::uint64_t>(value);
        }
        return inCount;
    }

    bool mFrames;
    py::object mItems;                   // the sequence's snapshot (PySequence_Fast)
    std::vector<std::uint64_t> mValues;  // its items converted
    std::size_t mUnfit = kNone;          // its first item that is no word or no frame
    Py_buffer mView{};
    bool mHeld = false;
    char mFormat = 'q';
    std::size_t mCount = 0;
};

// Values of a row whose values are bytes: one byte buffer of values end to end, or a
// sequence of bytes objects (copied with the GIL when the call starts).
class ByteInput {
public:
    ByteInput(const py::handle& inObject, const BinaryTimecodeLayout& inRow) : mSize(ValueBytes(inRow)) {
        const std::string name(inRow.mName);
        // A single bytes object lands here and is taken as values end to end, not as a sequence of
        // small ints. The data is used in place, so the view stays exported for the life of this
        // object.
        if (PyObject_CheckBuffer(inObject.ptr()) && !PyUnicode_Check(inObject.ptr())) {
            GetBuffer(inObject, mView, PyBUF_C_CONTIGUOUS);
            mHeld = true;
            const std::size_t length = static_cast<std::size_t>(mView.len);
            if (mView.itemsize != 1) {
                // C++ does not run the destructor of an object whose constructor throws, so the
                // view has to be released by hand before each throw in this branch.
                Release();
                throw py::type_error("a buffer of " + name + " values holds bytes");
            }
            // For a 10-byte row a buffer of 30 bytes holds 3 values, while one of 25 leaves 5 over
            // and is refused as a whole. An empty buffer passes and holds no values.
            if (length % mSize != 0) {
                Release();
                throw py::value_error("a buffer of " + name + " values holds " + std::to_string(mSize) +
                                      " bytes each, and " + std::to_string(length) + " is no multiple");
            }
            mBytes = static_cast<const std::uint8_t*>(mView.buf);
            mCount = length / mSize;
            return;
        }
        const py::object items =
            py::reinterpret_steal<py::object>(PySequence_Fast(inObject.ptr(), "expected bytes or a sequence of bytes"));
        if (!items) throw py::error_already_set();
        mCount = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
        // The items are gathered into one block of the same form as a buffer of values, so Value
        // works alike for both inputs and touches no Python object.
        mCopy.resize(mCount * mSize);
        for (std::size_t i = 0; i < mCount; ++i) {
            PyObject* item = PySequence_Fast_ITEMS(items.ptr())[i];
            if (PyUnicode_Check(item) || !PyObject_CheckBuffer(item))
                throw py::type_error("value " + std::to_string(i) + ": " + name + " values are bytes");
            Py_buffer view;
            GetBuffer(item, view, PyBUF_C_CONTIGUOUS);
            // The length is settled before the copy, because the copy always takes mSize bytes.
            // The view is released before the throw on either outcome. This refusal is a plain
            // ValueError whose index stands only in the message.
            const bool sized = static_cast<std::size_t>(view.len) == mSize;
            if (sized) std::memcpy(mCopy.data() + i * mSize, view.buf, mSize);
            const std::size_t length = static_cast<std::size_t>(view.len);
            PyBuffer_Release(&view);
            if (!sized)
                throw py::value_error("value " + std::to_string(i) + ": " + name + " values are " +
                                      std::to_string(mSize) + " bytes, not " + std::to_string(length));
        }
        mBytes = mCopy.data();
    }
    ~ByteInput() {
        if (mHeld) PyBuffer_Release(&mView);
    }
    // A copy would release the view twice, and its mBytes would still point into the first
    // object's mCopy.
    ByteInput(const ByteInput&) = delete;
    ByteInput& operator=(const ByteInput&) = delete;

    std::size_t Size() const noexcept { return mCount; }
    BinaryTimecodeValue Value(std::size_t inIndex) const noexcept {
        // Multiplying by the value size finds the element: in a 10-byte row value 3 takes bytes 30
        // to 39. There are no Python calls, so threads may read without the GIL, but inIndex has
        // to be below Size.
        return ValueOfBytes(mBytes + inIndex * mSize, mSize);
    }
    py::object Item(std::size_t inIndex) const {
        return py::bytes(reinterpret_cast<const char*>(mBytes + inIndex * mSize), mSize);
    }

private:
    void Release() noexcept {
        PyBuffer_Release(&mView);
        mHeld = false;
    }

    std::size_t mSize;
    std::vector<std::uint8_t> mCopy;
    // Points either into the exported buffer or into mCopy, depending on the input; both stay in
    // place until this object goes, as mCopy is not resized after the constructor.
    const std::uint8_t* mBytes = nullptr;
    Py_buffer mView{};
    bool mHeld = false;
    std::size_t mCount = 0;
};

// The first element a bulk call refused: its index and the library's error.
struct Refusal {
    // An index below zero means that nothing was refused, and the bool conversion goes by that
    // alone. Mind the sense: a Refusal is true when something went wrong, whereas the library's
    // results are tested as true when they hold a value.
    std::int64_t mIndex = -1;
    Error mError = Error::kNone;
    std::int64_t mFrame = 0;  // the frame refused, in pack_frames
    bool mBeyond = false;     // ... a frame past 64 bits
    explicit operator bool() const noexcept { return mIndex >= 0; }
};

// The values of a row from Python, ints or bytes as the row takes.
class ValueInput {
public:
    // Exactly one of the two pointers is set, by the same TakesBytes test that governs single
    // values, and the other methods choose by whether mBytes is there. The inputs are held by
    // pointer because they can be neither copied nor moved.
    ValueInput(const py::handle& inObject, const BinaryTimecodeLayout& inRow) {
        if (TakesBytes(inRow))
            mBytes = std::make_unique<ByteInput>(inObject, inRow);
        else
            mWords = std::make_unique<IntegerInput>(inObject, false);
    }
    std::size_t Size() const noexcept { return mBytes ? mBytes->Size() : mWords->Size(); }

    // Calls inVisit(index, value) for each value of [inBegin, inEnd) in order until it
    // gives an error; the first element that is no value of the row's type (a negative
    // number, one past 64 bits) is refused as having bits above the row's. Returns the
    // first refusal, if any. ioWords: room for kChunk words. No Python calls: run it
    // without the GIL.
    template <typename Visitor>
    Refusal Visit(std::size_t inBegin, std::size_t inEnd, std::uint64_t* ioWords, Visitor&& inVisit) const noexcept {
        // Byte values need no conversion step, so this branch leaves ioWords alone. Visit is
        // noexcept, so a visitor that throws would end the process; it has to report failure
        // through its return value.
        if (mBytes) {
            for (std::size_t i = inBegin; i < inEnd; ++i)
                if (const Error error = inVisit(i, mBytes->Value(i)); error != Error::kNone)
                    return {static_cast<std::int64_t>(i), error};
            return {};
        }
        // UnpackLabels passes the whole range at once and UnpackFrames one chunk at a time;
        // stepping by kChunk serves both with the same scratch space. The buffer only needs room
        // for the smaller of kChunk and the range.
        for (std::size_t begin = inBegin; begin < inEnd; begin += kChunk) {
            const std::size_t n = std::min(kChunk, inEnd - begin);
            const std::size_t read = mWords->Read(begin, n, ioWords);
            // The values before the unfit one are visited first, so an earlier refusal wins. If
            // item 7 of 10 is negative, read is 7, items 0 to 6 are visited, and only when all of
            // them pass is 7 refused as kReservedBit.
            for (std::size_t i = 0; i < read; ++i)
                if (const Error error = inVisit(begin + i, BinaryTimecodeValue{ioWords[i], 0}); error != Error::kNone)
                    return {static_cast<std::int64_t>(begin + i), error};
            if (read < n) return {static_cast<std::int64_t>(begin + read), Error::kReservedBit};
        }
        return {};
    }

    py::object Item(std::size_t inIndex) const { return mBytes ? mBytes->Item(inIndex) : mWords->Item(inIndex); }

private:
    std::unique_ptr<ByteInput> mBytes;
    std::unique_ptr<IntegerInput> mWords;
};

// --- Bulk output --------------------------------------------------------------------------

// The values of a row written in bulk: an array.array('Q') of ints, or bytes end to end.
class ValueOutput {
public:
    ValueOutput(const BinaryTimecodeLayout& inRow, std::size_t inCount)
        : mBytes(TakesBytes(inRow)), mSize(ValueBytes(inRow)) {
        if (mBytes) {
            // With a null source the new bytes object has room but no defined contents, so every
            // value has to be set before Object is handed to Python. When a value is refused, the
            // bulk calls raise and the half-filled object is dropped.
            PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(inCount * mSize));
            if (!bytes) throw py::error_already_set();
            mObject = py::reinterpret_steal<py::object>(bytes);
            mData = PyBytes_AS_STRING(bytes);
        } else {
            void* data = nullptr;
            // NewArray gives the array object and, through data, the address of its items. mObject
            // keeps the array alive, and with it the memory that Set writes to.
            mObject = NewArray(sObjects.mArray, "Q", inCount, data);
            mData = static_cast<char*>(data);
        }
    }
    // No Python calls: the object is fresh, and no other thread sees it yet.
    void Set(std::size_t inIndex, BinaryTimecodeValue inValue) noexcept {
        // Ints are stored as native 64-bit words, as an array of type Q holds them, and bytes as
        // mSize bytes each. Different indices touch different memory, so two threads may set
        // values at the same time without a lock.
        if (!mBytes) {
            std::memcpy(mData + inIndex * sizeof(std::uint64_t), &inValue.mLow, sizeof(std::uint64_t));
            return;
        }
        BytesOfValue(inValue, mSize, mData + inIndex * mSize);
    }
    py::object Object() const { return mObject; }

private:
    bool mBytes;
    std::size_t mSize;
    py::object mObject;
    char* mData = nullptr;
};

// The number of chunks of kChunk values of inCount values.
std::size_t ChunkCount(std::size_t inCount) noexcept { return (inCount + kChunk - 1) / kChunk; }

// Frame numbers go chunk by chunk from the input through a scratch buffer and the row's WriteFrame
// into the output. The first function given to ShareChunks does this without Python calls and
// returns false to stop at a refusal; the second turns a chunk's noted refusal into the exception,
// and needs the GIL for it.
py::object PackFrames(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat, const py::handle& inFrames) {
    const IntegerInput input(inFrames, true);
    const std::size_t count = input.Size();
    ValueOutput output(inRow, count);
    // One entry for each chunk, written only by the thread that works on that chunk, so no lock is
    // needed and a refusal in a later chunk cannot overwrite one in an earlier chunk.
    std::vector<Refusal> refused(ChunkCount(count));  // each chunk's first
    std::vector<std::uint64_t> frames[2];
    // One scratch buffer for each of the two threads, picked by inSlot. Small calls allocate only
    // what they use: 100 frames give buffers of 100 words.
    for (std::vector<std::uint64_t>& slot : frames) slot.resize(std::min(count, kChunk));
    ShareChunks(
        refused.size(),
        [&](std::size_t inChunk, std::size_t inSlot) noexcept {
            const std::size_t begin = inChunk * kChunk;
            const std::size_t n = std::min(kChunk, count - begin);
            std::uint64_t* slot = frames[inSlot].data();
            const std::size_t read = input.Read(begin, n, slot);
            for (std::size_t i = 0; i < read; ++i) {
                // Read delivers the frame's bits in an unsigned word; this cast restores the sign,
                // so a negative frame reaches WriteFrame as one.
                const auto frame = static_cast<std::int64_t>(slot[i]);
                const BinaryTimecodeValueResult value = inRow.WriteFrame(frame, inFormat);
                if (!value) {
                    refused[inChunk] = {static_cast<std::int64_t>(begin + i), value.mError, frame};
                    return false;
                }
                output.Set(begin + i, value.Value());
            }
            if (read == n) return true;
            // Reading stopped early, so the element after the last one read is a frame past 64
            // bits. It has no 64-bit number to report, hence the 0; the error code only fills its
            // place, since the report step looks at mBeyond first.
            refused[inChunk] = {static_cast<std::int64_t>(begin + read), Error::kFieldOutOfRange, 0, true};
            return false;
        },
        [&](std::size_t inChunk) {
            const Refusal& refusal = refused[inChunk];
            // This has to come before the general case, because a refusal marked mBeyond is true
            // as well and would be reported with the frame number 0. The original object is
            // fetched again to show the number in full, and the error is a ValueError, as
            // FrameValue raises for a single frame.
            if (refusal.mBeyond) {
                const py::object frame = input.Item(static_cast<std::size_t>(refusal.mIndex));
                throw py::value_error("value " + std::to_string(refusal.mIndex) + ": the frame " +
                                      py::repr(frame).cast<std::string>() + " is beyond 64 bits");
            }
            if (refusal) RaiseWriteFrame(refusal.mError, inRow, inFormat, refusal.mFrame, refusal.mIndex);
        });
    return output.Object();
}

// The reverse of PackFrames with the same division of work: each chunk is visited through
// ValueInput, the row's ReadFrame gives the frame number, and the report step raises for a chunk
// that noted a refusal.
py::object UnpackFrames(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat, const py::handle& inValues) {
    const ValueInput input(inValues, inRow);
    const std::size_t count = input.Size();
    void* data = nullptr;
    py::object array = NewArray(sObjects.mArray, "q", count, data);
    auto* frames = static_cast<std::int64_t*>(data);
    std::vector<Refusal> refused(ChunkCount(count));  // each chunk's first
    std::vector<std::uint64_t> words[2];
    for (std::vector<std::uint64_t>& slot : words) slot.resize(std::min(count, kChunk));
    ShareChunks(
        refused.size(),
        [&](std::size_t inChunk, std::size_t inSlot) noexcept {
            const std::size_t begin = inChunk * kChunk;
            refused[inChunk] = input.Visit(begin, std::min(count, begin + kChunk), words[inSlot].data(),
                                           [&](std::size_t inIndex, BinaryTimecodeValue inValue) {
                                               const BinaryTimecodeFrameResult frame =
                                                   inRow.ReadFrame(inValue, inFormat);
                                               // The frame is stored before its error is known,
                                               // which saves a branch. It does no harm, because a
                                               // refusal ends in an exception and the array never
                                               // reaches the caller.
                                               frames[inIndex] = frame.mFrame;
                                               return frame.mError;
                                           });
            // Turns the refusal's sense around: true, meaning go on, when the chunk had none.
            return !refused[inChunk];
        },
        [&](std::size_t inChunk) {
            const Refusal& refusal = refused[inChunk];
            if (refusal)
                RaiseRead(refusal.mError, inRow, inFormat, input.Item(static_cast<std::size_t>(refusal.mIndex)),
                          refusal.mIndex);
        });
    return array;
}

py::object PackLabels(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat, const py::handle& inLabels) {
    const py::object items = py::reinterpret_steal<py::object>(
        PySequence_Fast(inLabels.ptr(), "expected a sequence of BinaryTimecodeLabel"));
    if (!items) throw py::error_already_set();
    const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
    // The labels are copied out of their Python objects, so that the loop that packs them can run
    // without the GIL. A wrong type is raised here, with its index, before any label is packed.
    std::vector<BinaryTimecodeLabel> labels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const py::handle item(PySequence_Fast_ITEMS(items.ptr())[i]);
        if (!py::isinstance<BinaryTimecodeLabel>(item))
            throw py::type_error("value " + std::to_string(i) + ": expected a BinaryTimecodeLabel, not " +
                                 std::string(Py_TYPE(item.ptr())->tp_name));
        labels[i] = item.cast<const BinaryTimecodeLabel&>();
    }
    ValueOutput output(inRow, count);
    Refusal refusal;
    {
        // The block sets the limits of the part without the GIL: its end takes the GIL back before
        // RaiseWrite calls Python and before the Python objects of this function are destroyed.
        // Nothing inside may touch a Python object; output.Set writes raw memory only.
        py::gil_scoped_release released;
        for (std::size_t i = 0; i < count; ++i) {
            const BinaryTimecodeValueResult value = inRow.Write(labels[i], inFormat);
            if (!value) {
                refusal = {static_cast<std::int64_t>(i), value.mError};
                // Stops at the first refusal, which is therefore the lowest index. The labels run
                // in order on this one thread, so a single Refusal is enough.
                break;
            }
            output.Set(i, value.Value());
        }
    }
    if (refusal)
        RaiseWrite(refusal.mError, inRow, inFormat, labels[static_cast<std::size_t>(refusal.mIndex)], refusal.mIndex);
    return output.Object();
}

// Works in two steps: all values are read into C++ labels without the GIL, and only when none was
// refused are the Python label objects made, with the GIL.
py::list UnpackLabels(const BinaryTimecodeLayout& inRow, const TimecodeFormat& inFormat, const py::handle& inValues) {
    const ValueInput input(inValues, inRow);
    const std::size_t count = input.Size();
    std::vector<BinaryTimecodeLabel> labels(count);
    std::vector<std::uint64_t> words(std::min(count, kChunk));
    Refusal refusal;
    {
        py::gil_scoped_release released;
        refusal = input.Visit(0, count, words.data(), [&](std::size_t inIndex, BinaryTimecodeValue inValue) {
            const BinaryTimecodeLabelResult label = inRow.Read(inValue, inFormat);
            // Stored before the error is looked at; after a refusal the whole vector is dropped
            // with the exception.
            labels[inIndex] = label.mLabel;
            return label.mError;
        });
    }
    if (refusal)
        RaiseRead(refusal.mError, inRow, inFormat, input.Item(static_cast<std::size_t>(refusal.mIndex)),
                  refusal.mIndex);
    // The new list starts with empty slots, so it must not be seen by other code until the loop
    // below has filled each of them.
    py::list result(count);
    for (std::size_t i = 0; i < count; ++i) {
        // PyList_SET_ITEM takes over the reference it is given, so release hands the new object on
        // without lowering its count. Keeping a py::object here as well would give the reference
        // back twice.
        PyObject* label = py::cast(labels[i]).release().ptr();
        PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i), label);
    }
    return result;
}

}  // namespace

// Builds the module's names in an order that matters: the enumerations and the exception go into
// sObjects first, then the classes and functions whose bodies read them are bound. The defaults
// and docstrings are converted while this runs, so the cost is paid once at import.
void BindBinary(py::module_& ioModule) {
    // release gives up the C++ ownership without dropping the reference, which is what keeps the
    // type alive for good. The enumerations below are kept in the same way.
    sObjects.mArray = py::object(py::module_::import("array").attr("array")).release().ptr();
    sObjects.mReason =
        MakeEnum(ioModule, "BinaryTimecodeErrorReason",
                 {VEMTARI_PY_SCOPED(BinaryTimecodeError, kNone), VEMTARI_PY_SCOPED(BinaryTimecodeError, kNotADigit),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kFieldOutOfRange),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kDroppedLabel),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kDropFrameMismatch),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kNotHeld),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kReservedBit),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kNoFrameTimecode),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kFormatNotHeld),
                  VEMTARI_PY_SCOPED(BinaryTimecodeError, kNotHexadecimal)},
                 "Why a binary timecode value or label was refused (BinaryTimecodeError.reason).")
            .release()
            .ptr();
    // The final true makes this a flag enumeration, so members can be combined with | and Member
    // can turn a number with several bits set into one object. BinaryTimecodePart is made alike,
    // while the enumerations without it stand for one value at a time.
    sObjects.mGroupFlag =
        MakeEnum(ioModule, "BinaryGroupFlag",
                 {{"BGF0", kBinaryGroupFlag0}, {"BGF1", kBinaryGroupFlag1}, {"BGF2", kBinaryGroupFlag2}},
                 "The binary group flags of a BinaryTimecodeLabel; combine with |.", true)
            .release()
            .ptr();
    sObjects.mPart =
        MakeEnum(ioModule, "BinaryTimecodePart",
                 {VEMTARI_PY_MEMBER(kBinaryTimecodePart_, DropFrame),
                  VEMTARI_PY_MEMBER(kBinaryTimecodePart_, ColorFrame), VEMTARI_PY_MEMBER(kBinaryTimecodePart_, Field),
                  VEMTARI_PY_MEMBER(kBinaryTimecodePart_, BinaryGroupFlags),
                  VEMTARI_PY_MEMBER(kBinaryTimecodePart_, UserBits)},
                 "What a binary timecode layout holds beside the time address.", true)
            .release()
            .ptr();
    sObjects.mFramePairs =
        MakeEnum(ioModule, "BinaryTimecodeFramePairs",
                 {VEMTARI_PY_SCOPED(BinaryTimecodeFramePairs, kNone),
                  VEMTARI_PY_SCOPED(BinaryTimecodeFramePairs, kFieldMarksSecond),
                  VEMTARI_PY_SCOPED(BinaryTimecodeFramePairs, kFirstOnly)},
                 "How a layout stores the frames of a format above 30 labels a second: NONE (whole), "
                 "FIELD_MARKS_SECOND (halved, the field bit marking the second of a pair), FIRST_ONLY (halved, the "
                 "second of a pair not held).")
            .release()
            .ptr();
    sObjects.mMisfit = MakeEnum(ioModule, "BinaryTimecodeMisfit",
                                {VEMTARI_PY_SCOPED(BinaryTimecodeMisfit, kNone),
                                 VEMTARI_PY_SCOPED(BinaryTimecodeMisfit, kNoFrameTimecode),
                                 VEMTARI_PY_SCOPED(BinaryTimecodeMisfit, kTooManyLabels),
                                 VEMTARI_PY_SCOPED(BinaryTimecodeMisfit, kNoDropFrameFlag),
                                 VEMTARI_PY_SCOPED(BinaryTimecodeMisfit, kNoEntryPoints)},
                                "Why a binary timecode layout does not hold a format (BinaryTimecodeFit.misfit).")
                           .release()
                           .ptr();
    // Derived from ValueError, so callers that catch ValueError also catch every refusal of the
    // library. The class itself has no reason or index; RaiseBinary puts them on each instance.
    PyObject* error = PyErr_NewExceptionWithDoc(
        "vemtari.BinaryTimecodeError",
        "A binary timecode value that is no label of its layout and format, or a label or frame the layout\n"
        "cannot hold; the message says which and why. Attributes: reason (a BinaryTimecodeErrorReason) and\n"
        "index (its place in a bulk call, or None).",
        PyExc_ValueError, nullptr);
    if (!error) throw py::error_already_set();
    sObjects.mError = error;
    // The module attribute takes a reference of its own, so the one in sObjects stays valid even
    // if Python code deletes the name from the module.
    ioModule.attr("BinaryTimecodeError") = py::handle(error);
    ioModule.def(
        "binary_timecode_error_text",
        [](int inReason) { return BinaryTimecodeErrorText(static_cast<Error>(inReason)); }, py::arg("reason"),
        "The English text of a BinaryTimecodeErrorReason.");

    // BinaryTimecodeLabel -----------------------------------------------------------------
    py::class_<BinaryTimecodeLabel>
        labelClass(ioModule, "BinaryTimecodeLabel",
                   R"(One binary timecode label: the time address, its flags, the binary group
flags and 32 user bits (binary group n in bits 4(n-1) to 4(n-1)+3). Immutable, hashable,
picklable; equal when every field is.

frames is the label's frame, below the format's labels a second (0 to 59 at 60 fps, never
the halved number a layout stores). Each field holds what its C++ field holds (0 to 255;
user_bits 32 bits); whether a format shows the label, and a layout holds it, is checked
when it is packed (check says so beforehand).

>>> df = vemtari.TimecodeFormat.find("29.97df")
>>> label = vemtari.BinaryTimecodeLabel.at_frame(107892, df)
>>> label
vemtari.BinaryTimecodeLabel(1, 0, 0, 0, drop_frame=True)
>>> hex(vemtari.BinaryTimecodeLayout.find("s12m").pack(label, df))
'0x40000001'
>>> label.replace(user_bits=0x87654321).binary_group(8)
8)");
    // Makes Python name the class vemtari.BinaryTimecodeLabel, as LabelRepr writes it, and not
    // after the extension module that defines it. The other two classes get the same.
    labelClass.attr("__module__") = "vemtari";
    // All fields are read-only properties, and the methods that change something return a new
    // label. The hash depends on this: a label used as a dictionary key must not change its
    // fields, and __copy__ and __deepcopy__ can return the same object.
    labelClass
        .def(py::init(&MakeLabel), py::arg("hours") = 0, py::arg("minutes") = 0, py::arg("seconds") = 0,
             py::arg("frames") = 0, py::kw_only(), py::arg("drop_frame") = false, py::arg("color_frame") = false,
             py::arg("field") = false, py::arg("binary_group_flags") = 0, py::arg("user_bits") = 0)
        .def_property_readonly("hours", [](const BinaryTimecodeLabel& l) { return l.mHours; })
        .def_property_readonly("minutes", [](const BinaryTimecodeLabel& l) { return l.mMinutes; })
        .def_property_readonly("seconds", [](const BinaryTimecodeLabel& l) { return l.mSeconds; })
        .def_property_readonly(
            "frames", [](const BinaryTimecodeLabel& l) { return l.mFrames; },
            "The label's frame (never the halved number a layout stores above 30 labels a second).")
        .def_property_readonly(
            "drop_frame", [](const BinaryTimecodeLabel& l) { return l.mDropFrame; },
            "The drop-frame flag; it must match the format's counting.")
        .def_property_readonly(
            "color_frame", [](const BinaryTimecodeLabel& l) { return l.mColorFrame; },
            "The color-frame flag: the label is locked to the color sequence.")
        .def_property_readonly(
            "field", [](const BinaryTimecodeLabel& l) { return l.mField; },
            "The field mark (the polarity bit in LTC, the phase in film); above 30 labels a second the "
            "layouts use its bit for frame pairs.")
        .def_property_readonly(
            "binary_group_flags",
            [](const BinaryTimecodeLabel& l) { return Member(sObjects.mGroupFlag, l.mBinaryGroupFlags); },
            "The binary group flags, a BinaryGroupFlag.")
        .def_property_readonly(
            "user_bits", [](const BinaryTimecodeLabel& l) { return l.mUserBits; },
            "The 32 user bits, binary group 1 lowest.")
        .def(
            "binary_group",
            [](const BinaryTimecodeLabel& l, const py::object& inGroup) { return l.BinaryGroup(GroupNumber(inGroup)); },
            py::arg("group"), "Binary group group (1 to 8) of the user bits, 0 to 15.")
        .def(
            "with_binary_group",
            [](const BinaryTimecodeLabel& l, const py::object& inGroup, const py::object& inValue) {
                // Works on a copy, so the label that Python holds stays as it was. A binary group
                // has four bits, hence the limit of 15 for the value.
                BinaryTimecodeLabel copy = l;
                copy.SetBinaryGroup(GroupNumber(inGroup),
                                    static_cast<std::uint32_t>(FieldValue(inValue, 15, "a binary group")));
                return copy;
            },
            py::arg("group"), py::arg("value"),
            "The same label with binary group group (1 to 8) set to value (0 to 15).")
        .def(
            "replace",
            [](const BinaryTimecodeLabel& l, const py::object& inHours, const py::object& inMinutes,
               const py::object& inSeconds, const py::object& inFrames, const py::object& inDropFrame,
               const py::object& inColorFrame, const py::object& inField, const py::object& inGroupFlags,
               const py::object& inUserBits) {
                // None stands for a field that was not given, so passing None on purpose also
                // keeps the old value. The old value goes back through Python and MakeLabel's
                // checks like a new one; it always passes, because a C++ bool becomes a Python
                // bool and the numbers already fit their fields.
                const auto pick = [](const py::object& inNew, auto inOld) -> py::object {
                    return inNew.is_none() ? py::cast(inOld) : inNew;
                };
                return MakeLabel(pick(inHours, l.mHours), pick(inMinutes, l.mMinutes), pick(inSeconds, l.mSeconds),
                                 pick(inFrames, l.mFrames), pick(inDropFrame, l.mDropFrame),
                                 pick(inColorFrame, l.mColorFrame), pick(inField, l.mField),
                                 pick(inGroupFlags, l.mBinaryGroupFlags), pick(inUserBits, l.mUserBits));
            },
            py::kw_only(), py::arg("hours") = py::none(), py::arg("minutes") = py::none(),
            py::arg("seconds") = py::none(), py::arg("frames") = py::none(), py::arg("drop_frame") = py::none(),
            py::arg("color_frame") = py::none(), py::arg("field") = py::none(),
            py::arg("binary_group_flags") = py::none(), py::arg("user_bits") = py::none(),
            "The same label with the fields given changed.")
        .def_static(
            "at_frame",
            [](const py::object& inFrame, const TimecodeFormat& inFormat) {
                const std::int64_t frame = FrameValue(inFrame);
                const BinaryTimecodeLabelResult result = BinaryTimecodeLabelAtFrame(frame, inFormat);
                // No layout takes part here, so the message is put together from the format and
                // the library's error text alone, without FormText or ReasonText. The -1 leaves
                // the index attribute as None.
                if (!result)
                    RaiseBinary(result.mError,
                                "frame " + std::to_string(frame) + " of " +
                                    py::str(py::cast(inFormat)).cast<std::string>() +
                                    " has no label: " + BinaryTimecodeErrorText(result.mError),
                                -1);
                return result.mLabel;
            },
            py::arg("frame"), py::arg("format"), Guard(),
            "The label of frame frame counted in the format's rate from zero (a wrapping format brings it into one "
            "day first): the drop-frame flag from the format, other flags and user bits clear. BinaryTimecodeError "
            "for a format that labels no frames, and for frames past a day or before zero in a linear one.")
        .def_static(
            "at_time",
            [](TickTime inTime, const TimecodeFormat& inFormat) {
                const BinaryTimecodeLabelResult result = BinaryTimecodeLabelAtTime(inTime, inFormat);
                if (!result)
                    RaiseBinary(result.mError,
                                "the time " + py::repr(py::cast(inTime)).cast<std::string>() + " has no label in " +
                                    py::str(py::cast(inFormat)).cast<std::string>() + ": " +
                                    BinaryTimecodeErrorText(result.mError),
                                -1);
                return result.mLabel;
            },
            py::arg("time"), py::arg("format"), Guard(),
            "at_frame of the frame time falls in (truncated toward zero, as TimecodeFormat.format does).")
        .def(
            "frame",
            [](const BinaryTimecodeLabel& l, const TimecodeFormat& inFormat) {
                const BinaryTimecodeFrameResult result = BinaryTimecodeLabelFrame(l, inFormat);
                if (!result)
                    RaiseBinary(result.mError,
                                LabelRepr(l) + " is no label of " + py::str(py::cast(inFormat)).cast<std::string>() +
                                    ": " + BinaryTimecodeErrorText(result.mError),
                                -1);
                return result.mFrame;
            },
            py::arg("format"), Guard(),
            "The frame number of the label in format, from zero at 00:00:00:00; flags and user bits play no part. "
            "BinaryTimecodeError for a label the format never shows.")
        .def(
            "time",
            [](const BinaryTimecodeLabel& l, const TimecodeFormat& inFormat) {
                const BinaryTimecodeTimeResult result = BinaryTimecodeLabelTime(l, inFormat);
                if (!result)
                    RaiseBinary(result.mError,
                                LabelRepr(l) + " is no label of " + py::str(py::cast(inFormat)).cast<std::string>() +
                                    ": " + BinaryTimecodeErrorText(result.mError),
                                -1);
                return result.mTime;
            },
            py::arg("format"), Guard(), "The start of the label's frame, as a TickTime.")
        .def(
            "check",
            [](const BinaryTimecodeLabel& l, const TimecodeFormat& inFormat) {
                // Reports the fault as a return value and does not raise, so callers can test a
                // label without a try block. A label that passes may still be refused by a layout
                // with no place for one of its parts.
                return Member(sObjects.mReason, static_cast<long long>(CheckBinaryTimecodeLabel(l, inFormat)));
            },
            py::arg("format"), Guard(),
            "BinaryTimecodeErrorReason.NONE when format shows the label and every field is in range, else the first "
            "fault.")
        .def(
            "__eq__", [](const BinaryTimecodeLabel& a, const BinaryTimecodeLabel& b) { return a == b; },
            py::is_operator())
        .def(
            "__ne__", [](const BinaryTimecodeLabel& a, const BinaryTimecodeLabel& b) { return a != b; },
            py::is_operator())
        .def("__hash__", [](const BinaryTimecodeLabel& l) { return py::hash(LabelKey(l)); })
        .def("__repr__", &LabelRepr)
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def_static(
            "_from_state",
            [](const py::tuple& inState) {
                // Checked before the nine positions are read, so a state of another length gives a
                // clear ValueError. The fields then go through MakeLabel and get the same range
                // and type checks as constructor arguments.
                if (inState.size() != 9) throw py::value_error("a BinaryTimecodeLabel state has 9 fields");
                return MakeLabel(inState[0], inState[1], inState[2], inState[3], inState[4], inState[5], inState[6],
                                 inState[7], inState[8]);
            },
            "A label from the fields pickling keeps, in the order of its constructor's arguments.");
    // The outer tuple holds the arguments for _from_state, which takes the whole state as one
    // argument, so the key is wrapped once more: ((1, 0, 0, 0, True, False, False, 0, 0),).
    BindPickle(labelClass, "_from_state",
               [](const BinaryTimecodeLabel& inLabel) { return py::make_tuple(LabelKey(inLabel)); });

    // BinaryTimecodeFit --------------------------------------------------------------------
    py::class_<FitInfo> fitClass(ioModule, "BinaryTimecodeFit",
                                 "Whether a layout holds every label of a day of a format (true when it does), what it "
                                 "holds there beside the time address (parts), and why not (misfit, reason).");
    fitClass.attr("__module__") = "vemtari";
    fitClass
        .def_property_readonly(
            "misfit", [](const FitInfo& f) { return Member(sObjects.mMisfit, static_cast<long long>(f.mFit.mMisfit)); },
            "A BinaryTimecodeMisfit: NONE when the layout holds the format.")
        .def_property_readonly(
            "parts", [](const FitInfo& f) { return Member(sObjects.mPart, f.mFit.mParts); },
            "The BinaryTimecodePart flags the layout holds at the format; none when it does not fit.")
        .def_property_readonly(
            "reason", [](const FitInfo& f) { return f.mText; },
            "Why the layout does not hold the format, as one English clause; '' when it does.")
        .def("__bool__", [](const FitInfo& f) { return static_cast<bool>(f.mFit); })
        .def("__repr__", [](const FitInfo& f) {
            // Both parts are shown through their enumerations' own repr, so the text follows the
            // member names and gives a plain number for a value that has none.
            const std::string misfit =
                py::repr(Member(sObjects.mMisfit, static_cast<long long>(f.mFit.mMisfit))).cast<std::string>();
            const std::string parts = py::repr(Member(sObjects.mPart, f.mFit.mParts)).cast<std::string>();
            return "<vemtari.BinaryTimecodeFit misfit=" + misfit + " parts=" + parts + ">";
        });

    // BinaryTimecodeLayout -----------------------------------------------------------------
    py::class_<LayoutRef> layoutClass(ioModule, "BinaryTimecodeLayout",
                                      R"(One row of the library's table of binary timecode layouts: how files and
streams store a label (FFmpeg's SMPTE word, the 64-bit layout of SDI and RFC 5484, the LTC
frame, the DPX/OpenEXR time word, the MPEG-2 time_code). binary_timecode_layouts() gives
them all in order, find one by any of its names.

Values are ints, or bytes for a layout wider than 64 bits (value_type says which; byte k
of an LTC frame holds bits 8k to 8k+7, byte 0 sent first). Every call takes the
TimecodeFormat the labels count in; a format with labels the layout cannot hold is refused
whatever the value (fit says why). Refusals raise BinaryTimecodeError with the library's
reason. The bulk calls take sequences or buffers (array.array, numpy arrays, bytes for a
layout of bytes) and run without the GIL.

>>> s12m = vemtari.BinaryTimecodeLayout.find("s12m")
>>> df = vemtari.TimecodeFormat.find("29.97df")
>>> s12m.unpack(0x40000001, df)
vemtari.BinaryTimecodeLabel(1, 0, 0, 0, drop_frame=True)
>>> s12m.unpack(0x40000101, df)
Traceback (most recent call last):
  ...
vemtari.BinaryTimecodeError: 0x40000101 is not s12m:29.97df: a label that drop-frame never shows
>>> s12m.unpack_frames(s12m.pack_frames([0, 107892], df), df)
array('q', [0, 107892]))");
    layoutClass.attr("__module__") = "vemtari";
    // The class has no constructor in Python: its objects come from find and from
    // binary_timecode_layouts, so each one stands for a real row of the table.
    layoutClass
        .def_static(
            "find",
            [](const std::string& inName) {
                const BinaryTimecodeLayout* row = FindBinaryTimecodeLayout(inName);
                if (row == nullptr) {
                    std::string names;
                    // The list of names is read from the table when the error is raised, so a row
                    // added to the table shows up in the message without a change here.
                    for (const BinaryTimecodeLayout& each : BinaryTimecodeLayouts())
                        names += (names.empty() ? "" : ", ") + std::string(each.mName);
                    throw py::key_error("no binary timecode layout is named '" + inName + "' (the layouts: " + names +
                                        ")");
                }
                return LayoutRef{row};
            },
            py::arg("name"),
            "The layout named name or one of its other names, in any case ('s12m', 'GOP', 'OpenEXR'); KeyError for "
            "others.")
        .def_property_readonly(
            "name", [](const LayoutRef& l) { return std::string(l.mRow->mName); },
            "Its name, as the command line's binary forms spell it ('s12m' in 's12m:29.97df').")
        .def_property_readonly(
            "other_names",
            [](const LayoutRef& l) {
                py::list names;
                std::string_view rest = l.mRow->mOtherNames;
                while (!rest.empty()) {
                    // Splits the names at spaces. For "a b" the first round finds the space at 1,
                    // adds a and leaves b; the second finds none, takes all that is left and adds
                    // b. Two spaces in a row give an empty piece, which is skipped.
                    const std::size_t space = rest.find(' ');
                    const std::string_view name = rest.substr(0, space);
                    if (!name.empty()) names.append(py::str(name.data(), name.size()));
                    // The test for npos is needed to end the loop: npos + 1 wraps to 0, and
                    // substr(0) would give the last name again for ever.
                    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
                }
                return py::tuple(names);
            },
            "The further names find takes.")
        .def_property_readonly(
            "title", [](const LayoutRef& l) { return std::string(l.mRow->mTitle); }, "The layout in a message.")
        .def_property_readonly(
            "field_name", [](const LayoutRef& l) { return std::string(l.mRow->mFieldName); },
            "What the label's field flag is in this layout ('field', 'polarity'); '' where it has none.")
        .def_property_readonly(
            "bits", [](const LayoutRef& l) { return l.mRow->mBits; },
            "The significant bits of a value; the others must be 0.")
        .def_property_readonly(
            "hex_digits", [](const LayoutRef& l) { return l.mRow->mHexDigits; },
            "The hexadecimal digits of a value's text.")
        .def_property_readonly(
            "value_type",
            [](const LayoutRef& l) {
                PyObject* type = TakesBytes(*l.mRow) ? reinterpret_cast<PyObject*>(&PyBytes_Type)
                                                     : reinterpret_cast<PyObject*>(&PyLong_Type);
                // int and bytes are types the interpreter owns, so a new reference is taken to the
                // type object and none is taken over.
                return py::reinterpret_borrow<py::object>(type);
            },
            "int, or bytes for a layout wider than 64 bits.")
        .def_property_readonly(
            "max_labels_per_second", [](const LayoutRef& l) { return l.mRow->mMaxLabelsPerSecond; },
            "The most labels a second of a format it holds.")
        .def_property_readonly(
            "max_hours", [](const LayoutRef& l) { return l.mRow->mMaxHours; }, "The largest hours it holds.")
        .def_property_readonly(
            "frame_pairs",
            [](const LayoutRef& l) {
                return Member(sObjects.mFramePairs, static_cast<long long>(l.mRow->mFramePairs));
            },
            "How it stores the frames of a format above 30 labels a second, a BinaryTimecodeFramePairs.")
        .def_property_readonly(
            "parts", [](const LayoutRef& l) { return Member(sObjects.mPart, l.mRow->mParts); },
            "The BinaryTimecodePart flags it holds at some rate (fit says which at a format).")
        .def(
            "fit",
            [](const LayoutRef& l, const TimecodeFormat& inFormat) {
                // The text is made together with the fit because FitInfo keeps neither the row nor
                // the format and could not work it out later.
                return FitInfo{l.mRow->Fit(inFormat), BinaryTimecodeFitText(*l.mRow, inFormat)};
            },
            py::arg("format"), Guard(), "Whether the layout holds every label of a day of format, a BinaryTimecodeFit.")
        .def(
            "pack",
            [](const LayoutRef& l, const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) {
                const BinaryTimecodeValueResult value = l.mRow->Write(inLabel, inFormat);
                if (!value) RaiseWrite(value.mError, *l.mRow, inFormat, inLabel, -1);
                return ValueToPython(*l.mRow, value.Value());
            },
            py::arg("label"), py::arg("format"), Guard(),
            "The value of a label (an int, or bytes). BinaryTimecodeError for a label format never shows, or with a "
            "part the layout has no place for (user bits in a layout without them, the field flag where it marks "
            "frame pairs); LTC computes its polarity bit whatever the label's field flag.")
        .def(
            "unpack",
            [](const LayoutRef& l, const py::object& inValue, const TimecodeFormat& inFormat) {
                // A value of the wrong type or length, or an int outside 64 bits, is refused in
                // this step; the row's Read then judges the bits. The Python object is kept for
                // the message, so an int is shown in hexadecimal and bytes as Python writes them.
                const BinaryTimecodeValue value = ValueFromPython(*l.mRow, inFormat, inValue);
                const BinaryTimecodeLabelResult label = l.mRow->Read(value, inFormat);
                if (!label) RaiseRead(label.mError, *l.mRow, inFormat, inValue, -1);
                return label.mLabel;
            },
            py::arg("value"), py::arg("format"), Guard(),
            "The label of a value (an int, or bytes). BinaryTimecodeError for a value that fails the layout's checks "
            "(a digit above 9, a field out of range, a bit the layout fixes, a label format never shows). Every value "
            "it accepts packs back to itself (LTC: with the polarity bit pack computes).")
        .def(
            "pack_frame",
            [](const LayoutRef& l, const py::object& inFrame, const TimecodeFormat& inFormat) {
                const std::int64_t frame = FrameValue(inFrame);
                const BinaryTimecodeValueResult value = l.mRow->WriteFrame(frame, inFormat);
                if (!value) RaiseWriteFrame(value.mError, *l.mRow, inFormat, frame, -1);
                return ValueToPython(*l.mRow, value.Value());
            },
            py::arg("frame"), py::arg("format"), Guard(),
            "The value of frame frame counted in the format's rate: pack of BinaryTimecodeLabel.at_frame(frame, "
            "format), without making the label.")
        .def(
            "pack_time",
            [](const LayoutRef& l, TickTime inTime, const TimecodeFormat& inFormat) {
                const BinaryTimecodeValueResult value = l.mRow->WriteTime(inTime, inFormat);
                // Raised directly because the message quotes the time's repr, and RaiseWriteFrame
                // can only name a frame number.
                if (!value)
                    RaiseBinary(value.mError,
                                FormText(*l.mRow, inFormat) + " has no value for the time " +
                                    py::repr(py::cast(inTime)).cast<std::string>() + ": " +
                                    ReasonText(value.mError, *l.mRow, inFormat),
                                -1);
                return ValueToPython(*l.mRow, value.Value());
            },
            py::arg("time"), py::arg("format"), Guard(),
            "pack_frame of the frame time falls in (truncated toward zero).")
        .def(
            "read_text",
            [](const LayoutRef& l, const std::string& inText, const TimecodeFormat& inFormat) {
                const BinaryTimecodeLabelResult label = l.mRow->ReadText(inText, inFormat);
                if (!label)
                    RaiseBinary(label.mError,
                                "'" + inText + "' is not " + FormText(*l.mRow, inFormat) + ": " +
                                    ReasonText(label.mError, *l.mRow, inFormat),
                                -1);
                return label.mLabel;
            },
            py::arg("text"), py::arg("format"), Guard(),
            "The label of a value's text (hex_digits hexadecimal digits in either case, no prefix); "
            "BinaryTimecodeError (NOT_HEXADECIMAL for other text) as unpack.")
        .def(
            "pack_frames",
            [](const LayoutRef& l, const py::object& inFrames, const TimecodeFormat& inFormat) {
                return PackFrames(*l.mRow, inFormat, inFrames);
            },
            py::arg("frames"), py::arg("format"), Guard(),
            R"(pack_frame of each frame number: an array.array('Q') of values, or for a layout of
bytes one bytes object of the values end to end.

frames is a sequence of ints or any buffer of integers (array.array('q'), numpy arrays);
the work runs without the GIL. BinaryTimecodeError, with the index of the first frame
refused.)")
        .def(
            "unpack_frames",
            [](const LayoutRef& l, const py::object& inValues, const TimecodeFormat& inFormat) {
                return UnpackFrames(*l.mRow, inFormat, inValues);
            },
            py::arg("values"), py::arg("format"), Guard(),
            R"(The frame number of each value's label, as an array.array('q').

values is a sequence of ints or any buffer of integers (array.array('Q'), numpy arrays),
or for a layout of bytes a bytes-like object of the values end to end or a sequence of
bytes; the work runs without the GIL. BinaryTimecodeError, with the index of the first
value refused.)")
        .def(
            "pack_labels",
            [](const LayoutRef& l, const py::object& inLabels, const TimecodeFormat& inFormat) {
                return PackLabels(*l.mRow, inFormat, inLabels);
            },
            py::arg("labels"), py::arg("format"), Guard(),
            "pack of each BinaryTimecodeLabel of a sequence, as pack_frames gives its values; BinaryTimecodeError "
            "with the index of the first label refused.")
        .def(
            "unpack_labels",
            [](const LayoutRef& l, const py::object& inValues, const TimecodeFormat& inFormat) {
                return UnpackLabels(*l.mRow, inFormat, inValues);
            },
            py::arg("values"), py::arg("format"), Guard(),
            "unpack of each value (taken as unpack_frames takes them), as a list of BinaryTimecodeLabel; "
            "BinaryTimecodeError with the index of the first value refused.")
        .def(
            "__eq__", [](const LayoutRef& a, const LayoutRef& b) { return a.mRow == b.mRow; }, py::is_operator())
        .def(
            "__ne__", [](const LayoutRef& a, const LayoutRef& b) { return a.mRow != b.mRow; }, py::is_operator())
        .def("__hash__",
             [](const LayoutRef& l) { return py::hash(py::str(l.mRow->mName.data(), l.mRow->mName.size())); })
        .def("__repr__",
             [](const LayoutRef& l) {
                 return "vemtari.BinaryTimecodeLayout.find('" + std::string(l.mRow->mName) + "')";
             })
        .def("__str__", [](const LayoutRef& l) { return std::string(l.mRow->mName); })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // A row is pickled by its name, since its address means nothing in another process. Unpickling
    // calls find with that name and gets the row of the table there, so a name that was dropped
    // from the table raises KeyError on loading.
    BindPickle(layoutClass, "find",
               [](const LayoutRef& inLayout) { return py::make_tuple(std::string(inLayout.mRow->mName)); });

    ioModule.def(
        "binary_timecode_layouts",
        []() {
            const BinaryTimecodeLayoutList all = BinaryTimecodeLayouts();
            py::tuple rows(all.size());
            std::size_t i = 0;
            // The object keeps the row's address after the local list is gone, so the loop has to
            // go by reference; a loop variable held by value would leave every object with a
            // dangling pointer.
            for (const BinaryTimecodeLayout& row : all) rows[i++] = LayoutRef{&row};
            return rows;
        },
        "Every row of the library's table of binary timecode layouts, in order.");
}

#undef VEMTARI_PY_MEMBER
#undef VEMTARI_PY_SCOPED

}  // namespace vemtari::python
