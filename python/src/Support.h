// What the binding units of the Python module share: text conversion, fractions, checked
// integers, the value classes' construction and pickling, the module's exception and
// warning classes, and the guard that raises what the library's report handler or an
// installed localizer could not raise itself.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <vemtari/conform/Conversion.h>

namespace vemtari::python {

namespace py = pybind11;

// Python objects the module keeps for the life of the process. They are never released:
// the library may call back (reports, localizer) from any thread until the very end.
struct ModuleObjects {
    PyObject* mFraction = nullptr;                // fractions.Fraction
    PyObject* mDecimal = nullptr;                 // decimal.Decimal
    PyObject* mWarn = nullptr;                    // warnings.warn
    PyObject* mAssertionWarning = nullptr;        // vemtari.AssertionWarning
    PyObject* mContractError = nullptr;           // vemtari.ContractError
    PyObject* mTimecodeError = nullptr;           // vemtari.TimecodeError
    PyObject* mConvertError = nullptr;            // vemtari.ConvertError
    PyObject* mModeError = nullptr;               // vemtari.ModeError
    PyObject* mFrameRateError = nullptr;          // vemtari.FrameRateError
    PyObject* mConvertWarning = nullptr;          // vemtari.ConvertWarning
    PyObject* mFrameRateWarning = nullptr;        // vemtari.FrameRateWarning
    PyObject* mTimecodeErrorReason = nullptr;     // vemtari.TimecodeErrorReason
    PyObject* mTimeRangeError = nullptr;          // vemtari.TimeRangeError
    PyObject* mTimeRangeOverflowError = nullptr;  // vemtari.TimeRangeOverflowError
    PyObject* mLtcError = nullptr;                // vemtari.LtcError
    PyObject* mLtcErrorReason = nullptr;          // vemtari.LtcErrorReason (made by BindLtc)
};
ModuleObjects& Objects();

// UTF-16 display text as a Python str, and back.
py::str ToPython(const UTF16String& inText);
UTF16String ToUTF16(const py::str& inText);

// fractions.Fraction(inNumerator, inDenominator).
py::object MakeFraction(std::int64_t inNumerator, std::int64_t inDenominator);
// The numerator and denominator of a fractions.Fraction or an int, each within 64 bits;
// raises ValueError beyond them and TypeError for other objects.
void SplitFraction(const py::handle& inValue, std::int64_t& outNumerator, std::int64_t& outDenominator);

// The value of a Python int (or an object with __index__) as T: TypeError for other
// objects, ValueError naming inWhat for an int beyond T's range.
long long IntegerIn(const py::handle& inValue, long long inMin, long long inMax, const char* inWhat);
template <typename T>
T IntegerFrom(const py::handle& inValue, const char* inWhat) {
    static_assert(sizeof(T) < sizeof(long long) || std::is_signed_v<T>, "T fits a long long");
    return static_cast<T>(IntegerIn(inValue, static_cast<long long>(std::numeric_limits<T>::min()),
                                    static_cast<long long>(std::numeric_limits<T>::max()), inWhat));
}

// Throws the error a refused PyObject_GetBuffer left: BufferError (a view that is not
// C-contiguous, ...) becomes TypeError, as any argument of the wrong shape; others stay.
[[noreturn]] void RaiseBufferRefused();

// Makes the instances of a class of the module come only from its constructors and
// factories: cls.__new__(cls) on its own, which would leave the C++ value unmade for the
// next call to read, raises TypeError. A class that pickles (inPickles) then defines its
// __reduce__ (BindPickle does); any other is refused by pickle with TypeError, at every
// protocol (pickle would otherwise rebuild it through pybind11's base class, which aborts).
void SealConstruction(const py::handle& inClass, bool inPickles = false);
// Seals every class of the module that is not sealed yet, as pickling if it defines its
// own __reduce__; called once all classes are bound.
void SealEveryClass(const py::module_& inModule);

// Gives a sealed value class its pickling: __reduce__ rebuilds the value by calling the
// class's static method inFactory (nullptr: the class itself) with the arguments inArgs
// makes of it, which must give back an equal value.
py::tuple RebuildWith(const py::handle& inClass, const char* inFactory, py::tuple inArgs);
template <typename T, typename MakeArgs>
void BindPickle(py::class_<T>& ioClass, const char* inFactory, MakeArgs inArgs) {
    SealConstruction(ioClass, true);
    ioClass.def(
        "__reduce__",
        [inFactory, inArgs](const T& inValue) { return RebuildWith(py::type::of<T>(), inFactory, inArgs(inValue)); },
        "How pickle rebuilds this value: by its class's factory.");
}

// Makes an enum.IntEnum (or IntFlag) of the module from (name, value) pairs, named
// vemtari.<inName> so that its members pickle, and sets it as the module's attribute.
using EnumMembers = std::vector<std::pair<std::string, long long>>;
py::object MakeEnum(py::module_& ioModule, const char* inName, const EnumMembers& inMembers, const char* inDoc,
                    bool inFlag = false);

// The Python name of a C++ constant's suffix: words in upper case joined by "_"
// ("VideoNTSC_HD" -> "VIDEO_NTSC_HD", "DVCProHD" -> "DVC_PRO_HD"); inDigitPrefix goes
// before a name that would start with a digit ("23976" -> "FPS_23976").
std::string PythonName(std::string_view inSuffix, std::string_view inDigitPrefix);

// Raises the exception a report or the localizer left for the binding call that is
// running on this thread. Every binding that calls into the library carries one, as a
// pybind11 call guard: the library's callbacks cannot raise through it.
class RaiseDeferred {
public:
    RaiseDeferred() noexcept;
    ~RaiseDeferred() noexcept(false);
    RaiseDeferred(const RaiseDeferred&) = delete;
    RaiseDeferred& operator=(const RaiseDeferred&) = delete;

private:
    int mUncaught;
};
using Guard = py::call_guard<RaiseDeferred>;

// Keeps the Python error that is set now for the binding call running on this thread
// (the first one wins: a later one is dropped, as Python code would have stopped at the
// first), or writes it as unraisable when no binding call is running here.
// REQUIRES: the GIL is held and an error is set.
void DeferCurrentError();

// The member of value inValue of an enumeration the module made (MakeEnum), or the int
// itself for a value newer than the enumeration.
py::object EnumMember(PyObject* inEnum, long long inValue);

// The TimecodeErrorReason of a reader's error number (the int itself for a number the
// enumeration does not name).
py::object ReasonObject(int inReason);

// Raises vemtari.TimecodeError for a refused reading: the reason's number and text, the
// position of the first character of inText at fault counted from 1 (0: none, position
// None), the text, and its index in a bulk call (-1 for a single value).
[[noreturn]] void RaiseTimecodeError(int inReason, const char* inReasonText, std::size_t inPosition,
                                     const py::str& inText, std::int64_t inIndex);

// Raises OverflowError or ZeroDivisionError with inMessage.
[[noreturn]] void RaiseOverflow(const std::string& inMessage);
[[noreturn]] void RaiseZeroDivision(const std::string& inMessage);

// Raises vemtari.FrameRateError with inMessage and the candidates (inCount of them).
[[noreturn]] void RaiseRateError(const std::string& inMessage, const FrameRate* inCandidates, std::size_t inCount);

// The rate a number stands for, as FrameRate() and TimecodeFormat.for_rate take it (Values.cpp):
// a FrameRate itself; 0 the zero rate; an int, a Fraction or a Decimal exactly, when one
// frame is a whole number of ticks; a float exactly when it is a whole number of ticks per
// frame (25.0, 12.5), else the production rate NearestFrameRate finds near it, with a
// FrameRateWarning naming the rate taken. FrameRateError for other values (with the
// candidates: the production rate near an exact value, or the two a float is near),
// OverflowError for a frame beyond 64-bit ticks, TypeError for other objects.
FrameRate RateOf(const py::handle& inValue);

// The names the library's messages give the module's options: its keyword arguments, with
// inFrom the name of the argument that gives the source mode.
conform::OptionNames PythonOptionNames(std::string_view inFrom);

// The time mode named inText, read by the grammar of names as the argument inParameter of
// inFunction; ModeError with the grammar's message for a name it refuses.
conform::TimeMode ModeArgument(const std::string& inText, std::string_view inParameter, std::string_view inFunction);

// The characters of UTF-8 text before byte inBytePosition.
std::size_t CharacterIndex(std::string_view inUTF8, std::size_t inBytePosition);

// Timecode formats (Formats.cpp), for their bulk calls (Bulk.cpp) too.
// ValueError unless inFormat has its counting rate.
void RequireRate(const TimecodeFormat& inFormat);
// Raises TimecodeError for a refused reading of inText, whose bytes the reader read were
// inBytes (itself when ASCII, else its UTF-8 form); the position counts characters.
// The text of a Python str for the reader: its own bytes when it is ASCII (no copy), else
// its UTF-8 form (RaiseReadError turns the reader's byte position back into characters).
std::string_view TextOf(const py::str& inText);
[[noreturn]] void RaiseReadError(const TimecodeReadResult& inResult, const py::str& inText, std::string_view inBytes,
                                 std::int64_t inIndex);

void BindDiagnostics(py::module_& ioModule);
void BindValues(py::module_& ioModule);
void BindTimecode(py::module_& ioModule);
void BindPixels(py::module_& ioModule);
void BindFormats(py::module_& ioModule);
void BindBulk(py::module_& ioModule);
void BindConvert(py::module_& ioModule);
void BindEdl(py::module_& ioModule);
void BindCalc(py::module_& ioModule);
void BindBinary(py::module_& ioModule);
void BindRanges(py::module_& ioModule);
void BindTimelineForms(py::module_& ioModule);
void BindLtc(py::module_& ioModule);
void BindProbe(py::module_& ioModule);

}  // namespace vemtari::python
