// Bulk timecode calls: many values written or read in one call, the library's work done
// without the GIL.
//
// Writing ten million labels is bound by making ten million Python str objects, so the
// work goes in chunks: without the GIL, the library writes a chunk of labels packed into
// one scratch buffer (ASCII, no terminators, one size byte each); with the GIL, each
// label becomes a compact ASCII str made with PyUnicode_New and filled by one memcpy, with
// no intermediate std::string or UTF-8 decoding. Reading goes the other way: with the
// GIL, the chunk's texts are located (an ASCII str is read in place, other text through
// its cached UTF-8 form); without it, the library reads them into an int64 array.
//
// A sequence is read from a snapshot (a tuple of its items), so another thread changing
// a list while the GIL is released cannot free a text being read. A buffer stays exported
// for the whole call, so its owner cannot resize it meanwhile.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include "Support.h"

namespace vemtari::python {

namespace {

constexpr std::size_t kChunk = 16384;

// A buffer's integers converted to int64 one by one, whatever their C type.
class IntegerBuffer {
public:
    explicit IntegerBuffer(const py::handle& inObject) {
        if (PyObject_GetBuffer(inObject.ptr(), &mView, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) RaiseBufferRefused();
        mHeld = true;
        std::string_view format = mView.format ? mView.format : "B";
        if (!format.empty() &&
            (format[0] == '@' || format[0] == '=' || format[0] == '<' || format[0] == '!' || format[0] == '>')) {
            if (format[0] == '>' || format[0] == '!') Fail("big-endian integers are not read");
            format.remove_prefix(1);
        }
        if (format.size() != 1 || std::string_view("bBhHiIlLqQnN").find(format[0]) == std::string_view::npos)
            Fail("a buffer of frame numbers holds integers (array.array('q'), memoryview.cast('q'), ...)");
        mFormat = format[0];
        if (static_cast<std::size_t>(mView.itemsize) != NativeSize(mFormat))
            Fail("a buffer of frame numbers holds native-sized integers");
        mCount = static_cast<std::size_t>(mView.len / mView.itemsize);
    }
    ~IntegerBuffer() {
        if (mHeld) PyBuffer_Release(&mView);
    }
    IntegerBuffer(const IntegerBuffer&) = delete;
    IntegerBuffer& operator=(const IntegerBuffer&) = delete;

    std::size_t Size() const noexcept { return mCount; }

    // Values [inBegin, inBegin + inCount) into outValues; no Python calls (GIL not needed).
    void Read(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const noexcept {
        switch (mFormat) {
            case 'b': Copy<signed char>(inBegin, inCount, outValues); break;
            case 'B': Copy<unsigned char>(inBegin, inCount, outValues); break;
            case 'h': Copy<short>(inBegin, inCount, outValues); break;
            case 'H': Copy<unsigned short>(inBegin, inCount, outValues); break;
            case 'i': Copy<int>(inBegin, inCount, outValues); break;
            case 'I': Copy<unsigned int>(inBegin, inCount, outValues); break;
            case 'l': Copy<long>(inBegin, inCount, outValues); break;
            case 'L': Copy<unsigned long>(inBegin, inCount, outValues); break;
            case 'q': Copy<long long>(inBegin, inCount, outValues); break;
            case 'Q': Copy<unsigned long long>(inBegin, inCount, outValues); break;
            case 'n': Copy<Py_ssize_t>(inBegin, inCount, outValues); break;
            default: Copy<std::size_t>(inBegin, inCount, outValues); break;
        }
    }

private:
    static std::size_t NativeSize(char inFormat) noexcept {
        switch (inFormat) {
            case 'b':
            case 'B': return sizeof(char);
            case 'h':
            case 'H': return sizeof(short);
            case 'i':
            case 'I': return sizeof(int);
            case 'l':
            case 'L': return sizeof(long);
            case 'q':
            case 'Q': return sizeof(long long);
            default: return sizeof(std::size_t);
        }
    }

    [[noreturn]] void Fail(const char* inMessage) {
        PyBuffer_Release(&mView);
        mHeld = false;
        throw py::type_error(inMessage);
    }

    // The constructor checked that the items are T's size.
    template <typename T>
    void Copy(std::size_t inBegin, std::size_t inCount, std::int64_t* outValues) const noexcept {
        const auto* base = static_cast<const unsigned char*>(mView.buf) + inBegin * sizeof(T);
        for (std::size_t i = 0; i < inCount; ++i) {
            T value;
            std::memcpy(&value, base + i * sizeof(T), sizeof(T));
            // Unsigned values past 2^63 wrap, as the library's tick arithmetic does.
            outValues[i] = static_cast<std::int64_t>(value);
        }
    }

    Py_buffer mView{};
    bool mHeld = false;
    char mFormat = 'q';
    std::size_t mCount = 0;
};

}  // namespace

py::list FormatMany(const TimecodeFormat& inFormat, const py::handle& inValues, std::uint32_t inFlags, bool inTicks) {
    std::vector<std::int64_t> fromSequence;
    std::unique_ptr<IntegerBuffer> buffer;
    std::size_t count = 0;
    if (PyObject_CheckBuffer(inValues.ptr())) {
        buffer = std::make_unique<IntegerBuffer>(inValues);
        count = buffer->Size();
    } else {
        const py::sequence values = py::reinterpret_borrow<py::sequence>(inValues);
        const py::object fast = py::reinterpret_steal<py::object>(PySequence_Fast(values.ptr(), "expected integers"));
        if (!fast) throw py::error_already_set();
        count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(fast.ptr()));
        PyObject** items = PySequence_Fast_ITEMS(fast.ptr());
        fromSequence.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            fromSequence[i] = PyLong_AsLongLong(items[i]);
            if (fromSequence[i] == -1 && PyErr_Occurred()) throw py::error_already_set();
        }
    }

