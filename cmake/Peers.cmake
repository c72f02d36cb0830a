# The peer libraries, found once for the whole build through pkg-config: FFmpeg's
# libavutil (the benchmarks run beside it and tests compare every label of a day with
# it, as text and as SMPTE words), GStreamer's video library (benchmarks only) and
# libltc (LTC audio decoded and encoded both ways, and the LTC benchmarks). Each found one
# is the imported target PkgConfig::VEMTARI_AVUTIL, PkgConfig::VEMTARI_GSTVIDEO or
# PkgConfig::VEMTARI_LTC. OpenEXR, which the tests of the DPX/OpenEXR time words compare
# with, is no peer: the media library needs it (OpenEXR::OpenEXR, found with it).
# Every peer is optional: the tree builds the same without any of them, and
# VEMTARI_USE_PEERS=OFF builds it so on a machine that has them (`./dev test` does both).
option(VEMTARI_USE_PEERS "Look for the peer libraries the tests and benchmarks compare with" ON)
option(VEMTARI_REQUIRE_PEERS
  "Fail to configure when a peer library, with the benchmarks Google Benchmark, or with the Python module mypy is missing"
  OFF)
if(VEMTARI_USE_PEERS)
  find_package(PkgConfig QUIET)
endif()
if(VEMTARI_USE_PEERS AND PkgConfig_FOUND)
  pkg_check_modules(VEMTARI_AVUTIL QUIET IMPORTED_TARGET GLOBAL libavutil)
  pkg_check_modules(VEMTARI_GSTVIDEO QUIET IMPORTED_TARGET GLOBAL gstreamer-video-1.0)
  pkg_check_modules(VEMTARI_LTC QUIET IMPORTED_TARGET GLOBAL ltc)
endif()
if(VEMTARI_REQUIRE_FFMPEG AND NOT TARGET PkgConfig::VEMTARI_AVUTIL)
  message(FATAL_ERROR "VEMTARI_REQUIRE_FFMPEG is on but libavutil was not found (install libavutil-dev, "
                      "and leave VEMTARI_USE_PEERS on)")
endif()
if(VEMTARI_REQUIRE_PEERS)
  set(missing "")
  # Each peer's target name and the Debian package of its development files.
  foreach(peer IN ITEMS "AVUTIL libavutil-dev" "GSTVIDEO libgstreamer-plugins-base1.0-dev" "LTC libltc-dev")
    separate_arguments(peer UNIX_COMMAND "${peer}")
    list(GET peer 0 name)
    list(GET peer 1 package)
    if(NOT TARGET PkgConfig::VEMTARI_${name})
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "VEMTARI_REQUIRE_PEERS is on but peers were not found (install ${missing}, "
                        "and leave VEMTARI_USE_PEERS on)")
  endif()
endif()
