// TickTime and FrameRate as immutable Python values, and the rational-time functions.
//
// Arithmetic with ints, Fractions and Decimals is exact: the exact product or quotient,
// rounded to the nearest tick (or frame length) as the library rounds seconds to ticks,
// halves toward plus infinity (ScaleTicksToNearest), and OverflowError for a result beyond
// 64 bits. Floats take the library's double operators as C++ has them. Any other operand
// gives NotImplemented, so that Python raises TypeError or tries the other operand's
// reflected method. Equality, order and hash all read the one stored integer, so they
// agree with each other and with C++.

#include <cmath>
#include <cstdint>
#include <limits>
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
    // The comparison works on string views, so nothing is copied. The view returned points into
    // the name held by inNamed and is valid only as long as that name is.
    constexpr std::string_view kPrefix = "kFrameRate_";
    const std::string_view name = inNamed.mName;
    // substr shortens its length to what is there, so a name shorter than the 11 characters of the
    // prefix is compared without going out of range. A name without the prefix comes back whole.
    return name.substr(0, kPrefix.size()) == kPrefix ? name.substr(kPrefix.size()) : name;
}

// Searches the named rates in order and uses the first one that is equal, so two names for one
// rate print as the earlier one. A rate without a name falls back to its tick count. Either text,
// evaluated in Python, gives an equal rate, provided that the names are formed exactly as
// BindValues forms the class attributes.
std::string RateRepr(FrameRate inRate) {
    for (const NamedFrameRate& named : NamedFrameRates())
        if (*named.mRate == inRate) return "vemtari.FrameRate." + PythonName(RateSuffix(named), "FPS_");
    return "vemtari.FrameRate.from_ticks_per_frame(" + std::to_string(inRate.GetTicksPerFrame()) + ")";
}

// Gives the text that the library's own stream operator writes, for the __str__ methods of both
// classes, which add the unit. A fresh stream for each call means that no formatting state carries
// over from one value to the next.
template <typename T>
std::string StreamText(const T& inValue) {
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

// Both terms pass as integers, so the Fraction is exact; going through a double would round it.
py::object RatioToFraction(Ratio inRatio) { return MakeFraction(inRatio.numerator(), inRatio.denominator()); }

// The step from a Python number of seconds to the library's rational. SplitFraction writes
// numerator and denominator, and boost::rational reduces them and keeps the denominator positive.
// The time and legacy functions further down share it, so they accept the same kinds of input.
Ratio FractionToRatio(const py::handle& inValue) {
    std::int64_t numerator = 0, denominator = 1;
    SplitFraction(inValue, numerator, denominator);
    return Ratio(numerator, denominator);
}

// A Fraction whose terms fit 32 bits, as legacy data stores times.
boost::rational<std::int32_t> FractionToLegacy(const py::handle& inValue) {
    std::int64_t numerator = 0, denominator = 1;
    SplitFraction(inValue, numerator, denominator);
    // The test comes before the casts because narrowing would silently change a larger term. Only
    // the upper bound of the denominator is tested, as a Fraction keeps its sign in the numerator.
    // 1/3000000000 is refused here, since 3000000000 is above 2147483647, although the value
    // itself is small.
    if (numerator < INT32_MIN || numerator > INT32_MAX || denominator > INT32_MAX)
        throw py::value_error("a legacy rational time has 32-bit terms");
    return boost::rational<std::int32_t>(static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator));
}

// Both operands become doubles before the division, which keeps the part below a second:
// 762810048000 ticks give about 3.003 and not 3. A tick count above 2^53, a little under ten
// hours, may already be rounded in that conversion. to_fraction has no such limit.
double Seconds(TickTime inTime) {
    return static_cast<double>(inTime.GetTicks()) / static_cast<double>(kTicksPerSecond);
}

// Returned, not raised: it tells Python to try the other operand's reflected method and to raise
// TypeError itself if that fails too. The object is a shared singleton that this code does not
// own, so it is borrowed, which takes a new reference for the caller.
py::object NotImplemented() { return py::reinterpret_borrow<py::object>(Py_NotImplemented); }

// A Python int as 64 bits; OverflowError beyond them.
std::int64_t Int64Of(const py::handle& inInt, const py::handle& inValue) {
    // inInt is the term to convert, while inValue is the operand as the caller wrote it and serves
    // only the message. An oversized numerator of a Fraction is thus reported by showing the whole
    // Fraction.
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(inInt.ptr(), &overflow);
    // -1 is a valid number as well as the mark of a failure, so only a pending Python error
    // decides. An overflow also returns -1 but sets no error, and is caught by the next line.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow) RaiseOverflow(py::repr(inValue).cast<std::string>() + " has terms beyond 64 bits");
    return value;
}

