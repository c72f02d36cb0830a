// The module vemtari._vemtari: its exception and warning classes, the library's reports as
// Python warnings, contract errors as exceptions, and a localizer written in Python.
//
// The library reports through one process-wide handler, and asks one process-wide
// localizer for its texts; either may be called from any thread, with or without the GIL
// (the bulk calls release it), and even from threads Python never saw. Both callbacks
// therefore take the GIL themselves (PyGILState_Ensure), do nothing with Python once the
// interpreter is finalizing, and never raise into the library: an exception they meet
// (warnings turned into errors, a localizer that raises) is kept for the binding call
// that runs on the same thread and raised when that call returns (RaiseDeferred).

#include <cctype>
#include <exception>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include <orlisk/Debug.h>
#include <orlisk/Error.h>
#include <orlisk/Localizer.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/ModeNames.h>

#include "Support.h"

namespace vemtari::python {

namespace {

bool PythonIsUsable() noexcept {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsInitialized() && !Py_IsFinalizing();
#else
    return Py_IsInitialized() && !_Py_IsFinalizing();
#endif
}

// A Python error taken out of the interpreter's error indicator, to put back later.
class TakenError {
public:
    bool IsSet() const noexcept { return mType != nullptr; }
    // Takes the error that is set now (none: stays empty).
    void Take() noexcept {
#if PY_VERSION_HEX >= 0x030C0000
        mType = PyErr_GetRaisedException();
#else
        PyErr_Fetch(&mType, &mValue, &mTraceback);
#endif
    }
    // Sets the error again (an empty one clears the indicator) and empties this.
    void Restore() noexcept {
#if PY_VERSION_HEX >= 0x030C0000
        PyErr_SetRaisedException(mType);
#else
        PyErr_Restore(mType, mValue, mTraceback);
#endif
        mType = mValue = mTraceback = nullptr;
    }
    void Drop() noexcept {
        Py_XDECREF(mType);
        Py_XDECREF(mValue);
        Py_XDECREF(mTraceback);
        mType = mValue = mTraceback = nullptr;
    }

private:
    PyObject* mType = nullptr;  // the exception itself from Python 3.12 on
    PyObject* mValue = nullptr;
    PyObject* mTraceback = nullptr;
};

// The binding calls running on this thread, and the exception kept for the outermost.
thread_local int tBindingDepth = 0;
thread_local TakenError tDeferred;
// The condition of the last contract report on this thread, for the error that follows it.
thread_local std::string tContractCondition;

orlisk::debug::ReportHandler sPreviousHandler = nullptr;

PyObject* NewClass(const char* inName, PyObject* inBase, const char* inDoc) {
    PyObject* type = PyErr_NewExceptionWithDoc(inName, inDoc, inBase, nullptr);
    if (!type) throw py::error_already_set();
    return type;
}

// A failed assertion becomes warnings.warn(AssertionWarning(...)) from the calling Python
// code; a failed contract is remembered for the ContractError raised right after it.
orlisk::debug::Answer HandleReport(const orlisk::debug::Report& inReport) {
    if (inReport.kind == orlisk::debug::Report::Kind::Contract) {
        tContractCondition = inReport.condition ? inReport.condition : "";
        return {};
    }
    if (!PythonIsUsable()) return sPreviousHandler ? sPreviousHandler(inReport) : orlisk::debug::Answer{};
    const PyGILState_STATE state = PyGILState_Ensure();
    TakenError saved;
    saved.Take();
    const ModuleObjects& objects = Objects();
    // Messages may end in a line break meant for the default handler's output.
    std::string message = inReport.message ? inReport.message : "";
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
    PyObject* text = !message.empty()
                         ? PyUnicode_FromFormat("assertion failed: %s (%s) in %s at %s:%d", inReport.condition,
                                                message.c_str(), inReport.function, inReport.file, inReport.line)
                         : PyUnicode_FromFormat("assertion failed: %s in %s at %s:%d", inReport.condition,
                                                inReport.function, inReport.file, inReport.line);
    PyObject* warning = text ? PyObject_CallOneArg(objects.mAssertionWarning, text) : nullptr;
    bool ok = warning != nullptr;
    const auto set = [&](const char* inName, PyObject* inValue) {
        ok = ok && inValue && PyObject_SetAttrString(warning, inName, inValue) == 0;
        Py_XDECREF(inValue);
    };
    if (warning) {
        set("condition", PyUnicode_FromString(inReport.condition ? inReport.condition : ""));
        set("detail", PyUnicode_FromString(message.c_str()));
        set("function", PyUnicode_FromString(inReport.function ? inReport.function : ""));
        set("file", PyUnicode_FromString(inReport.file ? inReport.file : ""));
        set("line", PyLong_FromLong(inReport.line));
    }
    PyObject* result = ok ? PyObject_CallOneArg(objects.mWarn, warning) : nullptr;
    if (!result) DeferCurrentError();
    Py_XDECREF(result);
    Py_XDECREF(warning);
    Py_XDECREF(text);
    saved.Restore();
    PyGILState_Release(state);
    // Python's warning filters decide what is shown how often; the site stays live.
    return {};
}

// A localizer whose texts come from a Python callable (called with the whole key, giving
// a str, or None for the default text) or a mapping (looked up by the whole key, then by
// the key without its default text).
class PythonLocalizer final : public orlisk::config::Localizer {
public:
    explicit PythonLocalizer(PyObject* inSource) : mSource(inSource) { Py_INCREF(mSource); }

