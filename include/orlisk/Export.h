// Visibility of the orlisk core services API.
//
// orlisk is built into the vemtari library; everything not marked ORLISK_API stays inside
// it (the library is built with hidden visibility). ORLISK_STATIC, defined for the
// library and its users by the build when it makes a static archive, leaves the macro
// empty.
#pragma once

#if defined(ORLISK_STATIC)
#define ORLISK_API
#else
#define ORLISK_API __attribute__((visibility("default")))
#endif
