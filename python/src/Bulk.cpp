// Bulk timecode calls: many values written or read in one call, the library's work done
// without the GIL.
//
// The work goes in chunks. Writing: with the GIL, a chunk of a sequence's ints is read
// into an int64 array (a buffer's integers are read without it); without the GIL, the
// library writes the chunk's labels, each followed by the separator; with the GIL again,
// the labels are taken. For a list of str, they are written packed into a scratch buffer
// (one size byte each) on a helper thread while this thread makes the previous chunk's
// strs, each a compact ASCII str made with PyUnicode_New and filled with a few moves
// (making the strs costs more than writing their labels, which so cost no time). For
// one bytes (or bytearray), they are written in place: the object is sized for every
// label at the first one's width (timecode labels have one), so each chunk's place is
// known and the chunks are shared by this thread and a helper (ShareChunks, TwoThreads.h),
// which write them, and fault in the fresh object's pages, at once; a sequence's items
// are read with the GIL on this thread meanwhile. From a label of another width on, the
// rest is written on this thread, the object grown as they come and cut to size at the
// end. Reading goes the other way: with the GIL, the chunk's texts are located (an ASCII
// str is read in place, other text through its UTF-8 form); without it, the library
// reads them straight into the array.array('q') that is returned. A buffer of records is read without the GIL in one
// pass, into an array sized from the first record (exact for records of one width).
//
// Nothing is copied whole: a list or tuple is read in place, item by item, and no int64
// or label copy of all the values is made. While the GIL is released another thread may
// change a list, so each chunk holds a reference to every text it reads, and a list is
// checked for its size before each item is taken. A buffer stays exported for the whole
// call, so its owner cannot resize it meanwhile; so does a caller's bytearray while labels
// are written into it.
//
// A value is refused as the single-value calls refuse it, with its index in the exception:
// a frame whose ticks leave 64 bits, or a number beyond 64 bits, is TimecodeError
// TOO_LARGE (position None, text the number); a text the format does not read is the
// TimecodeError TimecodeFormat.read raises; an item of the wrong type is TypeError.

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/TimeText.h>

#include "BytesOutput.h"
#include "NativeIntegers.h"
#include "Support.h"
#include "TwoThreads.h"

