// Reading and writing one time in a time mode.
#include "TimeText.h"

#include <algorithm>
#include <optional>

#include <boost/config.hpp>

#include <orlisk/Error.h>

#include "Conversion.h"
#include "Errors.h"
#include "Text.h"
#include "TimeValues.h"

namespace vemtari::cli {
namespace {

// Runs a library call, turning a contract error into a ValueError about inText.
template <typename Call>
auto Guarded(std::string_view inText, const TimeMode& inMode, Call inCall) -> decltype(inCall()) {
    // An exception of another type passes through unchanged. inText need not be user input:
    // WriteTime and FrameStart pass a description of the value instead.
    try {
        return inCall();
    } catch (const orlisk::config::Error&) {
        throw ValueError(Quote(inText) + " cannot be used in " + inMode.Describe() + ": the library refused it");
    }
}

// The form and example come from the mode's row; seconds and ticks word their own expectation in
// their readers.
std::string Expected(const TimeMode& inMode) {
    return "expected " + std::string(inMode.mRow->mForm) + ", e.g. " + std::string(inMode.mRow->mExample);
}

using UInt128 = boost::uint128_type;

// Decimal digits as a number, saturating far above any count of 64-bit ticks; nullopt
// unless inDigits is digits only (an empty field counts 0).
std::optional<UInt128> DigitsValue(std::string_view inDigits) {
    // 2^100 is above any limit compared with it, and leaves room in 128 bits for the next digit
    // here and for feet * 40 + frames in CountedFrames.
    constexpr UInt128 kSaturation = static_cast<UInt128>(1) << 100;
    UInt128 value = 0;
    for (const char c : inDigits) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping after each digit keeps a text of any length from wrapping round to a small,
        // acceptable number.
        value = std::min<UInt128>(value * 10 + static_cast<unsigned>(c - '0'), kSaturation);
    }
    return value;
}

// The number of frames that frame-count or feet-and-frames text names, as far as it can
// be told without reading the text the library's way; nullopt when the text is not of
// the plain forms ("-1800", ":1800", "12+05", "12+"), which the library then judges.
std::optional<UInt128> CountedFrames(std::string_view inText, TimeDisplay inTimeDisplay) {
    std::string_view text = inText;
    // The sign goes because the caller compares magnitudes, and the limit is the same both ways.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    constexpr std::string_view kSeparators = ":;.+";
    if (inTimeDisplay == kTimeDisplay_Frames) {
        // The '+' is left out of the skipped separators: it is a sign for a frame count and was
        // removed above.
        if (!text.empty() && kSeparators.substr(0, 3).find(text[0]) != std::string_view::npos) text.remove_prefix(1);
        return DigitsValue(text);
    }
    // At 35 mm "12+05" is 12 * 16 + 5 = 197 frames, at 16 mm 12 * 40 + 5 = 485. In "12+" the empty
    // frames field counts 0.
    const std::size_t separator = text.find_first_of(kSeparators);
    if (separator == std::string_view::npos) return std::nullopt;  // packed digits: at most 8, a small count
    const auto feet = DigitsValue(text.substr(0, separator));
    const auto frames = DigitsValue(text.substr(separator + 1));
    if (!feet || !frames) return std::nullopt;
    return *feet * (inTimeDisplay == kTimeDisplay_35mmFeetFrames ? 16 : 40) + *frames;
}

TickTime ReadTimecode(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags) {
    const orlisk::UTF16String text = ToUtf16(inText);
    const TimeDisplay mode = inMode.mRow->mTimeDisplay;
    // Frames of the rate multiply into ticks with wrapping: a count beyond 64-bit ticks
    // would come back as some other time.
    if (mode == kTimeDisplay_Frames || mode == kTimeDisplay_16mmFeetFrames || mode == kTimeDisplay_35mmFeetFrames) {
        // Done on the UTF-8 text before the library sees it, because a wrapped result could not be
        // told from a real time afterwards.
        const std::optional<UInt128> frames = CountedFrames(inText, mode);
        // One frame less than fits, which leaves room for the one-frame move of the second reading
        // below. At 25 a frame is 10160640000 ticks, so the limit is 907755025 frames. The rate
        // must not be zero; ParseRate yields at least one tick.
        const auto limit = static_cast<UInt128>(INT64_MAX / inMode.mFrameRate.GetTicksPerFrame()) - 1;
        // A nullopt count is no error here: the text goes on to the library, which judges it.
        if (frames && *frames > limit) {
            throw ValueError(Quote(inText) + " in " + inMode.Describe() +
                             " is more frames than ticks can hold (about 420 days)");
        }
    }
    const TickTime time =
        Guarded(inText, inMode, [&] { return TimecodeToTime(text, inMode.mFrameRate, mode, inFlags); });
    if (time != kTime_Invalid) return time;
    // kTime_Invalid is also a time that frame counts and feet and frames can name
    // (-10000000 frames at 25). Moving by one frame tells them apart: readable text then
    // gives another time, refused text stays refused.
    const TimecodeFlags other = inFlags.IsSet(kTimecodeFlag_AdjustOneFrame)
                                    ? TimecodeFlags(inFlags).Clear(kTimecodeFlag_AdjustOneFrame)
                                    : TimecodeFlags(inFlags).Set(kTimecodeFlag_AdjustOneFrame);
    // Reads the same text with the one-frame adjustment flipped, so the result differs by a frame
    // whether or not the caller had asked for the adjustment.
    const TickTime moved = Guarded(inText, inMode, [&] { return TimecodeToTime(text, inMode.mFrameRate, mode, other); });
    // Returns the first reading, which equals kTime_Invalid but is the time the text names; the
    // moved one served as a test.
    if (moved != kTime_Invalid) return time;
    throw ValueError(Quote(inText) + " does not read as " + inMode.Describe() + "; " + Expected(inMode));
}

// The value stays an exact fraction until SecondsToTicks, so 1/3 is exactly 84672000000 ticks,
// while 1/11 falls between ticks and is rounded.
TickTime ReadSeconds(std::string_view inText, const TimeMode& inMode, std::uint32_t* outNotes) {
    const std::optional<RatioTime> seconds = ParseSeconds(inText);
    if (!seconds) {
        throw ValueError(Quote(inText) + " does not read as " + inMode.Describe() +
                         "; expected a decimal such as 1.5 or a fraction such as 1001/30000");
    }
    const std::optional<TicksFromSeconds> ticks = SecondsToTicks(*seconds);
    if (!ticks) throw ValueError(Quote(inText) + " seconds is beyond the 420 days or so that ticks can hold");
    // The bit is added to those already set, so a caller can gather notes over several calls; a
    // null outNotes means it wants none.
    if (!ticks->mExact && outNotes != nullptr) *outNotes |= kConvertNote_NearestTick;
    return TickTime::TicksToTime(ticks->mTicks);
}

// Whole ticks need no rounding, hence no notes.
TickTime ReadTicks(std::string_view inText, const TimeMode& inMode) {
    const std::optional<std::int64_t> ticks = ParseTicks(inText);
    if (!ticks) {
        throw ValueError(Quote(inText) + " does not read as " + inMode.Describe() +
                         "; expected a whole number within 64 bits, e.g. 254016000000");
    }
    return TickTime::TicksToTime(*ticks);
}

std::string Signed(const std::string& inText, TickTime inTime, TimecodeFlags inFlags) {
    // Zero and negative times get nothing added.
    const bool plus = inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero;
    return (plus ? "+" : "") + inText;
}

}  // namespace

