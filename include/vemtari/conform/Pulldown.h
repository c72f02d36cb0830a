// Film frames and the video frames a 3:2 pulldown puts them on: the tables of
// `vemtari pulldown`.
//
// Film frame N at 23.976 starts at N frames of kFrameRate_23976, exactly five fourths of a
// 29.97 frame; the value library's MapPulldownFrameTo2997Frame puts it on a video frame of
// kFrameRate_VideoNTSC under a cadence phase. Every four film frames fill a group of five
// video frames: the one none lands on is the frame the pulldown adds, made of the fields
// of its neighbours, and the one after it is marked (phases 1 to 5 report the mark, 6 to
// 10 never do; video frame 0 is never marked).
//
//   FilmFrameToVideo(2, kPulldownCadence_MarkedPhase5);   // video frame 3, marked
//   VideoFrameToFilm(2, kPulldownCadence_MarkedPhase5);   // no film frame: added
//   VideoFrameToFilm(3, kPulldownCadence_MarkedPhase5);   // film frame 2, marked
//
// Frames count from 0 up to the last whose start 64-bit ticks hold (about 420 days).
#pragma once

#include <cstdint>
#include <optional>

#include <vemtari/Time.h>
#include <vemtari/Timecode.h>

namespace vemtari::conform {

// The rates of the mapping: film frames at 24000/1001, video frames at 30000/1001.
FrameRate PulldownFilmRate() noexcept;
FrameRate PulldownVideoRate() noexcept;

// The last film frame whose start 64-bit ticks hold: 870574251. The video frames it and
// the frames before it land on start earlier still.
std::int64_t LastPulldownFilmFrame() noexcept;
// The last video frame whose group of five holds only film frames up to
// LastPulldownFilmFrame(): 1088217814.
std::int64_t LastPulldownVideoFrame() noexcept;

// Whether inCadence reports the marked frame: phases 1 to 5.
bool PulldownCadenceMarks(PulldownCadence inCadence) noexcept;

// Where a film frame lands.
struct PulldownLanding {
    std::int64_t mVideo;  // the video frame
    bool mMarked;         // it is the marked frame of its group
};

// The video frame film frame inFilm lands on under inCadence. nullopt for a frame outside
// 0 to LastPulldownFilmFrame() and a cadence outside 1 to 10.
std::optional<PulldownLanding> FilmFrameToVideo(std::int64_t inFilm, PulldownCadence inCadence) noexcept;

// What a video frame shows.
struct PulldownShown {
    std::optional<std::int64_t> mFilm;  // the film frame that lands on it; nullopt for the added frame
    bool mMarked;                       // it is the marked frame of its group (never the added one)
    bool IsAdded() const noexcept { return !mFilm.has_value(); }
};

// The film frame video frame inVideo shows under inCadence: of the four film frames of its
// group of five, the one that lands on it, or none for the frame the pulldown adds.
// nullopt for a frame outside 0 to LastPulldownVideoFrame() and a cadence outside 1 to 10.
std::optional<PulldownShown> VideoFrameToFilm(std::int64_t inVideo, PulldownCadence inCadence) noexcept;

}  // namespace vemtari::conform
