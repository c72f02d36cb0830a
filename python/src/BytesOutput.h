// Bytes written in place: a new bytes, or a caller's bytearray whose contents they
// replace. The object is grown with the GIL held and written into without it; a bytearray
// stays exported meanwhile, so that no other thread can resize it. Finish cuts it to the
// bytes written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include <pybind11/pybind11.h>

namespace vemtari::python {

namespace py = pybind11;

// A fresh array.array of inCount zeros of type code inCode (inArrayType: the array.array
// type), and its items' memory, stable while nothing else holds the array.
inline py::object NewArray(py::handle inArrayType, const char* inCode, std::size_t inCount, void*& outData) {
    // array(code, [0]) * n: one allocation, filled by doubling copies.
    py::object array = inArrayType(inCode, py::make_tuple(0));
    array = py::reinterpret_steal<py::object>(PyNumber_Multiply(array.ptr(), py::int_(inCount).ptr()));
    if (!array) throw py::error_already_set();
    Py_buffer view;
    if (PyObject_GetBuffer(array.ptr(), &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
    outData = view.buf;
    PyBuffer_Release(&view);  // nothing else holds the array: its memory stays where it is
    return array;
}

class BytesOutput {
public:
    // inOut: None for a new bytes, or a bytearray (its present size is room already: one
    // used again is not shrunk first); TypeError for anything else.
    explicit BytesOutput(const py::object& inOut) {
        if (inOut.is_none()) {
            mObject = py::reinterpret_steal<py::object>(PyBytes_FromStringAndSize(nullptr, 0));
            if (!mObject) throw py::error_already_set();
        } else if (PyByteArray_CheckExact(inOut.ptr())) {
            mObject = inOut;
            mByteArray = true;
            mCapacity = static_cast<std::size_t>(PyByteArray_GET_SIZE(inOut.ptr()));
            Export();
        } else {
            throw py::type_error(std::string("out is a bytearray (or None for a new bytes), not ") +
                                 Py_TYPE(inOut.ptr())->tp_name);
        }
    }
    ~BytesOutput() { Unexport(); }
    BytesOutput(const BytesOutput&) = delete;
    BytesOutput& operator=(const BytesOutput&) = delete;

    char* Data() const noexcept {
        return mByteArray ? static_cast<char*>(mView.buf) : PyBytes_AS_STRING(mObject.ptr());
    }

    // Room for inBytes after the first inSize, which hold inDone items of inDone + inLeft:
    // grown, when it must, to what the items so far say the rest need (items of one width
    // make this the last growth), never by less than a quarter. Returns Data().
    char* Room(std::size_t inSize, std::size_t inBytes, std::size_t inDone, std::size_t inLeft) {
        if (inSize + inBytes > mCapacity) {
            std::size_t capacity = std::max(inSize + inBytes, mCapacity + mCapacity / 4);
            if (inDone > 0) capacity = std::max(capacity, inSize + inLeft * ((inSize + inDone - 1) / inDone) + inBytes);
            Resize(capacity);
        }
        return Data();
    }

    // The object made exactly inSize bytes; returns Data().
    char* Presize(std::size_t inSize) {
        Resize(inSize);
        return Data();
    }

    // The object cut to its first inSize bytes, and no longer exported.
    py::object Finish(std::size_t inSize) {
        Resize(inSize);
        Unexport();
        return mObject;
    }

private:
    void Export() {
        if (PyObject_GetBuffer(mObject.ptr(), &mView, PyBUF_WRITABLE) != 0) throw py::error_already_set();
        mExported = true;
    }

    void Unexport() noexcept {
        if (mExported) PyBuffer_Release(&mView);
        mExported = false;
    }

    void Resize(std::size_t inSize) {
        const auto size = static_cast<Py_ssize_t>(inSize);
        if (mByteArray) {
            Unexport();
            if (PyByteArray_Resize(mObject.ptr(), size) != 0) throw py::error_already_set();
            Export();
        } else {
            PyObject* bytes = mObject.release().ptr();  // the only reference: resized in place
            if (_PyBytes_Resize(&bytes, size) != 0) throw py::error_already_set();
            mObject = py::reinterpret_steal<py::object>(bytes);
        }
        mCapacity = inSize;
    }

    py::object mObject;
    bool mByteArray = false;
    Py_buffer mView{};
    bool mExported = false;
    std::size_t mCapacity = 0;
};

}  // namespace vemtari::python
