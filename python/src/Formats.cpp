// The library's timecode formats in Python: the table, formats for rates, the nearest
// production rate, writing, and reading with the reason and position of what is wrong.

#include <string>

#include <pybind11/pybind11.h>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/conform/ModeNames.h>

#include "Support.h"

namespace vemtari::python {

namespace {

// Makes a braced name/value pair for the lists given to MakeEnum below. #name turns the enumerator
// into text and substr(1) drops its leading k, so kWrap hands "Wrap" to PythonName. The value is
// the C++ one, which lets a number taken from the library be turned into its Python member without
// a lookup table. An enumerator without a one-letter prefix would lose its first real letter here.
#define VEMTARI_PY_SCOPED(type, name) \
    { PythonName(std::string_view(#name).substr(1), ""), static_cast<long long>(type::name) }

// Every field of a format, for equality, hashing and pickling.
py::tuple FormatKey(const TimecodeFormat& inFormat) {
    // The hash is taken from this tuple, and SameFormat compares the same eleven fields; a field
    // added to one has to be added to the other, or two equal formats could hash differently. The
    // name is built from pointer and size, so it needs no terminating zero. The separators go in
    // as numbers, because pybind11 would turn a char into a one-character str.
    return py::make_tuple(py::str(inFormat.mName.data(), inFormat.mName.size()),
                          static_cast<std::int32_t>(inFormat.mTimeDisplay), static_cast<int>(inFormat.mForm),
                          inFormat.mTicksPerFrame, inFormat.mLabelsPerSecond, inFormat.mDroppedLabels,
                          static_cast<int>(inFormat.mSeparator), static_cast<int>(inFormat.mLastSeparator),
                          static_cast<int>(inFormat.mLastFieldWidth), inFormat.mFramesPerFoot,
                          static_cast<int>(inFormat.mDays));
}

// Equality and hash both go through this tuple, so they can't disagree. It is also what BindPickle
// gets for a label, and its order is that of the Python constructor's arguments: hours, minutes,
// seconds, frames, negative. Keep the two in step.
py::tuple LabelKey(const TimecodeLabel& inLabel) {
    return py::make_tuple(inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, inLabel.mNegative);
}

// A successful reading, and its fields for equality, hashing and pickling.
TimecodeReadResult MakeReadResult(TickTime inTime, std::int64_t inFrame, std::uint32_t inNormalizations) {
    // The empty braces give the members not set below a defined value, mPosition among them, as a
    // successful reading has no error position to report.
    TimecodeReadResult result{};
    result.mTime = inTime;
    result.mFrame = inFrame;
    result.mError = TimecodeError::kNone;
    result.mNormalizations = inNormalizations;
    return result;
}
// Reduces the time to its tick count, so two readings compare as plain integers. The error and its
// position stay out of the key, since the results that reach Python are successful ones.
py::tuple ReadKey(const TimecodeReadResult& inResult) {
    return py::make_tuple(inResult.mTime.GetTicks(), inResult.mFrame, inResult.mNormalizations);
}

// Field by field on the C++ side, so comparing two formats builds no Python objects. The fields
// are those of FormatKey. The display key is in neither, so it affects neither equality nor the
// hash.
bool SameFormat(const TimecodeFormat& inLHS, const TimecodeFormat& inRHS) {
    return inLHS.mName == inRHS.mName && inLHS.mTimeDisplay == inRHS.mTimeDisplay && inLHS.mForm == inRHS.mForm &&
           inLHS.mTicksPerFrame == inRHS.mTicksPerFrame && inLHS.mLabelsPerSecond == inRHS.mLabelsPerSecond &&
           inLHS.mDroppedLabels == inRHS.mDroppedLabels && inLHS.mSeparator == inRHS.mSeparator &&
           inLHS.mLastSeparator == inRHS.mLastSeparator && inLHS.mLastFieldWidth == inRHS.mLastFieldWidth &&
           inLHS.mFramesPerFoot == inRHS.mFramesPerFoot && inLHS.mDays == inRHS.mDays;
}

// Goes through the Python repr of the rate, so error messages and the reprs below write a rate
// just as Python shows it. It creates Python objects, so the caller must hold the GIL.
std::string RateText(FrameRate inRate) { return py::repr(py::cast(inRate)).cast<std::string>(); }

// The shared way from a rate to a format: for_rate uses it for callers, and Rebuild uses it for
// pickles whose name finds no row.
TimecodeFormat ForRate(FrameRate inRate, bool inDropFrame, bool inLinear) {
    const TimecodeFormatResult result =
        TimecodeFormatForRate(inRate, inDropFrame, inLinear ? TimecodeDays::kLinear : TimecodeDays::kWrap);
    // RaiseRateError ends by throwing, so the return below is reached only with a valid format.
    // There are no rates to suggest here, hence the null pointer with count 0, which gives the
    // exception an empty candidates tuple.
    if (!result) RaiseRateError(std::string(TimecodeErrorText(result.mError)) + ": " + RateText(inRate), nullptr, 0);
    return result.mFormat;
}

// Rebuilds a format from its name, counting rate, drop-frame and days: the table's row of
// that name (completed with the rate where it counts the caller's), else the format of
// the rate.
TimecodeFormat Rebuild(const std::string& inName, std::int64_t inTicksPerFrame, bool inDropFrame, bool inLinear) {
    const TimecodeDays days = inLinear ? TimecodeDays::kLinear : TimecodeDays::kWrap;
    // A row is looked up by name first, and the drop-frame argument is then not used, because the
    // row already says how it counts. The row is copied before it is changed, so the library's
    // table stays as it is.
    if (const TimecodeFormat* row = FindTimecodeFormat(std::string_view(inName))) {
        TimecodeFormat format = *row;
        // Separates two pickles with the same name. A "frames" row saved before at_rate holds
        // kTimecodeCallersRate and must come back still waiting for a rate; one completed at 25
        // frames a second holds that rate's frame length and is completed again with it.
        if (format.CountsCallersRate() && inTicksPerFrame != kTimecodeCallersRate)
            format = AtRate(format, FrameRate::Create(inTicksPerFrame));
        // Days are applied last and in both cases, because the row brings its own setting, which
        // may differ from the one the pickled format had.
        return format.WithDays(days);
    }
    // No row has this name, so the rate, the drop-frame flag and the days are enough to derive the
    // format again. A rate that has no such format raises FrameRateError from ForRate.
    return ForRate(FrameRate::Create(inTicksPerFrame), inDropFrame, inLinear);
}

// Writes a Python expression that makes an equal format: find() plus whatever differs from the
// row, or for_rate() for a format without a row.
std::string FormatRepr(const TimecodeFormat& inFormat) {
    std::string text;
    const TimecodeFormat* row = inFormat.mName.empty() ? nullptr : FindTimecodeFormat(inFormat.mName);
    if (row) {
        text = "vemtari.TimecodeFormat.find('" + std::string(inFormat.mName) + "')";
        // The row still counts in the caller's rate but this format doesn't, so it was completed
        // by at_rate, and the rate has to be written for the expression to give the same format.
        if (row->CountsCallersRate() && !inFormat.CountsCallersRate())
            text += ".at_rate(" + RateText(inFormat.GetFrameRate()) + ")";
        // Only a difference from the row is written. If the 29.97df row wraps, its linear variant
        // reads find('29.97df').with_days(vemtari.TimecodeDays.LINEAR), while the row itself gets
        // no suffix.
        if (inFormat.mDays != row->mDays)
            text += inFormat.mDays == TimecodeDays::kLinear ? ".with_days(vemtari.TimecodeDays.LINEAR)"
                                                            : ".with_days(vemtari.TimecodeDays.WRAP)";
        return text;
    }
    // Only arguments that differ from the defaults of for_rate are written, so a wrapping non-drop
    // format shows its rate alone.
    return "vemtari.TimecodeFormat.for_rate(" + RateText(inFormat.GetFrameRate()) +
           (inFormat.IsDropFrame() ? ", drop_frame=True" : "") +
           (inFormat.mDays == TimecodeDays::kLinear ? ", linear=True" : "") + ")";
}

}  // namespace

// Returns a view into memory owned by the Python string, without a copy. It is valid only as long
// as that string object lives, so callers must keep the str and must not store the view beyond it.
std::string_view TextOf(const py::str& inText) {
    PyObject* text = inText.ptr();
    // An ASCII string keeps one byte per character, and those bytes are already its UTF-8 form, so
    // they can be used directly with the character count as the size.
    if (PyUnicode_IS_ASCII(text))
        return {static_cast<const char*>(PyUnicode_DATA(text)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
    Py_ssize_t size = 0;
    // For other strings Python encodes to UTF-8 once and caches the bytes inside the str object,
    // which is why nothing is freed here. The encoding can fail, for example on a lone surrogate;
    // the Python error is then already set and is passed on as an exception.
    const char* bytes = PyUnicode_AsUTF8AndSize(text, &size);
    if (!bytes) throw py::error_already_set();
    return {bytes, static_cast<std::size_t>(size)};
}

// Raises FrameRateError with the given rates as its candidates attribute and never returns. A null
// pointer is fine when the count is 0, since the loop then doesn't read it.
void RaiseRateError(const std::string& inMessage, const FrameRate* inCandidates, std::size_t inCount) {
    py::handle type(Objects().mFrameRateError);
    py::object error = type(inMessage);
    py::tuple candidates(inCount);
    for (std::size_t i = 0; i < inCount; ++i) candidates[i] = inCandidates[i];
    // Set even when the tuple is empty, so a Python handler can read candidates without first
    // testing that the attribute exists.
    error.attr("candidates") = candidates;
    // The error has to be set before the throw, because error_already_set takes the current Python
    // error when it is constructed. Passing the finished instance keeps the attribute added above.
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// Turns a byte offset in UTF-8 into a character index by counting the bytes before it that start a
// character. Continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 and they
// add nothing. For "é1x", bytes C3 A9 31 78, offset 3 counts C3 and 31 and gives index 2. An
// offset past the end counts the whole text.
std::size_t CharacterIndex(std::string_view inUTF8, std::size_t inBytePosition) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < inBytePosition && i < inUTF8.size(); ++i)
        index += (static_cast<unsigned char>(inUTF8[i]) & 0xC0u) != 0x80u ? 1u : 0u;
    return index;
}

void RaiseReadError(const TimecodeReadResult& inResult, const py::str& inText, std::string_view inBytes,
                    std::int64_t inIndex) {
    // The library reports a byte position, but Python users count characters. In an ASCII string
    // the two are the same, so the scan is needed only for other text.
    const std::size_t position =
        PyUnicode_IS_ASCII(inText.ptr()) ? inResult.mPosition : CharacterIndex(inBytes, inResult.mPosition);
    // Positions are counted from 1 in Python. In '00;01;00;01' the last field starts at offset 9,
    // which is reported as character 10.
    RaiseTimecodeError(static_cast<int>(inResult.mError), TimecodeErrorText(inResult.mError), position + 1, inText,
                       inIndex);
}

// The methods that convert between time, frames and text call this first. A row that counts in the
// caller's rate has no frame length yet, so they stop with a ValueError that names the remedy,
// before any counting is done.
void RequireRate(const TimecodeFormat& inFormat) {
    if (inFormat.CountsCallersRate())
        throw py::value_error("the format '" + std::string(inFormat.mName) +
                              "' counts in the caller's rate: complete it with at_rate(rate) first");
}

// Order matters in this function. TimeDisplay must already be an attribute of ioModule, and the
// enums are made before the classes because the property getters capture them. Each capture holds
// its own reference, so the enum objects live as long as the functions that use them.
void BindFormats(py::module_& ioModule) {
    const py::object form =
        MakeEnum(ioModule, "TimecodeForm",
                 {VEMTARI_PY_SCOPED(TimecodeForm, kTimecode), VEMTARI_PY_SCOPED(TimecodeForm, kFrameCount),
                  VEMTARI_PY_SCOPED(TimecodeForm, kFeetFrames)},
                 "The shape of a format's text: hours-minutes-seconds-last field, a frame count, or feet+frames.");
    const py::object days = MakeEnum(ioModule, "TimecodeDays",
                                     {VEMTARI_PY_SCOPED(TimecodeDays, kWrap), VEMTARI_PY_SCOPED(TimecodeDays, kLinear)},
                                     "How a format labels time past a day and before zero: WRAP at 24 hours, or "
                                     "LINEAR hours past 23 with a sign.");
    // The enum is kept in the module's shared objects as a bare pointer. release() hands over the
    // reference instead of dropping it when the temporary object ends, so the pointer stays valid
    // after this function returns.
    Objects().mTimecodeErrorReason =
        MakeEnum(ioModule, "TimecodeErrorReason",
                 {VEMTARI_PY_SCOPED(TimecodeError, kNone), VEMTARI_PY_SCOPED(TimecodeError, kEmpty),
                  VEMTARI_PY_SCOPED(TimecodeError, kUnexpectedCharacter),
                  VEMTARI_PY_SCOPED(TimecodeError, kUnexpectedSign), VEMTARI_PY_SCOPED(TimecodeError, kTooManyFields),
                  VEMTARI_PY_SCOPED(TimecodeError, kFieldOutOfRange), VEMTARI_PY_SCOPED(TimecodeError, kDroppedLabel),
                  VEMTARI_PY_SCOPED(TimecodeError, kHoursOutOfRange), VEMTARI_PY_SCOPED(TimecodeError, kTooLarge),
                  VEMTARI_PY_SCOPED(TimecodeError, kNoRate), VEMTARI_PY_SCOPED(TimecodeError, kNoTimecodeFormat),
                  VEMTARI_PY_SCOPED(TimecodeError, kDropFrameUnavailable),
                  VEMTARI_PY_SCOPED(TimecodeError, kBufferTooSmall), VEMTARI_PY_SCOPED(TimecodeError, kInvalidFormat),
                  VEMTARI_PY_SCOPED(TimecodeError, kNonAsciiSeparator),
                  VEMTARI_PY_SCOPED(TimecodeError, kMissingField)},
                 "Why a timecode text was refused (TimecodeError.reason).")
            .release()
            .ptr();
    // These constants are bits that one reading can combine, so the value passed back may hold
    // several of them. Their names aren't scoped enumerators with a k to strip, so they are
    // spelled out instead of coming from VEMTARI_PY_SCOPED.
    const py::object normalization =
        MakeEnum(ioModule, "TimecodeNormalization",
                 {{"CARRIED_FIELD", kTimecodeNormalized_CarriedField},
                  {"DROPPED_LABEL", kTimecodeNormalized_DroppedLabel},
                  {"WRAPPED_HOURS", kTimecodeNormalized_WrappedHours},
                  {"MISSING_FIELD", kTimecodeNormalized_MissingField},
                  {"CLOCK_SECONDS", kTimecodeNormalized_ClockSeconds}},
                 "What a lenient reading changed (TimecodeReadResult.normalizations).", true);
    ioModule.def(
        "timecode_error_text", [](int inReason) { return TimecodeErrorText(static_cast<TimecodeError>(inReason)); },
        py::arg("reason"), "The English text of a TimecodeErrorReason.");

    // TimecodeReadResult ------------------------------------------------------------------
    py::class_<TimecodeReadResult> read(ioModule, "TimecodeReadResult",
                                        "What TimecodeFormat.read found: the time, its frame in the format's counting "
                                        "rate, and what a lenient reading changed. Immutable; equal when all three "
                                        "are.");
    // The class is created in ioModule but gives the package as its home. Python's pickle finds
    // classes by module and name, so vemtari must expose it under the same name. The other classes
    // here do the same.
    read.attr("__module__") = "vemtari";
    read.def(py::init([](TickTime inTime, std::int64_t inFrame, std::uint32_t inNormalizations) {
                 return MakeReadResult(inTime, inFrame, inNormalizations);
             }),
             py::arg("time"), py::arg("frame"), py::arg("normalizations") = 0u)
        .def_property_readonly("time", [](const TimecodeReadResult& r) { return r.mTime; })
        .def_property_readonly("frame", [](const TimecodeReadResult& r) { return r.mFrame; })
        .def_property_readonly("normalizations",
                               [normalization](const TimecodeReadResult& r) {
                                   // The C++ side keeps the plain bit mask; it becomes an enum
                                   // value each time the property is read.
                                   return normalization(r.mNormalizations);
                               })
        .def(
            "__eq__",
            [](const TimecodeReadResult& a, const TimecodeReadResult& b) { return ReadKey(a).equal(ReadKey(b)); },
            py::is_operator())
        .def("__hash__", [](const TimecodeReadResult& r) { return py::hash(ReadKey(r)); })
        .def("__repr__",
             [](const TimecodeReadResult& r) {
                 // The text is a call of the constructor above. The time is written in ticks,
                 // which is exact, and the normalizations as a number, which the constructor
                 // accepts as it is.
                 return "vemtari.TimecodeReadResult(vemtari.TickTime.from_ticks(" + std::to_string(r.mTime.GetTicks()) +
                        "), " + std::to_string(r.mFrame) + ", " + std::to_string(r.mNormalizations) + ")";
             })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // The tuple has the order of the constructor's arguments, and no rebuilding function is named,
    // unlike for TimecodeFormat further down.
    BindPickle(read, nullptr,
               [](const TimecodeReadResult& r) { return py::make_tuple(r.mTime, r.mFrame, r.mNormalizations); });

    // TimecodeFormat -------------------------------------------------------------------
    const py::object display = ioModule.attr("TimeDisplay");
    py::class_<TimecodeFormat> format(ioModule, "TimecodeFormat",
                                      R"(One way of writing time as text: a row of the library's format table,
or the format of a rate. Immutable, hashable, picklable.

Find a row by its command-line name or display mode, iterate them all with
timecode_formats(), or ask for any production rate with for_rate. Rows that count in the
caller's rate (frames, feet and frames, samples) are completed with at_rate.

>>> df = vemtari.TimecodeFormat.find("29.97df")
>>> df.format(vemtari.TickTime.from_frames(1800, df.rate))
'00;01;00;02'
>>> df.read("00;01;00;02").frame
1800
>>> df.read("00;01;00;01")
Traceback (most recent call last):
  ...
vemtari.TimecodeError: '00;01;00;01': a label that drop-frame never shows at character 10
>>> vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.from_fraction(Fraction(120000, 1001)), drop_frame=True).format(
...     vemtari.TickTime.from_seconds(60))
'00;00;59;112')");
    format.attr("__module__") = "vemtari";
    format
        .def_static(
            "find",
            [](const py::object& inKey) {
                if (PyUnicode_Check(inKey.ptr())) {
                    // A row by its own name ("frames", a row of the caller's rate, included), else every
                    // name of the conform library's grammar that names timecode text.
                    const std::string name(TextOf(py::reinterpret_borrow<py::str>(inKey)));
                    // The row is returned by value, so the Python object has its own copy and
                    // doesn't point into the table.
                    if (const TimecodeFormat* row = FindTimecodeFormat(std::string_view(name))) return *row;
                    std::string why;
                    // The grammar parser explains a refusal in why, and that text becomes the
                    // message of the KeyError, so the user learns what was wrong with the name.
                    const std::optional<TimecodeFormat> named = conform::FindTimecodeFormatNamed(name, &why);
                    if (!named) throw py::key_error(why);
                    return *named;
                }
                // PyLong_Check also accepts subclasses of int, so members of an integer enum pass.
                // Other types get a TypeError, while an unknown number gets a KeyError below.
                if (!PyLong_Check(inKey.ptr())) throw py::type_error("a format is found by a str or a TimeDisplay");
                int overflow = 0;
                // Reports a number too large for long long through the flag instead of raising, so
                // a huge key ends in the same KeyError as any other unknown one.
                const long long key = PyLong_AsLongLongAndOverflow(inKey.ptr(), &overflow);
                // The range is tested before the cast because a display is handled as a 32-bit
                // value. Without the test, 4294967299, which is 2 to the 32nd plus 3, could be cut
                // to 3 and find an unrelated row.
                const TimecodeFormat* row = !overflow && key >= INT32_MIN && key <= INT32_MAX
                                                ? FindTimecodeFormat(static_cast<TimeDisplay>(key))
                                                : nullptr;
                if (!row) throw py::key_error(py::repr(inKey).cast<std::string>());
                return *row;
            },
            py::arg("key"),
            "The format a name of the mode grammar names ('29.97df', '29.97DF', 'frames@25', 'feet35@24', "
            "'samples@48000', 'ms'), the row completed with its rate, or the table's row of a TimeDisplay; "
            "KeyError saying why for others.")
        .def_static(
            "for_rate",
            [](const py::object& inRate, bool inDropFrame, bool inLinear) {
                return ForRate(RateOf(inRate), inDropFrame, inLinear);
            },
            py::arg("rate"), py::arg("drop_frame") = false, py::arg("linear") = false, Guard(),
            R"(The timecode format of a rate: the table's row where it has one, else non-drop labelled n to
the second; FrameRateError for a rate without one, or drop-frame where it has none.

rate is a FrameRate, or a number as FrameRate() takes it: an int, a Fraction or a Decimal
exactly, a float exactly when it is a whole number of ticks per frame, else the production
rate it is near, with a FrameRateWarning.

>>> vemtari.TimecodeFormat.for_rate(Fraction(30000, 1001), drop_frame=True).name
'29.97df'
>>> import warnings
>>> with warnings.catch_warnings(record=True) as caught:
...     warnings.simplefilter("always")
...     vemtari.TimecodeFormat.for_rate(23.976).name
'23.976'
>>> caught[0].message.rate == vemtari.FrameRate.FPS_23976
True)")
        .def(
            "at_rate", [](const TimecodeFormat& f, FrameRate r) { return AtRate(f, r); }, py::arg("rate"), Guard(),
            "A row that counts in the caller's rate completed with rate; other formats unchanged.")
        .def(
            "with_days",
            [](const TimecodeFormat& f, int inDays) {
                // The argument arrives as a plain int, so other numbers can get this far. They are
                // refused before the cast, because the repr and the pickle tell only linear from
                // not linear and would treat a third value as wrapping.
                if (inDays != static_cast<int>(TimecodeDays::kWrap) &&
                    inDays != static_cast<int>(TimecodeDays::kLinear))
                    throw py::value_error("days is TimecodeDays.WRAP or TimecodeDays.LINEAR");
                return f.WithDays(static_cast<TimecodeDays>(inDays));
            },
            py::arg("days"), "The same format labelling days as days (a TimecodeDays) says.")
        .def_property_readonly(
            "name", [](const TimecodeFormat& f) { return py::str(f.mName.data(), f.mName.size()); },
            "The command-line name ('' for a rate's format outside the table).")
        .def_property_readonly(
            "time_display",
            [display](const TimecodeFormat& f) -> py::object {
                // This display value marks a format that comes from a rate and has no display mode
                // of its own, so Python gets None instead of an enum member.
                if (f.mTimeDisplay == kTimeDisplay_FromFrameRate) return py::none();
                return display(static_cast<std::int32_t>(f.mTimeDisplay));
            },
            "The TimeDisplay this row is, or None.")
        .def_property_readonly("form", [form](const TimecodeFormat& f) { return form(static_cast<int>(f.mForm)); })
        .def_property_readonly(
            "ticks_per_frame", [](const TimecodeFormat& f) { return f.mTicksPerFrame; },
            "The counting rate's frame length; 0 while it counts in the caller's rate.")
        .def_property_readonly(
            "rate", [](const TimecodeFormat& f) { return f.GetFrameRate(); },
            "The counting rate (FrameRate.ZERO while it counts in the caller's rate).")
        .def_property_readonly("labels_per_second", [](const TimecodeFormat& f) { return f.mLabelsPerSecond; })
        .def_property_readonly(
            "dropped_labels", [](const TimecodeFormat& f) { return f.mDroppedLabels; },
            "Labels left out at the start of each minute not divisible by ten; 0 for non-drop.")
        .def_property_readonly("is_drop_frame", [](const TimecodeFormat& f) { return f.IsDropFrame(); })
        .def_property_readonly("counts_callers_rate", [](const TimecodeFormat& f) { return f.CountsCallersRate(); })
        .def_property_readonly("separator",
                               [](const TimecodeFormat& f) {
                                   // A zero character means the format has no separator. Without
                                   // this test Python would get a string holding one NUL instead
                                   // of an empty one.
                                   return f.mSeparator ? std::string(1, f.mSeparator) : std::string();
                               })
        .def_property_readonly("last_separator",
                               [](const TimecodeFormat& f) {
                                   return f.mLastSeparator ? std::string(1, f.mLastSeparator) : std::string();
                               })
        .def_property_readonly("last_field_width", [](const TimecodeFormat& f) { return f.mLastFieldWidth; })
        .def_property_readonly("frames_per_foot", [](const TimecodeFormat& f) { return f.mFramesPerFoot; })
        .def_property_readonly("days", [days](const TimecodeFormat& f) { return days(static_cast<int>(f.mDays)); })
        .def_property_readonly(
            "labels_per_day", [](const TimecodeFormat& f) { return f.LabelsPerDay(); },
            "Frame labels in 24 hours (2589408 at 29.97 drop-frame); 0 without hours.")
        .def_property_readonly(
            "display_key", [](const TimecodeFormat& f) { return py::str(f.mDisplayKey.data(), f.mDisplayKey.size()); },
            "The localisation key of the display name ('' for rows without a mode).")
        .def(
            "format",
            [](const TimecodeFormat& f, TickTime inTime, std::uint32_t inFlags) {
                RequireRate(f);
                // The text is written to the stack, and sizeof gives the capacity only because
                // text is an array here; with a pointer in its place it would give the pointer's
                // size.
                char text[kTimecodeTextCapacity];
                const TimecodeWriteResult written = WriteTimecode(inTime, f, inFlags, text, sizeof text);
                if (!written) throw py::value_error(TimecodeErrorText(written.mError));
                // Built from the reported size, so it doesn't depend on a terminating zero in the
                // buffer.
                return py::str(text, written.mSize);
            },
            py::arg("time"), py::arg("flags") = 0u, Guard(),
            "time as text (times between frames truncate); flags: TimecodeFlag.OMIT_HOURS, NO_LEADING_ZEROS, "
            "SHOW_SIGN.")
        .def(
            "read",
            [](const TimecodeFormat& f, const py::str& inText, bool inLenient) {
                RequireRate(f);
                // The view borrows from inText, which the caller holds for the whole call, so it
                // is still valid when RaiseReadError uses it to turn the byte position into a
                // character position.
                const std::string_view text = TextOf(inText);
                const TimecodeReadResult result =
                    ReadTimecode(text, f, inLenient ? TimecodeReading::kLenient : TimecodeReading::kStrict);
                if (!result) RaiseReadError(result, inText, text, -1);
                return result;
            },
            py::arg("text"), py::kw_only(), py::arg("lenient") = false, Guard(),
            "Reads text (separators ':' ';' '.' are interchangeable). Strict reading refuses what the format never "
            "writes; lenient reading accepts what timecode_to_time accepts and says what it changed. Raises "
            "TimecodeError with the reason and position.")
        .def(
            "__eq__", [](const TimecodeFormat& a, const TimecodeFormat& b) { return SameFormat(a, b); },
            py::is_operator())
        .def(
            "__ne__", [](const TimecodeFormat& a, const TimecodeFormat& b) { return !SameFormat(a, b); },
            py::is_operator())
        .def("__hash__", [](const TimecodeFormat& f) { return py::hash(FormatKey(f)); })
        .def("__repr__", &FormatRepr)
        .def("__str__",
             [](const TimecodeFormat& f) {
                 // Formats outside the table have an empty name, so the rate stands in for it. A
                 // linear format gets a suffix, as in "29.97df (linear)", which keeps it apart
                 // from the wrapping one in printed text.
                 const std::string name = f.mName.empty() ? RateText(f.GetFrameRate()) : std::string(f.mName);
                 return name + (f.mDays == TimecodeDays::kLinear ? " (linear)" : "");
             })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"))
        .def_static("_rebuild", &Rebuild, py::arg("name"), py::arg("ticks_per_frame"), py::arg("drop_frame"),
                    py::arg("linear"), Guard(), "The format a pickle holds (see __reduce__).");
    // A pickle holds what is needed to derive the format, not its fields: name, frame length,
    // drop-frame and days, in the order of Rebuild's parameters. Separators, widths and the rest
    // come from the library that loads it.
    BindPickle(format, "_rebuild", [](const TimecodeFormat& f) {
        return py::make_tuple(py::str(f.mName.data(), f.mName.size()), f.mTicksPerFrame, f.IsDropFrame(),
                              f.mDays == TimecodeDays::kLinear);
    });

    // TimecodeLabel --------------------------------------------------------------------
    py::class_<TimecodeLabel> label(ioModule, "TimecodeLabel",
                                    "The fields of one timecode label (hours past 23 only in linear formats). "
                                    "Immutable.\n\n>>> vemtari.TimecodeFormat.find(\"29.97df\").frame_to_label(1800)\n"
                                    "vemtari.TimecodeLabel(0, 1, 0, 2)");
    label.attr("__module__") = "vemtari";
    label
        .def(py::init([](std::uint64_t inHours, std::uint32_t inMinutes, std::uint32_t inSeconds,
                         std::uint64_t inFrames, bool inNegative) {
                 // Only gathers the fields; whether a format can show such a label is decided
                 // later in label_to_frame. The unsigned parameters make pybind11 refuse negative
                 // numbers, so a label before zero is made with the negative flag.
                 return TimecodeLabel{inHours, inMinutes, inSeconds, inFrames, inNegative};
             }),
             py::arg("hours"), py::arg("minutes"), py::arg("seconds"), py::arg("frames"), py::arg("negative") = false)
        .def_property_readonly("hours", [](const TimecodeLabel& l) { return l.mHours; })
        .def_property_readonly("minutes", [](const TimecodeLabel& l) { return l.mMinutes; })
        .def_property_readonly("seconds", [](const TimecodeLabel& l) { return l.mSeconds; })
        .def_property_readonly(
            "frames", [](const TimecodeLabel& l) { return l.mFrames; }, "The last field.")
        .def_property_readonly("negative", [](const TimecodeLabel& l) { return l.mNegative; })
        .def(
            "__eq__", [](const TimecodeLabel& a, const TimecodeLabel& b) { return LabelKey(a).equal(LabelKey(b)); },
            py::is_operator())
        .def("__hash__", [](const TimecodeLabel& l) { return py::hash(LabelKey(l)); })
        .def("__repr__",
             [](const TimecodeLabel& l) {
                 // The sign is written only when it is set, and as a keyword, so the result is
                 // again a valid constructor call.
                 return "vemtari.TimecodeLabel(" + std::to_string(l.mHours) + ", " + std::to_string(l.mMinutes) + ", " +
                        std::to_string(l.mSeconds) + ", " + std::to_string(l.mFrames) +
                        (l.mNegative ? ", negative=True)" : ")");
             })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    BindPickle(label, nullptr, [](const TimecodeLabel& l) { return LabelKey(l); });
    // These two methods are added after TimecodeLabel is bound, because pybind11 writes a
    // signature into the docstring when a method is defined and would show the C++ name for a type
    // it doesn't know yet.
    format
        .def(
            "frame_to_label",
            [](const TimecodeFormat& f, std::int64_t inFrame) {
                RequireRate(f);
                // At 29.97 drop-frame, frames 0 to 1799 fill the first minute with 60 times 30
                // labels. Minute one leaves out labels 0 and 1, so frame 1800 becomes 0, 1, 0, 2.
                return FrameToTimecodeLabel(inFrame, f);
            },
            py::arg("frame"), Guard(),
            "The label of a frame number (counted in the format's rate), drop-frame counting included; a wrapping "
            "format brings it into one day first.")
        .def(
            "label_to_frame",
            [](const TimecodeFormat& f, const TimecodeLabel& inLabel) {
                RequireRate(f);
                const TimecodeFrameResult result = TimecodeLabelToFrame(inLabel, f);
                // The exception is put together here because there is no input text to point into.
                // It carries reason, position, text and index, with None for the position and the
                // index, and the label's repr serves as the text.
                if (!result) {
                    py::handle type(Objects().mTimecodeError);
                    py::object error = type(std::string(TimecodeErrorText(result.mError)));
                    error.attr("reason") = ReasonObject(static_cast<int>(result.mError));
                    error.attr("position") = py::none();
                    error.attr("text") = py::repr(py::cast(inLabel));
                    error.attr("index") = py::none();
                    PyErr_SetObject(type.ptr(), error.ptr());
                    throw py::error_already_set();
                }
                return result.mFrame;
            },
            py::arg("label"), Guard(),
            "The frame number of a label; TimecodeError (position None) for a label the format never shows.");

    ioModule.def(
        "timecode_formats",
        []() {
            // The list is held in a variable so that it lives through the loop. Assigning a row to
            // the tuple copies it into a Python object, so the result doesn't depend on the list
            // afterwards.
            const TimecodeFormatList all = TimecodeFormats();
            py::tuple rows(all.size());
            std::size_t i = 0;
            for (const TimecodeFormat& row : all) rows[i++] = row;
            return rows;
        },
        "Every row of the library's format table, in order: the display modes, then the production rates without one.");

    ioModule.def(
        "nearest_frame_rate",
        [](const py::object& inValue) {
            NearestFrameRateResult result;
            // A float goes to the overload for doubles, as it is usually only close to the rate
            // that was meant. Everything else is brought to an exact numerator and denominator.
            if (PyFloat_Check(inValue.ptr())) {
                result = NearestFrameRate(inValue.cast<double>());
            } else {
                py::object value = py::reinterpret_borrow<py::object>(inValue);
                // Text is parsed by Fraction, which takes decimals and ratios alike without
                // rounding: "23.976" becomes 2997/125 and "30000/1001" stays as it is. Text it
                // can't parse raises its own Python error.
                if (PyUnicode_Check(inValue.ptr())) value = py::handle(Objects().mFraction)(inValue);
                std::int64_t numerator = 0, denominator = 1;
                SplitFraction(value, numerator, denominator);
                result = NearestFrameRate(numerator, denominator);
            }
            // The number of candidates tells the two failures apart: none means that no production
            // rate is close, otherwise the value is ambiguous and the rates in question are
            // attached to the exception for the caller to choose from.
            if (!result.mFound) {
                const std::string text = py::str(inValue).cast<std::string>();
                RaiseRateError(result.mCandidateCount == 0 ? text + " is near no production rate"
                                                           : text + " is near more than one production rate",
                               result.mCandidates, result.mCandidateCount);
            }
            return result.mRate;
        },
        py::arg("fps"), Guard(),
        R"(The exact production rate a decimal or a fraction stands for, as files and users write it
(a float, a Fraction, an int, or text such as "23.976" or "30000/1001"). FrameRateError
(with its candidates) for a value near no production rate, or near two.

>>> vemtari.nearest_frame_rate("23.98") == vemtari.FrameRate.FPS_23976
True)");
}

}  // namespace vemtari::python