namespace vemtari::python {

namespace {

constexpr std::size_t kChunk = 65536;

std::string IndexPrefix(std::size_t inIndex) { return "index " + std::to_string(inIndex) + ": "; }

// TimecodeError TOO_LARGE for the value at inIndex, whose decimal text is inText.
[[noreturn]] void RaiseTooLarge(const char* inWhat, const py::str& inText, std::size_t inIndex) {
    py::handle type(Objects().mTimecodeError);
    const std::string reason = TimecodeErrorText(TimecodeError::kTooLarge);
    const std::string text = inText.cast<std::string>();
    py::object error = type(IndexPrefix(inIndex) + inWhat + " " + text + ": " + reason);
    error.attr("reason") = ReasonObject(static_cast<int>(TimecodeError::kTooLarge));
    error.attr("position") = py::none();
    error.attr("text") = inText;
    error.attr("index") = py::int_(inIndex);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

[[noreturn]] void RaiseItemType(const char* inExpected, PyObject* inItem, std::size_t inIndex) {
    throw py::type_error(IndexPrefix(inIndex) + inExpected + ", not " + Py_TYPE(inItem)->tp_name);
}

// A list that another thread shortened while the GIL was released.
[[noreturn]] void RaiseResized() { throw py::value_error("the list changed size during the call"); }

// A buffer's integers converted to int64 one by one, whatever their C type.
class IntegerBuffer {
public:
    explicit IntegerBuffer(const py::handle& inObject) {
        if (PyObject_GetBuffer(inObject.ptr(), &mView, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) RaiseBufferRefused();
        mFormat = NativeIntegerFormat(
            mView, "a buffer of frame numbers holds integers (array.array('q'), memoryview.cast('q'), ...)",
            "a buffer of frame numbers holds native-sized integers");
        mHeld = true;
        mCount = static_cast<std::size_t>(mView.len / mView.itemsize);
    }
    ~IntegerBuffer() {
        if (mHeld) PyBuffer_Release(&mView);
    }
    IntegerBuffer(const IntegerBuffer&) = delete;
    IntegerBuffer& operator=(const IntegerBuffer&) = delete;

    std::size_t Size() const noexcept { return mCount; }

    // Values [inBegin, inBegin + inCount) into outValues, up to the first that int64 cannot
    // hold (an unsigned value past 2^63 - 1); returns how many were read. No Python calls
    // (GIL not needed).
    std::size_t Read(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const noexcept {
        return WithNativeInteger(mFormat, [&]<typename T>(std::type_identity<T>) noexcept {
            return Copy<T>(inBegin, inCount, outValues);
        });
    }

    // The decimal text of value inIndex, exactly as the buffer holds it.
    py::str Text(std::size_t inIndex) const {
        return WithNativeInteger(mFormat, [&]<typename T>(std::type_identity<T>) {
            return py::str(std::to_string(Load<T>(static_cast<const unsigned char*>(mView.buf) + inIndex * sizeof(T))));
        });
    }

private:
    template <typename T>
    static T Load(const unsigned char* inAt) noexcept {
        T value;
        std::memcpy(&value, inAt, sizeof(T));
        return value;
    }

    // The constructor checked that the items are T's size.
    template <typename T>
    std::size_t Copy(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const noexcept {
        const auto* base = static_cast<const unsigned char*>(mView.buf) + inBegin * sizeof(T);
        for (std::size_t i = 0; i < inCount; ++i) {
            const T value = Load<T>(base + i * sizeof(T));
            if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
                if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) return i;
            }
            outValues[i] = static_cast<std::int64_t>(value);
        }
        return inCount;
    }

    Py_buffer mView{};
    bool mHeld = false;
    char mFormat = 'q';
    std::size_t mCount = 0;
};

// The integers of a buffer, or of a sequence read in place (a list or tuple as it is,
// another iterable as a list of its items), a chunk at a time.
class Integers {
public:
    // inTicks: the values are ticks, else frame numbers (for the messages).
    Integers(const py::handle& inValues, bool inTicks)
        : mWhat(inTicks ? "ticks are ints" : "frames are ints"), mNoun(inTicks ? "ticks" : "frame") {
        if (PyObject_CheckBuffer(inValues.ptr())) {
            mBuffer = std::make_unique<IntegerBuffer>(inValues);
            mCount = mBuffer->Size();
            return;
        }
        if (PyUnicode_Check(inValues.ptr())) throw py::type_error(std::string(mWhat) + ", not one str");
        mSequence = py::reinterpret_steal<py::object>(PySequence_Fast(inValues.ptr(), "expected a sequence of ints"));
        if (!mSequence) throw py::error_already_set();
        mCount = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(mSequence.ptr()));
    }

    std::size_t Size() const noexcept { return mCount; }
    bool IsBuffer() const noexcept { return mBuffer != nullptr; }
    const char* Noun() const noexcept { return mNoun; }

    // A sequence's values [inBegin, inBegin + inCount) into outValues, raising for an item
    // that is no int (TypeError) or beyond 64 bits (TimecodeError). REQUIRES: the GIL.
    void ReadItems(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const {
        PyObject* sequence = mSequence.ptr();
        for (std::size_t i = 0; i < inCount; ++i) {
            // A list may have been shortened, even by an item's __index__ below.
            if (inBegin + i >= static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence))) RaiseResized();
            PyObject* item = PySequence_Fast_GET_ITEM(sequence, static_cast<Py_ssize_t>(inBegin + i));
            int overflow = 0;
            if (PyLong_CheckExact(item)) {
                outValues[i] = PyLong_AsLongLongAndOverflow(item, &overflow);
            } else {
                if (!PyIndex_Check(item)) RaiseItemType(mWhat, item, inBegin + i);
                const py::object held = py::reinterpret_borrow<py::object>(item);
                const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(item));
                if (!index) throw py::error_already_set();
                outValues[i] = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
                if (overflow != 0) RaiseTooLarge(mNoun, py::str(index), inBegin + i);
            }
            if (overflow != 0) RaiseTooLarge(mNoun, py::str(item), inBegin + i);
            if (outValues[i] == -1 && PyErr_Occurred()) throw py::error_already_set();
        }
    }

