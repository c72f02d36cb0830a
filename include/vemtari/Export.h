// Visibility of the public API.
//
// Everything not marked VEMTARI_API stays inside the shared library: it is built with
// hidden visibility, so only the functions and constants declared with this macro are
// exported. Define VEMTARI_STATIC when building or using the library as a static archive.
#pragma once

#if defined(VEMTARI_STATIC)
#define VEMTARI_API
#elif defined(_WIN32)
#if defined(VEMTARI_BUILDING)
#define VEMTARI_API __declspec(dllexport)
#else
#define VEMTARI_API __declspec(dllimport)
#endif
#else
#define VEMTARI_API __attribute__((visibility("default")))
#endif
