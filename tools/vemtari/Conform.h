// The tool is a host of the conform library: its commands use the library's names
// (modes, conversion, edit lists, the calculator) as their own.
#pragma once

#include <vemtari/conform/ModeNames.h>

namespace vemtari::cli {
using namespace ::vemtari::conform;
}  // namespace vemtari::cli