    // A buffer's values, up to the first int64 cannot hold; how many were read. Needs no GIL.
    std::size_t ReadBuffer(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const noexcept {
        return mBuffer->Read(inBegin, inCount, outValues);
    }

    // The first value, where reading it runs no Python code (a buffer's, or an int
    // item's) and it is an int64; false otherwise. REQUIRES: the GIL.
    bool PeekFirst(std::int64_t& outValue) const noexcept {
        if (mCount == 0) return false;
        if (mBuffer) return mBuffer->Read(0, 1, &outValue) == 1;
        PyObject* item = PySequence_Fast_GET_ITEM(mSequence.ptr(), 0);
        if (!PyLong_CheckExact(item)) return false;
        int overflow = 0;
        outValue = PyLong_AsLongLongAndOverflow(item, &overflow);
        return overflow == 0;
    }

    // The decimal text of a buffer's value. REQUIRES: the GIL.
    py::str BufferText(std::size_t inIndex) const { return mBuffer->Text(inIndex); }

private:
    const char* mWhat;
    const char* mNoun;
    std::unique_ptr<IntegerBuffer> mBuffer;
    py::object mSequence;
    std::size_t mCount = 0;
};

// How writing a run of labels ended.
struct LabelRun {
    std::size_t mWritten = 0;                      // labels written: all of them unless one stopped the run
    TimecodeError mFailed = TimecodeError::kNone;  // why the value after them was refused, if it was
    bool mOtherWidth = false;                      // ... or that its label has another width than asked
    char* mEnd = nullptr;                          // past the last separator written
};

// Writes the labels of inValues[0, inN) from outText on, each followed by inSeparator, and
// the size of each into outSizes (unless null). inWidth 0: a label takes what it needs,
// kTimecodeTextCapacity bytes at most; otherwise every label is to be inWidth bytes, the
// run takes inN x (inWidth + separator) bytes and the run stops at a label of another
// width, of which nothing is written past those bytes. A value whose frame starts beyond
// 64-bit ticks is refused with kTooLarge. No Python calls: the GIL is not needed.
LabelRun WriteLabels(const TimecodeFormat& inFormat, std::uint32_t inFlags, bool inTicks, std::string_view inSeparator,
                     const std::int64_t* inValues, std::size_t inN, std::size_t inWidth, char* outText,
                     std::uint8_t* outSizes) noexcept {
    const FrameRate rate = inFormat.GetFrameRate();
    const char* const end = outText + inN * (inWidth + inSeparator.size());
    LabelRun run;
    char* out = outText;
    for (; run.mWritten < inN; ++run.mWritten) {
        const std::int64_t value = inValues[run.mWritten];
        TickTime time = TickTime::TicksToTime(value);
        if (!inTicks && !FrameStart(value, rate, time)) {
            run.mFailed = TimecodeError::kTooLarge;
            break;
        }
        const std::size_t room =
            inWidth == 0 ? kTimecodeTextCapacity : static_cast<std::size_t>(end - out) - inSeparator.size();
        const TimecodeWriteResult label = WriteTimecode(time, inFormat, inFlags, out, room);
        if (inWidth != 0 && (label.mError == TimecodeError::kBufferTooSmall || (label && label.mSize != inWidth))) {
            run.mOtherWidth = true;
            break;
        }
        if (!label) {
            run.mFailed = label.mError;
            break;
        }
        if (outSizes) outSizes[run.mWritten] = static_cast<std::uint8_t>(label.mSize);
        out += label.mSize;
        if (inSeparator.size() == 1) {
            *out++ = inSeparator[0];
        } else {
            std::memcpy(out, inSeparator.data(), inSeparator.size());
            out += inSeparator.size();
        }
    }
    run.mEnd = out;
    return run;
}

// The refusal of value inIndex, as WriteLabels or a buffer's reading ended: a value
// refused (inFailed), else a buffer's value beyond int64 (inFailed kNone). REQUIRES: the GIL.
[[noreturn]] void RaiseLabelRefusal(const Integers& inValues, TimecodeError inFailed, std::int64_t inValue,
                                    std::size_t inIndex) {
    if (inFailed == TimecodeError::kTooLarge) RaiseTooLarge(inValues.Noun(), py::str(std::to_string(inValue)), inIndex);
    if (inFailed != TimecodeError::kNone) throw py::value_error(IndexPrefix(inIndex) + TimecodeErrorText(inFailed));
    RaiseTooLarge(inValues.Noun(), inValues.BufferText(inIndex), inIndex);
}

// Writes the label of each value of inValues from index inFrom on, a chunk at a time,
// each followed by the target's separator, where ioTarget.Reserve(begin, n) says (room
// for n labels of kTimecodeTextCapacity bytes and their separators); ioTarget.Commit(begin,
// n, text, end, sizes) then takes them, with the size of each label. Both are called with
// the GIL held. A target with kMakesObjects takes a chunk's labels while a Helper writes
// the next, and so gives room for two chunks at once.
template <typename Target>
void WriteChunks(const TimecodeFormat& inFormat, const Integers& inValues, std::uint32_t inFlags, bool inTicks,
                 Target& ioTarget, std::size_t inFrom = 0) {
    // A chunk's values and labels, and how its writing ended.
    struct Slot {
        std::vector<std::int64_t> mValues;
        std::vector<std::uint8_t> mSizes;
        char* mOut = nullptr;
        std::size_t mValid = 0;  // values read: n unless a buffer's value is beyond int64
        LabelRun mRun;
    };
    const std::size_t count = inValues.Size() - inFrom;
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    const std::string_view separator = ioTarget.Separator();
    Slot slots[2];
    for (Slot& slot : slots) {
        slot.mValues.resize(std::min(count, kChunk));
        slot.mSizes.resize(slot.mValues.size());
    }
    const auto begin = [&](std::size_t inChunk) { return inFrom + inChunk * kChunk; };
    const auto size = [&](std::size_t inChunk) { return std::min(kChunk, count - inChunk * kChunk); };
    // With the GIL: a sequence's values, and the room.
    const auto prepare = [&](std::size_t inChunk) {
        Slot& slot = slots[inChunk % 2];
        if (!inValues.IsBuffer()) inValues.ReadItems(begin(inChunk), size(inChunk), slot.mValues.data());
        slot.mOut = ioTarget.Reserve(begin(inChunk), size(inChunk));
    };
    // Without the GIL: the labels.
    const auto write = [&](std::size_t inChunk) noexcept {
        Slot& slot = slots[inChunk % 2];
        const std::size_t n = size(inChunk);
        // A buffer's value beyond int64 ends the chunk early, refused below.
        slot.mValid = inValues.IsBuffer() ? inValues.ReadBuffer(begin(inChunk), n, slot.mValues.data()) : n;
        slot.mRun = WriteLabels(inFormat, inFlags, inTicks, separator, slot.mValues.data(), slot.mValid, 0, slot.mOut,
                                slot.mSizes.data());
    };
    // With the GIL: the first refusal, else the labels to the target.
    const auto check = [&](std::size_t inChunk) {
        const Slot& slot = slots[inChunk % 2];
        const std::size_t written = slot.mRun.mWritten;
        if (written < size(inChunk))
            RaiseLabelRefusal(inValues, slot.mRun.mFailed, written < slot.mValid ? slot.mValues[written] : 0,
                              begin(inChunk) + written);
    };
    const auto take = [&](std::size_t inChunk) {
        const Slot& slot = slots[inChunk % 2];
        ioTarget.Commit(begin(inChunk), size(inChunk), slot.mOut, slot.mRun.mEnd, slot.mSizes.data());
    };

    const auto serially = [&] {
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            prepare(chunk);
            {
                py::gil_scoped_release released;
                write(chunk);
            }
            check(chunk);
            take(chunk);
        }
    };
    // Python objects are made while a helper writes the next chunk's labels; one bytes
    // takes the labels in place, where a helper would only add the cost of handing over.
    if (chunks < 2 || !Target::kMakesObjects) return serially();
    std::unique_ptr<Helper> helper;
    try {
        helper = std::make_unique<Helper>(write);
    } catch (const std::system_error&) {
        return serially();  // no thread to be had: the same work on this one
    }
    prepare(0);
    helper->Start(0);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        helper->Wait();
        check(chunk);
        if (chunk + 1 < chunks) {
            prepare(chunk + 1);
            helper->Start(chunk + 1);
        }
        take(chunk);  // meanwhile the helper writes the next chunk
    }
}