// The int an object with __index__ stands for; a null object for other objects, and for
// those whose __index__ refuses them with TypeError (a numpy array of several integers), so
// that the other operand's reflected method may take them.
py::object IndexOf(const py::handle& inValue) {
    // Tests only whether the type has the __index__ slot. A numpy array has it whatever its size,
    // which is why the call itself can still refuse.
    if (!PyIndex_Check(inValue.ptr())) return py::object();
    PyObject* integer = PyNumber_Index(inValue.ptr());
    if (!integer) {
        // An error other than TypeError, such as one raised inside a user's own __index__, is real
        // and is passed on. The TypeError has to be cleared, because returning normally to Python
        // with an error still pending makes the interpreter raise SystemError.
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
        PyErr_Clear();
        return py::object();
    }
    // PyNumber_Index returns a new reference, so it is taken over without being counted again;
    // borrowing it would leak the integer.
    return py::reinterpret_steal<py::object>(integer);
}

// A number operand. Rational: an int (any object with __index__), a Fraction or a finite
// Decimal, exactly, its numerator and its denominator (positive) each within 64 bits.
// Float: a float, for the library's double operators. None: any other object.
struct Number {
    // The operators switch on this kind and answer kNone with NotImplemented, while RateOf turns
    // it into a TypeError. A new kind needs a case in each of those switches.
    enum class Kind { kNone, kRational, kFloat };
    Kind mKind = Kind::kNone;
    // The defaults make 0/1, a valid zero. DecimalNumber relies on this when it sets only the kind
    // and returns. mFloat has a meaning only for kFloat, and the two terms only for kRational.
    std::int64_t mNumerator = 0;
    std::int64_t mDenominator = 1;
    double mFloat = 0.0;
};

// Converts the terms one after the other, each with its own overflow check, and does not reduce
// them or move a sign. Callers pass a positive denominator: 1 for an integer, or the one that a
// Fraction or Decimal reports.
Number RationalNumber(const py::handle& inNumerator, const py::handle& inDenominator, const py::handle& inValue) {
    Number number;
    number.mKind = Number::Kind::kRational;
    number.mNumerator = Int64Of(inNumerator, inValue);
    number.mDenominator = Int64Of(inDenominator, inValue);
    return number;
}

// A Decimal is coefficient x 10^exponent. Its terms are measured before they are made,
// as Decimal("1e-999999999") would be a denominator of a billion digits: a value of 10^19
// or more, or a denominator of 10^k (at least 2^k once reduced) with k above 63, cannot
// fit 64 bits.
Number DecimalNumber(const py::handle& inValue) {
    // NaN and the infinities must be turned away first, as as_tuple gives a letter in place of the
    // exponent for them, and the cast to an integer below would fail.
    if (!py::cast<bool>(inValue.attr("is_finite")()))
        throw py::value_error(py::repr(inValue).cast<std::string>() + " is no finite number");
    // The parts are the sign, the digits and the exponent. The sign is not read, because the
    // checks below concern size alone; as_integer_ratio brings it in at the end.
    const py::tuple parts = inValue.attr("as_tuple")();
    const py::tuple digits = parts[1];
    std::size_t significant = digits.size();
    std::int64_t exponent = parts[2].cast<std::int64_t>();  // finite: an int within +-10^18
    // Moves trailing zeros from the digits into the exponent without changing the value.
    // Decimal("1.50") starts as digits 1, 5, 0 with exponent -2 and ends as two digits with
    // exponent -1. Without this, a 1 followed by seventy decimal zeros would have exponent -70 and
    // be refused, though it is simply 1.
    while (significant > 0 && py::cast<int>(digits[significant - 1]) == 0) {
        --significant;
        ++exponent;
    }
    Number number;
    number.mKind = Number::Kind::kRational;
    // A zero loses all its digits in the loop. It has to leave here, since its exponent says
    // nothing about its size: Decimal("0e-1000") is still 0/1.
    if (significant == 0) return number;  // zero
    // With exponent at least 0, the value is no less than 10 to the power of significant - 1 +
    // exponent. Decimal("1e19") gives 0 + 19 and is refused, and 1e18 passes. The test is a coarse
    // one that keeps the integers small: 9.3e18 passes it with 1 + 17 = 18, and is then refused by
    // the exact check in Int64Of.
    if (exponent < -63 || (exponent >= 0 && static_cast<std::int64_t>(significant) - 1 + exponent >= 19))
        RaiseOverflow(py::repr(inValue).cast<std::string>() + " has terms beyond 64 bits");
    // Gives the terms in lowest form with a positive denominator, so 0.25 becomes 1 and 4. The
    // checks above have bounded the denominator by this point.
    const py::tuple ratio = inValue.attr("as_integer_ratio")();
    return RationalNumber(ratio[0], ratio[1], inValue);
}

// Sorts an operand for the arithmetic of both classes and for RateOf. Subclasses count too: a
// numpy.float64 is a float, and True passes through __index__ as 1. A TickTime is none of these,
// as it defines __int__ but not __index__, so the functions that allow a time as divisor test for
// it separately.
Number NumberOf(const py::handle& inValue) {
    PyObject* value = inValue.ptr();
    if (PyFloat_Check(value)) {
        Number number;
        number.mKind = Number::Kind::kFloat;
        number.mFloat = PyFloat_AS_DOUBLE(value);
        return number;
    }
    // The condition tests whether the object is null, not whether the number is true in Python, so
    // the integer 0 enters this branch as it should.
    if (py::object integer = IndexOf(inValue)) return RationalNumber(integer, py::int_(1), inValue);
    if (py::isinstance(inValue, py::handle(Objects().mFraction)))
        return RationalNumber(inValue.attr("numerator"), inValue.attr("denominator"), inValue);
    if (py::isinstance(inValue, py::handle(Objects().mDecimal))) return DecimalNumber(inValue);
    return Number{};
}

