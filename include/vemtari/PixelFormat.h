// PixelFormat: declarations follow as the family is built.
#pragma once

#include <vemtari/Time.h>