TickTime ReadTime(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags, std::uint32_t* outNotes) {
    // CountedFrames would take empty text for 0 frames and let it pass, so it is refused here for
    // all kinds at once.
    if (inText.empty()) throw ValueError("empty text does not read as " + inMode.Describe());
    switch (inMode.mRow->mKind) {
    case ModeKind::Timecode: return ReadTimecode(inText, inMode, inFlags);
    case ModeKind::Seconds: return ReadSeconds(inText, inMode, outNotes);
    case ModeKind::Ticks: return ReadTicks(inText, inMode);
    }
    // Reached just for a kind outside the three enumerators.
    return kTime_Zero;
}

std::string WriteTime(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    switch (inMode.mRow->mKind) {
    case ModeKind::Timecode: {
        // Serves the error message alone: it names the time in seconds if the library refuses to
        // write it.
        const std::string seconds = SecondsText(inTime);
        return ToUtf8(Guarded(seconds + " s", inMode, [&] {
            return TimeToTimecode(inTime, inMode.mFrameRate, inMode.mRow->mTimeDisplay, inFlags);
        }));
    }
    // The library applies inFlags for timecode; for seconds and ticks the show-sign flag is
    // handled by Signed.
    case ModeKind::Seconds: return Signed(SecondsText(inTime), inTime, inFlags);
    case ModeKind::Ticks: return Signed(IntText(inTime.GetTicks()), inTime, inFlags);
    }
    return {};
}

