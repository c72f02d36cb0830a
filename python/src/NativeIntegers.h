// Buffers of native integers (array.array, memoryview.cast, numpy arrays of integers): the
// check of an exported buffer's format and item size, and the dispatch from its format
// letter to the C type of its items, for the units that read integers from buffers.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include <pybind11/pybind11.h>

namespace vemtari::python {

// The letter of inView's format ('b' to 'N' of "bBhHiIlLqQnN"), a view exported with
// PyBUF_FORMAT whose format is one letter, native or little-endian ('@', '=' or '<' before
// it, or nothing). Anything else releases inView and throws TypeError: "big-endian
// integers are not read", inNotIntegers for another format, inNotNative for items of
// another size than the letter's C type.
char NativeIntegerFormat(Py_buffer& inView, const char* inNotIntegers, const char* inNotNative);

// inVisit(std::type_identity<T>{}) for the C type T of the items of format inFormat (a
// letter NativeIntegerFormat returned), and its result.
template <typename Visit>
decltype(auto) WithNativeInteger(char inFormat, Visit&& inVisit) {
    switch (inFormat) {
        case 'b': return inVisit(std::type_identity<signed char>{});
        case 'B': return inVisit(std::type_identity<unsigned char>{});
        case 'h': return inVisit(std::type_identity<short>{});
        case 'H': return inVisit(std::type_identity<unsigned short>{});
        case 'i': return inVisit(std::type_identity<int>{});
        case 'I': return inVisit(std::type_identity<unsigned int>{});
        case 'l': return inVisit(std::type_identity<long>{});
        case 'L': return inVisit(std::type_identity<unsigned long>{});
        case 'q': return inVisit(std::type_identity<long long>{});
        case 'Q': return inVisit(std::type_identity<unsigned long long>{});
        case 'n': return inVisit(std::type_identity<Py_ssize_t>{});
        default: return inVisit(std::type_identity<std::size_t>{});
    }
}

inline char NativeIntegerFormat(Py_buffer& inView, const char* inNotIntegers, const char* inNotNative) {
    const auto fail = [&inView](const char* inMessage) {
        PyBuffer_Release(&inView);
        throw pybind11::type_error(inMessage);
    };
    std::string_view format = inView.format ? inView.format : "B";
    if (!format.empty() &&
        (format[0] == '@' || format[0] == '=' || format[0] == '<' || format[0] == '!' || format[0] == '>')) {
        if (format[0] == '>' || format[0] == '!') fail("big-endian integers are not read");
        format.remove_prefix(1);
    }
    if (format.size() != 1 || std::string_view("bBhHiIlLqQnN").find(format[0]) == std::string_view::npos)
        fail(inNotIntegers);
    const std::size_t size = WithNativeInteger(format[0], []<typename T>(std::type_identity<T>) { return sizeof(T); });
    if (static_cast<std::size_t>(inView.itemsize) != size) fail(inNotNative);
    return format[0];
}

}  // namespace vemtari::python
