# The peer libraries, found once for the whole build through pkg-config: FFmpeg's
# libavutil (the benchmarks run beside it and a test compares every label of a day with
# it) and GStreamer's video library (benchmarks only). Each found one is the imported
# target PkgConfig::VEMTARI_AVUTIL or PkgConfig::VEMTARI_GSTVIDEO.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VEMTARI_AVUTIL QUIET IMPORTED_TARGET GLOBAL libavutil)
  pkg_check_modules(VEMTARI_GSTVIDEO QUIET IMPORTED_TARGET GLOBAL gstreamer-video-1.0)
endif()
if(VEMTARI_REQUIRE_FFMPEG AND NOT VEMTARI_AVUTIL_FOUND)
  message(FATAL_ERROR "VEMTARI_REQUIRE_FFMPEG is on but libavutil was not found (install libavutil-dev)")
endif()
