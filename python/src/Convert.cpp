#include "Support.h"
namespace vemtari::python {
void BindConvert(py::module_&) {}
}
