// vemtari.convert: one value (or many) from one mode into another by the conform
// library's mode names and conversion, which `vemtari convert` uses too, so that Python and
// the command line give the same text for the same value.

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "Support.h"

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Errors.h>

namespace vemtari::python {

namespace {

// Builds the converter that serves a whole call. Parsing the modes and matching the options to
// them both happen inside the try, so each refusal by the library reaches Python as a ModeError.
conform::ValueConverter MakeConverter(const std::string& inFrom, const std::string& inTo, bool inKeepFrames,
                                      bool inRound, bool inShowSign, bool inLenient) {
    try {
        conform::ConvertOptions options;
        options.mKeepFrames = inKeepFrames;
        options.mRound = inRound;
        options.mLenient = inLenient;
        options.mFlags = inShowSign ? kTimecodeFlag_ShowSign : 0u;
        // Makes the library's messages name the options as Python keywords, with from_mode as the
        // name of the source mode.
        options.mNames = PythonOptionNames("from_mode");
        return conform::ValueConverter(conform::ParseTimeMode(inFrom, "from_mode", "convert"),
                                       conform::ParseTimeMode(inTo, "to_mode", "convert"), options);
    } catch (const conform::UsageError& error) {
        PyErr_SetString(Objects().mModeError, error.what());
        throw py::error_already_set();
    } catch (const conform::ValueError& error) {
        // The library's ValueError is turned into ModeError as well, since no value has been read
        // yet and only a mode or an option can be at fault.
        PyErr_SetString(Objects().mModeError, error.what());
        throw py::error_already_set();
    }
}

// The converted text of inText, with a ConvertWarning for each note of the result;
// inIndex is the value's place in a list (-1 for a single value).
py::str ConvertOne(const conform::ValueConverter& inConverter, std::string_view inText, std::int64_t inIndex) {
    // Convert writes into this stack buffer and reports the length in mSize. The text is taken by
    // that length, not up to a terminating zero.
    char text[conform::kConvertTextCapacity];
    const conform::ConvertResult result = inConverter.Convert(inText, text);
    if (!result) {
        py::handle type(Objects().mConvertError);
        // The place in the list goes in front of the message, so a failure in a long list can be
        // found from str() alone: "index 3: ...".
        const std::string index = inIndex >= 0 ? "index " + std::to_string(inIndex) + ": " : std::string();
        py::object error = type(index + inConverter.ErrorText(inText, result));
        error.attr("text") = py::str(inText.data(), inText.size());
        // The messages count characters from 1 ("character 10"); so does position.
        const bool timecode = result.mError == conform::ConvertError::kTimecode;
        // Some errors concern the value as a whole and have no place in it; their position is
        // None, not a misleading 1.
        const bool located = conform::ConvertErrorHasPosition(result.mError);
        // mPosition is a byte offset, while Python counts characters. In ASCII text byte 9 is
        // character 10; after one two-byte letter the same byte is character 9.
        error.attr("position") =
            located ? py::object(py::int_(CharacterIndex(inText, result.mPosition) + 1)) : py::object(py::none());
        error.attr("reason") =
            timecode ? ReasonObject(static_cast<int>(result.mTimecodeError)) : py::object(py::none());
        error.attr("index") = inIndex >= 0 ? py::object(py::int_(inIndex)) : py::object(py::none());
        PyErr_SetObject(type.ptr(), error.ptr());
        throw py::error_already_set();
    }
    // Each note is one bit of mNotes, taken from the lowest up. With mNotes equal to 5, bits 0 and
    // 2 are set and two warnings are given, in that order.
    for (std::uint32_t bit = 0; bit < conform::kConvertNote_Count; ++bit) {
        const auto note = static_cast<conform::ConvertNote>(1u << bit);
        if ((result.mNotes & note) == 0) continue;
        const std::string warning = inConverter.NoteText(note, result);
        // Under a filter that makes warnings errors, the first note ends the conversion and the
        // converted text is dropped.
        if (PyErr_WarnEx(Objects().mConvertWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
    }
    return py::str(text, result.mSize);
}

// Gives the text to convert, an int as its decimal digits. Other types raise TypeError, with the
// index in front when the value came from a list.
std::string ValueText(const py::handle& inValue, std::int64_t inIndex) {
    if (PyUnicode_Check(inValue.ptr())) return inValue.cast<std::string>();
    if (PyLong_Check(inValue.ptr())) return py::str(inValue).cast<std::string>();
    const std::string index = inIndex >= 0 ? "index " + std::to_string(inIndex) + ": " : std::string();
    throw py::type_error(index + "convert takes a str (or an int frame count) or a list of them, not " +
                         Py_TYPE(inValue.ptr())->tp_name);
}

}  // namespace

void BindConvert(py::module_& ioModule) {
    ioModule.def(
        "convert",
        [](const py::object& inValue, const std::string& inFrom, const std::string& inTo, bool inKeepFrames,
           bool inRound, bool inShowSign, bool inLenient) -> py::object {
            // Made before the value is looked at, so a wrong mode raises even for an empty list,
            // and a list parses its modes just once.
            const conform::ValueConverter converter =
                MakeConverter(inFrom, inTo, inKeepFrames, inRound, inShowSign, inLenient);
            // A str has to be taken out first: it is a sequence as well, and would otherwise be
            // converted character by character.
            if (PyUnicode_Check(inValue.ptr()) || PyLong_Check(inValue.ptr()))
                return ConvertOne(converter, ValueText(inValue, -1), -1);
            // bytes and bytearray are sequences of ints, so without this test each byte would be
            // read as a frame count.
            const bool bytes = PyBytes_Check(inValue.ptr()) || PyByteArray_Check(inValue.ptr());
            // Called only for its exception; neither kind of value that gets here is a str or an
            // int.
            if (bytes || !PySequence_Check(inValue.ptr())) ValueText(inValue, -1);  // raises TypeError
            const py::sequence values = py::reinterpret_borrow<py::sequence>(inValue);
            // Sized once from the sequence. This length is what the loop compares against on each
            // round, before it reads the next element.
            py::list converted(values.size());
            for (std::size_t i = 0; i < converted.size(); ++i) {
                // A warning's handler may change the list.
                if (values.size() != converted.size()) throw py::value_error("the list changed size during the call");
                const auto index = static_cast<std::int64_t>(i);
                // An error at any index leaves the loop at once, so the caller gets the exception
                // and no partly converted list.
                converted[i] = ConvertOne(converter, ValueText(values[i], index), index);
            }
            return converted;
        },
        py::arg("value"), py::arg("from_mode"), py::arg("to_mode"), py::kw_only(), py::arg("keep_frames") = false,
        py::arg("round") = false, py::arg("show_sign") = false, py::arg("lenient") = false, Guard(),
        R"(Converts a value from one mode into another, as `vemtari convert --from FROM --to TO` does.

Modes are the conform library's names, as the command line takes them (any case):
timecode at its own rate (the names of timecode_formats(): "25", "29.97df", ...; also
"2997df", "25fps"), counts at a rate ("frames@25", "frames@30000/1001", "feet35@24",
"samples@48000"), "ms" (millisecond timecode), "seconds" (exact decimal or fraction),
"ticks", the times of timeline files ("rational@29.97" and "rational": "1001/30000s";
"otio@24": a RationalTime JSON object; "fcp7@25", "fcp7@30ntsc": frame counts at a
timebase), and binary timecode in hexadecimal as FORM:MODE ("s12m:29.97df", "st12:25",
"ltc:30", "dpx:24", "gop:25"). value is a str (an int is taken as its decimal text) or a
list of them (then a list comes back).

keep_frames: frame N of from_mode becomes frame N of to_mode, instead of the same
instant. round: the nearest frame of to_mode instead of the frame the time falls in.
show_sign: "+" before positive and "-" before negative timecode. lenient: read as the
library's forgiving fixed reader does (ConvertWarning says what it changed).

Raises ModeError for an unknown mode or options that do not go with the modes, and
ConvertError (a ValueError, with text, position, reason and, for a list, the index of
the value) for a value that is not a label of from_mode; position counts characters
from 1, as the message does ("character 10" is position 10). What the command line
warns about comes as a ConvertWarning; messages name the options as keywords
("lenient=True").

>>> vemtari.convert("00;10;00;00", "29.97df", "frames@29.97")
'17982'
>>> vemtari.convert("01:00:00:00", "25", "24", keep_frames=True)
'01:02:30:00'
>>> vemtari.convert("1.5", "seconds", "25")
'00:00:01:12'
>>> vemtari.convert("40000001", "s12m:29.97df", "29.97df")
'01;00;00;00'
>>> vemtari.convert(["00:00:01:00", "00:00:02:00"], "25", "ms")
['00:00:01.000', '00:00:02.000'])");
}

}  // namespace vemtari::python
