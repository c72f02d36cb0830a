// One value from one time mode into another.
#include <vemtari/conform/Conversion.h>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>

namespace vemtari::conform {
namespace {

// Whether every time of inFrom is a whole frame of inTo, so that rounding has nothing to do.
bool NothingFallsBetween(const TimeMode& inFrom, const TimeMode& inTo) {
    if (!inFrom.CountsInRate()) return false;  // seconds, ticks and rational name any tick
    const std::int64_t from = inFrom.mFrameRate.GetTicksPerFrame();
    const std::int64_t to = inTo.mFrameRate.GetTicksPerFrame();
    // A frame of 25 lasts two frames of 50, so 25 into 50 leaves remainder 0 and returns true, as
    // does any rate into itself; 50 into 25 leaves half a frame and returns false. The tests for >
    // 0 come first so that % never divides by zero.
    return from > 0 && to > 0 && from % to == 0;
}

}  // namespace

// Option pairs that make no sense are refused here with UsageError, since Convert and ConvertTime
// are noexcept and report only through their result. The checks read mFrom and mTo because the
// parameters are already moved from, and the first check that fails is the one reported.
ValueConverter::ValueConverter(TimeMode inFrom, TimeMode inTo, ConvertOptions inOptions, std::string_view inCommand)
    : mFrom(std::move(inFrom)), mTo(std::move(inTo)), mOptions(inOptions) {
    const std::string command(inCommand);
    const OptionNames& names = mOptions.mNames;
    const std::string keepFrames(names.mKeepFrames);
    const std::string round(names.mRound);
    if (mOptions.mKeepFrames && (!mFrom.CountsFrames() || !mTo.CountsFrames())) {
        // When neither mode counts frames, the source is the one named.
        const TimeMode& without = mFrom.CountsFrames() ? mTo : mFrom;
        throw UsageError(keepFrames + " keeps a frame count, and " + without.mName + " counts no frames", command);
    }
    if (mOptions.mRound && mOptions.mKeepFrames)
        throw UsageError(round + " and " + keepFrames + " do not go together: kept frames need no rounding", command);
    if (mOptions.mRound && !mTo.CountsInRate())
        throw UsageError(round + " rounds to a frame of " + std::string(names.mTo) + ", and " + mTo.mName +
                             " counts no frames",
                         command);
    // The check above has already ensured that mTo counts in a rate, so NothingFallsBetween only
    // has to test the source for that.
    if (mOptions.mRound && NothingFallsBetween(mFrom, mTo)) {
        throw UsageError(round + " has nothing to do: every time of " + mFrom.mName + " is a whole frame of " +
                             mTo.mName,
                         command);
    }
}

// Applies to later Convert calls into a binary mode; ConvertTime writes nothing and ignores it.
void ValueConverter::SetBinaryWriting(BinaryWriting inWriting) noexcept { mWriting = inWriting; }

// For a value already read, such as a list point moved on by whole days. inTime and inFrame must
// name the same point: with mKeepFrames the target comes from the frame alone, otherwise from the
// time alone.
ConvertResult ValueConverter::ConvertTime(TickTime inTime, std::int64_t inFrame) const noexcept {
    ConvertResult result;
    result.mTime = inTime;
    result.mFrame = inFrame;
    // The returned bool can be dropped because a failure is also left in mError, which the caller
    // has to test.
    Retarget(result);
    return result;
}

// Reads, retargets, then writes, stopping at the first failure with its error in the result. No
// capacity is passed, so outText must be large enough for any value; the list conformers use
// kConvertTextCapacity. The text written is the first mSize characters.
ConvertResult ValueConverter::Convert(std::string_view inText, char* outText) const noexcept {
    ConvertResult result = ReadValue(inText, mFrom, mOptions.mFlags, mOptions.mLenient);
    if (!result || !Retarget(result)) return result;
    if (mTo.mBinary) {
        const BinaryWriteResult written = WriteBinary(result.mTarget, *mTo.mBinary, mWriting, outText);
        result.mSize = written.mSize;
        if (!written) {
            result.mError = ConvertError::kBinaryNotHeld;
            result.mBinaryError = written.mError;
        }
        return result;
    }
    result.mSize = WriteValue(result.mTarget, mTo, mOptions.mFlags, outText);
    // A size of 0 is how WriteValue says that the mode has no text for the time.
    if (result.mSize == 0) result.mError = ConvertError::kNotWritable;
    return result;
}

// The time to write for a value read (mTime, mFrame), into mTarget and mWritten, with the
// notes of writing it; false with kFrameTooLarge when it leaves 64-bit ticks.
bool ValueConverter::Retarget(ConvertResult& ioResult) const noexcept {
    ConvertResult& result = ioResult;
    // Without either option the exact time is the target, even when it falls inside a frame of
    // mTo.
    result.mTarget = result.mTime;
    // Frame 100 of 25, at 4 s, becomes frame 100 of 50, at 2 s. With mRound the time is what
    // stays, moved only to a frame start: 0.03 s into 25 becomes 0.04 s.
    if (mOptions.mKeepFrames) {
        if (!FrameStart(result.mFrame, mTo, result.mTarget)) {
            result.mError = ConvertError::kFrameTooLarge;
            return false;
        }
    } else if (mOptions.mRound) {
        if (!NearestFrameStart(result.mTime, mTo, result.mTarget)) {
            result.mError = ConvertError::kFrameTooLarge;
            return false;
        }
    }
    result.mWritten = result.mTarget;
    if (mTo.WritesFrames() && mTo.mFrameRate.GetTicksPerFrame() > 0) {
        // The writer labels the frame the time falls in; that frame's start fits in 64 bits
        // as the time does, being nearer zero.
        const std::int64_t length = mTo.mFrameRate.GetTicksPerFrame();
        // Division truncates toward zero: with a length of 10, 27 gives 20 and -27 gives -20.
        // mTarget keeps the unrounded time, which is what the writers receive.
        result.mWritten = TickTime::TicksToTime(result.mTarget.GetTicks() / length * length);
    }
    // A wrap is only noted, added to the notes of the reading, and does not fail the conversion.
    switch (WrapOf(result.mTarget, mTo, mOptions.mFlags)) {
        case Wrap::None: break;
        case Wrap::PastADay: result.mNotes |= kConvertNote_PastADay; break;
        case Wrap::BeforeZero: result.mNotes |= kConvertNote_BeforeZero; break;
    }
    return true;
}

// inResult must be a failed result of this converter for the same inText. Errors of writing are
// picked out first; whatever is left is explained as an error of reading in mFrom.
std::string ValueConverter::ErrorText(std::string_view inText, const ConvertResult& inResult) const {
    if (inResult.mError == ConvertError::kBinaryNotHeld && mTo.mBinary)
        return WriteBinaryErrorText(inResult.mTarget, *mTo.mBinary, inResult.mBinaryError);
    if (inResult.mError == ConvertError::kFrameTooLarge) {
        // Kept frames overflow by their number, so the message names the frame; rounding overflows
        // from the time read, so it quotes the text.
        const std::string what = mOptions.mKeepFrames
                                     ? "frame " + IntText(inResult.mFrame) + " of " + mTo.Describe()
                                     : "the nearest frame of " + mTo.Describe() + " to " + Quote(inText);
        return what + " is beyond the 420 days or so that ticks can hold";
    }
    if (inResult.mError == ConvertError::kNotWritable) {
        std::string why = "it has no text for it";
        // mWritten is tested, not mTarget, because the frame count decides: a time less than one
        // frame before zero truncates to frame 0.
        if (mTo.mRow->mKind == ModeKind::Fcp7 && inResult.mWritten < kTime_Zero)
            why = "its frame counts are never negative, and -1 stands for a point that is not set";
        return "the time of " + Quote(inText) + ", " + SecondsPhrase(inResult.mTarget) + ", cannot be written in " +
               mTo.Describe() + ": " + why;
    }
    return ReadErrorText(inText, mFrom, inResult, mOptions.mNames);
}

// Takes a single note bit, so callers go through mNotes bit by bit. The lenient notes show mTime
// in the source mode, the value as understood before any retargeting.
std::string ValueConverter::NoteText(ConvertNote inNote, const ConvertResult& inResult) const {
    switch (inNote) {
        case kConvertNote_CarriedField:
            return "read leniently: a field above its range was carried into the next, giving " +
                   WriteTime(inResult.mTime, mFrom, 0);
        case kConvertNote_DroppedLabel:
            return "read leniently: a label that drop-frame never shows was read as " +
                   WriteTime(inResult.mTime, mFrom, 0);
        case kConvertNote_WrappedHours:
            return "read leniently: hours of 24 or more were wrapped into one day, giving " +
                   WriteTime(inResult.mTime, mFrom, 0);
        case kConvertNote_NearestTick: return "the seconds are not a whole number of ticks; the nearest tick is used";
        case kConvertNote_NearestFrame:
            return "read leniently: the time is on no frame of " + mFrom.mName + ", and the nearest frame is used, " +
                   WriteTime(inResult.mTime, mFrom, 0);
        case kConvertNote_PastADay:
        // The same target, mode and flags that Retarget gave to WrapOf, so the text matches the
        // note.
        case kConvertNote_BeforeZero: return WrapNote(inResult.mTarget, mTo, mOptions.mFlags, mOptions.mNames);
    }
    return {};
}

// The fixed wording of a note, for use without a result. The views are of string literals and stay
// valid; a new note needs a case both here and in NoteText, or its text is empty.
std::string_view ValueConverter::NoteSummary(ConvertNote inNote) noexcept {
    switch (inNote) {
        case kConvertNote_CarriedField: return "read leniently, a field above its range carried";
        case kConvertNote_DroppedLabel: return "read leniently, a label drop-frame never shows moved to its neighbour";
        case kConvertNote_WrappedHours: return "read leniently, hours of 24 or more wrapped";
        case kConvertNote_NearestTick: return "seconds between two ticks, the nearest tick used";
        case kConvertNote_PastADay: return "past a day of labels, written with wrapped hours";
        case kConvertNote_BeforeZero: return "before zero, written as unsigned timecode";
        case kConvertNote_NearestFrame: return "read leniently, a time on no frame taken to the nearest frame";
    }
    return {};
}

}  // namespace vemtari::conform
