// vemtari.calc, the conform library's frame-exact arithmetic on timecode (Expression.h), and
// the pulldown tables (Pulldown.h): what `vemtari calc` and `vemtari pulldown` print, as
// values.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Expression.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Pulldown.h>

#include "Support.h"

namespace vemtari::python {

namespace {

// Turns one enumerator into the pair MakeEnum takes: a Python name and its number. #name gives the
// enumerator's own spelling, and substr(1) drops its first character, so kTooDeep reaches
// PythonName as "TooDeep". The character is dropped without a check, so an enumerator passed here
// must begin with a one-letter prefix.
#define VEMTARI_PY_EXPRESSION_ERROR(name) \
    { PythonName(std::string_view(#name).substr(1), ""), static_cast<long long>(conform::ExpressionError::name) }

// Raw pointers that BindCalc fills with one owned reference each and that nothing here releases. A
// static py::object would drop its reference when static destructors run, which can be after the
// interpreter is gone. Both are null until BindCalc has run.
PyObject* sExpressionError = nullptr;        // vemtari.ExpressionError
PyObject* sExpressionErrorReason = nullptr;  // vemtari.ExpressionErrorReason

// Builds the exception object itself, so that attributes can be set on it before it is raised. It
// leaves only by throwing, which lets Calc go on with a result that did evaluate.
[[noreturn]] void RaiseExpressionError(const std::string& inExpression, const conform::ExpressionResult& inResult,
                                       const conform::TimeMode& inMode) {
    // The handle borrows the class and changes no reference count; the static above keeps the
    // class alive.
    py::handle type(sExpressionError);
    py::object error = type(conform::ExpressionErrorMessage(inExpression, inResult, inMode));
    error.attr("expression") = inExpression;
    // mPosition counts bytes from 0 and the column counts from 1. In "01:00:00:25 + 1" at 25 the
    // faulty field starts at byte 9, so position is 9 and column is 10.
    error.attr("position") = inResult.mPosition;
    error.attr("column") = inResult.mPosition + 1;
    // Calling the enum class with a number gives the member of that value, so BindCalc must list
    // each reason the library can return, or this call raises instead.
    error.attr("reason") =
        py::reinterpret_borrow<py::object>(sExpressionErrorReason)(static_cast<int>(inResult.mError));
    // mTimecodeError is looked at only when the expression failed on a timecode; for other reasons
    // the attribute is None, so it exists on each error raised here.
    error.attr("timecode_reason") = inResult.mError == conform::ExpressionError::kTimecode
                                        ? ReasonObject(static_cast<int>(inResult.mTimecodeError))
                                        : py::object(py::none());
    // The Python error has to be pending before the throw: error_already_set takes the pending
    // error over when it is constructed.
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// Checks the modes first, evaluates next, and writes the result last. A wrong mode is therefore
// reported even when the expression is wrong too.
std::string Calc(const std::string& inExpression, const std::string& inMode, const std::optional<std::string>& inTo) {
    const conform::TimeMode mode = ModeArgument(inMode, "mode", "calc");
    // ModeArgument also accepts modes that expressions cannot use, so this second test stands
    // between it and EvaluateExpression. It raises a plain ValueError, as the mode is known but
    // does not fit.
    if (!conform::IsExpressionMode(mode)) throw py::value_error("mode " + conform::ExpressionModeRefusal(mode));
    std::optional<conform::TimeMode> to;
    // Parsed before the evaluation, so an unknown target mode is raised ahead of an
    // ExpressionError.
    if (inTo) to = ModeArgument(*inTo, "to", "calc");
    // The arithmetic is on frames: "(00:00:01:00 + 12) * 3" at 24 is (24 + 12) * 3 = 108 frames,
    // which is 4 * 24 + 12 and so is written 00:00:04:12.
    const conform::ExpressionResult result = conform::EvaluateExpression(inExpression, mode);
    if (!result) RaiseExpressionError(inExpression, result, mode);
    if (!to) return conform::ExpressionResultText(result, mode);
    // A plain number is still returned after the warning, so code that ignores warnings gets the
    // same text as without the to argument.
    if (!result.mIsTime) {
        const std::string warning = "the result is a number, not a time: there is nothing to write in " + to->mName;
        // PyErr_WarnEx returns nonzero when a warning filter turns the warning into an exception.
        // That exception is then pending and has to be thrown on, not lost.
        if (PyErr_WarnEx(Objects().mConvertWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
    }
    std::string text = conform::ExpressionResultTextIn(result, mode, *to);
    // An empty text is how the library says that the target mode cannot hold the time, so it must
    // not reach the caller as a result.
    if (text.empty()) throw py::value_error("the result cannot be written in " + to->Describe());
    return text;
}

// A frame number and a cadence as the library takes them: TypeError for what is not an
// int, ValueError for a cadence outside 1 to 10.
std::int64_t FrameArgument(const py::handle& inFrame) {
    // PyLong_Check also passes subclasses of int, but not floats or strings of digits.
    if (!PyLong_Check(inFrame.ptr())) throw py::type_error("a frame number is an int");
    int overflow = 0;
    const long long frame = PyLong_AsLongLongAndOverflow(inFrame.ptr(), &overflow);
    // -1 is a valid value as well as the sign of a failure, so only a pending Python error tells
    // the two apart.
    if (frame == -1 && PyErr_Occurred()) throw py::error_already_set();
    // A number beyond 64 bits is clamped, not refused: -2**70 becomes -1 and 2**70 becomes the
    // largest int64. The range test of the library then settles it, and the caller's message
    // prints the number as it was given.
    return overflow < 0 ? -1 : overflow > 0 ? std::numeric_limits<std::int64_t>::max() : frame;
}

// A PulldownCadence member goes through the same int test as a bare number, which works because
// its enum members are ints.
PulldownCadence CadenceArgument(const py::handle& inCadence) {
    if (!PyLong_Check(inCadence.ptr())) throw py::type_error("a cadence is a PulldownCadence or an int, 1 to 10");
    int overflow = 0;
    const long long cadence = PyLong_AsLongLongAndOverflow(inCadence.ptr(), &overflow);
    if (cadence == -1 && PyErr_Occurred()) throw py::error_already_set();
    // On overflow the converted value is -1, and the separate test keeps that from mattering. The
    // cast below relies on this check, since it accepts whatever number it is given.
    if (overflow != 0 || cadence < kPulldownCadence_MarkedPhase1 || cadence > kPulldownCadence_UnmarkedPhase5)
        throw py::value_error("a cadence is a PulldownCadence, 1 to 10");
    return static_cast<PulldownCadence>(cadence);
}

// Prints the caller's own object, not the clamped value of FrameArgument, so an error for 2**70
// shows all its digits.
std::string FrameText(const py::handle& inFrame) { return py::str(inFrame).cast<std::string>(); }

}  // namespace

// Needs PulldownCadence on the module already, because the default cadence of the pulldown
// functions is read from it further down.
void BindCalc(py::module_& ioModule) {
    sExpressionErrorReason =
        MakeEnum(ioModule, "ExpressionErrorReason",
                 {VEMTARI_PY_EXPRESSION_ERROR(kNone), VEMTARI_PY_EXPRESSION_ERROR(kEmpty),
                  VEMTARI_PY_EXPRESSION_ERROR(kUnexpectedCharacter), VEMTARI_PY_EXPRESSION_ERROR(kExpectedOperand),
                  VEMTARI_PY_EXPRESSION_ERROR(kExpectedOperator), VEMTARI_PY_EXPRESSION_ERROR(kUnclosedParenthesis),
                  VEMTARI_PY_EXPRESSION_ERROR(kUnopenedParenthesis), VEMTARI_PY_EXPRESSION_ERROR(kTooDeep),
                  VEMTARI_PY_EXPRESSION_ERROR(kTimecode), VEMTARI_PY_EXPRESSION_ERROR(kNumberTooLarge),
                  VEMTARI_PY_EXPRESSION_ERROR(kOverflow), VEMTARI_PY_EXPRESSION_ERROR(kDivisionByZero),
                  VEMTARI_PY_EXPRESSION_ERROR(kTimecodeByTimecode), VEMTARI_PY_EXPRESSION_ERROR(kNumberByTimecode),
                  VEMTARI_PY_EXPRESSION_ERROR(kTimeValue)},
                 "Why calc refused an expression.")
            .release()
            .ptr();
    // Derives from ValueError, so callers that catch ValueError catch this too. The call returns a
    // new reference, or null with a Python error pending.
    sExpressionError = PyErr_NewExceptionWithDoc(
        "vemtari.ExpressionError",
        "An expression calc cannot evaluate; str() says what is wrong and at which column (\"column 15: ...\"). "
        "Attributes: expression, position (the byte at fault, from 0; the length when the text ends too soon), "
        "column (position + 1), reason (an ExpressionErrorReason) and timecode_reason (a TimecodeErrorReason for "
        "a refused timecode, else None).",
        PyExc_ValueError, nullptr);
    if (!sExpressionError) throw py::error_already_set();
    // Setting the attribute takes a reference of the module's own, so deleting or replacing the
    // attribute in Python leaves sExpressionError valid.
    ioModule.attr("ExpressionError") = py::handle(sExpressionError);

    // The casters of pybind11/stl.h turn None into an empty optional, which Calc takes to mean
    // that the result is written in mode itself.
    ioModule.def("calc", &Calc, py::arg("expression"), py::arg("mode"), py::kw_only(), py::arg("to") = py::none(),
                 Guard(),
                 R"(Evaluates a timecode expression exactly in the frames of mode, as `vemtari calc` does, and gives
the text it prints.

Operands are timecodes of mode, read strictly (hours past 23 are allowed), and whole
numbers; operators are + - * / with the usual precedence, a sign before an operand, and
parentheses. A timecode counts its frames, and a number added to it counts frames; a
timecode is multiplied or divided by a number only, and division truncates toward zero. A
result with a timecode in it is a time, written as timecode of mode ("-" before a negative
one, hours past 23 as they are); a result of numbers alone is a number. to writes a time
result in another mode: the same time, truncated toward zero to a frame of it (a number
result is written as it is, with a ConvertWarning).

Raises ModeError for an unknown mode and ValueError for a mode that is not HH:MM:SS:FF
timecode; ExpressionError (a ValueError, with column and reason) for an expression that does
not evaluate.

>>> vemtari.calc("00;10;00;00 - 00;00;00;02", "29.97df")
'00;09;59;28'
>>> vemtari.calc("(00:00:01:00 + 12) * 3", "24")
'00:00:04:12'
>>> vemtari.calc("00:00:00:00 - 00:00:01:00", "25")
'-00:00:01:00'
>>> vemtari.calc("00;10;00;00 - 00;00;00;00", "29.97df", to="frames@29.97")
'17982'
>>> vemtari.calc("01:00:00:25 + 1", "25")
Traceback (most recent call last):
    ...
vemtari.ExpressionError: column 10: '01:00:00:25' is not 25 timecode: a field beyond its range)");

    // Pulldown -----------------------------------------------------------------------------
    py::class_<conform::PulldownLanding> landingClass(
        ioModule, "PulldownLanding",
        "Where a film frame lands: video (the 29.97 video frame) and marked (it is the marked frame of its group).");
    // pybind11 would name the module the class was bound in; this makes the class appear under the
    // public package name.
    landingClass.attr("__module__") = "vemtari";
    landingClass.def_readonly("video", &conform::PulldownLanding::mVideo)
        .def_readonly("marked", &conform::PulldownLanding::mMarked)
        .def(
            "__eq__",
            [](const conform::PulldownLanding& inLHS, const conform::PulldownLanding& inRHS) {
                return inLHS.mVideo == inRHS.mVideo && inLHS.mMarked == inRHS.mMarked;
            },
            py::is_operator())
        .def("__hash__",
             [](const conform::PulldownLanding& inLanding) {
                 // Hashes the same two fields that __eq__ compares, so equal landings have equal
                 // hashes. It has to be given explicitly, because pybind11 makes a class with
                 // __eq__ alone unhashable.
                 return py::hash(py::make_tuple(inLanding.mVideo, inLanding.mMarked));
             })
        .def("__repr__", [](const conform::PulldownLanding& inLanding) {
            return "vemtari.PulldownLanding(video=" + std::to_string(inLanding.mVideo) +
                   ", marked=" + (inLanding.mMarked ? "True" : "False") + ")";
        });

    py::class_<conform::PulldownShown> shownClass(
        ioModule, "PulldownShown",
        "What a video frame shows: film (the film frame that lands on it, or None for the frame the pulldown adds), "
        "marked (it is the marked frame of its group) and is_added.");
    shownClass.attr("__module__") = "vemtari";
    shownClass.def_readonly("film", &conform::PulldownShown::mFilm)
        .def_readonly("marked", &conform::PulldownShown::mMarked)
        .def_property_readonly("is_added", [](const conform::PulldownShown& inShown) { return inShown.IsAdded(); })
        .def(
            "__eq__",
            [](const conform::PulldownShown& inLHS, const conform::PulldownShown& inRHS) {
                // The film frames are optionals: two empty ones are equal, and an empty one
                // differs from any number, so an added frame does not equal one that shows film
                // frame 0.
                return inLHS.mFilm == inRHS.mFilm && inLHS.mMarked == inRHS.mMarked;
            },
            py::is_operator())
        .def("__hash__",
             [](const conform::PulldownShown& inShown) {
                 return py::hash(py::make_tuple(inShown.mFilm, inShown.mMarked));
             })
        .def("__repr__", [](const conform::PulldownShown& inShown) {
            // mFilm is read only when it holds a value; the frame the pulldown adds prints as
            // film=None.
            return "vemtari.PulldownShown(film=" + (inShown.mFilm ? std::to_string(*inShown.mFilm) : "None") +
                   ", marked=" + (inShown.mMarked ? "True" : "False") + ")";
        });

    ioModule.attr("PULLDOWN_FILM_RATE") = conform::PulldownFilmRate();
    ioModule.attr("PULLDOWN_VIDEO_RATE") = conform::PulldownVideoRate();
    // The two limits come from the same functions as the numbers in the range errors below, so the
    // constants and the messages agree.
    ioModule.attr("LAST_PULLDOWN_FILM_FRAME") = conform::LastPulldownFilmFrame();
    ioModule.attr("LAST_PULLDOWN_VIDEO_FRAME") = conform::LastPulldownVideoFrame();

    // Read once at import and stored as the default argument of both conversions.
    const py::object phase5 = py::object(ioModule.attr("PulldownCadence")).attr("MARKED_PHASE_5");
    ioModule.def(
        "pulldown_cadence_marks",
        [](const py::object& inCadence) { return conform::PulldownCadenceMarks(CadenceArgument(inCadence)); },
        py::arg("cadence"), Guard(),
        "Whether a cadence reports the marked frame: phases 1 to 5 (MARKED_PHASE_1 to MARKED_PHASE_5) do, 6 to 10 "
        "never do.");
    ioModule.def(
        "film_frame_to_video",
        [](const py::object& inFilm, const py::object& inCadence) {
            // The cadence is checked before the frame, so when both are wrong the error is about
            // the cadence.
            const PulldownCadence cadence = CadenceArgument(inCadence);
            const std::optional<conform::PulldownLanding> landing =
                conform::FilmFrameToVideo(FrameArgument(inFilm), cadence);
            if (!landing)
                throw py::value_error("film frame " + FrameText(inFilm) + " is outside 0 to " +
                                      std::to_string(conform::LastPulldownFilmFrame()));
            return *landing;
        },
        py::arg("film"), py::arg("cadence") = phase5, Guard(),
        R"(The 29.97 video frame a 23.976 film frame lands on under a 3:2 pulldown, as `vemtari pulldown`
prints it: every four film frames fill a group of five video frames, and the cadence phase
says where each lands. ValueError for a frame outside 0 to LAST_PULLDOWN_FILM_FRAME.

>>> vemtari.film_frame_to_video(2)
vemtari.PulldownLanding(video=3, marked=True)
>>> vemtari.film_frame_to_video(1, vemtari.PulldownCadence.MARKED_PHASE_1)
vemtari.PulldownLanding(video=2, marked=True))");
    ioModule.def(
        "video_frame_to_film",
        [](const py::object& inVideo, const py::object& inCadence) {
            const PulldownCadence cadence = CadenceArgument(inCadence);
            // There are two levels of absence here. An empty optional means that the video frame
            // is out of range and raises; a value whose mFilm is empty is a good answer, the frame
            // added by the pulldown.
            const std::optional<conform::PulldownShown> shown =
                conform::VideoFrameToFilm(FrameArgument(inVideo), cadence);
            if (!shown)
                throw py::value_error("video frame " + FrameText(inVideo) + " is outside 0 to " +
                                      std::to_string(conform::LastPulldownVideoFrame()));
            return *shown;
        },
        py::arg("video"), py::arg("cadence") = phase5, Guard(),
        R"(The film frame a 29.97 video frame shows under a 3:2 pulldown, or None (is_added) for the
frame the pulldown adds, made of the fields of its neighbours. ValueError for a frame
outside 0 to LAST_PULLDOWN_VIDEO_FRAME.

>>> vemtari.video_frame_to_film(2)
vemtari.PulldownShown(film=None, marked=False)
>>> vemtari.video_frame_to_film(3)
vemtari.PulldownShown(film=2, marked=True))");
}

}  // namespace vemtari::python