    py::list result(count);
    std::vector<std::int64_t> values(std::min(count, kChunk));
    std::vector<char> text(kChunk * kTimecodeTextCapacity);
    std::vector<std::uint8_t> sizes(kChunk);
    const FrameRate rate = inFormat.GetFrameRate();
    for (std::size_t begin = 0; begin < count; begin += kChunk) {
        const std::size_t n = std::min(kChunk, count - begin);
        {
            py::gil_scoped_release released;
            const std::int64_t* chunk = fromSequence.empty() ? values.data() : fromSequence.data() + begin;
            if (buffer) buffer->Read(begin, n, values.data());
            char* out = text.data();
            for (std::size_t i = 0; i < n; ++i) {
                const TickTime time = inTicks ? TickTime::TicksToTime(chunk[i]) : TickTime(chunk[i], rate);
                const TimecodeWriteResult written = WriteTimecode(time, inFormat, inFlags, out, kTimecodeTextCapacity);
                sizes[i] = static_cast<std::uint8_t>(written.mSize);
                out += written.mSize;
            }
        }
        const char* in = text.data();
        for (std::size_t i = 0; i < n; ++i) {
            PyObject* label = PyUnicode_New(sizes[i], 127);
            if (!label) throw py::error_already_set();
            std::memcpy(PyUnicode_1BYTE_DATA(label), in, sizes[i]);
            in += sizes[i];
            PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(begin + i), label);
        }
    }
    return result;
}

py::object ReadMany(const TimecodeFormat& inFormat, const py::handle& inTexts, bool inLenient, bool inTicks) {
    const TimecodeReading reading = inLenient ? TimecodeReading::kLenient : TimecodeReading::kStrict;
    std::vector<std::int64_t> values;
    // The first refused text: its index, reading and text.
    std::int64_t failedIndex = -1;
    TimecodeReadResult failed{};
    std::string failedText;

    if (PyObject_CheckBuffer(inTexts.ptr()) && !PyUnicode_Check(inTexts.ptr())) {
        Py_buffer view;
        if (PyObject_GetBuffer(inTexts.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) RaiseBufferRefused();
        {
            py::gil_scoped_release released;
            const std::string_view all(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
            values.reserve(all.size() / 8);
            std::size_t start = 0;
            while (start < all.size()) {
                std::size_t end = all.find('\n', start);
                if (end == std::string_view::npos) end = all.size();
                std::string_view line = all.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                const TimecodeReadResult r = ReadTimecode(line, inFormat, reading);
                if (!r) {
                    failedIndex = static_cast<std::int64_t>(values.size());
                    failed = r;
                    failedText = std::string(line);
                    break;
                }
                values.push_back(inTicks ? r.mTime.GetTicks() : r.mFrame);
                start = end + 1;
            }
        }
        PyBuffer_Release(&view);
        if (failedIndex >= 0) {
            // Bytes are reported as Latin-1 text, so the position counts bytes.
            RaiseReadError(failed, failedText, true, failedIndex);
        }
    } else {
        const py::object snapshot = py::reinterpret_steal<py::object>(PySequence_Tuple(inTexts.ptr()));
        if (!snapshot) throw py::error_already_set();
        const std::size_t count = static_cast<std::size_t>(PyTuple_GET_SIZE(snapshot.ptr()));
        values.resize(count);
        std::vector<std::string_view> texts(std::min(count, kChunk));
        for (std::size_t begin = 0; begin < count && failedIndex < 0; begin += kChunk) {
            const std::size_t n = std::min(kChunk, count - begin);
            for (std::size_t i = 0; i < n; ++i) {
                PyObject* item = PyTuple_GET_ITEM(snapshot.ptr(), static_cast<Py_ssize_t>(begin + i));
                if (!PyUnicode_Check(item)) throw py::type_error("read_frames reads str values (or one bytes buffer)");
                if (PyUnicode_IS_ASCII(item)) {
                    texts[i] = {static_cast<const char*>(PyUnicode_DATA(item)),
                                static_cast<std::size_t>(PyUnicode_GET_LENGTH(item))};
                } else {
                    Py_ssize_t size = 0;
                    const char* bytes = PyUnicode_AsUTF8AndSize(item, &size);
                    if (!bytes) throw py::error_already_set();
                    texts[i] = {bytes, static_cast<std::size_t>(size)};
                }
            }
            py::gil_scoped_release released;
            for (std::size_t i = 0; i < n; ++i) {
                const TimecodeReadResult r = ReadTimecode(texts[i], inFormat, reading);
                if (!r) {
                    failedIndex = static_cast<std::int64_t>(begin + i);
                    failed = r;
                    failedText = std::string(texts[i]);
                    break;
                }
                values[begin + i] = inTicks ? r.mTime.GetTicks() : r.mFrame;
            }
        }
        if (failedIndex >= 0) {
            PyObject* item = PyTuple_GET_ITEM(snapshot.ptr(), static_cast<Py_ssize_t>(failedIndex));
            RaiseReadError(failed, failedText, PyUnicode_IS_ASCII(item) != 0, failedIndex);
        }
    }

    py::object array = py::module_::import("array").attr("array")("q");
    if (!values.empty())
        array.attr("frombytes")(
            py::memoryview::from_memory(values.data(), static_cast<py::ssize_t>(values.size() * sizeof(std::int64_t))));
    return array;
}

void BindBulk(py::module_&) {}

}  // namespace vemtari::python
