# The peer libraries, found once for the whole build through pkg-config: FFmpeg's
# libavutil (the benchmarks run beside it and tests compare every label of a day with
# it, as text and as SMPTE words), GStreamer's video library (benchmarks only) and
# OpenEXR (tests of the DPX/OpenEXR time words). Each found one is the imported target
# PkgConfig::VEMTARI_AVUTIL, PkgConfig::VEMTARI_GSTVIDEO or PkgConfig::VEMTARI_OPENEXR.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VEMTARI_AVUTIL QUIET IMPORTED_TARGET GLOBAL libavutil)
  pkg_check_modules(VEMTARI_GSTVIDEO QUIET IMPORTED_TARGET GLOBAL gstreamer-video-1.0)
  pkg_check_modules(VEMTARI_OPENEXR QUIET IMPORTED_TARGET GLOBAL OpenEXR)
endif()
if(VEMTARI_REQUIRE_FFMPEG AND NOT VEMTARI_AVUTIL_FOUND)
  message(FATAL_ERROR "VEMTARI_REQUIRE_FFMPEG is on but libavutil was not found (install libavutil-dev)")
endif()
