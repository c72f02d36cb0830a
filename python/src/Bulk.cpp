#include "Support.h"
namespace vemtari::python {
void BindBulk(py::module_&) {}
}
