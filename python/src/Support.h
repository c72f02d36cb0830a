// What the binding units of the Python module share: text conversion, fractions, the
// module's exception and warning classes, and the guard that raises what the library's
// report handler or an installed localizer could not raise itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

namespace vemtari::python {

namespace py = pybind11;

// Python objects the module keeps for the life of the process. They are never released:
// the library may call back (reports, localizer) from any thread until the very end.
struct ModuleObjects {
    PyObject* mFraction = nullptr;             // fractions.Fraction
    PyObject* mWarn = nullptr;                 // warnings.warn
    PyObject* mAssertionWarning = nullptr;     // vemtari.AssertionWarning
    PyObject* mContractError = nullptr;        // vemtari.ContractError
    PyObject* mTimecodeError = nullptr;        // vemtari.TimecodeError
    PyObject* mConvertError = nullptr;         // vemtari.ConvertError
    PyObject* mModeError = nullptr;            // vemtari.ModeError
    PyObject* mFrameRateError = nullptr;       // vemtari.FrameRateError
    PyObject* mConvertWarning = nullptr;       // vemtari.ConvertWarning
    PyObject* mTimecodeErrorReason = nullptr;  // vemtari.TimecodeErrorReason
};
ModuleObjects& Objects();

// UTF-16 display text as a Python str, and back.
py::str ToPython(const UTF16String& inText);
UTF16String ToUTF16(const py::str& inText);

// fractions.Fraction(inNumerator, inDenominator).
py::object MakeFraction(std::int64_t inNumerator, std::int64_t inDenominator);
// The numerator and denominator of a fractions.Fraction or an int, each within 64 bits;
// raises OverflowError beyond them and TypeError for other objects.
void SplitFraction(const py::handle& inValue, std::int64_t& outNumerator, std::int64_t& outDenominator);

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
// (the first one wins), or writes it as unraisable when no binding call is running here.
// REQUIRES: the GIL is held and an error is set.
void DeferCurrentError();

// The TimecodeErrorReason of a reader's error number (the int itself for a number the
// enumeration does not name).
py::object ReasonObject(int inReason);

// Raises vemtari.TimecodeError for a refused reading: the reason's number and text, the
// position of the first character at fault, the text, and its index in a bulk call (-1
// for a single value).
[[noreturn]] void RaiseTimecodeError(int inReason, const char* inReasonText, std::size_t inPosition,
                                     std::string_view inText, std::int64_t inIndex);

// Timecode formats (Formats.cpp) and their bulk calls (Bulk.cpp).
// ValueError unless inFormat has its counting rate.
void RequireRate(const TimecodeFormat& inFormat);
// Raises TimecodeError for a refused reading of inUTF8 (positions in characters).
[[noreturn]] void RaiseReadError(const TimecodeReadResult& inResult, std::string_view inUTF8, bool inASCII,
                                 std::int64_t inIndex);
// The text of each frame number (or tick count) of a sequence or buffer of integers.
py::list FormatMany(const TimecodeFormat& inFormat, const py::handle& inValues, std::uint32_t inFlags, bool inTicks);
// The frame number (or ticks) of each text of a sequence of str or a buffer of lines, as
// an array.array('q').
py::object ReadMany(const TimecodeFormat& inFormat, const py::handle& inTexts, bool inLenient, bool inTicks);

void BindDiagnostics(py::module_& ioModule);
void BindValues(py::module_& ioModule);
void BindTimecode(py::module_& ioModule);
void BindPixels(py::module_& ioModule);
void BindFormats(py::module_& ioModule);
void BindBulk(py::module_& ioModule);
void BindConvert(py::module_& ioModule);
void BindBinary(py::module_& ioModule);

}  // namespace vemtari::python