// A Python int as ticks; OverflowError beyond 64 bits.
TickTime TimeOfTicks(const py::object& inTicks) {
    // The integers come from Python's unbounded arithmetic and may exceed 64 bits even when both
    // operands fit. A time of -2^63 ticks floor-divided by -1 gives 2^63, one more than the
    // largest tick count, and is refused here instead of wrapping.
    int overflow = 0;
    const long long ticks = PyLong_AsLongLongAndOverflow(inTicks.ptr(), &overflow);
    if (ticks == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow) RaiseOverflow("the result does not fit 64-bit ticks");
    return TickTime::TicksToTime(ticks);
}

// ScaleTicksToNearest reports an overflow in a flag and does not throw, so mTicks must not be used
// before mInRange has been tested. Multiplying and dividing times both end here.
TickTime TimeOf(const NearestTicks& inTicks) {
    if (!inTicks.mInRange) RaiseOverflow("the result does not fit 64-bit ticks");
    return TickTime::TicksToTime(inTicks.mTicks);
}

// A rate of the frame length found; OverflowError for a length beyond 64 bits (the zero
// rate's length included) and for one that rounds to no ticks.
FrameRate RateOfLength(const NearestTicks& inLength) {
    // INT64_MAX fits 64 bits but is the frame length that stands for the zero rate. Letting it
    // through would turn a very slow rate into no rate at all.
    if (!inLength.mInRange || inLength.mTicks == INT64_MAX)
        RaiseOverflow("the rate's frame length does not fit 64-bit ticks");
    // Zero ticks is refused only when rounding produced it. 24 fps times 100000000000 has a frame
    // of 10584000000 / 100000000000, about 0.106 ticks, which rounds to 0 and is inexact. An exact
    // 0 comes from a length that already was 0, and is kept.
    if (inLength.mTicks == 0 && !inLength.mExact) RaiseOverflow("the rate's frame is shorter than half a tick");
    return FrameRate::Create(inLength.mTicks);
}

// Also serves __rmul__, as the product does not depend on the order of the operands. With 3 ticks
// and Fraction(1, 2) the exact product 1.5 rounds to 2, while the float 0.5 goes to the library's
// operator, which truncates to 1. The type of the factor, and not just its value, therefore
// affects the result.
py::object TimeTimes(TickTime inTime, const py::handle& inFactor) {
    const Number factor = NumberOf(inFactor);
    switch (factor.mKind) {
        case Number::Kind::kFloat: return py::cast(inTime * factor.mFloat);
        case Number::Kind::kRational:
            return py::cast(TimeOf(ScaleTicksToNearest(inTime.GetTicks(), factor.mNumerator, factor.mDenominator)));
        case Number::Kind::kNone: break;
    }
    return NotImplemented();
}

py::object TimeDividedBy(TickTime inTime, const py::handle& inDivisor) {
    // Time by time has to come first, because NumberOf does not recognise a TickTime and the
    // division would end as NotImplemented. The result is a plain ratio and so a float, not a
    // time.
    if (py::isinstance<TickTime>(inDivisor)) {
        const TickTime divisor = inDivisor.cast<TickTime>();
        if (divisor.GetTicks() == 0) RaiseZeroDivision("a time divided by a zero time");
        return py::float_(inTime / divisor);
    }
    const Number divisor = NumberOf(inDivisor);
    switch (divisor.mKind) {
        case Number::Kind::kFloat:
            // The comparison also catches -0.0, which equals 0.0. A NaN equals nothing and goes on
            // to the library's operator.
            if (divisor.mFloat == 0.0) RaiseZeroDivision("a time divided by zero");
            return py::cast(inTime / divisor.mFloat);
        case Number::Kind::kRational:
            if (divisor.mNumerator == 0) RaiseZeroDivision("a time divided by zero");
            // Dividing by n/d is multiplying by d/n, so the terms change places. The last argument
            // can therefore be negative, unlike in TimeTimes: 3 ticks divided by -2 is scaled by 1
            // over -2, giving -1.5, which rounds up to -1.
            return py::cast(TimeOf(ScaleTicksToNearest(inTime.GetTicks(), divisor.mDenominator, divisor.mNumerator)));
        case Number::Kind::kNone: break;
    }
    return NotImplemented();
}

