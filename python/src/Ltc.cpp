// LTC audio in Python: the media library's encoder and decoder of linear timecode over
// buffers of PCM samples, its sample formats as an enumeration, and the frames it decodes
// as immutable values.
//
// An encoder or a decoder is a mutable object, not a value. Each Python object owns its
// library object and a mutex that every call holds while it touches it, so that two
// threads sharing one object take turns instead of racing (the library's objects are one
// per thread). The mutex is taken only after the GIL is released and let go before the
// GIL is taken back: a thread waiting for it never holds the GIL, so the two locks cannot
// deadlock. Options never change after the factory, so reading them needs neither.
//
// Samples come as a bytes-like object (items of one byte, in any sample format) or as a
// buffer whose items are the format's samples: array('B') for u8, array('h') for s16,
// array('i') for s32, array('f') for f32; s24 has no item type and comes as bytes. A
// buffer holds whole sample frames (channels samples each) and is C-contiguous. It stays
// exported for the whole call, so that its owner cannot resize it while the work runs
// without the GIL.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/BinaryTimecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/media/Ltc.h>

#include "BytesOutput.h"
#include "Support.h"

namespace vemtari::python {

namespace {

using media::LtcError;
using media::SampleFormat;

// A buffer of 150000 sample frames is decoded in three calls of 65536, 65536 and 18928. Output
// room is reserved for one chunk at a time, so the vector in DecodeAll grows with what was found
// instead of being sized for the whole buffer at once.
constexpr std::size_t kChunk = 65536;  // sample frames handed to the decoder in one call

// Both pointers are strong references that BindLtc takes with release() and that nothing here
// gives back. Being raw pointers, they have no destructor that could touch Python after the
// interpreter has shut down. They are null until BindLtc has run.
PyObject* sSampleFormat = nullptr;  // vemtari.SampleFormat
PyObject* sArray = nullptr;         // array.array

// The formats of the enumeration, in order: those SampleFormatName names.
std::vector<SampleFormat> SampleFormats() {
    // The enumeration is discovered by walking the values upward from 0, so a format added to the
    // library at the next free value appears in Python with no change here.
    std::vector<SampleFormat> formats;
    // The counter is wider than the enumeration's byte on purpose: a uint8_t would wrap from 255
    // to 0 and the condition would hold for ever.
    for (unsigned value = 0; value <= std::numeric_limits<std::uint8_t>::max(); ++value) {
        const auto format = static_cast<SampleFormat>(value);
        // An empty name marks the end of the enumeration. The walk stops at the first one, so the
        // named values must run on from 0 without a gap; a format placed after a gap would not be
        // listed.
        if (*media::SampleFormatName(format) == '\0') break;
        formats.push_back(format);
    }
    return formats;
}

// A format's member name: its short name in upper case ("s16" -> "S16").
std::string MemberName(SampleFormat inFormat) {
    // Works on a copy, as the library returns a plain C string. The conversion is plain ASCII
    // arithmetic and so does not depend on the locale; digits pass through unchanged.
    std::string name = media::SampleFormatName(inFormat);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// --- Refusals ---------------------------------------------------------------------------

// Raises vemtari.LtcError: inWho ("LtcEncoder"), the library's text and what was refused.
[[noreturn]] void RaiseLtc(const char* inWho, LtcError inError, const std::string& inRefused,
                           const TimecodeFormat& inFormat) {
    // The message is built in up to three parts: who refused and the library's text, then for a
    // format refusal why the format does not fit, then the arguments at fault. The last two come
    // in parentheses and are left out when empty.
    std::string message = std::string(inWho) + ": " + media::LtcErrorText(inError);
    if (inError == LtcError::kFormatNotHeld) {
        // The layout is looked up by name and may not be found, in which case the message simply
        // goes without the explanation.
        if (const BinaryTimecodeLayout* ltc = FindBinaryTimecodeLayout("ltc")) {
            const std::string why = BinaryTimecodeFitText(*ltc, inFormat);
            if (!why.empty()) message += " (" + why + ")";
        }
    }
    if (!inRefused.empty()) message += " (" + inRefused + ")";
    // The exception is instantiated by hand, not left to PyErr_SetString, because the instance
    // needs its reason attribute before it is raised. The handle borrows the type; the reference
    // stays with Objects().
    py::handle type(Objects().mLtcError);
    py::object error = type(message);
    // The Python enumeration was built from the same LtcError values, so the error's number finds
    // its member directly. Needs mLtcErrorReason, which BindLtc sets.
    error.attr("reason") = EnumMember(Objects().mLtcErrorReason, static_cast<long long>(inError));
    // PyErr_SetObject takes its own references, so the local object may go. error_already_set then
    // picks up the pending error and carries it as a C++ exception through the callers, whose
    // destructors run on the way.
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// Uses Python's own repr, so text in a refusal appears in quotes: 's17' and not s17.
std::string Repr(const py::handle& inValue) { return py::repr(inValue).cast<std::string>(); }

// What a refusal names: the argument or arguments at fault as the call gave them.
struct CallArguments {
    // The factories fill these by position, so the order here must match the initializers in
    // MakeEncoder and MakeDecoder; all are py::object, and a swap would compile without a word.
    // The decoder has no rise time, level or group flags and leaves the last three null.
    py::object mFormat, mSampleRate, mSampleFormat, mChannels, mChannel, mRiseTime, mLevel, mGroupFlags;

    std::string Refused(LtcError inError) const {
        // There is no default label, so a compiler that warns about unhandled enumerators can
        // point here when LtcError gains one. The return after the switch covers values outside
        // the enumeration.
        switch (inError) {
            case LtcError::kNone: return {};
            // The format is shown with str, the other arguments with repr.
            case LtcError::kFormatNotHeld: return "format=" + py::str(mFormat).cast<std::string>();
            case LtcError::kSampleRate: return "sample_rate=" + Repr(mSampleRate);
            case LtcError::kRiseTime: return "rise_time=" + Repr(mRiseTime);
            case LtcError::kLevel: return "level=" + Repr(mLevel);
            case LtcError::kLayout:
                // One error stands for three arguments and does not tell which is wrong, so the
                // three are named together. A call with sample_format='s16' and channels=70000
                // reads "sample_format='s16', channels=70000, channel=0".
                return "sample_format=" + Repr(mSampleFormat) + ", channels=" + Repr(mChannels) +
                       ", channel=" + Repr(mChannel);
            case LtcError::kBinaryGroupFlags: return "binary_group_flags=" + Repr(mGroupFlags);
        }
        return {};
    }
};

// --- Arguments --------------------------------------------------------------------------

// An int argument (TypeError for other objects, ValueError past 64 bits).
long long IntArgument(const py::handle& inValue, const char* inName) {
    // The bounds are the widest possible, so that callers can apply narrower limits themselves and
    // answer with an LtcError and its reason where a ValueError would otherwise come out.
    return IntegerIn(inValue, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), inName);
}

// A flag argument: True or False (an int is no flag).
bool FlagArgument(const py::handle& inValue, const char* inName) {
    // PyBool_Check admits just the two bool objects, so 0, 1, None and an empty list are refused
    // instead of being taken by truth value.
    if (!PyBool_Check(inValue.ptr()))
        throw py::type_error(std::string(inName) + " is True or False, not " + Repr(inValue));
    // True and False are singletons, so comparing the pointer is enough.
    return inValue.ptr() == Py_True;
}

// A float argument (an int, or anything with __float__); TypeError for other objects.
double FloatArgument(const py::handle& inValue, const char* inName) {
    // Text is turned away first so that the message can name the argument. "0.5" is not parsed as
    // a number.
    if (PyUnicode_Check(inValue.ptr()) || PyBytes_Check(inValue.ptr()))
        throw py::type_error(std::string(inName) + " is a float, not " + Repr(inValue));
    const double value = PyFloat_AsDouble(inValue.ptr());
    // PyFloat_AsDouble returns -1.0 on failure, which is also a valid number: level=-1.0 must
    // pass. Only the pending exception tells the two apart.
    if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return value;
}

// The sample layout of the arguments; values no field of it holds are refused as the
// library refuses a layout (kLayout), sample rates outside 32 bits as kSampleRate.
struct LayoutArguments {
    // The rate sits beside the layout and not in it because the library's options have them as
    // separate fields; both factories copy the two across.
    std::uint32_t mSampleRate = 0;
    media::SampleLayout mLayout;
};
// Shared by both factories. It checks only what would be lost in narrowing to the library's field
// types; whether a value that fits is supported is left to the library's Make. The first argument
// found wrong is the one reported, in the order rate, format, channels, channel.
LayoutArguments ReadLayout(const char* inWho, const CallArguments& inArgs, const TimecodeFormat& inFormat) {
    LayoutArguments layout;
    const long long rate = IntArgument(inArgs.mSampleRate, "sample_rate");
    // Without this test the cast below would wrap: 4294967296 + 48000 would arrive as 48000 and be
    // accepted as a normal rate.
    if (rate < 0 || rate > std::numeric_limits<std::uint32_t>::max())
        RaiseLtc(inWho, LtcError::kSampleRate, inArgs.Refused(LtcError::kSampleRate), inFormat);
    layout.mSampleRate = static_cast<std::uint32_t>(rate);
    long long format = 0;
    if (PyUnicode_Check(inArgs.mSampleFormat.ptr())) {
        // An unknown name becomes -1, which fails the range test below and so gives the same
        // kLayout refusal as a number out of range.
        const std::optional<SampleFormat> found = media::FindSampleFormat(inArgs.mSampleFormat.cast<std::string>());
        format = found ? static_cast<long long>(*found) : -1;
    } else {
        // The default argument takes this path: it is a member of the SampleFormat enumeration and
        // is read as its integer value.
        format = IntArgument(inArgs.mSampleFormat, "sample_format");
    }
    // Both are read before either is judged, so a wrong type raises TypeError even when the sample
    // format is also bad.
    const long long channels = IntArgument(inArgs.mChannels, "channels");
    const long long channel = IntArgument(inArgs.mChannel, "channel");
    constexpr long long kChannelMax = std::numeric_limits<std::uint16_t>::max();
    // The limits are those of the fields assigned below. channels=65537 would otherwise be cut to
    // 1. A format number up to 255 that names no format, or a channel not below channels, gets
    // past here and is for the library to judge.
    if (format < 0 || format > std::numeric_limits<std::uint8_t>::max() || channels < 0 || channels > kChannelMax ||
        channel < 0 || channel > kChannelMax)
        RaiseLtc(inWho, LtcError::kLayout, inArgs.Refused(LtcError::kLayout), inFormat);
    layout.mLayout.mFormat = static_cast<SampleFormat>(format);
    layout.mLayout.mChannels = static_cast<std::uint16_t>(channels);
    layout.mLayout.mChannel = static_cast<std::uint16_t>(channel);
    return layout;
}

// --- Buffers of samples -------------------------------------------------------------------

// An exported buffer, released when this goes (with the GIL held).
struct HeldView {
    // Not copyable, because a second holder would release the same export twice. The flag tells a
    // view that was filled from one whose export failed or was never tried.
    Py_buffer mView{};
    bool mHeld = false;
    HeldView() = default;
    HeldView(const HeldView&) = delete;
    HeldView& operator=(const HeldView&) = delete;
    ~HeldView() {
        if (mHeld) PyBuffer_Release(&mView);
    }
};

// The item type of a buffer of a format's samples, or 0 where only bytes serve (s24).
char ItemCode(SampleFormat inFormat) noexcept {
    // No default label, as in CallArguments::Refused; a value outside the enumeration falls to the
    // final 0 and is then accepted as bytes alone.
    switch (inFormat) {
        // Items of one byte skip the type test in SampleBuffer, so this code serves to word the
        // refusal of wider items.
        case SampleFormat::kUInt8: return 'B';
        case SampleFormat::kInt16: return 'h';
        case SampleFormat::kInt24: return 0;
        case SampleFormat::kInt32: return 'i';
        case SampleFormat::kFloat32: return 'f';
    }
    return 0;
}

// The item type of a buffer's format string in native order ("h", "@h", "=h"), or 0.
char NativeCode(const char* inFormat) noexcept {
    // In the buffer protocol a null format string means unsigned bytes.
    if (inFormat == nullptr) return 'B';
    std::string_view format(inFormat);
    // Only the native-order prefixes are dropped. "<h" or ">h" keeps two characters and gives 0,
    // so a buffer with an explicit byte order is refused even where that order happens to be the
    // machine's.
    if (!format.empty() && (format.front() == '@' || format.front() == '=')) format.remove_prefix(1);
    // Longer formats, such as "hh" for a structure of two items, and an empty string are no single
    // item type.
    return format.size() == 1 ? format.front() : 0;
}

// The samples of one call: a C-contiguous buffer of whole sample frames of inLayout.
class SampleBuffer {
public:
    // Checks run from the object to its contents: not text, exportable with the wanted access, the
    // right items, then a whole number of sample frames. Once built, Data() and Frames() can be
    // used without the GIL; building and destroying need it.
    SampleBuffer(const py::handle& inObject, const media::SampleLayout& inLayout, bool inWritable) {
        const char* name = media::SampleFormatName(inLayout.mFormat);
        if (PyUnicode_Check(inObject.ptr()))
            throw py::type_error(std::string("samples are a buffer (bytes, bytearray, array.array), not str"));
        // PyBUF_FORMAT asks the exporter to fill in view.format, which the item test reads.
        // Writability is requested only for output, so immutable bytes serve for decoding but are
        // refused by write_into.
        const int flags = PyBUF_FORMAT | PyBUF_C_CONTIGUOUS | (inWritable ? PyBUF_WRITABLE : 0);
        if (PyObject_GetBuffer(inObject.ptr(), &mHeld.mView, flags) != 0) {
            // Other exceptions, such as the TypeError for an object with no buffer interface, pass
            // on as they are. Only BufferError, raised for a read-only or strided buffer, is
            // turned into a TypeError that says what is wanted.
            if (!PyErr_ExceptionMatches(PyExc_BufferError)) throw py::error_already_set();
            // Constructing this fetches the pending error and clears Python's indicator, so that
            // the new TypeError does not start with another still set. Its text is kept for the
            // message.
            const py::error_already_set error;
            throw py::type_error(std::string(inWritable ? "a writable C-contiguous" : "a C-contiguous") +
                                 " buffer of samples is wanted: " + error.what());
        }
        // Set at once after the export succeeds and before the checks that may throw. A throwing
        // constructor still destroys the members already built, so mHeld releases the view in that
        // case too.
        mHeld.mHeld = true;
        const Py_buffer& view = mHeld.mView;
        const std::size_t sampleBytes = media::SampleBytes(inLayout.mFormat);
        // Items of one byte are taken as raw storage for whichever format the layout names. Wider
        // items state their own type, which then has to agree with the format.
        if (view.itemsize != 1) {
            const char code = ItemCode(inLayout.mFormat);
            const char given = NativeCode(view.format);
            // Type and size must both match. array('h') with s16 gives code 'h' and 2 bytes and
            // passes; array('i') with f32 is refused although both items are 4 bytes, since its
            // integers would be read as floats.
            if (code == 0 || given != code || static_cast<std::size_t>(view.itemsize) != sampleBytes) {
                const std::string items = code != 0 ? std::string(" or a buffer of '") + code + "' items" : "";
                throw py::type_error(std::string(name) + " samples are bytes" + items + ", not a buffer of '" +
                                     (view.format ? view.format : "B") + "' items of " + std::to_string(view.itemsize) +
                                     " bytes");
            }
        }
        const std::size_t frameBytes = inLayout.FrameBytes();
        const auto length = static_cast<std::size_t>(view.len);
        // The zero test comes first, as the remainder by zero would be undefined. With two s16
        // channels a sample frame is 4 bytes: 12 bytes are 3 frames, while 10 leave 2 over and are
        // refused. An empty buffer passes with 0 frames.
        if (frameBytes == 0 || length % frameBytes != 0)
            throw py::value_error(std::to_string(length) + " bytes are no whole number of sample frames of " +
                                  std::to_string(inLayout.mChannels) + " " + name + " samples (" +
                                  std::to_string(frameBytes) + " bytes each)");
        mFrames = frameBytes != 0 ? length / frameBytes : 0;
    }

    // The pointer holds only as long as this object, which keeps the export alive. It is not const
    // because write_into writes through it; DecodeAll reads it as const.
    void* Data() const noexcept { return mHeld.mView.buf; }
    std::size_t Frames() const noexcept { return mFrames; }

private:
    HeldView mHeld;
    std::size_t mFrames = 0;
};

// --- The objects --------------------------------------------------------------------------

struct Encoder {
    // The mutex makes this type neither copyable nor movable, so a copy is made by passing the
    // library object to this constructor, which gives the new object a mutex of its own.
    explicit Encoder(const media::LtcEncoder& inEncoder) : mEncoder(inEncoder) {}
    // A common name for the library object in both wrappers, which lets BindCopy be one template.
    // It takes no lock itself: call it inside WithState.
    const media::LtcEncoder& State() const noexcept { return mEncoder; }
    media::LtcEncoder mEncoder;
    std::mutex mMutex;
};

// Kept in the same shape as Encoder (State, mMutex, a constructor from the library object), which
// is what WithState and BindCopy rely on.
struct Decoder {
    explicit Decoder(const media::LtcDecoder& inDecoder) : mDecoder(inDecoder) {}
    const media::LtcDecoder& State() const noexcept { return mDecoder; }
    media::LtcDecoder mDecoder;
    std::mutex mMutex;
};

// Runs inWork on an object's library state without the GIL, holding the object's mutex
// (the mutex goes before the GIL comes back: see the top of the file).
template <typename Object, typename Work>
auto WithState(Object& ioObject, Work&& inWork) {
    // The order of these two declarations is the lock order. Locals are destroyed in reverse, so
    // the mutex is unlocked first and the GIL taken back after, also when inWork throws.
    const py::gil_scoped_release released;
    const std::lock_guard<std::mutex> lock(ioObject.mMutex);
    // The plain auto return type yields a value and not a reference, so the result is complete
    // before the mutex goes. inWork runs without the GIL and must not touch Python objects;
    // conversion to Python belongs after this returns.
    return inWork();
}

// Refuses pickling: an object without __reduce__ pickles at protocols 0 and 1 by calling
// pybind11's base class on it, which ends the process.
template <typename T>
void RefusePickle(py::class_<T>& ioClass, const char* inName) {
    // The lambda keeps the pointer and not a copy of the text, so inName must live as long as the
    // class; the callers pass string literals. It includes the article: "cannot pickle an
    // LtcEncoder".
    ioClass.def(
        "__reduce__",
        [inName](const T&) -> py::object { throw py::type_error(std::string("cannot pickle ") + inName); },
        "Refuses pickling: copy.copy copies the object.");
}

// Copying: a copy under the original's mutex, continuing from the same place.
template <typename Object>
void BindCopy(py::class_<Object>& ioClass) {
    ioClass
        .def("__copy__",
             [](Object& inObject) {
                 // The inner lambda returns by value, so the library object is copied while the
                 // mutex is held. The wrapper is then built from that private copy with the GIL
                 // back, and later calls on either object do not affect the other.
                 return std::make_unique<Object>(WithState(inObject, [&] { return inObject.State(); }));
             })
        .def(
            "__deepcopy__",
            [](Object& inObject, const py::object&) {
                // The same copy as __copy__; memo is accepted because copy.deepcopy passes it, and
                // is not used.
                return std::make_unique<Object>(WithState(inObject, [&] { return inObject.State(); }));
            },
            py::arg("memo"));
}

// What decode_arrays gives: parallel arrays, one item a frame.
struct DecodedArrays {
    // Kept apart from the arrays so that len() and repr() need not ask a Python object. ArraysOf
    // gives each array and the label list this same length.
    std::size_t mCount = 0;
    py::object mFirstSample, mLastSample, mFrame, mSamplesPerFrame, mReverse, mUserBits, mLabels;
};

// Reads the arguments in turn, start frame first, then the layout, then the remaining options, and
// raises at the first that cannot be represented. Values that fit their fields are judged by
// LtcEncoder::Make, whose error is reported through the same RaiseLtc.
std::unique_ptr<Encoder> MakeEncoder(const TimecodeFormat& inFormat, const py::object& inStart,
                                     const py::object& inSampleRate, const py::object& inRiseTime,
                                     const py::object& inLevel, const py::object& inSampleFormat,
                                     const py::object& inChannels, const py::object& inChannel,
                                     const py::object& inColorFrame, const py::object& inUserBits,
                                     const py::object& inGroupFlags) {
    constexpr const char* kWho = "LtcEncoder";
    // Keeps the arguments as the caller gave them, since the options below hold narrowed values
    // and a refusal should quote the original.
    const CallArguments args{py::cast(inFormat), inSampleRate, inSampleFormat, inChannels,
                             inChannel,          inRiseTime,   inLevel,        inGroupFlags};
    std::int64_t start = 0;
    // Text is taken as a timecode label and anything else as a frame number, so "100" is read as a
    // label and not as frame 100.
    if (PyUnicode_Check(inStart.ptr())) {
        RequireRate(inFormat);
        // The view taken from it on the next line owns nothing, so this reference keeps the
        // characters alive through the read and the error report.
        const py::str text = py::reinterpret_borrow<py::str>(inStart);
        const std::string_view bytes = TextOf(text);
        const TimecodeReadResult read = ReadTimecode(bytes, inFormat);
        if (!read) RaiseReadError(read, text, bytes, -1);
        start = read.mFrame;
    } else {
        start = IntArgument(inStart, "start_frame");
    }
    const LayoutArguments layout = ReadLayout(kWho, args, inFormat);
    media::LtcEncoderOptions options;
    options.mSampleRate = layout.mSampleRate;
    options.mLayout = layout.mLayout;
    // Only the type is checked here and for the level; the ranges are left to Make, which answers
    // with kRiseTime or kLevel.
    options.mRiseTimeSeconds = FloatArgument(inRiseTime, "rise_time");
    options.mLevelDbfs = FloatArgument(inLevel, "level");
    options.mColorFrame = FlagArgument(inColorFrame, "color_frame");
    // LtcError has no reason for user bits, so a value outside 0 to 4294967295 is refused by
    // IntegerIn itself and not through RaiseLtc.
    options.mUserBits =
        static_cast<std::uint32_t>(IntegerIn(inUserBits, 0, std::numeric_limits<std::uint32_t>::max(), "user_bits"));
    const long long flags = IntArgument(inGroupFlags, "binary_group_flags");
    // Guards the cast to a byte: 256 would become 0 and pass as no flags. Numbers up to 255 go on
    // to Make.
    if (flags < 0 || flags > std::numeric_limits<std::uint8_t>::max())
        RaiseLtc(kWho, LtcError::kBinaryGroupFlags, args.Refused(LtcError::kBinaryGroupFlags), inFormat);
    options.mBinaryGroupFlags = static_cast<std::uint8_t>(flags);
    const media::LtcEncoderResult result = media::LtcEncoder::Make(inFormat, start, options);
    // Must come before the dereference below: mEncoder holds an encoder only when the result tests
    // true.
    if (!result) RaiseLtc(kWho, result.mError, args.Refused(result.mError), inFormat);
    return std::make_unique<Encoder>(*result.mEncoder);
}

// Follows the same steps as MakeEncoder for the arguments the two share, so a bad rate or layout
// gives the same refusal under the other class's name.
std::unique_ptr<Decoder> MakeDecoder(const TimecodeFormat& inFormat, const py::object& inSampleRate,
                                     const py::object& inSampleFormat, const py::object& inChannels,
                                     const py::object& inChannel, const py::object& inCheckPolarity) {
    constexpr const char* kWho = "LtcDecoder";
    // The three empty entries are the encoder's own arguments, which this call does not have.
    const CallArguments args{py::cast(inFormat), inSampleRate, inSampleFormat, inChannels, inChannel, {}, {}, {}};
    const LayoutArguments layout = ReadLayout(kWho, args, inFormat);
    media::LtcDecoderOptions options;
    options.mSampleRate = layout.mSampleRate;
    options.mLayout = layout.mLayout;
    // The decoder takes its format inside the options, where the encoder's Make takes it as an
    // argument of its own. The format property reads it back from here.
    options.mFormat = inFormat;
    options.mCheckPolarity = FlagArgument(inCheckPolarity, "check_polarity");
    const media::LtcDecoderResult result = media::LtcDecoder::Make(options);
    if (!result) RaiseLtc(kWho, result.mError, args.Refused(result.mError), inFormat);
    return std::make_unique<Decoder>(*result.mDecoder);
}

// Every frame the samples of inSamples complete, oldest first, and with inFinal the one the
// stream ends with (LtcDecoder::Finish). The decoding runs without the GIL, in chunks, each
// with room for every frame it can complete.
std::vector<media::LtcDecodedFrame> DecodeAll(Decoder& ioDecoder, const py::handle& inSamples, bool inFinal) {
    // Built before WithState and destroyed after it returns, so the export is taken and released
    // with the GIL held. The layout is read without the mutex, as options do not change.
    const SampleBuffer samples(inSamples, ioDecoder.mDecoder.Options().mLayout, false);
    std::vector<media::LtcDecodedFrame> frames;
    // One lock covers the whole buffer, not one per chunk: another thread's decode or reset cannot
    // fall between two chunks and mix its samples into this stream.
    WithState(ioDecoder, [&] {
        media::LtcDecoder& decoder = ioDecoder.mDecoder;
        const auto* bytes = static_cast<const unsigned char*>(samples.Data());
        const std::size_t frameBytes = decoder.Options().mLayout.FrameBytes();
        const std::size_t total = samples.Frames();
        // Counts the frames really delivered. The vector is usually longer than this while the
        // loop runs; what lies beyond is spare room for the next call to overwrite.
        std::size_t used = 0;
        for (std::size_t begin = 0; begin < total; begin += kChunk) {
            const std::size_t count = std::min(kChunk, total - begin);
            // Frames still queued in the decoder come out along with the new ones, so they are
            // added to what count samples can complete.
            const std::size_t room = decoder.MaxFrames(count) + decoder.Pending();
            // May move the storage, which is why the output pointer is taken afresh from data() on
            // the next line and not kept across rounds.
            frames.resize(used + room);
            // Samples are addressed in bytes: with 4-byte sample frames the second chunk starts at
            // byte 65536 x 4 = 262144.
            used += decoder.Decode(bytes + begin * frameBytes, count, frames.data() + used, room);
        }
        // Runs even when the buffer was empty, so decode(b"", final=True) ends a stream whose
        // samples have already been handed over.
        if (inFinal) {
            // Room for the queued frames and one more, the frame that Finish closes.
            const std::size_t room = decoder.Pending() + 1;
            frames.resize(used + room);
            used += decoder.Finish(frames.data() + used, room);
        }
        // Cuts off the unused room, so callers can take size() as the number of frames.
        frames.resize(used);
    });
    return frames;
}

// Runs with the GIL held, after the decoding. Six typed arrays are allocated at full length and
// filled through raw pointers in one pass, which avoids a Python object for each number; the
// labels alone become objects.
DecodedArrays ArraysOf(const std::vector<media::LtcDecodedFrame>& inFrames) {
    // The loop writes through unsigned int, the C type behind array('I'), so this ties it to the
    // width of the user bits.
    static_assert(sizeof(unsigned int) == sizeof(std::uint32_t), "array('I') holds 32-bit items");
    const std::size_t count = inFrames.size();
    DecodedArrays arrays;
    arrays.mCount = count;
    void *first = nullptr, *last = nullptr, *frame = nullptr, *length = nullptr, *reverse = nullptr,
         *userBits = nullptr;
    arrays.mFirstSample = NewArray(sArray, "Q", count, first);
    arrays.mLastSample = NewArray(sArray, "Q", count, last);
    arrays.mFrame = NewArray(sArray, "q", count, frame);
    arrays.mSamplesPerFrame = NewArray(sArray, "d", count, length);
    // The array module has no bool type, so the direction is stored as 0 or 1 in a signed char.
    arrays.mReverse = NewArray(sArray, "b", count, reverse);
    arrays.mUserBits = NewArray(sArray, "I", count, userBits);
    // Created with count empty slots, which must be filled before Python code sees the list.
    py::list labels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const media::LtcDecodedFrame& f = inFrames[i];
        static_cast<unsigned long long*>(first)[i] = f.mFirstSample;
        static_cast<unsigned long long*>(last)[i] = f.mLastSample;
        static_cast<long long*>(frame)[i] = f.mFrame;
        static_cast<double*>(length)[i] = f.mSamplesPerFrame;
        static_cast<signed char*>(reverse)[i] = f.mReverse ? 1 : 0;
        static_cast<unsigned int*>(userBits)[i] = f.mLabel.mUserBits;
        // PyList_SET_ITEM steals the reference it is given, so release() hands it over; without
        // that the label would be freed while the list still points to it.
        PyList_SET_ITEM(labels.ptr(), static_cast<Py_ssize_t>(i), py::cast(f.mLabel).release().ptr());
    }
    arrays.mLabels = labels;
    return arrays;
}

// --- The decoded frame ----------------------------------------------------------------------

py::bytes BitsOf(const media::LtcDecodedFrame& inFrame) {
    // The length is passed explicitly because the bits may contain zero bytes, at which a C string
    // would end.
    return py::bytes(reinterpret_cast<const char*>(inFrame.mBits.mBytes), sizeof inFrame.mBits.mBytes);
}

// Serves both pickling and hashing. FrameFromState reads the fields by index in this order, so the
// two must change together, and pickles made earlier depend on the order as well.
py::tuple FrameState(const media::LtcDecodedFrame& inFrame) {
    return py::make_tuple(inFrame.mLabel, inFrame.mFrame, BitsOf(inFrame), inFrame.mFirstSample, inFrame.mLastSample,
                          inFrame.mSamplesPerFrame, inFrame.mReverse);
}

// Compares the same seven fields that FrameState hashes, which keeps the rule that equal frames
// have equal hashes. samples_per_frame is compared exactly, with no tolerance.
bool SameFrame(const media::LtcDecodedFrame& inA, const media::LtcDecodedFrame& inB) noexcept {
    return inA.mLabel == inB.mLabel && inA.mFrame == inB.mFrame && inA.mBits == inB.mBits &&
           inA.mFirstSample == inB.mFirstSample && inA.mLastSample == inB.mLastSample &&
           inA.mSamplesPerFrame == inB.mSamplesPerFrame && inA.mReverse == inB.mReverse;
}

// The reverse of FrameState. It is reachable from Python as _from_state with whatever tuple the
// caller passes, so each field is checked for type and range instead of being assumed right.
media::LtcDecodedFrame FrameFromState(const py::tuple& inState) {
    // The count is settled first, as the fields below are taken by fixed index.
    if (inState.size() != 7) throw py::value_error("an LtcDecodedFrame state has 7 fields");
    media::LtcDecodedFrame frame;
    if (!py::isinstance<BinaryTimecodeLabel>(inState[0]))
        throw py::type_error("an LtcDecodedFrame's label is a BinaryTimecodeLabel");
    frame.mLabel = inState[0].cast<BinaryTimecodeLabel>();
    frame.mFrame = IntArgument(inState[1], "frame");
    const py::object bits = inState[2];
    // The length must match exactly before the memcpy below, which copies the full size whatever
    // the object holds.
    if (!PyBytes_Check(bits.ptr()) || PyBytes_GET_SIZE(bits.ptr()) != sizeof frame.mBits.mBytes)
        throw py::type_error("an LtcDecodedFrame's bits are 10 bytes");
    std::memcpy(frame.mBits.mBytes, PyBytes_AS_STRING(bits.ptr()), sizeof frame.mBits.mBytes);
    // IntegerIn works in long long, so sample positions are accepted from 0 to 2**63 - 1, though
    // the fields themselves are unsigned.
    constexpr long long kMax = std::numeric_limits<long long>::max();
    frame.mFirstSample = static_cast<std::uint64_t>(IntegerIn(inState[3], 0, kMax, "first_sample"));
    frame.mLastSample = static_cast<std::uint64_t>(IntegerIn(inState[4], 0, kMax, "last_sample"));
    frame.mSamplesPerFrame = FloatArgument(inState[5], "samples_per_frame");
    frame.mReverse = FlagArgument(inState[6], "reverse");
    return frame;
}

// Shows six of the seven fields; the raw bits are left out. The length goes through Python's float
// repr, which gives 1601.6 where std::to_string would give 1601.600000.
std::string FrameRepr(const media::LtcDecodedFrame& inFrame) {
    return "vemtari.LtcDecodedFrame(frame=" + std::to_string(inFrame.mFrame) +
           ", label=" + Repr(py::cast(inFrame.mLabel)) + ", first_sample=" + std::to_string(inFrame.mFirstSample) +
           ", last_sample=" + std::to_string(inFrame.mLastSample) +
           ", samples_per_frame=" + Repr(py::float_(inFrame.mSamplesPerFrame)) +
           ", reverse=" + (inFrame.mReverse ? "True" : "False") + ")";
}

}  // namespace

// The order matters: the array type and both enumerations come first, because the default
// sample_format and the getters below look members up in them. The classes follow, the frame
// before the decoder that returns it.
void BindLtc(py::module_& ioModule) {
    // release() gives up ownership without dropping the reference, so the type stays alive for
    // ArraysOf for the rest of the process.
    sArray = py::object(py::module_::import("array").attr("array")).release().ptr();

    EnumMembers formats;
    for (const SampleFormat format : SampleFormats())
        formats.emplace_back(MemberName(format), static_cast<long long>(format));
    // The values are the library's own numbers, so a member passed back as an argument converts to
    // SampleFormat by a plain cast in ReadLayout.
    sSampleFormat = MakeEnum(ioModule, "SampleFormat", formats,
                             "One PCM sample's encoding: U8 (unsigned, centred on 128), S16, S24 (3 bytes, little-"
                             "endian, packed), S32 (signed, native byte order) and F32 (float, full scale at +-1.0).")
                        .release()
                        .ptr();
    // Built from the C++ enumerators, so RaiseLtc can find the member by number. It must be in
    // place before the first refusal. A new LtcError value needs a line here and a case in
    // CallArguments::Refused.
    Objects().mLtcErrorReason = MakeEnum(ioModule, "LtcErrorReason",
                                         {{"NONE", static_cast<long long>(LtcError::kNone)},
                                          {"FORMAT_NOT_HELD", static_cast<long long>(LtcError::kFormatNotHeld)},
                                          {"SAMPLE_RATE", static_cast<long long>(LtcError::kSampleRate)},
                                          {"RISE_TIME", static_cast<long long>(LtcError::kRiseTime)},
                                          {"LEVEL", static_cast<long long>(LtcError::kLevel)},
                                          {"LAYOUT", static_cast<long long>(LtcError::kLayout)},
                                          {"BINARY_GROUP_FLAGS", static_cast<long long>(LtcError::kBinaryGroupFlags)}},
                                         "Why an LtcEncoder or LtcDecoder could not be made (LtcError.reason).")
                                    .release()
                                    .ptr();
    // pybind11 converts default arguments when a function is defined, so this member has to exist
    // before the two constructors below are bound.
    const py::object s16 = EnumMember(sSampleFormat, static_cast<long long>(SampleFormat::kInt16));

    // LtcDecodedFrame ---------------------------------------------------------------------
    py::class_<media::LtcDecodedFrame>
        frameClass(ioModule, "LtcDecodedFrame",
                   R"(One LTC frame read from the signal by LtcDecoder.decode. Immutable, hashable,
picklable; equal when every field is.

first_sample and last_sample count from 0 at the first sample the decoder read (since it
was made or reset), in stream order whatever the direction; samples_per_frame is the
frame's measured length (last_sample - first_sample + 1, to a fraction of a sample).)");
    // Names the public package in place of the module the class is defined in, so that tracebacks
    // and the class's own repr show the path users import.
    frameClass.attr("__module__") = "vemtari";
    using Frame = media::LtcDecodedFrame;
    // No constructor is bound: frames come from the decoder or from _from_state. The getters
    // return copies, so a label taken from a frame cannot change it. is_operator lets a comparison
    // with another type fall back to Python's own rule instead of raising TypeError. __hash__ must
    // accompany __eq__, since a Python class that defines equality alone is not hashable. Copying
    // returns the object itself, which is enough for an immutable value.
    frameClass
        .def_property_readonly(
            "label", [](const Frame& f) { return f.mLabel; },
            "The frame's BinaryTimecodeLabel (field: the polarity bit as sent).")
        .def_property_readonly(
            "frame", [](const Frame& f) { return f.mFrame; },
            "The label's frame number in the decoder's format, within one day.")
        .def_property_readonly(
            "first_sample", [](const Frame& f) { return f.mFirstSample; }, "The frame's first sample.")
        .def_property_readonly(
            "last_sample", [](const Frame& f) { return f.mLastSample; }, "The frame's last sample.")
        .def_property_readonly(
            "samples_per_frame", [](const Frame& f) { return f.mSamplesPerFrame; },
            "The frame's measured length in samples.")
        .def_property_readonly(
            "reverse", [](const Frame& f) { return f.mReverse; }, "Whether it was played backwards (bit 79 first).")
        .def_property_readonly(
            "bits", [](const Frame& f) { return BitsOf(f); },
            "The 80 bits as sent, 10 bytes, byte k holding bits 8k to 8k+7, whatever the direction "
            "(BinaryTimecodeLayout.find('ltc').unpack reads them).")
        .def(
            "__eq__", [](const Frame& a, const Frame& b) { return SameFrame(a, b); }, py::is_operator())
        .def(
            "__ne__", [](const Frame& a, const Frame& b) { return !SameFrame(a, b); }, py::is_operator())
        .def("__hash__", [](const Frame& f) { return py::hash(FrameState(f)); })
        .def("__repr__", &FrameRepr)
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def_static("_from_state", &FrameFromState,
                    "A frame from the fields pickling keeps: label, frame, bits, first_sample, last_sample, "
                    "samples_per_frame, reverse.");
    // The state is wrapped in a tuple of one because these are the arguments of _from_state, which
    // takes a single argument: the tuple of seven fields.
    BindPickle(frameClass, "_from_state", [](const Frame& inFrame) { return py::make_tuple(FrameState(inFrame)); });

    // LtcDecodedArrays ----------------------------------------------------------------------
    py::class_<DecodedArrays>
        arraysClass(ioModule, "LtcDecodedArrays",
                    R"(The frames of one LtcDecoder.decode_arrays call as parallel arrays, item i of each
for frame i: first_sample and last_sample (array('Q')), frame (array('q'): the frame
numbers), samples_per_frame (array('d')), reverse (array('b'), 1 for a frame played
backwards), user_bits (array('I')), and labels, a list of BinaryTimecodeLabel with each
frame's flags (drop_frame, color_frame, field: the polarity bit, binary_group_flags).)");
    arraysClass.attr("__module__") = "vemtari";
    SealConstruction(arraysClass);
    RefusePickle(arraysClass, "an LtcDecodedArrays");
    // The getters hand out the stored array objects, not copies. Reading a property twice gives
    // the same array, and a change made to it through one reference is seen through the other.
    arraysClass.def_property_readonly("first_sample", [](const DecodedArrays& a) { return a.mFirstSample; })
        .def_property_readonly("last_sample", [](const DecodedArrays& a) { return a.mLastSample; })
        .def_property_readonly("frame", [](const DecodedArrays& a) { return a.mFrame; })
        .def_property_readonly("samples_per_frame", [](const DecodedArrays& a) { return a.mSamplesPerFrame; })
        .def_property_readonly("reverse", [](const DecodedArrays& a) { return a.mReverse; })
        .def_property_readonly("user_bits", [](const DecodedArrays& a) { return a.mUserBits; })
        .def_property_readonly("labels", [](const DecodedArrays& a) { return a.mLabels; })
        .def("__len__", [](const DecodedArrays& a) { return a.mCount; })
        .def("__repr__", [](const DecodedArrays& a) {
            // Gives the count alone, as printing the arrays could run to thousands of items.
            return "<vemtari.LtcDecodedArrays of " + std::to_string(a.mCount) + " frames>";
        });

    // LtcEncoder ----------------------------------------------------------------------------
    py::class_<Encoder> encoderClass(ioModule, "LtcEncoder",
                                     R"(Writes LTC as PCM samples, from a start frame on, continuing the signal across
calls: any chunking writes the same samples as one call.

format is a TimecodeFormat linear timecode carries (LtcError otherwise); start_frame is
its frame number that LTC frame 0 carries (brought into one day), or a label text read
strictly in format. sample_rate is 8000 to 384000; rise_time the 10-90 % time of each
edge in seconds (0 to 100e-6; 0 for hard edges); level the peak in dBFS (-96 to 0);
the samples are interleaved frames of channels samples in sample_format (a SampleFormat
or its short name, "s16"), the signal in channel and the others left alone. Every label
carries color_frame, user_bits (binary group 1 lowest) and binary_group_flags.

>>> df = vemtari.TimecodeFormat.find("29.97df")
>>> e = vemtari.LtcEncoder(df, "01;00;00;00")
>>> pcm = e.write(e.samples_for_frames(30))
>>> len(pcm), e.frame_index
(96096, 30))");
    encoderClass.attr("__module__") = "vemtari";
    SealConstruction(encoderClass);
    RefusePickle(encoderClass, "an LtcEncoder");
    BindCopy(encoderClass);
    // Arguments after start_frame are keyword-only, so the order of the rest is no part of the
    // interface. In the class example 30 frames at 30000/1001 a second are 48000 x 30 x 1001 /
    // 30000 = 48048 samples, and at 2 bytes each 96096 bytes.
    encoderClass
        .def(py::init(&MakeEncoder), py::arg("format"), py::arg("start_frame"), py::kw_only(),
             py::arg("sample_rate") = 48000, py::arg("rise_time") = 40e-6, py::arg("level") = -18.0,
             py::arg("sample_format") = s16, py::arg("channels") = 1, py::arg("channel") = 0,
             py::arg("color_frame") = false, py::arg("user_bits") = 0, py::arg("binary_group_flags") = 0, Guard())
        .def(
            "write",
            [](Encoder& e, const py::object& inCount) {
                const media::SampleLayout layout = e.mEncoder.Options().mLayout;
                const auto count =
                    static_cast<std::size_t>(IntegerIn(inCount, 0, std::numeric_limits<Py_ssize_t>::max(), "count"));
                std::size_t size = 0;
                // Two limits apply: the product must fit size_t, and the size must fit Python's
                // signed length. With 4-byte sample frames on a 64-bit machine, a count of 2**62
                // fails the first, while 2**61 gives 2**63 bytes, which fits size_t but is one
                // past the second.
                if (__builtin_mul_overflow(count, layout.FrameBytes(), &size) ||
                    size > static_cast<std::size_t>(std::numeric_limits<Py_ssize_t>::max()))
                    throw py::value_error("count " + std::to_string(count) +
                                          " is too many samples for one bytes object");
                // With a null source the bytes object comes uninitialized, and the signal is
                // written straight into it with no second copy. Writing to a bytes object is
                // allowed here because no other code has seen it yet.
                PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
                if (!bytes) throw py::error_already_set();
                // Takes ownership at once, so the object is freed if anything after this throws.
                py::object result = py::reinterpret_steal<py::object>(bytes);
                // The fill below must come before Write, which touches the signal's channel and
                // nothing else; the remaining bytes would be left undefined. Zero bytes are the
                // value 0 in the signed formats and 0.0 in F32, and U8 has its centre at 128.
                char* data = PyBytes_AS_STRING(bytes);
                // The other channels hold silence: the centre of the format.
                std::memset(data, layout.mFormat == SampleFormat::kUInt8 ? 0x80 : 0, size);
                // The storage stays valid without the GIL because result holds a reference to it.
                WithState(e, [&] { e.mEncoder.Write(data, count); });
                return result;
            },
            py::arg("count"), Guard(),
            "The next count sample frames of the signal as bytes (count x channels samples; the other channels "
            "silent). The work runs without the GIL.")
        .def(
            "write_into",
            [](Encoder& e, const py::object& inBuffer) {
                // Asks for a writable export, so bytes are refused here while bytearray and
                // array.array pass. The export also stops the owner from resizing the buffer
                // during the write.
                const SampleBuffer samples(inBuffer, e.mEncoder.Options().mLayout, true);
                WithState(e, [&] { e.mEncoder.Write(samples.Data(), samples.Frames()); });
                // Counts sample frames, not items or bytes: an array('h') of 200 items with two
                // channels gives 100.
                return samples.Frames();
            },
            py::arg("buffer"), Guard(),
            "Writes the next sample frames of the signal into a writable buffer (bytearray, or array.array of the "
            "sample format's items: see SampleFormat), as many as it holds, in the channel only: the others are left "
            "untouched. Returns how many sample frames it wrote. TypeError for a buffer of other items or not "
            "C-contiguous, ValueError for one of no whole number of sample frames. Runs without the GIL.")
        .def_property_readonly(
            "position", [](Encoder& e) { return WithState(e, [&] { return e.mEncoder.Position(); }); },
            "Sample frames written so far.")
        .def_property_readonly(
            "frame_index", [](Encoder& e) { return WithState(e, [&] { return e.mEncoder.FrameIndex(); }); },
            "The LTC frame the next sample written belongs to, counted from 0 at the start frame.")
        .def_property_readonly(
            "frame", [](Encoder& e) { return WithState(e, [&] { return e.mEncoder.Frame(); }); },
            "The frame number in the format (within one day) of LTC frame frame_index.")
        .def_property_readonly(
            "label", [](Encoder& e) { return WithState(e, [&] { return e.mEncoder.Label(); }); },
            "The BinaryTimecodeLabel of LTC frame frame_index.")
        .def(
            "frame_start_sample",
            [](Encoder& e, const py::object& inIndex) {
                // The upper bound is part of the documented range and must change with the text
                // below. At 29.97 frames a second and 48000 Hz, index 1 falls at 1601.6 and gives
                // sample 1602.
                const long long index = IntegerIn(inIndex, 0, (1LL << 62) - 1, "index");
                return WithState(e, [&] { return e.mEncoder.FrameStartSample(index); });
            },
            py::arg("index"), Guard(),
            "The first sample of LTC frame index (0: the start frame), 0 to 2**62 - 1: ceil(index x sample rate / "
            "frame rate), exact.")
        .def(
            "samples_for_frames",
            [](Encoder& e, const py::object& inFrames) {
                // Negative numbers are let through, as the answer for them is defined as 0. The
                // result depends on the current position, so ask again after each write: from the
                // middle of a frame, frames=1 gives just what is left of it.
                const std::int64_t frames = IntArgument(inFrames, "frames");
                return WithState(e, [&] { return e.mEncoder.SamplesForFrames(frames); });
            },
            py::arg("frames"), Guard(),
            "Samples from position to the start of LTC frame frame_index + frames: writing them ends the current "
            "frame and frames - 1 more. 0 for frames <= 0.")
        .def_property_readonly(
            "format", [](const Encoder& e) { return e.mEncoder.Format(); },
            "The format the labels are in (wrapping at a day, as LTC labels do).")
        .def_property_readonly(
            "sample_rate", [](const Encoder& e) { return e.mEncoder.Options().mSampleRate; }, "Samples a second.")
        .def_property_readonly(
            "sample_format",
            [](const Encoder& e) {
                // Runs with the GIL held and without the mutex: looking up the member needs
                // Python, and the options it reads are fixed.
                return EnumMember(sSampleFormat, static_cast<long long>(e.mEncoder.Options().mLayout.mFormat));
            },
            "The SampleFormat of the samples.")
        .def_property_readonly(
            "channels", [](const Encoder& e) { return e.mEncoder.Options().mLayout.mChannels; },
            "Samples in a sample frame.")
        .def_property_readonly(
            "channel", [](const Encoder& e) { return e.mEncoder.Options().mLayout.mChannel; },
            "The channel written, from 0.");

    // LtcDecoder ----------------------------------------------------------------------------
    py::class_<Decoder> decoderClass(ioModule, "LtcDecoder",
                                     R"(Reads LTC from PCM samples given in chunks of any size: the frames found are the
same however the stream is cut. Any level from 0 to -60 dBFS, a DC offset, inversion,
noise, reverse play and 0.5 to 2 times the format's speed read.

format is the TimecodeFormat to read labels in (LtcError for one linear timecode does not
carry); sample_rate, sample_format, channels and channel as LtcEncoder takes them (the
signal read from channel). check_polarity drops frames whose polarity bit is wrong.

>>> df = vemtari.TimecodeFormat.find("25")
>>> pcm = vemtari.LtcEncoder(df, 90000).write(48000)
>>> [f.frame for f in vemtari.LtcDecoder(df).decode(pcm)][:3]
[90000, 90001, 90002])");
    decoderClass.attr("__module__") = "vemtari";
    SealConstruction(decoderClass);
    RefusePickle(decoderClass, "an LtcDecoder");
    BindCopy(decoderClass);
    // Only format may be given by position. It has no default, since the same bits count to
    // different frame numbers in different formats.
    decoderClass
        .def(py::init(&MakeDecoder), py::arg("format"), py::kw_only(), py::arg("sample_rate") = 48000,
             py::arg("sample_format") = s16, py::arg("channels") = 1, py::arg("channel") = 0,
             py::arg("check_polarity") = false, Guard())
        .def(
            "decode",
            [](Decoder& d, const py::object& inSamples, bool inFinal) {
                // All decoding is done, and the mutex free again, before the first Python object
                // is made, so building a long list does not hold up another thread's use of the
                // decoder.
                const std::vector<media::LtcDecodedFrame> frames = DecodeAll(d, inSamples, inFinal);
                // The slots start empty and are filled in order by the loop below. Each cast
                // copies its frame into a new Python object, so nothing refers to the vector once
                // it is gone.
                py::list result(frames.size());
                for (std::size_t i = 0; i < frames.size(); ++i)
                    PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i), py::cast(frames[i]).release().ptr());
                return result;
            },
            py::arg("samples"), py::kw_only(), py::arg("final") = false, Guard(),
            "Reads the next samples (bytes, bytearray, memoryview, or array.array of the sample format's items: see "
            "SampleFormat; whole sample frames) and gives the LtcDecodedFrame of each frame they complete, oldest "
            "first. final=True ends the stream after them: the frame the signal ends with, which no next frame's "
            "first edge closes, is given too, ending at the last sample; what follows is new signal. TypeError for a buffer of other items or not C-contiguous, ValueError for one of no whole number "
            "of sample frames. The work runs without the GIL.")
        .def(
            "decode_arrays",
            [](Decoder& d, const py::object& inSamples, bool inFinal) {
                // The temporary vector lives until ArraysOf returns, and the arrays hold copies of
                // its values. Both decode methods share DecodeAll, so they advance the stream
                // alike and may be mixed on one decoder.
                return ArraysOf(DecodeAll(d, inSamples, inFinal));
            },
            py::arg("samples"), py::kw_only(), py::arg("final") = false, Guard(),
            "decode, its frames given as an LtcDecodedArrays.")
        .def_property_readonly(
            "dropped", [](Decoder& d) { return WithState(d, [&] { return d.mDecoder.Dropped(); }); },
            "Frames whose bits were refused, or missing where the sync was expected, since made or reset.")
        .def_property_readonly(
            "overflowed", [](Decoder& d) { return WithState(d, [&] { return d.mDecoder.Overflowed(); }); },
            "Frames discarded from a full queue since made or reset (decode always makes room: 0).")
        .def_property_readonly(
            "position", [](Decoder& d) { return WithState(d, [&] { return d.mDecoder.Position(); }); },
            "Sample frames read since made or reset: the next sample's stream position.")
        .def(
            "reset", [](Decoder& d) { WithState(d, [&] { d.mDecoder.Reset(); }); }, Guard(),
            "Forgets the signal and the counts: the next sample is position 0.")
        .def_property_readonly(
            "format", [](const Decoder& d) { return d.mDecoder.Options().mFormat; }, "The format labels are read in.")
        .def_property_readonly(
            "sample_rate", [](const Decoder& d) { return d.mDecoder.Options().mSampleRate; }, "Samples a second.")
        .def_property_readonly(
            "sample_format",
            [](const Decoder& d) {
                // Turns the stored number back into the enumeration's member, so a format given by
                // its short name also reads back as a SampleFormat.
                return EnumMember(sSampleFormat, static_cast<long long>(d.mDecoder.Options().mLayout.mFormat));
            },
            "The SampleFormat of the samples.")
        .def_property_readonly(
            "channels", [](const Decoder& d) { return d.mDecoder.Options().mLayout.mChannels; },
            "Samples in a sample frame.")
        .def_property_readonly(
            "channel", [](const Decoder& d) { return d.mDecoder.Options().mLayout.mChannel; },
            "The channel read, from 0.")
        .def_property_readonly(
            "check_polarity", [](const Decoder& d) { return d.mDecoder.Options().mCheckPolarity; },
            "Whether frames with a wrong polarity bit are dropped.");
}

}  // namespace vemtari::python
