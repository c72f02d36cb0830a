// Film frames and the video frames a 3:2 pulldown puts them on.
//
// The film frame of a video frame is found among the four film frames of its group of
// five by mapping each: group g of video frames 5g to 5g + 4 holds film frames 4g to
// 4g + 3 under every cadence, since a cadence only moves frames within their group. So
// the last video frame is that of the last group whose four film frames all start within
// 64-bit ticks: (870574251 - 3) / 4 x 5 + 4 = 1088217814.
#include <vemtari/conform/Pulldown.h>

#include <limits>

namespace vemtari::conform {

FrameRate PulldownFilmRate() noexcept { return kFrameRate_23976; }
FrameRate PulldownVideoRate() noexcept { return kFrameRate_VideoNTSC; }

std::int64_t LastPulldownFilmFrame() noexcept {
    return std::numeric_limits<std::int64_t>::max() / PulldownFilmRate().GetTicksPerFrame();
}

std::int64_t LastPulldownVideoFrame() noexcept { return (LastPulldownFilmFrame() - 3) / 4 * 5 + 4; }

bool PulldownCadenceMarks(PulldownCadence inCadence) noexcept {
    return inCadence >= kPulldownCadence_MarkedPhase1 && inCadence <= kPulldownCadence_MarkedPhase5;
}

namespace {

bool IsCadence(PulldownCadence inCadence) noexcept {
    return inCadence >= kPulldownCadence_MarkedPhase1 && inCadence <= kPulldownCadence_UnmarkedPhase5;
}

// REQUIRES: 0 <= inFilm <= LastPulldownFilmFrame(), a cadence of 1 to 10.
PulldownLanding Land(std::int64_t inFilm, PulldownCadence inCadence) noexcept {
    bool marked = false;
    const TickTime video =
        MapPulldownFrameTo2997Frame(TickTime(inFilm, PulldownFilmRate()), PulldownVideoRate(), inCadence, marked);
    return {video.ToFrame64(PulldownVideoRate()), marked};
}

}  // namespace

std::optional<PulldownLanding> FilmFrameToVideo(std::int64_t inFilm, PulldownCadence inCadence) noexcept {
    if (inFilm < 0 || inFilm > LastPulldownFilmFrame() || !IsCadence(inCadence)) return std::nullopt;
    return Land(inFilm, inCadence);
}

std::optional<PulldownShown> VideoFrameToFilm(std::int64_t inVideo, PulldownCadence inCadence) noexcept {
    if (inVideo < 0 || inVideo > LastPulldownVideoFrame() || !IsCadence(inCadence)) return std::nullopt;
    const std::int64_t first = inVideo / 5 * 4;
    for (std::int64_t film = first; film < first + 4; ++film) {
        const PulldownLanding landing = Land(film, inCadence);
        if (landing.mVideo == inVideo) return PulldownShown{film, landing.mMarked};
    }
    return PulldownShown{std::nullopt, false};
}

}  // namespace vemtari::conform