// Floor division and remainder as Python's ints have them, on the ticks.
py::object IntOperation(PyObject* (*inOperation)(PyObject*, PyObject*), TickTime inTime, const py::handle& inOther) {
    // The ticks become a Python int so that Python's own functions do the work. C++ division
    // truncates toward zero, giving -3 for -7 / 2, where Python's floor gives -4. A zero divisor
    // raises Python's ZeroDivisionError, passed on by the test of the result.
    const py::int_ ticks(inTime.GetTicks());
    PyObject* result = inOperation(ticks.ptr(), inOther.ptr());
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// The result depends on the divisor: a time gives a plain int, the number of whole divisors that
// fit, and an integer gives a time. A float or a Fraction gives NotImplemented, even though true
// division accepts them.
py::object TimeFloorDivide(TickTime inTime, const py::handle& inDivisor) {
    if (py::isinstance<TickTime>(inDivisor))
        return IntOperation(PyNumber_FloorDivide, inTime, py::int_(inDivisor.cast<TickTime>().GetTicks()));
    if (const py::object divisor = IndexOf(inDivisor))
        return py::cast(TimeOfTicks(IntOperation(PyNumber_FloorDivide, inTime, divisor)));
    return NotImplemented();
}

// Takes only a time as divisor. The remainder has the sign of the divisor and is smaller than it
// in size: -7 ticks modulo 2 ticks is 1 tick.
py::object TimeModulo(TickTime inTime, const py::handle& inDivisor) {
    if (!py::isinstance<TickTime>(inDivisor)) return NotImplemented();
    return py::cast(
        TimeOfTicks(IntOperation(PyNumber_Remainder, inTime, py::int_(inDivisor.cast<TickTime>().GetTicks()))));
}

py::object TimeDivmod(TickTime inTime, const py::handle& inDivisor) {
    if (!py::isinstance<TickTime>(inDivisor)) return NotImplemented();
    // One call gives quotient and remainder together, so they always satisfy quotient x divisor +
    // remainder = time. With -7 and 2 that is -4 x 2 + 1.
    const py::tuple result = IntOperation(PyNumber_Divmod, inTime, py::int_(inDivisor.cast<TickTime>().GetTicks()));
    // The quotient stays a Python int and so has no upper limit; only the remainder is turned back
    // into a time.
    return py::make_tuple(result[0], TimeOfTicks(result[1]));
}

// A rate times or divided by a number: the frame length divided or multiplied by it. The
// zero rate (0 fps) stays itself, and so does any rate multiplied by 0.
py::object RateTimes(FrameRate inRate, const py::handle& inFactor) {
    const Number factor = NumberOf(inFactor);
    switch (factor.mKind) {
        case Number::Kind::kFloat: return py::cast(inRate * factor.mFloat);
        case Number::Kind::kRational:
            // Both cases must leave before the scaling. The length of the zero rate is a marker
            // and not a duration, so scaling it would give a meaningless rate, and a factor of 0
            // would become the divisor of the frame length.
            if (inRate == kFrameRate_Zero || factor.mNumerator == 0) return py::cast(kFrameRate_Zero);
            // A faster rate has shorter frames, so the factor's terms are passed the other way
            // round. 24 fps has 10584000000 ticks per frame; times Fraction(1000, 1001), that
            // becomes 10584000000 x 1001 / 1000 = 10594584000, the frame of 24000/1001.
            return py::cast(
                RateOfLength(ScaleTicksToNearest(inRate.GetTicksPerFrame(), factor.mDenominator, factor.mNumerator)));
        case Number::Kind::kNone: break;
    }
    return NotImplemented();
}

py::object RateDividedBy(FrameRate inRate, const py::handle& inDivisor) {
    const Number divisor = NumberOf(inDivisor);
    switch (divisor.mKind) {
        case Number::Kind::kFloat:
            if (divisor.mFloat == 0.0) RaiseZeroDivision("a rate divided by zero");
            return py::cast(inRate / divisor.mFloat);
        case Number::Kind::kRational:
            // The zero divisor is tested before the zero rate, so dividing the zero rate by 0 is
            // also an error and does not return the zero rate.
            if (divisor.mNumerator == 0) RaiseZeroDivision("a rate divided by zero");
            if (inRate == kFrameRate_Zero) return py::cast(kFrameRate_Zero);
            // The terms keep their order here, as dividing a rate lengthens its frame. 25 fps
            // divided by 2 takes 10160640000 ticks to 20321280000, which is 12.5 fps.
            return py::cast(
                RateOfLength(ScaleTicksToNearest(inRate.GetTicksPerFrame(), divisor.mNumerator, divisor.mDenominator)));
        case Number::Kind::kNone: break;
    }
    return NotImplemented();
}

// Goes through a Python Fraction for its reduced text, so a tick count over a frame length reads
// as 30000/1001, and a whole rate as 25 without a denominator.
std::string FractionText(std::int64_t inNumerator, std::int64_t inDenominator) {
    return py::str(MakeFraction(inNumerator, inDenominator)).cast<std::string>();
}

// FrameRateError for a value that is no whole number of ticks per frame, saying what
// NearestFrameRate found near it; the candidates are the rates named.
[[noreturn]] void RaiseNotWhole(const std::string& inText, const NearestFrameRateResult& inNearest) {
    std::string message = inText + " fps is no whole number of ticks per frame";
    if (inNearest.mFound) {
        message += "; the production rate near it is " +
                   FractionText(kTicksPerSecond, inNearest.mRate.GetTicksPerFrame()) + " (nearest_frame_rate)";
        // The one rate found is passed as an array of length 1, so that the exception carries a
        // list of candidates in this case as in the others.
        RaiseRateError(message, &inNearest.mRate, 1);
    }
    // Two or more rates are equally near, so none is chosen. The message names the first two,
    // while the exception receives them all.
    if (inNearest.mCandidateCount >= 2) {
        message += ", and as near " + FractionText(kTicksPerSecond, inNearest.mCandidates[0].GetTicksPerFrame()) +
                   " as " + FractionText(kTicksPerSecond, inNearest.mCandidates[1].GetTicksPerFrame()) +
                   ": give the one you mean";
    } else {
        message += ", nor near a production rate";
    }
    // Reached with several candidates or with too few to name. The count goes along with the
    // array, so an empty list is passed on as such.
    RaiseRateError(message, inNearest.mCandidates, inNearest.mCandidateCount);
}

// The rate of exactly inNumerator / inDenominator frames a second (inDenominator != 0).
FrameRate ExactRate(std::int64_t inNumerator, std::int64_t inDenominator, const std::string& inText) {
    // Zero has to leave first: it is the zero rate, and below it would be the divisor of the frame
    // length.
    if (inNumerator == 0) return kFrameRate_Zero;
    // Compares the signs of the two terms, so the value is judged and not the numerator alone.
    if ((inNumerator < 0) != (inDenominator < 0)) RaiseRateError(inText + " fps: a rate is above zero", nullptr, 0);
    // The frame length is ticks per second divided by the rate, so numerator and denominator
    // change places. 25/1 gives 254016000000 / 25 = 10160640000 exactly. 2997/100 gives about
    // 8475675675.68, which is inexact and ends in the error below; unlike a float, an exact number
    // is never moved to a nearby rate.
    const NearestTicks length = ScaleTicksToNearest(kTicksPerSecond, inDenominator, inNumerator);
    // This test precedes the one for exactness, as a length out of range has no usable tick count.
    // INT64_MAX is shut out because it would read as the zero rate.
    if (!length.mInRange || length.mTicks == INT64_MAX)
        RaiseOverflow(inText + " fps is too slow: its frame does not fit 64-bit ticks");
    if (!length.mExact) RaiseNotWhole(inText, NearestFrameRate(inNumerator, inDenominator));
    return FrameRate::Create(length.mTicks);
}

// A float rate: exactly when it is a whole number of ticks per frame, else the production
// rate near it, with a warning.
FrameRate FloatRate(const py::handle& inValue, double inFramesPerSecond) {
    if (inFramesPerSecond == 0.0) return kFrameRate_Zero;
    // Made from the caller's object and not from the double, so the messages show the value as it
    // was given, a subclass of float included.
    const std::string text = py::repr(inValue).cast<std::string>();
    // Has to come before as_integer_ratio, which raises its own errors for NaN and infinity,
    // without saying that a rate was meant.
    if (!std::isfinite(inFramesPerSecond) || inFramesPerSecond < 0.0)
        RaiseRateError(text + " fps: a rate is a finite number above zero", nullptr, 0);
    // A double is a whole number over a power of two, and this gives it exactly. 12.5 is 25/2 and
    // has a frame of 20321280000 ticks. 29.97 is a long binary fraction close to 2997/100, and has
    // no whole frame length.
    const py::tuple ratio = py::float_(inFramesPerSecond).attr("as_integer_ratio")();
    int overflow = 0;
    const long long numerator = PyLong_AsLongLongAndOverflow(py::handle(ratio[0]).ptr(), &overflow);
    // The second conversion is skipped after an overflow in the first, because a successful call
    // sets the flag back to 0 and the overflow would be forgotten.
    const long long denominator = overflow ? 0 : PyLong_AsLongLongAndOverflow(py::handle(ratio[1]).ptr(), &overflow);
    // When a term exceeds 64 bits the exact test is left out and the search for a near production
    // rate decides. This is how very small floats go, whose denominators are huge powers of two.
    if (!overflow) {
        const NearestTicks length = ScaleTicksToNearest(kTicksPerSecond, denominator, numerator);
        if (!length.mInRange || length.mTicks == INT64_MAX)
            RaiseOverflow(text + " fps is too slow: its frame does not fit 64-bit ticks");
        if (length.mExact) return FrameRate::Create(length.mTicks);
    }
    const NearestFrameRateResult nearest = NearestFrameRate(inFramesPerSecond);
    if (!nearest.mFound) RaiseNotWhole(text, nearest);
    const py::object rate = py::cast(nearest.mRate);
    // The warning is created as an object so that a handler can read the rate chosen and the value
    // given from it, without parsing the message.
    py::object warning =
        py::handle(Objects().mFrameRateWarning)(text + " fps is no whole number of ticks per frame: taken as " +
                                                FractionText(kTicksPerSecond, nearest.mRate.GetTicksPerFrame()) +
                                                " fps (" + RateRepr(nearest.mRate) + "), the production rate near it");
    warning.attr("rate") = rate;
    warning.attr("value") = inValue;
    // Given an instance, Python's warning function takes the category from its class. If the
    // filters turn the warning into an error, this call throws and no rate is returned.
    py::handle(Objects().mWarn)(warning);
    return nearest.mRate;
}

}  // namespace

