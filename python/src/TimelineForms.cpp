// The older XML's rates as a timebase and an ntsc flag, and the interchange JSON's
// TimeRange objects (TimelineForms.h); the timeline forms of single times are modes of
// vemtari.convert ("rational@25", "otio@24", "fcp7@30ntsc").

#include <limits>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vemtari/TimeRange.h>

#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/TimelineForms.h>

#include "Support.h"

namespace vemtari::python {

namespace {

// The Python error has to be set before the throw, because py::error_already_set picks up the
// pending error when it is constructed. Marked noreturn, so callers may use an optional's value
// straight after the test that leads here.
[[noreturn]] void RaiseFrameRateError(const std::string& inMessage) {
    PyErr_SetString(Objects().mFrameRateError, inMessage.c_str());
    throw py::error_already_set();
}

// RateOf accepts a FrameRate or a number, so a float may already have been moved to a production
// rate, with a warning, before the timebase is looked up. The conform function of the same name
// gives an empty optional for a rate with no timebase, such as 12.5, which becomes a
// FrameRateError here.
py::tuple Fcp7RateOf(const py::object& inRate) {
    const FrameRate rate = RateOf(inRate);
    const std::optional<conform::Fcp7Rate> fcp7 = conform::Fcp7RateOf(rate);
    if (!fcp7) {
        RaiseFrameRateError(conform::RateName(rate) +
                            " fps has no timebase: it is neither a whole number of frames a second nor a "
                            "production rate of 1000/1001");
    }
    return py::make_tuple(fcp7->mTimebase, fcp7->mNtsc);
}

// Takes bare handles and checks the types itself. With an int parameter, pybind11 would answer a
// number too large for it with a TypeError about the arguments, whereas here it is a
// FrameRateError that quotes the number.
FrameRate FrameRateOfFcp7(const py::handle& inTimebase, const py::handle& inNtsc) {
    if (!PyLong_Check(inTimebase.ptr())) throw py::type_error("a timebase is an int");
    // A truthy value such as 1 is refused, so swapped or misplaced arguments do not pass
    // unnoticed. Once this test has passed, the object is True or False, and comparing it with
    // Py_True below is enough.
    if (!PyBool_Check(inNtsc.ptr())) throw py::type_error("ntsc is a bool");
    int overflow = 0;
    const long long timebase = PyLong_AsLongLongAndOverflow(inTimebase.ptr(), &overflow);
    // A result of -1 is ambiguous: it may be the number itself, the mark of an overflow or the
    // mark of an error. Only a pending Python error ends the call here; the other two are refused
    // by the range test.
    if (timebase == -1 && PyErr_Occurred()) throw py::error_already_set();
    const bool ntsc = inNtsc.ptr() == Py_True;
    // The text is made from the Python int and not from the converted number, which is -1 after an
    // overflow. A timebase of 2**70 is thus quoted as 1180591620717411303424.
    const std::string text = py::str(inTimebase).cast<std::string>() + (ntsc ? " with ntsc" : "");
    // The upper bound is that of int, since the conform function takes one and the cast below
    // would otherwise change the number.
    if (overflow != 0 || timebase < 1 || timebase > std::numeric_limits<int>::max())
        RaiseFrameRateError("a timebase of " + text + " is no rate: a timebase is a whole number from 1");
    // An in-range timebase can still name no rate. 11 fails because a second does not divide into
    // 11 whole frames of ticks, and 25 with ntsc because 25000/1001 is no production rate; the
    // flag selects which reason is given.
    const std::optional<FrameRate> rate = conform::FrameRateOfFcp7(static_cast<int>(timebase), ntsc);
    if (!rate) {
        RaiseFrameRateError(
            "a timebase of " + text + " is no rate: " +
            (ntsc ? "its 1000/1001 rate is no production rate" : "it is not a whole number of ticks a frame"));
    }
    return *rate;
}

// A TimeRange object of the interchange JSON at inRate; ConvertError for text that is no
// such object, with a ConvertWarning when a time was taken to its nearest frame.
TimeRange ReadOtioTimeRange(const py::handle& inText, const py::handle& inRate, bool inLenient) {
    if (!PyUnicode_Check(inText.ptr())) throw py::type_error("the text of a TimeRange is a str");
    const std::string text = inText.cast<std::string>();
    const FrameRate rate = RateOf(inRate);
    const conform::OtioTimeRangeResult result = conform::ReadOtioTimeRange(text, rate, inLenient);
    if (!result) {
        // The exception is built as an object, and not from a message alone, so that attributes
        // can be attached before it is raised.
        py::handle type(Objects().mConvertError);
        py::object error = type(conform::OtioTimeRangeErrorText(text, rate, result, "lenient=True"));
        error.attr("text") = py::str(text);
        // The message counts characters from 1 ("character 10"); so does position.
        const bool located = result.mRead.mError != conform::TimelineTextError::kRangeTooLarge;
        // CharacterIndex turns the position in the UTF-8 text into a count of characters, as one
        // character may take several bytes. A range that is too large has no single place in the
        // text, so its position is None. Both branches are wrapped as py::object because the
        // conditional needs one common type.
        error.attr("position") =
            located ? py::object(py::int_(CharacterIndex(text, result.mRead.mPosition) + 1)) : py::object(py::none());
        // Set to None so that a handler can read these attributes without first testing whether
        // they exist.
        error.attr("reason") = py::none();
        error.attr("index") = py::none();
        PyErr_SetObject(type.ptr(), error.ptr());
        throw py::error_already_set();
    }
    // A nonzero result means that the caller's warning filters turned the warning into an
    // exception. That exception is already pending and is passed on, and the range is not
    // returned.
    if (result.mRead.mRounded &&
        PyErr_WarnEx(Objects().mConvertWarning, "a time of the range was on no frame: the nearest frame was taken",
                     1) != 0) {
        throw py::error_already_set();
    }
    return result.mRange;
}

std::string WriteOtioTimeRange(const TimeRange& inRange, const py::handle& inRate) {
    const FrameRate rate = RateOf(inRate);
    std::string text = conform::WriteOtioTimeRange(inRange, rate);
    // An empty string is the library's sign of failure, as a written object has at least its
    // braces. Doubles hold each whole number exactly only up to 2^53.
    if (text.empty()) {
        throw py::value_error("the range cannot be written at " + conform::RateName(rate) +
                              " fps: a time of it is beyond the frames a double holds exactly");
    }
    return text;
}

}  // namespace

void BindTimelineForms(py::module_& ioModule) {
    ioModule.def("fcp7_rate_of", &Fcp7RateOf, py::arg("rate"), Guard(),
                 R"(The timebase and ntsc flag that the older XML writes for a rate, as (timebase, ntsc):
a whole rate is its own timebase, a production rate of 1000/1001 the whole rate above it
with ntsc True. FrameRateError for a rate of neither kind (12.5 fps).

>>> vemtari.fcp7_rate_of(25)
(25, False)
>>> vemtari.fcp7_rate_of(Fraction(30000, 1001))
(30, True))");
    // Since py::kw_only comes before it, lenient has to be named in the call; a third positional
    // argument is a TypeError.
    ioModule.def("read_otio_time_range", &ReadOtioTimeRange, py::arg("text"), py::arg("rate"), py::kw_only(),
                 py::arg("lenient") = false, Guard(),
                 R"(The TimeRange of one interchange JSON TimeRange object whose times are at rate:
{"OTIO_SCHEMA": "TimeRange.1", "duration": {RationalTime}, "start_time": {RationalTime}},
keys in any order, each once. Each RationalTime must name rate and a whole number of
frames; with lenient=True a time on no frame takes the nearest frame (halves up) with a
ConvertWarning. ConvertError otherwise (a negative duration among its reasons), with
position counted from 1 as the message counts it.

>>> r = vemtari.read_otio_time_range(vemtari.write_otio_time_range(
...     vemtari.TimeRange.from_frames(86400, 48, vemtari.FrameRate.FILM_24), 24), 24)
>>> r.frame_count(vemtari.FrameRate.FILM_24)
48)");
    ioModule.def("write_otio_time_range", &WriteOtioTimeRange, py::arg("range"), py::arg("rate"), Guard(),
                 R"(The interchange JSON TimeRange object of a range at rate, on one line, as that
library writes it (duration before start_time, doubles such as 24.0 and
23.976023976023978); each time is the frame of rate it falls in. ValueError for a rate
without frames or a time beyond the frames a double holds exactly.)");
    ioModule.def("frame_rate_of_fcp7", &FrameRateOfFcp7, py::arg("timebase"), py::arg("ntsc"), Guard(),
                 R"(The rate of a timebase and ntsc flag of the older XML: the timebase in frames a second, or
with ntsc True the production rate timebase x 1000/1001. FrameRateError for a timebase
below 1, one that is no whole number of ticks a frame, or an ntsc one whose 1000/1001 rate
is no production rate (25 with ntsc); TypeError unless timebase is an int and ntsc a bool.

>>> vemtari.frame_rate_of_fcp7(30, True) == vemtari.FrameRate.from_fraction(Fraction(30000, 1001))
True)");
}

}  // namespace vemtari::python