// Copies a label: a few fixed-size moves, which are faster for a dozen bytes than the
// string instructions a compiler may choose for memcpy of an unknown size.
inline void CopyShort(void* outTo, const char* inFrom, std::size_t inSize) noexcept {
    auto* to = static_cast<unsigned char*>(outTo);
    if (inSize >= 8) {
        std::size_t at = 0;
        for (; at + 8 <= inSize; at += 8) std::memcpy(to + at, inFrom + at, 8);
        if (at < inSize) std::memcpy(to + inSize - 8, inFrom + inSize - 8, 8);
    } else if (inSize >= 4) {
        std::memcpy(to, inFrom, 4);
        std::memcpy(to + inSize - 4, inFrom + inSize - 4, 4);
    } else {
        for (std::size_t i = 0; i < inSize; ++i) to[i] = static_cast<unsigned char>(inFrom[i]);
    }
}

// The labels as a list of str, each made from a chunk's scratch text.
class LabelList {
public:
    static constexpr bool kMakesObjects = true;

    explicit LabelList(std::size_t inCount) : mList(inCount) {
        for (std::vector<char>& text : mText) text.resize(std::min(inCount, kChunk) * kTimecodeTextCapacity);
    }

    std::string_view Separator() const noexcept { return {}; }
    char* Reserve(std::size_t inBegin, std::size_t) noexcept { return mText[(inBegin / kChunk) % 2].data(); }
    void Commit(std::size_t inBegin, std::size_t inN, const char* inText, const char*, const std::uint8_t* inSizes) {
        const char* in = inText;
        for (std::size_t i = 0; i < inN; ++i) {
            PyObject* label = PyUnicode_New(inSizes[i], 127);
            if (!label) throw py::error_already_set();
            CopyShort(PyUnicode_1BYTE_DATA(label), in, inSizes[i]);
            in += inSizes[i];
            PyList_SET_ITEM(mList.ptr(), static_cast<Py_ssize_t>(inBegin + i), label);
        }
    }
    py::list Finish() { return std::move(mList); }

private:
    py::list mList;
    std::vector<char> mText[2];
};

// The labels in one bytes, or in a caller's bytearray, each followed by the separator:
// written in place, the object grown as they come and cut to size at the end. A
// bytearray stays exported while the labels are written without the GIL, so that no
// other thread can resize it meanwhile.
class LabelBytes {
public:
    LabelBytes(const py::object& inOut, std::string_view inSeparator, std::size_t inCount)
        : mOutput(inOut), mSeparator(inSeparator), mCount(inCount) {}

    static constexpr bool kMakesObjects = false;

    std::string_view Separator() const noexcept { return mSeparator; }