// The single way from a Python value to a rate, used by the constructors here and by the timeline
// functions, so they accept the same types. A FrameRate is returned at once, with no rounding or
// warning. An exact number either gives exactly its rate or an error, and only a float can be
// moved to a near one.
FrameRate RateOf(const py::handle& inValue) {
    if (py::isinstance<FrameRate>(inValue)) return inValue.cast<FrameRate>();
    const Number number = NumberOf(inValue);
    switch (number.mKind) {
        case Number::Kind::kFloat: return FloatRate(inValue, number.mFloat);
        case Number::Kind::kRational:
            return ExactRate(number.mNumerator, number.mDenominator, py::str(inValue).cast<std::string>());
        case Number::Kind::kNone: break;
    }
    throw py::type_error(std::string("a rate is a FrameRate, a float, an int, a Fraction or a Decimal, not ") +
                         Py_TYPE(inValue.ptr())->tp_name);
}

// Registers both classes before anything that stores or defaults to one of their values, since
// pybind11 can turn a FrameRate or TickTime into a Python object only once its class is known. The
// named constants are therefore set after each class has been defined. In the operators,
// py::is_operator makes an operand of the wrong type give NotImplemented instead of a TypeError
// from pybind11.
void BindValues(py::module_& ioModule) {
    ioModule.attr("TICKS_PER_SECOND") = kTicksPerSecond;

    // FrameRate ------------------------------------------------------------------------
    py::class_<FrameRate> rate(ioModule, "FrameRate",
                               R"(A frame or sample rate, held exactly as the length of one frame in ticks.

Immutable; equal rates have equal hashes. A greater rate has fewer ticks per frame, and
order follows the rate: FrameRate.FILM_24 < FrameRate.VIDEO_PAL. The zero rate ("no rate")
holds the largest 64-bit length and is false in a boolean context. A rate times or divided
by an int, a Fraction or a Decimal is exact, the frame length rounded to the nearest tick
as TickTime arithmetic rounds; by a float, the library's double arithmetic.

>>> vemtari.FrameRate.VIDEO_NTSC.ticks_per_frame
8475667200
>>> vemtari.FrameRate.VIDEO_NTSC.to_fraction()
Fraction(30000, 1001)
>>> vemtari.FrameRate(25) == vemtari.FrameRate.VIDEO_PAL
True)");
    // Makes Python present the class as vemtari.FrameRate, the name under which users import it,
    // whatever module it was compiled into.
    rate.attr("__module__") = "vemtari";
    rate.def(py::init([](const py::object& inFramesPerSecond) { return RateOf(inFramesPerSecond); }),
             py::arg("fps") = 0.0,
             R"(A rate of fps frames a second; 0 (the default) gives the zero rate.

fps is an int, a Fraction or a Decimal, taken exactly: FrameRateError unless one frame is
a whole number of ticks (its candidates hold the production rate it is near, if any). A
float is taken exactly when it is a whole number of ticks per frame (25.0, 12.5, 48000.0);
any other float is taken as the production rate NearestFrameRate finds near it, with a
FrameRateWarning saying which (29.97 is 30000/1001), and FrameRateError (with the
candidates) when it is near none or near two. OverflowError for a frame beyond 64-bit
ticks. A FrameRate gives itself.

>>> vemtari.FrameRate(Fraction(24000, 1001)) == vemtari.FrameRate.FPS_23976
True
>>> vemtari.FrameRate(12.5).ticks_per_frame
20321280000)")
        .def(py::init([](const py::object& inNumerator, const py::object& inDenominator) {
                 // Parameters of type py::object accept anything, so the integers are checked by
                 // hand. FrameRate(29.97, 1) is a TypeError, as a float has no __index__.
                 if (!PyIndex_Check(inNumerator.ptr()) || !PyIndex_Check(inDenominator.ptr()))
                     throw py::type_error("a rate's numerator and denominator are ints");
                 const auto integer = [](const py::object& inValue) {
                     PyObject* value = PyNumber_Index(inValue.ptr());
                     if (!value) throw py::error_already_set();
                     return py::reinterpret_steal<py::object>(value);
                 };
                 const py::object denominator = integer(inDenominator);
                 // Tested before the Fraction is built, so that the error speaks of the rate's
                 // denominator.
                 if (!py::cast<bool>(denominator)) RaiseZeroDivision("a rate's denominator is zero");
                 // The Fraction reduces the terms and moves a sign into the numerator, so 60000
                 // and 2002 give the same rate as 30000 and 1001, and two negative terms give a
                 // positive rate.
                 return RateOf(py::handle(Objects().mFraction)(integer(inNumerator), denominator));
             }),
             py::arg("numerator"), py::arg("denominator"),
             "The rate of exactly numerator / denominator frames a second, as FrameRate(Fraction(numerator, "
             "denominator)); ZeroDivisionError for a zero denominator.\n\n>>> vemtari.FrameRate(30000, 1001) == "
             "vemtari.FrameRate.VIDEO_NTSC\nTrue")
        .def_static("from_ticks_per_frame", &FrameRate::Create, py::arg("ticks_per_frame"),
                    "The rate of exactly ticks_per_frame ticks per frame (any 64-bit value).")
        .def_static(
            "from_fraction",
            [](const py::object& inValue) {
                std::int64_t numerator = 0, denominator = 1;
                SplitFraction(inValue, numerator, denominator);
                // Stricter than the constructor, which takes 0 as the zero rate. The split terms
                // serve only this test; the original value then goes through RateOf.
                if (numerator <= 0) throw py::value_error("a rate from a fraction must be positive");
                return RateOf(inValue);
            },
            py::arg("fps"),
            "The rate of exactly fps frames a second (a Fraction or an int); FrameRateError (a ValueError) unless "
            "one frame is a whole number of ticks.\n\n>>> vemtari.FrameRate.from_fraction(Fraction(24000, 1001)) == "
            "vemtari.FrameRate.FPS_23976\nTrue")
        .def_property_readonly(
            "ticks_per_frame", [](const FrameRate& inRate) { return inRate.GetTicksPerFrame(); }, "Ticks in one frame.")
        .def_property_readonly(
            "value", [](const FrameRate& inRate) { return inRate.GetValue(); },
            "Frames per second as a float; 0.0 for the zero rate.")
        .def(
            "to_fraction",
            [](FrameRate inRate) -> py::object {
                // Must be handled apart, as dividing by the marker length would give a tiny
                // fraction instead of 0.
                if (inRate == kFrameRate_Zero) return MakeFraction(0, 1);
                // A rate of 0 ticks can be made with from_ticks_per_frame, and it would put a zero
                // into the denominator.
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
        .def("__mul__", &RateTimes, py::is_operator(),
             "The rate times an int, a Fraction or a Decimal exactly (the frame length divided by it, to the "
             "nearest tick, halves up); a float as the library computes it in double, truncating.")
        .def("__rmul__", &RateTimes, py::is_operator())
        .def("__truediv__", &RateDividedBy, py::is_operator(),
             "The rate divided by an int, a Fraction or a Decimal exactly (the frame length multiplied by it, to "
             "the nearest tick, halves up); a float in double. ZeroDivisionError for zero.")
        .def("__repr__", &RateRepr)
        .def("__str__", [](FrameRate inRate) { return StreamText(inRate) + " fps"; })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // A pickle stores the tick count and the name of the method that rebuilds the rate, so a rate
    // returns exactly, without passing through a float. Renaming that method would make stored
    // pickles unreadable.
    BindPickle(rate, "from_ticks_per_frame",
               [](const FrameRate& inRate) { return py::make_tuple(inRate.GetTicksPerFrame()); });
    // Forms the attribute names by the same two calls as RateRepr, which is what lets a printed
    // rate be evaluated again. A change to one has to be made to the other.
    for (const NamedFrameRate& named : NamedFrameRates())
        rate.attr(PythonName(RateSuffix(named), "FPS_").c_str()) = *named.mRate;

    // TickTime -------------------------------------------------------------------------
    py::class_<TickTime> time(ioModule, "TickTime",
                              R"(A point on a timeline or a duration: a signed 64-bit count of ticks,
254016000000 to the second.

Immutable. * and / by an int, a Fraction or a Decimal are exact: the exact product or
quotient, rounded to the nearest tick with halves toward plus infinity (the rounding of
from_fraction), and OverflowError beyond 64-bit ticks. A float factor or divisor takes the
library's double arithmetic (truncating toward zero, saturating). time / time is a float;
time // time, time % time and divmod(time, time) work on the ticks as on ints (// floors,
% takes the divisor's sign), and time // int floors. Division by zero raises
ZeroDivisionError. +, - and abs() are exact, with OverflowError beyond 64-bit ticks (the
C++ operators wrap; a Python number does not). int(time) is the
ticks, float(time) the seconds. Equality, order and hash follow the ticks.

>>> half = vemtari.TickTime.from_ticks(3) * Fraction(1, 2)
>>> half.ticks, (-vemtari.TickTime.from_ticks(3) / 2).ticks
(2, -1)
>>> divmod(vemtari.TickTime.from_ticks(-7), vemtari.TickTime.from_ticks(2))
(-4, vemtari.TickTime.from_ticks(1))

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
        .def_property_readonly("seconds", &Seconds, "Seconds as a float (inexact beyond 2**53 ticks); float(time) too.")
        .def(
            "to_fraction", [](TickTime inTime) { return RatioToFraction(TimeToRatioTime(inTime)); },
            "The exact seconds as a Fraction.")
        .def(
            "as_integer_ratio",
            [](TickTime inTime) {
                // The conversion is made once and both terms are read from it. boost::rational
                // keeps itself reduced, so 762810048000 ticks give 3003 and 1000.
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
                // Changes the parameter, which is a copy because it is taken by value. The
                // caller's Python object stays as it was, as its hash and any dictionary holding
                // it require.
                inTime.AlignToFrame(inRate);
                return inTime;
            },
            py::arg("rate"), Guard(), "This time moved toward zero to a whole frame of rate.")
        .def(
            "add_frames",
            [](TickTime inTime, std::int64_t inFrames, FrameRate inRate) {
                // Works on a copy, as align_to_frame does, and returns it. The addition inside the
                // library wraps on overflow, unlike the + operator below, which raises.
                inTime.AddFrames(inFrames, inRate);
                return inTime;
            },
            py::arg("frames"), py::arg("rate"), Guard(), "This time plus frames frames of rate (wrapping).")
        .def(
            "frame_rate_for",
            [](TickTime inTime, std::uint64_t inFrameCount) {
                // The library writes the rate into this variable. A time of 762810048000 ticks
                // taken as 90 frames gives 8475667200 ticks a frame, which is 30000/1001 fps.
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
        .def(
            "__add__",
            [](TickTime inTime, TickTime inOther) {
                std::int64_t ticks = 0;
                // The builtin adds and reports in one step whether the sum left 64 bits. Testing
                // the sum afterwards would come too late, as signed overflow is undefined in C++.
                if (__builtin_add_overflow(inTime.GetTicks(), inOther.GetTicks(), &ticks))
                    RaiseOverflow("the sum of the two times is beyond 64-bit ticks");
                return TickTime::TicksToTime(ticks);
            },
            py::is_operator())
        .def(
            "__sub__",
            [](TickTime inTime, TickTime inOther) {
                std::int64_t ticks = 0;
                // Subtracts directly and does not add the negated operand, since -2^63 has no
                // 64-bit negation although a difference with it may well fit.
                if (__builtin_sub_overflow(inTime.GetTicks(), inOther.GetTicks(), &ticks))
                    RaiseOverflow("the difference of the two times is beyond 64-bit ticks");
                return TickTime::TicksToTime(ticks);
            },
            py::is_operator())
        .def("__neg__",
             [](TickTime inTime) {
                 std::int64_t ticks = 0;
                 // Written as a subtraction from 0 to use the same overflow check. It fails for
                 // one value only, -2^63, whose negation would be 2^63.
                 if (__builtin_sub_overflow(std::int64_t{0}, inTime.GetTicks(), &ticks))
                     RaiseOverflow("the negated time is beyond 64-bit ticks");
                 return TickTime::TicksToTime(ticks);
             })
        .def("__pos__", [](TickTime inTime) { return inTime; })
        .def("__abs__",
             [](TickTime inTime) {
                 // The lowest 64-bit value is the only one whose size does not fit, so testing for
                 // it alone is enough before calling Abs.
                 if (inTime.GetTicks() == std::numeric_limits<std::int64_t>::min())
                     RaiseOverflow("the size of the time is beyond 64-bit ticks");
                 return inTime.Abs();
             })
        .def("__mul__", &TimeTimes, py::is_operator(), Guard())
        .def("__rmul__", &TimeTimes, py::is_operator(), Guard())
        .def("__truediv__", &TimeDividedBy, py::is_operator(), Guard())
        .def("__floordiv__", &TimeFloorDivide, py::is_operator())
        .def("__mod__", &TimeModulo, py::is_operator())
        .def("__divmod__", &TimeDivmod, py::is_operator())
        .def("__float__", &Seconds)
        .def("__repr__",
             [](TickTime inTime) { return "vemtari.TickTime.from_ticks(" + std::to_string(inTime.GetTicks()) + ")"; })
        .def("__str__", [](TickTime inTime) { return StreamText(inTime) + " s"; })
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // Stores the exact tick count, as for rates, and rebuilds the time through from_ticks, so the
    // special values such as INVALID come back with the same ticks.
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
            // Accepts any terms that fit 64 bits and lets the library approximate them in 32 bits.
            // The two functions that read legacy times go the other way and refuse larger terms,
            // in FractionToLegacy.
            const boost::rational<std::int32_t> legacy = RatioTimeToLegacyRatioTime(FractionToRatio(inSeconds));
            return MakeFraction(legacy.numerator(), legacy.denominator());
        },
        py::arg("seconds"),
        "The same value when its terms fit within +-2147483646, else the best 32-bit approximation.");
    // 29970 is ten times 2997 and gives True, while 30000 is no multiple and gives False. The same
    // distinction decides whether correct_legacy_ratio_time_at_time_scale changes a value.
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
            // The input is checked for 32-bit terms before the library is called, so a larger
            // Fraction raises ValueError whether or not the time scale calls for a correction. At
            // 29970 a value of 1 becomes 999999/1000000; at 30000 it stays 1.
            const boost::rational<std::int32_t> corrected =
                CorrectLegacyRatioTimeAtTimeScale(FractionToLegacy(inSeconds), inTimeScale);
            return MakeFraction(corrected.numerator(), corrected.denominator());
        },
        py::arg("seconds"), py::arg("time_scale"), Guard(),
        "seconds (a Fraction with 32-bit terms) x 999999/1000000 at a legacy time scale (a multiple of 2997), "
        "unchanged at others.");
}

}  // namespace vemtari::python
