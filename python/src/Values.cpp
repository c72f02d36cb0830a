// TickTime and FrameRate as immutable Python values, and the rational-time functions.
//
// Each operator is the C++ one, so Python gets the library's rules: tick arithmetic wraps
// modulo 2^64, divisions truncate toward zero, a greater rate has fewer ticks per frame.
// Equality, order and hash all read the one stored integer, so they agree with each
// other and with C++.

#include <sstream>
#include <string>
#include <string_view>

#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include "Support.h"

namespace vemtari::python {

namespace {

using Ratio = boost::rational<std::int64_t>;

// The suffix of a named rate's C++ name, "VideoNTSC" of "kFrameRate_VideoNTSC", as the
// Python attribute names are made from it.
std::string_view RateSuffix(const NamedFrameRate& inNamed) {
    constexpr std::string_view kPrefix = "kFrameRate_";
    const std::string_view name = inNamed.mName;
    return name.substr(0, kPrefix.size()) == kPrefix ? name.substr(kPrefix.size()) : name;
}

std::string RateRepr(FrameRate inRate) {
    for (const NamedFrameRate& named : NamedFrameRates())
        if (*named.mRate == inRate) return "vemtari.FrameRate." + PythonName(RateSuffix(named), "FPS_");
    return "vemtari.FrameRate.from_ticks_per_frame(" + std::to_string(inRate.GetTicksPerFrame()) + ")";
}

template <typename T>
std::string StreamText(const T& inValue) {
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

py::object RatioToFraction(Ratio inRatio) { return MakeFraction(inRatio.numerator(), inRatio.denominator()); }

Ratio FractionToRatio(const py::handle& inValue) {
    std::int64_t numerator = 0, denominator = 1;
    SplitFraction(inValue, numerator, denominator);
    return Ratio(numerator, denominator);
}

// A Fraction whose terms fit 32 bits, as legacy data stores times.
boost::rational<std::int32_t> FractionToLegacy(const py::handle& inValue) {
    std::int64_t numerator = 0, denominator = 1;
    SplitFraction(inValue, numerator, denominator);
    if (numerator < INT32_MIN || numerator > INT32_MAX || denominator > INT32_MAX)
        throw py::value_error("a legacy rational time has 32-bit terms");
    return boost::rational<std::int32_t>(static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator));
}

}  // namespace

void BindValues(py::module_& ioModule) {
    ioModule.attr("TICKS_PER_SECOND") = kTicksPerSecond;

    // FrameRate ------------------------------------------------------------------------
    py::class_<FrameRate> rate(ioModule, "FrameRate",
                               R"(A frame or sample rate, held exactly as the length of one frame in ticks.

Immutable; equal rates have equal hashes. A greater rate has fewer ticks per frame, and
order follows the rate: FrameRate.FILM_24 < FrameRate.VIDEO_PAL. The zero rate ("no rate")
holds the largest 64-bit length and is false in a boolean context.

>>> vemtari.FrameRate.VIDEO_NTSC.ticks_per_frame
8475667200
>>> vemtari.FrameRate.VIDEO_NTSC.to_fraction()
Fraction(30000, 1001)
>>> vemtari.FrameRate(25) == vemtari.FrameRate.VIDEO_PAL
True)");
    rate.attr("__module__") = "vemtari";
    rate.def(py::init([](double inFramesPerSecond) { return FrameRate(inFramesPerSecond); }), py::arg("fps") = 0.0,
             "A rate of fps frames a second: 254016000000 / fps ticks per frame, truncated toward zero. "
             "0 and NaN give the zero rate; lengths beyond 64 bits saturate.")
        .def_static("from_ticks_per_frame", &FrameRate::Create, py::arg("ticks_per_frame"),
                    "The rate of exactly ticks_per_frame ticks per frame (any 64-bit value).")
        .def_static(
            "from_fraction",
            [](const py::object& inValue) {
                const Ratio fps = FractionToRatio(inValue);
                if (fps.numerator() <= 0) throw py::value_error("a rate from a fraction must be positive");
                // ticks per frame = 254016000000 / fps, which must be whole.
                const py::int_ ticks(kTicksPerSecond);
                const py::object length = py::reinterpret_borrow<py::object>(
                    Objects().mFraction)(ticks * py::int_(fps.denominator()), py::int_(fps.numerator()));
                if (!py::object(length.attr("denominator")).equal(py::int_(1)))
                    throw py::value_error("the rate is not a whole number of ticks per frame");
                return FrameRate::Create(IntegerFrom<std::int64_t>(length.attr("numerator"),
                                                                   "the frame length in ticks, 254016000000 / fps,"));
            },
            py::arg("fps"),
            "The rate of exactly fps frames a second (a Fraction or an int); ValueError unless one frame is a "
            "whole number of ticks.\n\n>>> vemtari.FrameRate.from_fraction(Fraction(24000, 1001)) == "
            "vemtari.FrameRate.FPS_23976\nTrue")
        .def_property_readonly(
            "ticks_per_frame", [](const FrameRate& inRate) { return inRate.GetTicksPerFrame(); }, "Ticks in one frame.")
        .def_property_readonly(
            "value", [](const FrameRate& inRate) { return inRate.GetValue(); },
            "Frames per second as a float; 0.0 for the zero rate.")
        .def(
            "to_fraction",
            [](FrameRate inRate) -> py::object {
                if (inRate == kFrameRate_Zero) return MakeFraction(0, 1);
                if (inRate.GetTicksPerFrame() == 0) throw py::value_error("a rate of 0 ticks per frame has no value");
                return MakeFraction(kTicksPerSecond, inRate.GetTicksPerFrame());
            },
            "Frames per second exactly, as a Fraction; Fraction(0) for the zero rate.")
        .def("__bool__", [](FrameRate inRate) { return inRate != kFrameRate_Zero; })
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def(py::self < py::self)
        .def(py::self <= py::self)
        .def(py::self > py::self)
        .def(py::self >= py::self)
        .def("__hash__", [](FrameRate inRate) { return py::hash(py::int_(inRate.GetTicksPerFrame())); })
        .def(
            "__mul__", [](FrameRate inRate, int inFactor) { return inRate * inFactor; }, py::is_operator())
        .def(
            "__mul__", [](FrameRate inRate, double inFactor) { return inRate * inFactor; }, py::is_operator())
        .def(
            "__rmul__", [](FrameRate inRate, int inFactor) { return inRate * inFactor; }, py::is_operator())
        .def(
            "__rmul__", [](FrameRate inRate, double inFactor) { return inRate * inFactor; }, py::is_operator())
        .def(
            "__truediv__", [](FrameRate inRate, int inDivisor) { return inRate / inDivisor; }, py::is_operator())
        .def(
            "__truediv__", [](FrameRate inRate, double inDivisor) { return inRate / inDivisor; }, py::is_operator())
        .def("__repr__", &RateRepr)
        .def("__str__", [](FrameRate inRate) { return StreamText(inRate) + " fps"; })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    BindPickle(rate, "from_ticks_per_frame",
               [](const FrameRate& inRate) { return py::make_tuple(inRate.GetTicksPerFrame()); });
    for (const NamedFrameRate& named : NamedFrameRates())
        rate.attr(PythonName(RateSuffix(named), "FPS_").c_str()) = *named.mRate;

    // TickTime -------------------------------------------------------------------------
    py::class_<TickTime> time(ioModule, "TickTime",
                              R"(A point on a timeline or a duration: a signed 64-bit count of ticks,
254016000000 to the second.

Immutable. Arithmetic is the library's: + and - wrap modulo 2**64, * and / by an int or a
float truncate toward zero, time / time is a float. Equality, order and hash follow the
ticks.

>>> t = vemtari.TickTime.from_frames(90, vemtari.FrameRate.VIDEO_NTSC)
>>> t
vemtari.TickTime.from_ticks(762810048000)
>>> t.to_frame(vemtari.FrameRate.FPS_23976)
72
>>> t.to_fraction()
Fraction(3003, 1000))");
    time.attr("__module__") = "vemtari";
    time.def(py::init<>(), "Zero; build other times with from_ticks, from_frames, from_seconds or from_fraction.")
        .def_static("from_ticks", &TickTime::TicksToTime, py::arg("ticks"), "A time of exactly ticks ticks.")
        .def_static(
            "from_seconds", [](double inSeconds) { return TickTime(inSeconds); }, py::arg("seconds"),
            "seconds x 254016000000 ticks, truncated toward zero (beyond 64 bits saturates, NaN gives 0).")
        .def_static(
            "from_frames", [](std::int64_t inFrames, FrameRate inRate) { return TickTime(inFrames, inRate); },
            py::arg("frames"), py::arg("rate"), Guard(),
            "frames frames of rate (wrapping); ContractError for the zero rate.")
        .def_static(
            "from_fraction", [](const py::object& inSeconds) { return RatioTimeToTime(FractionToRatio(inSeconds)); },
            py::arg("seconds"), Guard(),
            "The nearest tick to seconds (a Fraction or an int), exactly; halves round up. Beyond 64 bits "
            "saturates.\n\n>>> vemtari.TickTime.from_fraction(Fraction(1001, 30000)).ticks\n8475667200")
        .def_property_readonly(
            "ticks", [](const TickTime& inTime) { return inTime.GetTicks(); }, "The count of ticks.")
        .def_property_readonly(
            "seconds",
            [](TickTime inTime) {
                return static_cast<double>(inTime.GetTicks()) / static_cast<double>(kTicksPerSecond);
            },
            "Seconds as a float (inexact beyond 2**53 ticks).")
        .def(
            "to_fraction", [](TickTime inTime) { return RatioToFraction(TimeToRatioTime(inTime)); },
            "The exact seconds as a Fraction.")
        .def(
            "as_integer_ratio",
            [](TickTime inTime) {
                const Ratio seconds = TimeToRatioTime(inTime);
                return py::make_tuple(seconds.numerator(), seconds.denominator());
            },
            "The exact seconds as (numerator, denominator) in lowest terms.")
        .def(
            "to_frame", [](const TickTime& inTime, FrameRate inRate) { return inTime.ToFrame64(inRate); },
            py::arg("rate"), Guard(), "The frame this time falls in, truncated toward zero; 0 for the zero rate.")
        .def(
            "to_frame32", [](const TickTime& inTime, FrameRate inRate) { return inTime.ToFrame32(inRate); },
            py::arg("rate"), Guard(), "The low 32 bits of to_frame, signed; frames of 2**31-1 or more warn first.")
        .def(
            "align_to_frame",
            [](TickTime inTime, FrameRate inRate) {
                inTime.AlignToFrame(inRate);
                return inTime;
            },
            py::arg("rate"), Guard(), "This time moved toward zero to a whole frame of rate.")
        .def(
            "add_frames",
            [](TickTime inTime, std::int64_t inFrames, FrameRate inRate) {
                inTime.AddFrames(inFrames, inRate);
                return inTime;
            },
            py::arg("frames"), py::arg("rate"), Guard(), "This time plus frames frames of rate (wrapping).")
        .def(
            "frame_rate_for",
            [](TickTime inTime, std::uint64_t inFrameCount) {
                FrameRate result;
                inTime.CalculateFrameRate(inFrameCount, result);
                return result;
            },
            py::arg("frame_count"), "The rate at which this time is frame_count frames long.")
        .def("__int__", [](const TickTime& inTime) { return inTime.GetTicks(); })
        .def("__bool__", [](TickTime inTime) { return inTime.GetTicks() != 0; })
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def(py::self < py::self)
        .def(py::self <= py::self)
        .def(py::self > py::self)
        .def(py::self >= py::self)
        .def("__hash__", [](TickTime inTime) { return py::hash(py::int_(inTime.GetTicks())); })
        .def(py::self + py::self)
        .def(py::self - py::self)
        .def(-py::self)
        .def("__pos__", [](TickTime inTime) { return inTime; })
        .def("__abs__", [](TickTime inTime) { return inTime.Abs(); })
        .def(
            "__mul__", [](TickTime inTime, std::int64_t inFactor) { return inTime * inFactor; }, py::is_operator())
        .def(
            "__mul__", [](TickTime inTime, double inFactor) { return inTime * inFactor; }, py::is_operator())
        .def(
            "__rmul__", [](TickTime inTime, std::int64_t inFactor) { return inTime * inFactor; }, py::is_operator())
        .def(
            "__rmul__", [](TickTime inTime, double inFactor) { return inTime * inFactor; }, py::is_operator())
        .def(
            "__truediv__", [](TickTime inTime, std::int64_t inDivisor) { return inTime / inDivisor; },
            py::is_operator(), Guard())
        .def(
            "__truediv__", [](TickTime inTime, double inDivisor) { return inTime / inDivisor; }, py::is_operator(),
            Guard())
        .def(
            "__truediv__", [](TickTime inTime, TickTime inDivisor) { return inTime / inDivisor; }, py::is_operator(),
            Guard())
        .def("__repr__",
             [](TickTime inTime) { return "vemtari.TickTime.from_ticks(" + std::to_string(inTime.GetTicks()) + ")"; })
        .def("__str__", [](TickTime inTime) { return StreamText(inTime) + " s"; })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    BindPickle(time, "from_ticks", [](const TickTime& inTime) { return py::make_tuple(inTime.GetTicks()); });
    time.attr("ZERO") = kTime_Zero;
    time.attr("MAX") = kTime_Max;
    time.attr("MIN") = kTime_Min;
    time.attr("INVALID") = kTime_Invalid;

    // Rational times ---------------------------------------------------------------------
    ioModule.def(
        "ratio_time_to_time", [](const py::object& inSeconds) { return RatioTimeToTime(FractionToRatio(inSeconds)); },
        py::arg("seconds"), "The nearest tick to seconds (a Fraction), exactly; halves round up.");
    ioModule.def(
        "time_to_ratio_time", [](TickTime inTime) { return RatioToFraction(TimeToRatioTime(inTime)); }, py::arg("time"),
        "The exact seconds of time as a Fraction.");
    ioModule.def(
        "ratio_time_to_legacy_ratio_time",
        [](const py::object& inSeconds) {
            const boost::rational<std::int32_t> legacy = RatioTimeToLegacyRatioTime(FractionToRatio(inSeconds));
            return MakeFraction(legacy.numerator(), legacy.denominator());
        },
        py::arg("seconds"),
        "The same value when its terms fit within +-2147483646, else the best 32-bit approximation.");
    ioModule.def("is_legacy_time_scale", &IsLegacyTimeScale, py::arg("time_scale"),
                 "True when time_scale (units a second) is a multiple of 2997.");
    ioModule.def(
        "legacy_ratio_time_to_ratio_time",
        [](const py::object& inSeconds) {
            const boost::rational<std::int32_t> legacy = FractionToLegacy(inSeconds);
            return RatioToFraction(LegacyRatioTimeToRatioTime(legacy));
        },
        py::arg("seconds"), "A legacy (32-bit) rational time as a 64-bit one: the same value.");
    ioModule.def(
        "correct_legacy_ratio_time_at_time_scale",
        [](const py::object& inSeconds, std::int32_t inTimeScale) {
            const boost::rational<std::int32_t> corrected =
                CorrectLegacyRatioTimeAtTimeScale(FractionToLegacy(inSeconds), inTimeScale);
            return MakeFraction(corrected.numerator(), corrected.denominator());
        },
        py::arg("seconds"), py::arg("time_scale"), Guard(),
        "seconds (a Fraction with 32-bit terms) x 999999/1000000 at a legacy time scale (a multiple of 2997), "
        "unchanged at others.");
}

}  // namespace vemtari::python