    char* Reserve(std::size_t inDone, std::size_t inN) {
        const std::size_t most = inN * (kTimecodeTextCapacity + mSeparator.size());
        return mOutput.Room(mSize, most, inDone, mCount - inDone) + mSize;
    }
    void Commit(std::size_t, std::size_t, const char*, const char* inEnd, const std::uint8_t*) noexcept {
        mSize = static_cast<std::size_t>(inEnd - mOutput.Data());
    }
    // The object made exactly inSize bytes, for labels written in place; its bytes.
    char* Presize(std::size_t inSize) { return mOutput.Presize(inSize); }
    // The first inSize bytes hold the labels written so far.
    void Keep(std::size_t inSize) noexcept { mSize = inSize; }
    py::object Finish() { return mOutput.Finish(mSize); }

private:
    BytesOutput mOutput;
    std::string_view mSeparator;
    std::size_t mCount;
    std::size_t mSize = 0;
};

// A new array.array('q') of inCount zeros, and its items to write while it is held.
class FrameArray {
public:
    explicit FrameArray(std::size_t inCount) : mSize(inCount) {
        const py::object array = py::module_::import("array").attr("array");
        mArray = array("q", py::make_tuple(0)) * py::int_(inCount);
        Export();
    }
    ~FrameArray() { PyBuffer_Release(&mView); }
    FrameArray(const FrameArray&) = delete;
    FrameArray& operator=(const FrameArray&) = delete;

    std::size_t Size() const noexcept { return mSize; }
    std::int64_t* Items() const noexcept { return static_cast<std::int64_t*>(mView.buf); }

    // Cuts the array to inSize items, or adds zeros up to it; the items move.
    void Resize(std::size_t inSize) {
        if (inSize == mSize) return;
        PyBuffer_Release(&mView);
        if (inSize < mSize) {
            mArray.attr("__delitem__")(py::slice(static_cast<py::ssize_t>(inSize), static_cast<py::ssize_t>(mSize), 1));
        } else {
            mArray.attr("frombytes")(py::bytes(std::string((inSize - mSize) * sizeof(std::int64_t), '\0')));
        }
        mSize = inSize;
        Export();
    }

    py::object Release() {
        PyBuffer_Release(&mView);
        mView = Py_buffer{};
        return std::move(mArray);
    }

private:
    void Export() {
        if (PyObject_GetBuffer(mArray.ptr(), &mView, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
            mView = Py_buffer{};
            throw py::error_already_set();
        }
    }

    py::object mArray;
    Py_buffer mView{};
    std::size_t mSize;
};

// The records of a byte buffer: pieces between separators, the last one kept only when
// not empty (a separator may end every record, or only separate them); with the
// separator "\n", a "\r" that ends a record is dropped.
class Records {
public:
    Records(std::string_view inAll, std::string_view inSeparator)
        : mAll(inAll), mSeparator(inSeparator), mDropCR(inSeparator == "\n") {}

    // The next record from ioStart on, moving ioStart past it; false at the end.
    bool Next(std::size_t& ioStart, std::string_view& outRecord) const noexcept {
        if (ioStart >= mAll.size()) return false;
        std::size_t end = End(ioStart);
        const std::size_t next = end == mAll.size() ? end : end + mSeparator.size();
        outRecord = mAll.substr(ioStart, end - ioStart);
        if (mDropCR && !outRecord.empty() && outRecord.back() == '\r') outRecord.remove_suffix(1);
        ioStart = next;
        return true;
    }

    // The bytes of the first record with its separator (0 for none).
    std::size_t FirstSpan() const noexcept {
        const std::size_t end = End(0);
        return end == mAll.size() ? end : end + mSeparator.size();
    }

private:
    // Where the separator after inStart begins, or the size.
    std::size_t End(std::size_t inStart) const noexcept {
        if (mSeparator.size() == 1) {
            // Records are short: a plain scan beats a call to memchr for each.
            std::size_t end = inStart;
            while (end < mAll.size() && mAll[end] != mSeparator[0]) ++end;
            return end;
        }
        const std::size_t end = mAll.find(mSeparator, inStart);
        return end == std::string_view::npos ? mAll.size() : end;
    }

