#include "Support.h"
namespace vemtari::python {
void BindFormats(py::module_&) {}
}
