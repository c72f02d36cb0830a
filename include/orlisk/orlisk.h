// The whole orlisk core services layer used by the vemtari library.
#pragma once

#include <orlisk/Debug.h>
#include <orlisk/Error.h>
#include <orlisk/Flags.h>
#include <orlisk/Geometry.h>
#include <orlisk/Localizer.h>
#include <orlisk/NumberFormat.h>
#include <orlisk/String.h>