    std::string_view mAll;
    std::string_view mSeparator;
    bool mDropCR;
};

// The record's text as a str: its UTF-8 when it is that, else a character a byte
// (Latin-1); the position of a refusal counts those characters.
[[noreturn]] void RaiseRecordError(const TimecodeReadResult& inResult, std::string_view inRecord, std::size_t inIndex) {
    PyObject* text = PyUnicode_DecodeUTF8(inRecord.data(), static_cast<Py_ssize_t>(inRecord.size()), "strict");
    std::size_t position = inResult.mPosition;
    if (text) {
        position = CharacterIndex(inRecord, inResult.mPosition);
    } else {
        PyErr_Clear();
        text = PyUnicode_DecodeLatin1(inRecord.data(), static_cast<Py_ssize_t>(inRecord.size()), nullptr);
        if (!text) throw py::error_already_set();
    }
    RaiseTimecodeError(static_cast<int>(inResult.mError), TimecodeErrorText(inResult.mError), position + 1,
                       py::reinterpret_steal<py::str>(text), static_cast<std::int64_t>(inIndex));
}

py::object ReadBuffer(const TimecodeFormat& inFormat, const py::handle& inTexts, TimecodeReading inReading,
                      bool inTicks, std::string_view inSeparator) {
    Py_buffer view;
    if (PyObject_GetBuffer(inTexts.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) RaiseBufferRefused();
    const std::unique_ptr<Py_buffer, void (*)(Py_buffer*)> held(&view, PyBuffer_Release);
    const std::string_view all(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
    const Records records(all, inSeparator);
    // Room for as many records as the first one's size gives: exactly enough when the
    // records have one width, as timecode labels have; grown when they fall short.
    const std::size_t first = records.FirstSpan();
    FrameArray array(first == 0 ? 0 : (all.size() + first - 1) / first);
    std::size_t count = 0;
    std::size_t start = 0;
    bool refused = false;
    TimecodeReadResult failed{};
    std::string_view failedRecord;
    for (;;) {
        std::int64_t* values = array.Items();
        const std::size_t room = array.Size();
        {
            py::gil_scoped_release released;
            std::string_view record;
            while (count < room && records.Next(start, record)) {
                const TimecodeReadResult r = ReadTimecode(record, inFormat, inReading);
                if (!r) {
                    refused = true;
                    failed = r;
                    failedRecord = record;
                    break;
                }
                values[count++] = inTicks ? r.mTime.GetTicks() : r.mFrame;
            }
        }
        if (refused) RaiseRecordError(failed, failedRecord, count);
        if (start >= all.size()) break;
        // Room for the rest at the bytes a record so far.
        const std::size_t perRecord = std::max<std::size_t>(start / count, 1);
        array.Resize(count + (all.size() - start + perRecord - 1) / perRecord);
    }
    array.Resize(count);
    return array.Release();
}

py::object ReadSequence(const TimecodeFormat& inFormat, const py::handle& inTexts, TimecodeReading inReading,
                        bool inTicks) {
    const py::object fast =
        py::reinterpret_steal<py::object>(PySequence_Fast(inTexts.ptr(), "expected a sequence of str"));
    if (!fast) throw py::error_already_set();
    const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(fast.ptr()));
    FrameArray array(count);
    std::int64_t* values = array.Items();
    std::vector<std::string_view> texts(std::min(count, kChunk));
    std::vector<py::object> held(texts.size());  // each str of the chunk, alive without the GIL
    std::vector<py::object> encoded;             // the bytes of a chunk's texts that have no UTF-8 form
    for (std::size_t begin = 0; begin < count; begin += kChunk) {
        const std::size_t n = std::min(kChunk, count - begin);
        encoded.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (begin + i >= static_cast<std::size_t>(PySequence_Fast_GET_SIZE(fast.ptr()))) RaiseResized();
            PyObject* item = PySequence_Fast_GET_ITEM(fast.ptr(), static_cast<Py_ssize_t>(begin + i));
            if (!PyUnicode_Check(item)) RaiseItemType("texts are str (or one bytes buffer)", item, begin + i);
            held[i] = py::reinterpret_borrow<py::object>(item);
            if (PyUnicode_IS_ASCII(item)) {
                texts[i] = {static_cast<const char*>(PyUnicode_DATA(item)),
                            static_cast<std::size_t>(PyUnicode_GET_LENGTH(item))};
                continue;
            }
            Py_ssize_t size = 0;
            const char* bytes = PyUnicode_AsUTF8AndSize(item, &size);
            if (!bytes) {
                // Text with a lone surrogate has no UTF-8 form: its bytes with the surrogates
                // encoded as they stand, which the reader refuses where they are.
                PyErr_Clear();
                encoded.push_back(
                    py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(item, "utf-8", "surrogatepass")));
                if (!encoded.back()) throw py::error_already_set();
                bytes = PyBytes_AS_STRING(encoded.back().ptr());
                size = PyBytes_GET_SIZE(encoded.back().ptr());
            }
            texts[i] = {bytes, static_cast<std::size_t>(size)};
        }
        std::size_t failedAt = n;
        TimecodeReadResult failed{};
        {
            py::gil_scoped_release released;
            for (std::size_t i = 0; i < n; ++i) {
                const TimecodeReadResult r = ReadTimecode(texts[i], inFormat, inReading);
                if (!r) {
                    failedAt = i;
                    failed = r;
                    break;
                }
                values[begin + i] = inTicks ? r.mTime.GetTicks() : r.mFrame;
            }
        }
        if (failedAt < n) {
            RaiseReadError(failed, py::reinterpret_borrow<py::str>(held[failedAt]), texts[failedAt],
                           static_cast<std::int64_t>(begin + failedAt));
        }
    }
    return array.Release();
}

py::list FormatMany(const TimecodeFormat& inFormat, const py::handle& inValues, std::uint32_t inFlags, bool inTicks) {
    const Integers values(inValues, inTicks);
    LabelList labels(values.Size());
    WriteChunks(inFormat, values, inFlags, inTicks, labels);
    return labels.Finish();
}