Wrap WrapOf(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    if (!inMode.IsTimecode()) return Wrap::None;
    const std::int64_t labelsPerDay = inMode.LabelsPerDay();
    // Frame counts and feet have no hours that could wrap.
    if (labelsPerDay == 0) return Wrap::None;
    const std::int64_t frame = FrameIndex(inTime, inMode);
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude = frame < 0 ? 0 - static_cast<std::uint64_t>(frame) : static_cast<std::uint64_t>(frame);
    // Tested before the sign, so a time of a day or more before zero is reported as a wrap even
    // when signed. At 25 a day is 2160000 labels: frame 2159999 still fits, frame 2160000 does
    // not.
    if (magnitude >= static_cast<std::uint64_t>(labelsPerDay)) return Wrap::From24Hours;
    if (inTime < kTime_Zero && !inFlags.IsSet(kTimecodeFlag_ShowSign)) return Wrap::BeforeZero;
    return Wrap::None;
}

// Pass the flags that were given to WriteTime, or the note may not match the text. An empty result
// means there is nothing to say.
std::string WrapNote(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    switch (WrapOf(inTime, inMode, inFlags)) {
    case Wrap::None: return {};
    case Wrap::From24Hours:
        return "the time, " + DecimalSecondsText(inTime) + " s, is 24 hours or more of " + inMode.mName +
               " timecode, whose hours wrap: it is written modulo 24 hours";
    case Wrap::BeforeZero:
        return "the time, " + DecimalSecondsText(inTime) + " s, is before zero: unsigned " + inMode.mName +
               " timecode gives it the hours 23 minus its hours and the rest of its magnitude, which reads back "
               "as another time (--show-sign writes it signed)";
    }
    return {};
}

bool IsWholeFrame(TickTime inTime, const TimeMode& inMode) {
    // Seconds and ticks have no frame grid to be off.
    if (!inMode.IsTimecode()) return true;
    const std::int64_t length = inMode.mFrameRate.GetTicksPerFrame();
    // A length of zero has no grid either, and testing it first avoids a remainder by zero.
    // Negative multiples also leave 0.
    return length <= 0 || inTime.GetTicks() % length == 0;
}

std::int64_t FrameIndex(TickTime inTime, const TimeMode& inMode) { return inTime.ToFrame64(inMode.mFrameRate); }

TickTime FrameStart(std::int64_t inFrame, const TimeMode& inMode) {
    const std::string frame = "frame " + IntText(inFrame);
    const std::int64_t length = inMode.mFrameRate.GetTicksPerFrame();
    const std::uint64_t magnitude = inFrame < 0 ? 0 - static_cast<std::uint64_t>(inFrame) : static_cast<std::uint64_t>(inFrame);
    // Checked by division because the product itself could overflow. At 25 the last frame allowed
    // either side of zero is 907755026.
    if (length > 0 && magnitude > static_cast<std::uint64_t>(INT64_MAX / length))
        throw ValueError(frame + " of " + inMode.Describe() + " is beyond the 420 days or so that ticks can hold");
    return Guarded(frame, inMode, [&] { return TickTime(inFrame, inMode.mFrameRate); });
}

TickTime NearestFrameStart(TickTime inTime, const TimeMode& inMode) {
    // 128 bits, since twice a large tick count no longer fits in 64.
    const boost::int128_type length = inMode.mFrameRate.GetTicksPerFrame();
    if (length <= 0) return inTime;
    // floor((2t + L) / 2L): the frame whose start is nearest, a tie going to the later one.
    const boost::int128_type twice = 2 * static_cast<boost::int128_type>(inTime.GetTicks()) + length;
    boost::int128_type frame = twice / (2 * length);
    // Division cuts toward zero, so a negative quotient with a remainder is one too high for a
    // floor. For t = -L the sum is -L, the quotient 0, and the step down gives the right frame,
    // -1.
    if (twice % (2 * length) != 0 && twice < 0) --frame;
    // Can throw at the very end of the range, where the nearest frame start may lie beyond 64-bit
    // ticks.
    return FrameStart(static_cast<std::int64_t>(frame), inMode);
}

}  // namespace vemtari::cli
