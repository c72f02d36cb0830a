// One value from one time mode into another.
#include "Conversion.h"

#include <algorithm>
#include <cstring>

#include "Errors.h"
#include "Text.h"
#include "TimeText.h"
#include "TimeValues.h"

namespace vemtari::cli {
namespace {

// Whether every time of inFrom is a whole frame of inTo, so that rounding has nothing to do.
bool NothingFallsBetween(const TimeMode& inFrom, const TimeMode& inTo) {
    if (!inFrom.IsTimecode()) return false;  // seconds and ticks name any tick
    const std::int64_t from = inFrom.mFrameRate.GetTicksPerFrame();
    const std::int64_t to = inTo.mFrameRate.GetTicksPerFrame();
    // The zero guards come first because the remainder by a zero frame length is undefined. With
    // source frames of 2000 ticks and target frames of 1000, 2000 % 1000 is 0 and every source
    // frame starts on a target frame; the other way round, 1000 % 2000 is 1000 and rounding has
    // work to do.
    return from > 0 && to > 0 && from % to == 0;
}

}  // namespace

ValueConverter::ValueConverter(TimeMode inFrom, TimeMode inTo, ConvertOptions inOptions, std::string_view inCommand)
    : mFrom(std::move(inFrom)), mTo(std::move(inTo)), mOptions(inOptions) {
    const std::string command(inCommand);
    // The checks read mFrom and mTo, since the parameters have already been moved from.
    if (mOptions.mKeepFrames && (!mFrom.CountsFrames() || !mTo.CountsFrames())) {
        // When neither mode counts frames, the message names the source mode.
        const TimeMode& without = mFrom.CountsFrames() ? mTo : mFrom;
        throw UsageError("--keep-frames keeps a frame count, and " + without.mName + " counts no frames", command);
    }
    if (mOptions.mRound && mOptions.mKeepFrames)
        throw UsageError("--round and --keep-frames do not go together: kept frames need no rounding", command);
    if (mOptions.mRound && !mTo.IsTimecode())
        throw UsageError("--round rounds to a frame of DST, and " + mTo.mName + " counts no frames", command);
    if (mOptions.mRound && NothingFallsBetween(mFrom, mTo)) {
        throw UsageError("--round has nothing to do: every time of " + mFrom.mName + " is a whole frame of " +
                             mTo.mName,
                         command);
    }
}

// outText needs room for kConvertTextCapacity bytes. The text gets no terminating zero, so its
// length is known only from mSize. Failures are reported through mError, because an exception
// leaving a noexcept function would end the program.
ConvertResult ValueConverter::Convert(std::string_view inText, char* outText) const noexcept {
    ConvertResult result;
    if (inText.empty()) {
        result.mError = ConvertError::kEmpty;
        return result;
    }
    try {
        result.mTime = ReadTime(inText, mFrom, mOptions.mFlags, &result.mNotes);
        result.mTarget = result.mTime;
        if (mOptions.mKeepFrames) {
            // The frame number is carried over and the time changes: frame 48 at 24 frames a
            // second is 2 seconds in, and at 48 frames a second it starts at 1 second.
            result.mFrame = FrameIndex(result.mTime, mFrom);
            result.mTarget = FrameStart(result.mFrame, mTo);
        } else if (mOptions.mRound) {
            result.mTarget = NearestFrameStart(result.mTime, mTo);
        }
        // For a timecode target, mWritten is the start of the frame that mTarget falls in, so the
        // two differ when the target lies inside a frame. For other targets they are equal.
        result.mWritten = result.mTarget;
        if (mTo.IsTimecode() && mTo.mFrameRate.GetTicksPerFrame() > 0)
            result.mWritten = FrameStart(FrameIndex(result.mTarget, mTo), mTo);
        // The wrap is judged on the target, not on the time read, as keeping frames or rounding
        // may have moved it. The flag is added to the notes ReadTime left.
        switch (WrapOf(result.mTarget, mTo, mOptions.mFlags)) {
        case Wrap::None: break;
        case Wrap::From24Hours: result.mNotes |= kConvertNote_PastADay; break;
        case Wrap::BeforeZero: result.mNotes |= kConvertNote_BeforeZero; break;
        }
        const std::string text = WriteTime(result.mTarget, mTo, mOptions.mFlags);
        // The limit keeps the copy inside the caller's buffer; longer text is cut at the capacity.
        result.mSize = std::min(text.size(), kConvertTextCapacity);
        std::memcpy(outText, text.data(), result.mSize);
    } catch (const std::exception&) {
        // Only the fact of the refusal is kept here. ErrorText gets the wording by running the
        // steps again.
        result.mError = ConvertError::kRefused;
    }
    return result;
}

// Pass the same text that was given to Convert, because the message comes from whatever exception
// the repeated steps throw.
std::string ValueConverter::ErrorText(std::string_view inText, const ConvertResult& inResult) const {
    if (inResult.mError == ConvertError::kEmpty) return "empty text does not read as " + mFrom.Describe();
    try {
        const TickTime time = ReadTime(inText, mFrom, mOptions.mFlags);
        // The result is dropped; the call is made only for the exception it may throw.
        if (mOptions.mKeepFrames) FrameStart(FrameIndex(time, mFrom), mTo);
        if (mOptions.mRound) NearestFrameStart(time, mTo);
        WriteTime(time, mTo, mOptions.mFlags);
    } catch (const std::exception& error) {
        return error.what();
    }
    return Quote(inText) + " cannot be converted";
}

// Takes one flag at a time: a combination of flags matches no case and gives an empty string.
std::string ValueConverter::NoteText(ConvertNote inNote, const ConvertResult& inResult) const {
    const TickTime time = inResult.mTarget;
    switch (inNote) {
    case kConvertNote_CarriedField: return "a field above its range was carried into the next";
    case kConvertNote_DroppedLabel: return "a label that drop-frame never shows was read as its neighbour";
    case kConvertNote_WrappedHours: return "hours of 24 or more were wrapped into one day";
    case kConvertNote_NearestTick: return "the seconds are not a whole number of ticks; the nearest tick is used";
    case kConvertNote_PastADay: return WrapNote(time, mTo, mOptions.mFlags);
    case kConvertNote_BeforeZero: return WrapNote(time, mTo, mOptions.mFlags);
    }
    return {};
}

// Needs no result, so it can describe a kind of note apart from any one value. The views point at
// string literals and stay valid for the whole run.
std::string_view ValueConverter::NoteSummary(ConvertNote inNote) noexcept {
    switch (inNote) {
    case kConvertNote_CarriedField: return "read leniently, a field above its range carried";
    case kConvertNote_DroppedLabel: return "read leniently, a label drop-frame never shows moved to its neighbour";
    case kConvertNote_WrappedHours: return "read leniently, hours of 24 or more wrapped";
    case kConvertNote_NearestTick: return "seconds between two ticks, the nearest tick used";
    case kConvertNote_PastADay: return "a day or more, written as timecode whose hours wrap";
    case kConvertNote_BeforeZero: return "before zero, written as unsigned timecode";
    }
    return {};
}

}  // namespace vemtari::cli