// Writes the labels into ioTarget in place at the width of the first one, so that each
// chunk's place is known and the chunks are shared by two threads (ShareChunks): a
// sequence's items are read with the GIL on this thread while labels are written without
// it on both. Returns how many labels it wrote, all of them unless one has another width
// (the labels before it are kept: the caller writes the rest as they come); 0 when the
// first value cannot be looked at without running Python code. Refusals are those of
// WriteChunks.
std::size_t WriteOneWidth(const TimecodeFormat& inFormat, const Integers& inValues, std::uint32_t inFlags, bool inTicks,
                          LabelBytes& ioTarget) {
    const std::size_t count = inValues.Size();
    const std::string_view separator = ioTarget.Separator();
    std::int64_t first = 0;
    if (!inValues.PeekFirst(first)) return 0;
    char label[kTimecodeTextCapacity];
    const LabelRun probe = WriteLabels(inFormat, inFlags, inTicks, {}, &first, 1, 0, label, nullptr);
    if (probe.mWritten != 1 || probe.mEnd == label) return 0;  // refused where it stands
    const std::size_t stride = static_cast<std::size_t>(probe.mEnd - label) + separator.size();
    if (count > static_cast<std::size_t>(PY_SSIZE_T_MAX) / stride) return 0;
    char* const text = ioTarget.Presize(count * stride);

    // A chunk's values, and how its writing ended.
    struct Chunk {
        std::size_t mValid = 0;  // values read: n unless a buffer's value is beyond int64
        LabelRun mRun;
        std::int64_t mStopped = 0;  // the value the run stopped at
    };
    std::vector<std::int64_t> values[kShareSlots];
    for (std::vector<std::int64_t>& slot : values) slot.resize(std::min(count, kChunk));
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    std::vector<Chunk> done(chunks);
    const auto size = [&](std::size_t inChunk) { return std::min(kChunk, count - inChunk * kChunk); };
    std::size_t written = 0;
    bool otherWidth = false;
    // With the GIL: a sequence's values.
    const auto prepare = [&](std::size_t inChunk, std::size_t inSlot) {
        inValues.ReadItems(inChunk * kChunk, size(inChunk), values[inSlot].data());
    };
    // Without the GIL: the labels, in their place.
    const auto work = [&](std::size_t inChunk, std::size_t inSlot) noexcept {
        Chunk& chunk = done[inChunk];
        const std::size_t n = size(inChunk);
        std::int64_t* slot = values[inSlot].data();
        chunk.mValid = inValues.IsBuffer() ? inValues.ReadBuffer(inChunk * kChunk, n, slot) : n;
        chunk.mRun = WriteLabels(inFormat, inFlags, inTicks, separator, slot, chunk.mValid, stride - separator.size(),
                                 text + inChunk * kChunk * stride, nullptr);
        if (chunk.mRun.mWritten < chunk.mValid) chunk.mStopped = slot[chunk.mRun.mWritten];
        return chunk.mRun.mWritten == n;
    };
    // With the GIL, in order: the first refusal, or the first label of another width.
    const auto check = [&](std::size_t inChunk) {
        if (otherWidth) return;  // the rest is written as it comes, and refused there
        const Chunk& chunk = done[inChunk];
        written = inChunk * kChunk + chunk.mRun.mWritten;
        if (chunk.mRun.mOtherWidth) {
            otherWidth = true;
            return;
        }
        if (chunk.mRun.mWritten < size(inChunk))
            RaiseLabelRefusal(inValues, chunk.mRun.mFailed, chunk.mStopped, written);
    };
    if (inValues.IsBuffer()) {
        ShareChunks(chunks, work, check);
    } else {
        try {
            ShareChunks(chunks, prepare, work, check);
        } catch (...) {
            // An item refused while the chunks were read, after a label of another width:
            // the items between are read again as they come, and the first refused raises.
            if (!otherWidth) throw;
        }
    }
    ioTarget.Keep(written * stride);
    return written;
}

py::object WriteMany(const TimecodeFormat& inFormat, const py::handle& inValues, const py::object& inOut,
                     std::uint32_t inFlags, const py::bytes& inSeparator, bool inTicks) {
    const Integers values(inValues, inTicks);
    LabelBytes labels(inOut, inSeparator, values.Size());
    const std::size_t written = WriteOneWidth(inFormat, values, inFlags, inTicks, labels);
    if (written < values.Size()) WriteChunks(inFormat, values, inFlags, inTicks, labels, written);
    return labels.Finish();
}

py::object ReadMany(const TimecodeFormat& inFormat, const py::handle& inTexts, bool inLenient, bool inTicks,
                    const py::bytes& inSeparator) {
    const TimecodeReading reading = inLenient ? TimecodeReading::kLenient : TimecodeReading::kStrict;
    if (PyUnicode_Check(inTexts.ptr()))
        throw py::type_error("texts are a sequence of str or one bytes buffer of lines, not one str");
    if (PyObject_CheckBuffer(inTexts.ptr())) {
        const std::string_view separator = inSeparator;
        if (separator.empty()) throw py::value_error("the separator of a buffer's records is not empty");
        return ReadBuffer(inFormat, inTexts, reading, inTicks, separator);
    }
    return ReadSequence(inFormat, inTexts, reading, inTicks);
}

}  // namespace

