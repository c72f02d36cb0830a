// Visibility of the public API.
//
// Everything not marked VEMTARI_API stays inside the shared library: it is built with
// hidden visibility, so only the functions and constants declared with this macro are
// exported. VEMTARI_STATIC, defined for the library and its users by the build when it
// makes a static archive (BUILD_SHARED_LIBS=OFF), leaves the macro empty.
#pragma once

#if defined(VEMTARI_STATIC)
#define VEMTARI_API
#else
#define VEMTARI_API __attribute__((visibility("default")))
#endif
