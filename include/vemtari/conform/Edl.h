// Edit decision lists: the model of a CMX 3600 list, read, changed and written back byte
// for byte (EdlList.h), and its conform from one timecode mode into another (EdlConform.h).
#pragma once

#include <vemtari/conform/EdlConform.h>
#include <vemtari/conform/EdlList.h>