    UTF16String LocalizeString(const char* inKey) const override {
        if (!PythonIsUsable()) return Localizer::LocalizeString(inKey);
        const PyGILState_STATE state = PyGILState_Ensure();
        UTF16String text;
        bool found = false;
        try {
            py::handle source(mSource);
            py::object value = py::none();
            const std::string_view key(inKey);
            if (PyCallable_Check(mSource)) {
                value = source(py::str(key.data(), key.size()));
            } else {
                py::object get = source.attr("get");
                value = get(py::str(key.data(), key.size()));
                const std::size_t equals = key.find('=');
                if (value.is_none() && equals != std::string_view::npos) value = get(py::str(key.data(), equals));
            }
            if (PyUnicode_Check(value.ptr())) {
                text = ToUTF16(py::reinterpret_borrow<py::str>(value));
                found = true;
            } else if (!value.is_none()) {
                PyErr_SetString(PyExc_TypeError, "a localizer gives str or None");
                DeferCurrentError();
            }
        } catch (py::error_already_set& error) {
            error.restore();
            DeferCurrentError();
        }
        PyGILState_Release(state);
        return found ? text : Localizer::LocalizeString(inKey);
    }

    PyObject* Source() const noexcept { return mSource; }

private:
    PyObject* mSource;  // a strong reference, never released (see SetLocalizer)
};

PythonLocalizer* sLocalizer = nullptr;  // the one installed from Python, if any

// Installs a localizer from Python, or the built-in one for None. A replaced localizer is
// never deleted: another thread may be inside it at this moment, and the library takes no
// lock that would tell us when it has left.
void SetLocalizer(py::object inSource) {
    if (inSource.is_none()) {
        orlisk::config::Localizer::Install(nullptr);
        sLocalizer = nullptr;
        return;
    }
    if (!PyCallable_Check(inSource.ptr()) && !py::hasattr(inSource, "get"))
        throw py::type_error("a localizer is a callable or a mapping of keys to texts");
    sLocalizer = new PythonLocalizer(inSource.ptr());
    orlisk::config::Localizer::Install(sLocalizer);
}

py::object GetLocalizer() {
    if (!sLocalizer) return py::none();
    return py::reinterpret_borrow<py::object>(sLocalizer->Source());
}

}  // namespace

ModuleObjects& Objects() {
    static ModuleObjects objects;
    return objects;
}

RaiseDeferred::RaiseDeferred() noexcept : mUncaught(std::uncaught_exceptions()) {
    // An error kept while no binding call ran here (a report from a call without a guard)
    // belongs to no call: it is written as unraisable rather than raised from this one.
    if (tBindingDepth++ == 0 && tDeferred.IsSet()) {
        tDeferred.Restore();
        PyErr_WriteUnraisable(nullptr);
    }
}

RaiseDeferred::~RaiseDeferred() noexcept(false) {
    --tBindingDepth;
    if (tBindingDepth != 0 || !tDeferred.IsSet()) return;
    if (std::uncaught_exceptions() != mUncaught) {
        tDeferred.Drop();  // the call is already failing; its own exception wins
        return;
    }
    tDeferred.Restore();
    throw py::error_already_set();
}

void DeferCurrentError() {
    if (tBindingDepth == 0) {
        PyErr_WriteUnraisable(nullptr);
    } else if (tDeferred.IsSet()) {
        PyErr_Clear();  // the call fails with the first error; Python code would have stopped there
    } else {
        tDeferred.Take();
    }
}

py::str ToPython(const UTF16String& inText) {
    PyObject* text = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(inText.data()),
                                           static_cast<Py_ssize_t>(inText.size() * sizeof(orlisk::UTF16Char)),
                                           "surrogatepass", nullptr);
    if (!text) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

UTF16String ToUTF16(const py::str& inText) {
    PyObject* bytes = PyUnicode_AsEncodedString(inText.ptr(), "utf-16-le", "surrogatepass");
    if (!bytes) throw py::error_already_set();
    const auto* data = reinterpret_cast<const orlisk::UTF16Char*>(PyBytes_AS_STRING(bytes));
    UTF16String text(data, data + PyBytes_GET_SIZE(bytes) / 2);
    Py_DECREF(bytes);
    return text;
}

py::object MakeFraction(std::int64_t inNumerator, std::int64_t inDenominator) {
    return py::reinterpret_borrow<py::object>(Objects().mFraction)(inNumerator, inDenominator);
}

void SplitFraction(const py::handle& inValue, std::int64_t& outNumerator, std::int64_t& outDenominator) {
    if (!PyLong_Check(inValue.ptr()) && !py::isinstance(inValue, py::handle(Objects().mFraction)))
        throw py::type_error("expected a fractions.Fraction or an int");
    const py::object numerator = inValue.attr("numerator");
    const py::object denominator = inValue.attr("denominator");
    int overflow = 0;
    outNumerator = PyLong_AsLongLongAndOverflow(numerator.ptr(), &overflow);
    if (!overflow) outDenominator = PyLong_AsLongLongAndOverflow(denominator.ptr(), &overflow);
    if (PyErr_Occurred()) throw py::error_already_set();
    if (overflow) throw py::value_error("the fraction's numerator or denominator does not fit 64 bits");
}

conform::TimeMode ModeArgument(const std::string& inText, std::string_view inParameter, std::string_view inFunction) {
    try {
        return conform::ParseTimeMode(inText, inParameter, inFunction);
    } catch (const conform::UsageError& error) {
        PyErr_SetString(Objects().mModeError, error.what());
        throw py::error_already_set();
    }
}

conform::OptionNames PythonOptionNames(std::string_view inFrom) {
    conform::OptionNames names;
    names.mFrom = inFrom;
    names.mTo = "to_mode";
    names.mLenient = "lenient=True";
    names.mKeepFrames = "keep_frames=True";
    names.mRound = "round=True";
    names.mShowSign = "show_sign=True";
    return names;
}

void RaiseOverflow(const std::string& inMessage) {
    PyErr_SetString(PyExc_OverflowError, inMessage.c_str());
    throw py::error_already_set();
}

void RaiseZeroDivision(const std::string& inMessage) {
    PyErr_SetString(PyExc_ZeroDivisionError, inMessage.c_str());
    throw py::error_already_set();
}

long long IntegerIn(const py::handle& inValue, long long inMin, long long inMax, const char* inWhat) {
    if (!PyIndex_Check(inValue.ptr())) throw py::type_error(std::string(inWhat) + " is an int");
    const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(inValue.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow || value < inMin || value > inMax)
        throw py::value_error(std::string(inWhat) + " is an int from " + std::to_string(inMin) + " to " +
                              std::to_string(inMax));
    return value;
}

void RaiseBufferRefused() {
    if (PyErr_ExceptionMatches(PyExc_BufferError)) {
        PyErr_Clear();
        throw py::type_error("expected a C-contiguous buffer (copy a strided view with bytes() or .tobytes())");
    }
    throw py::error_already_set();
}

namespace {

// The allocation every class of the module starts from (pybind11's), kept behind the
// module's own slot so that Python tells the two apart.
newfunc sPybindNew = nullptr;

PyObject* SealedNew(PyTypeObject* inType, PyObject* inArgs, PyObject* inKeywords) {
    return sPybindNew(inType, inArgs, inKeywords);
}

}  // namespace

void SealConstruction(const py::handle& inClass, bool inPickles) {
    // cls(...) calls the class's own slot, which allocates as before and lets __init__ make
    // the value. cls.__new__ is pybind11's base class's __new__, and Python refuses that
    // for a class whose slot is not the base's own ("is not safe"): a value cannot be
    // allocated without being made.
    auto* type = reinterpret_cast<PyTypeObject*>(inClass.ptr());
    if (type->tp_new == &SealedNew) return;
    if (sPybindNew && type->tp_new != sPybindNew) throw std::logic_error("a class with its own allocation");
    sPybindNew = type->tp_new;
    type->tp_new = &SealedNew;
    PyType_Modified(type);
    if (inPickles) return;
    // Pickle would otherwise rebuild the value through the base class (protocols 0 and 1),
    // which pybind11 cannot make and aborts on: a sealed class pickles through a __reduce__
    // of its own (BindPickle's) or not at all.
    const std::string name = py::str(inClass.attr("__name__"));
    py::setattr(inClass, "__reduce__",
                py::cpp_function([name](const py::handle&)
                                     -> py::
                                         object { throw py::type_error("cannot pickle a vemtari." + name + " value"); },
                                 py::is_method(inClass), py::name("__reduce__")));
}

void SealEveryClass(const py::module_& inModule) {
    for (const auto& item : inModule.attr("__dict__").cast<py::dict>()) {
        const py::handle value = item.second;
        if (!PyType_Check(value.ptr())) continue;
        auto* type = reinterpret_cast<PyTypeObject*>(value.ptr());
        // The module's own classes only: enums, exceptions and warnings are Python's.
        if (sPybindNew == nullptr || type->tp_new != sPybindNew) continue;
        const bool pickles = py::reinterpret_borrow<py::dict>(type->tp_dict).contains("__reduce__");
        SealConstruction(value, pickles);
    }
}

py::tuple RebuildWith(const py::handle& inClass, const char* inFactory, py::tuple inArgs) {
    if (!inFactory) return py::make_tuple(inClass, inArgs);
    // operator.methodcaller(factory, *args)(cls) is cls.factory(*args), and pickles by name.
    const py::object caller = py::module_::import("operator").attr("methodcaller")(inFactory, *inArgs);
    return py::make_tuple(caller, py::make_tuple(inClass));
}

py::object MakeEnum(py::module_& ioModule, const char* inName, const EnumMembers& inMembers, const char* inDoc,
                    bool inFlag) {
    py::list members;
    for (const auto& [name, value] : inMembers) members.append(py::make_tuple(name, value));
    py::object type = py::module_::import("enum").attr(
        inFlag ? "IntFlag" : "IntEnum")(inName, members, py::arg("module") = "vemtari", py::arg("qualname") = inName);
    type.attr("__doc__") = inDoc;
    ioModule.attr(inName) = type;
    return type;
}

std::string PythonName(std::string_view inSuffix, std::string_view inDigitPrefix) {
    std::string name;
    if (!inSuffix.empty() && std::isdigit(static_cast<unsigned char>(inSuffix.front()))) name = inDigitPrefix;
    const auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < inSuffix.size(); ++i) {
        const char c = inSuffix[i];
        if (i > 0 && inSuffix[i - 1] != '_') {
            const char previous = inSuffix[i - 1];
            const bool nextLower = i + 1 < inSuffix.size() && lower(inSuffix[i + 1]);
            const bool wordStart =
                (upper(c) && (lower(previous) || digit(previous) || (upper(previous) && nextLower))) ||
                (digit(c) && lower(previous));
            if (wordStart) name += '_';
        }
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

py::object EnumMember(PyObject* inEnum, long long inValue) {
    PyObject* member = PyObject_CallFunction(inEnum, "L", inValue);
    if (member) return py::reinterpret_steal<py::object>(member);
    PyErr_Clear();  // a value newer than the enumeration: its number
    return py::int_(inValue);
}

py::object ReasonObject(int inReason) { return EnumMember(Objects().mTimecodeErrorReason, inReason); }

void RaiseTimecodeError(int inReason, const char* inReasonText, std::size_t inPosition, const py::str& inText,
                        std::int64_t inIndex) {
    py::handle type(Objects().mTimecodeError);
    // A text that ends too soon is at fault just past its end.
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(inText.ptr()));
    std::string where;
    if (inPosition > 0 && inPosition <= length) where = " at character " + std::to_string(inPosition);
    if (inPosition > length && length > 0) where = " at the end";
    const std::string index = inIndex >= 0 ? "index " + std::to_string(inIndex) + ": " : std::string();
    // The text as it is, lone surrogates included.
    const py::str message = py::reinterpret_steal<py::str>(
        PyUnicode_FromFormat("%s'%U': %s%s", index.c_str(), inText.ptr(), inReasonText, where.c_str()));
    if (!message) throw py::error_already_set();
    py::object error = type(message);
    error.attr("reason") = ReasonObject(inReason);
    error.attr("position") = inPosition > 0 ? py::object(py::int_(inPosition)) : py::object(py::none());
    error.attr("text") = inText;
    error.attr("index") = inIndex >= 0 ? py::object(py::int_(inIndex)) : py::object(py::none());
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

void BindDiagnostics(py::module_& ioModule) {
    ModuleObjects& objects = Objects();
    objects.mFraction = py::object(py::module_::import("fractions").attr("Fraction")).release().ptr();
    objects.mDecimal = py::object(py::module_::import("decimal").attr("Decimal")).release().ptr();
    objects.mWarn = py::object(py::module_::import("warnings").attr("warn")).release().ptr();
    objects.mAssertionWarning =
        NewClass("vemtari.AssertionWarning", PyExc_RuntimeWarning,
                 "A failed assertion inside the library: the operation went on with its documented fallback.\n\n"
                 "Attributes: condition (the C++ condition text), detail, function, file, line.\n"
                 "Filter it like any warning: warnings.simplefilter('error', vemtari.AssertionWarning)\n"
                 "turns every report into an exception raised from the call that made it.");
    objects.mContractError =
        NewClass("vemtari.ContractError", PyExc_ValueError,
                 "A broken input contract (a zero rate where frames are counted): the call had\n"
                 "no effect. Attributes: key (the library's error key) and condition (the C++ condition).");
    objects.mTimecodeError =
        NewClass("vemtari.TimecodeError", PyExc_ValueError,
                 "Text that is not a label of its timecode format, or a value a bulk call cannot write. Attributes:\n"
                 "reason (a TimecodeErrorReason), position (the first character of text at fault, counted from 1\n"
                 "as the message counts it: text[position - 1]; len(text) + 1 for text that ends too soon, None\n"
                 "where no character is at fault), text (the refused text, or the refused number's decimal with\n"
                 "reason TOO_LARGE), and index (its place in a bulk call, or None).");
    objects.mConvertError =
        NewClass("vemtari.ConvertError", PyExc_ValueError,
                 "A value that vemtari.convert cannot convert; the message names the value, what is wrong and\n"
                 "where. Attributes: text, position (the first character at fault, counted from 1 as the message\n"
                 "counts it, where known, else None), reason (the TimecodeErrorReason of a timecode text, else\n"
                 "None), and index (its place in a list, or None).");
    objects.mModeError = NewClass("vemtari.ModeError", PyExc_ValueError,
                                  "An unknown mode or rate name, or options that do not go with the modes.");
    objects.mFrameRateError =
        NewClass("vemtari.FrameRateError", PyExc_ValueError,
                 "A rate that has no timecode format, drop-frame where the rate has none, or a value near no\n"
                 "production rate or near two. Attribute: candidates (a tuple of FrameRate).");
    objects.mConvertWarning =
        NewClass("vemtari.ConvertWarning", PyExc_UserWarning,
                 "What vemtari.convert tells about a converted value (another day's label, a time before zero,\n"
                 "what a lenient reading changed), as the command line warns; read_time_range warns so of a\n"
                 "point, naming it.");
    objects.mFrameRateWarning =
        NewClass("vemtari.FrameRateWarning", PyExc_UserWarning,
                 "A float given as a rate that is no whole number of ticks per frame (29.97, 23.976) was taken\n"
                 "as the production rate it is near. Attributes: rate (the FrameRate taken), value (the float).\n"
                 "Pass the exact rate (a FrameRate, a Fraction, or numerator and denominator) to avoid it.");
    objects.mTimeRangeError =
        NewClass("vemtari.TimeRangeError", PyExc_ValueError,
                 "A time range that cannot be made: a negative duration, a rate without frames, a label that does\n"
                 "not read, or (TimeRangeOverflowError) a result beyond 64-bit ticks. Attributes: reason (a\n"
                 "TimeRangeErrorReason); for a label, label ('in' or 'out'), text (the label), timecode_reason\n"
                 "(a TimecodeErrorReason) and position (the first character of text at fault, counted from 1;\n"
                 "len(text) + 1 for text that ends too soon), else each None.");
    PyObject* overflowBases = PyTuple_Pack(2, objects.mTimeRangeError, PyExc_OverflowError);
    if (!overflowBases) throw py::error_already_set();
    objects.mTimeRangeOverflowError =
        NewClass("vemtari.TimeRangeOverflowError", overflowBases,
                 "A TimeRangeError whose result leaves 64-bit ticks (an end, a start, a duration or a frame's\n"
                 "start): also an OverflowError, as TickTime arithmetic raises beyond 64-bit ticks.");
    Py_DECREF(overflowBases);
    objects.mLtcError =
        NewClass("vemtari.LtcError", PyExc_ValueError,
                 "An LTC encoder or decoder that cannot be made from its arguments (a format linear timecode\n"
                 "does not carry, a sample rate, rise time, level, sample layout or binary-group flags out of\n"
                 "range); the message gives the library's text. Attribute: reason (an LtcErrorReason).");
    ioModule.attr("AssertionWarning") = py::handle(objects.mAssertionWarning);
    ioModule.attr("ContractError") = py::handle(objects.mContractError);
    ioModule.attr("TimecodeError") = py::handle(objects.mTimecodeError);
    ioModule.attr("ConvertError") = py::handle(objects.mConvertError);
    ioModule.attr("ModeError") = py::handle(objects.mModeError);
    ioModule.attr("FrameRateError") = py::handle(objects.mFrameRateError);
    ioModule.attr("ConvertWarning") = py::handle(objects.mConvertWarning);
    ioModule.attr("FrameRateWarning") = py::handle(objects.mFrameRateWarning);
    ioModule.attr("TimeRangeError") = py::handle(objects.mTimeRangeError);
    ioModule.attr("TimeRangeOverflowError") = py::handle(objects.mTimeRangeOverflowError);
    ioModule.attr("LtcError") = py::handle(objects.mLtcError);

    py::register_exception_translator([](std::exception_ptr inError) {
        try {
            if (inError) std::rethrow_exception(inError);
        } catch (const orlisk::config::Error& error) {
            py::handle type(Objects().mContractError);
            const std::string condition = std::move(tContractCondition);
            tContractCondition.clear();
            std::string message = error.what();
            if (!condition.empty()) message += " (" + condition + ")";
            py::object instance = type(message);
            instance.attr("key") = error.Key();
            instance.attr("condition") = condition;
            PyErr_SetObject(type.ptr(), instance.ptr());
        }
    });

    // An argument pybind11 could not convert inside a binding (obj.cast<T>() of a value of
    // another type or beyond T's range) is the caller's fault: TypeError, not RuntimeError.
    py::register_local_exception_translator([](std::exception_ptr inError) {
        try {
            if (inError) std::rethrow_exception(inError);
        } catch (const py::cast_error& error) {
            PyErr_SetString(PyExc_TypeError, error.what());
        } catch (const py::reference_cast_error& error) {
            PyErr_SetString(PyExc_TypeError, error.what());
        }
    });

    sPreviousHandler = orlisk::debug::SetReportHandler(&HandleReport);

    ioModule.def("set_localizer", &SetLocalizer, py::arg("localizer"),
                 R"(Puts a localizer in force for every text the library makes, in every thread.

The localizer is a callable, called with a whole key such as
"$$$/vemtari/TimeDisplay/25=25fps Timecode" and giving the text (str, with any markers
"@0" "@1" "@2" left in place) or None for the default text; or a mapping, looked up by
the whole key and then by the key without its default text ("$$$/vemtari/TimeDisplay/25").
None restores the built-in localizer. An exception the localizer raises comes out of the
call that asked for the text.

>>> vemtari.set_localizer({"$$$/vemtari/TimeDisplay/25": "Timecode 25"})
>>> vemtari.time_display_description(vemtari.TimeDisplay.FPS_25)
'Timecode 25'
>>> vemtari.set_localizer(None))");
    ioModule.def("get_localizer", &GetLocalizer, "The localizer installed by set_localizer, or None.");
}

}  // namespace vemtari::python

PYBIND11_MODULE(_vemtari, m) {
    using namespace vemtari::python;
    m.doc() = "The compiled part of the vemtari package; import vemtari instead.";
    BindDiagnostics(m);
    BindValues(m);
    BindTimecode(m);
    BindPixels(m);
    BindFormats(m);
    BindBulk(m);
    BindConvert(m);
    BindEdl(m);
    BindCalc(m);
    BindBinary(m);
    BindRanges(m);
    BindTimelineForms(m);
    BindLtc(m);
    BindProbe(m);
    // What a unit left unsealed (a class made only by the library's calls) is sealed too.
    SealEveryClass(m);
}