void BindBulk(py::module_& ioModule) {
    auto format = py::reinterpret_borrow<py::class_<TimecodeFormat>>(ioModule.attr("TimecodeFormat"));
    format
        .def(
            "format_frames",
            [](const TimecodeFormat& f, const py::object& inFrames, std::uint32_t inFlags) {
                RequireRate(f);
                return FormatMany(f, inFrames, inFlags, false);
            },
            py::arg("frames"), py::arg("flags") = 0u, Guard(),
            R"(The label of each frame number (counted in the format's rate), as a list of str:
what format gives for each frame's start.

frames is a list or tuple of ints (read in place), any other iterable of ints, or a
buffer of integers (array.array, memoryview, numpy arrays); the library's work runs
without the GIL. A frame whose start leaves 64-bit ticks (about 420 days) or a number
beyond 64 bits raises TimecodeError with reason TOO_LARGE and the value's index; an item
that is no int raises TypeError.

>>> vemtari.TimecodeFormat.find("25").format_frames(array.array("q", [0, 25, 90000]))
['00:00:00:00', '00:00:01:00', '01:00:00:00'])")
        .def(
            "format_ticks",
            [](const TimecodeFormat& f, const py::object& inTicks, std::uint32_t inFlags) {
                RequireRate(f);
                return FormatMany(f, inTicks, inFlags, true);
            },
            py::arg("ticks"), py::arg("flags") = 0u, Guard(), "format_frames for times given in ticks.")
        .def(
            "write_frames",
            [](const TimecodeFormat& f, const py::object& inFrames, std::uint32_t inFlags, const py::bytes& inSeparator,
               const py::object& inOut) {
                RequireRate(f);
                return WriteMany(f, inFrames, inOut, inFlags, inSeparator, false);
            },
            py::arg("frames"), py::arg("flags") = 0u, py::kw_only(), py::arg("separator") = py::bytes("\n"),
            py::arg("out") = py::none(), Guard(),
            R"(The labels of format_frames in one bytes, each (ASCII) followed by separator; with out,
a bytearray, its contents are replaced by them instead and out is returned.

A wrapping timecode format writes every label at one width (unless flags ask for
NO_LEADING_ZEROS or SHOW_SIGN), so label i starts at byte i * (width + len(separator)).
read_frames reads the records back. Refusals are those of format_frames.

>>> vemtari.TimecodeFormat.find("25").write_frames([0, 25, 90000])
b'00:00:00:00\n00:00:01:00\n01:00:00:00\n')")
        .def(
            "write_ticks",
            [](const TimecodeFormat& f, const py::object& inTicks, std::uint32_t inFlags, const py::bytes& inSeparator,
               const py::object& inOut) {
                RequireRate(f);
                return WriteMany(f, inTicks, inOut, inFlags, inSeparator, true);
            },
            py::arg("ticks"), py::arg("flags") = 0u, py::kw_only(), py::arg("separator") = py::bytes("\n"),
            py::arg("out") = py::none(), Guard(), "write_frames for times given in ticks.")
        .def(
            "read_frames",
            [](const TimecodeFormat& f, const py::object& inTexts, bool inLenient, const py::bytes& inSeparator) {
                RequireRate(f);
                return ReadMany(f, inTexts, inLenient, false, inSeparator);
            },
            py::arg("texts"), py::kw_only(), py::arg("lenient") = false, py::arg("separator") = py::bytes("\n"),
            Guard(),
            R"(The frame number of each text, as an array.array('q'): what read gives for each.

texts is a list or tuple of str (read in place), another iterable of str, or one byte
buffer (bytes, bytearray, memoryview, mmap) of records, each ended (or separated) by
separator; with b"\n", a "\r" that ends a record is dropped, so "\r\n" lines read too.
The library's work runs without the GIL. The first text refused raises TimecodeError
with its index; a record's text is its UTF-8, or a character a byte (Latin-1) when it is
no UTF-8, and the position counts its characters.

>>> fmt = vemtari.TimecodeFormat.find("25")
>>> fmt.read_frames(fmt.write_frames([0, 25, 90000]))
array('q', [0, 25, 90000]))")
        .def(
            "read_ticks",
            [](const TimecodeFormat& f, const py::object& inTexts, bool inLenient, const py::bytes& inSeparator) {
                RequireRate(f);
                return ReadMany(f, inTexts, inLenient, true, inSeparator);
            },
            py::arg("texts"), py::kw_only(), py::arg("lenient") = false, py::arg("separator") = py::bytes("\n"),
            Guard(), "read_frames giving times in ticks.");
}

}  // namespace vemtari::python
