#include "Bench.h"
namespace vemtari::bench { void RegisterTimecodeBenchmarks() {} }
