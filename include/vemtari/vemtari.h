// The whole public API of vemtari, core services layer included.
#pragma once

#include <orlisk/orlisk.h>

#include <vemtari/Time.h>
#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/TimecodeReading.h>
#include <vemtari/TimeText.h>
#include <vemtari/TimeRange.h>
#include <vemtari/BinaryTimecode.h>
#include <vemtari/PixelAspectRatio.h>
#include <vemtari/PixelFormat.h>
#include <vemtari/Descriptions.h>
