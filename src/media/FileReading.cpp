// The readers' shared pieces (see FileReading.h).
#include "FileReading.h"

#include <algorithm>
#include <cstring>

#include <boost/rational.hpp>

#include <vemtari/Time.h>

namespace vemtari::media_internal {

// ---------------------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------------------

Bytes Reader::Get(std::uint64_t inOffset, std::size_t inSize, const char* inContext) noexcept {
    // After the first fault each later call gives the null view without touching the source, so a
    // reader may make several calls and test Failed() once, provided it does not act on the zeros
    // that loads from an empty view give.
    if (Failed()) return {};
    std::uint64_t end = 0;
    // A request above 4096 bytes is refused as kTruncated even when the file holds it, since the
    // window could not. The order matters below: once AddRange has passed, inOffset is at most
    // mSize and mSize - inOffset cannot wrap.
    if (inSize > kWindowBytes || !AddRange(inOffset, inSize, mSize, end)) {
        Fail(FileTimecodeError::kTruncated, inOffset, inContext);
        return {};
    }
    // Served from memory only when the whole range lies inside. With a full window at 1000, a
    // range ending at 5096 is a hit (5096 - 1000 = 4096) and one ending at 5097 refills. The start
    // is tested first because a range beginning before the window would point in front of mWindow.
    if (inOffset >= mWindowStart && end - mWindowStart <= mWindowSize) {
        return Bytes{mWindow + (inOffset - mWindowStart), inSize, inOffset};
    }
    // Asks for a full window however small the request, but never past the end: in a file of 5000
    // bytes, a miss at 4000 wants 1000.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, mSize - inOffset));
    const media::ByteSourceRead read = mSource.Read(inOffset, mWindow, want);
    ++mReads;
    mWindowStart = inOffset;
    // The source's count is capped at what was asked for, so a count that is too large cannot make
    // the window claim bytes beyond the buffer.
    mWindowSize = std::min(read.mSize, want);
    mBytesRead += mWindowSize;
    if (read.mSystemError != 0) {
        // Empties the window, so bytes left by a failed read are never taken for file contents.
        // They have already been added to mBytesRead.
        mWindowSize = 0;
        Fail(FileTimecodeError::kRead, inOffset, inContext, read.mSystemError);
        return {};
    }
    // A short read is accepted as long as it covers the request; the window is then just smaller
    // and a later range beyond it reads again.
    if (mWindowSize < inSize) {
        Fail(FileTimecodeError::kTruncated, inOffset, inContext);
        return {};
    }
    return Bytes{mWindow, inSize, inOffset};
}

bool Reader::Fail(FileTimecodeError inError, std::uint64_t inOffset, const char* inContext,
                  int inSystemError) noexcept {
    // The context pointer is stored, not the text, so it must outlive the reader and the results
    // that Finish fills from it. Null becomes "", which keeps mContext printable.
    if (!Failed()) mFault = Fault{inError, inOffset, inContext != nullptr ? inContext : "", inSystemError};
    return false;
}

bool Reader::Visit(std::uint64_t inOffset, const char* inContext) noexcept {
    if (Failed()) return false;
    // The count runs over the reader's whole life, not per level or per table, so it also ends a
    // walk through structures that point back to each other.
    if (++mVisits > media::kFileTimecodeMaxStructures) return Fail(FileTimecodeError::kTooMany, inOffset, inContext);
    return true;
}

// ---------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------

FileTimecodeResult& Finish(FileTimecodeResult& ioResult, const Reader& inReader) noexcept {
    // Without a fault the result is left exactly as it is, including an error the caller has
    // already put there.
    if (!inReader.Failed()) return ioResult;
    const Fault& fault = inReader.GetFault();
    // Clears entries up to mCount, so this has to run before the count is reset. mContainer is
    // kept, so a refused result still tells which container was being read.
    for (std::uint8_t i = 0; i < ioResult.mCount; ++i) ioResult.mTimecodes[i] = FileTimecode{};
    ioResult.mCount = 0;
    ioResult.mOmitted = 0;
    ioResult.mError = fault.mError;
    ioResult.mErrorOffset = fault.mOffset;
    ioResult.mErrorContext = fault.mContext;
    ioResult.mSystemError = fault.mSystemError;
    return ioResult;
}

FileTimecodeResult Refused(media::FileContainer inContainer, FileTimecodeError inError, std::uint64_t inOffset,
                           const char* inContext) noexcept {
    FileTimecodeResult result;
    result.mContainer = inContainer;
    result.mError = inError;
    result.mErrorOffset = inOffset;
    result.mErrorContext = inContext != nullptr ? inContext : "";
    return result;
}

FileTimecodeResult BadOption(media::FileContainer inContainer) noexcept {
    return Refused(inContainer, FileTimecodeError::kBadOption, 0, "");
}

FileTimecode* AddTimecode(FileTimecodeResult& ioResult) noexcept {
    if (ioResult.mCount >= media::kFileTimecodeMaxTimecodes) {
        // Stops at the maximum instead of wrapping, so a huge number of extra timecodes cannot
        // come out as a small one.
        if (ioResult.mOmitted < UINT32_MAX) ++ioResult.mOmitted;
        return nullptr;
    }
    // The entry counts from here on, before the caller has filled it, and the pointer leads into
    // ioResult itself, so it is good only while that object stays in place.
    FileTimecode* timecode = &ioResult.mTimecodes[ioResult.mCount++];
    *timecode = FileTimecode{};
    return timecode;
}

namespace {

// Appends code point inCode as UTF-8 when it fits; false (nothing written) when not.
bool AppendUtf8(FileTimecodeName& ioName, std::uint32_t inCode) noexcept {
    unsigned char bytes[4];
    std::size_t n = 0;
    if (inCode < 0x80) {
        bytes[n++] = static_cast<unsigned char>(inCode);
    } else if (inCode < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        bytes[n++] = static_cast<unsigned char>(0xC0 | (inCode >> 6));
        bytes[n++] = static_cast<unsigned char>(0x80 | (inCode & 0x3F));
    } else if (inCode < 0x10000) {
        bytes[n++] = static_cast<unsigned char>(0xE0 | (inCode >> 12));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((inCode >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (inCode & 0x3F));
    } else {
        bytes[n++] = static_cast<unsigned char>(0xF0 | (inCode >> 18));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((inCode >> 12) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | ((inCode >> 6) & 0x3F));
        bytes[n++] = static_cast<unsigned char>(0x80 | (inCode & 0x3F));
    }
    // The room is checked for the whole sequence before any byte is copied, so a name never ends
    // in half a character. mSize never exceeds the capacity, which keeps the subtraction from
    // wrapping.
    if (n > media::kFileTimecodeNameCapacity - ioName.mSize) {
        ioName.mTruncated = true;
        return false;
    }
    std::memcpy(ioName.mText + ioName.mSize, bytes, n);
    ioName.mSize = static_cast<std::uint8_t>(ioName.mSize + n);
    return true;
}

// The length of the UTF-8 sequence at inText (of inSize bytes) and its code point, or 0
// when it is not a well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF are not).
std::size_t DecodeUtf8(const unsigned char* inText, std::size_t inSize, std::uint32_t& outCode) noexcept {
    // Needs at least one byte; both loops in SetName call it only while i < inSize.
    const unsigned char b0 = inText[0];
    std::size_t n = 0;
    // least is the smallest code point that needs a sequence of this length. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    std::uint32_t code = 0, least = 0;
    if (b0 < 0x80) {
        outCode = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, code = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, code = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, code = b0 & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed too, and makes SetName read the whole
    // text as ISO 8859-1.
    if (n > inSize) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((inText[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (inText[i] & 0x3F);
    }
    // ED A0 80 gives 0xD800 and F4 90 80 80 gives 0x110000; both are refused here. outCode is
    // written only on success.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    outCode = code;
    return n;
}

}  // namespace

void SetName(FileTimecodeName& outName, const unsigned char* inText, std::size_t inSize) noexcept {
    outName = FileTimecodeName{};
    const void* nul = inSize != 0 ? std::memchr(inText, 0, inSize) : nullptr;
    if (nul != nullptr) inSize = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - inText);
    bool utf8 = true;
    // The whole text is judged before anything is written, so one name never mixes the two
    // readings. A malformed sequence gives n = 0, which leaves i in place but ends the loop
    // through utf8.
    for (std::size_t i = 0; i < inSize && utf8;) {
        std::uint32_t code = 0;
        const std::size_t n = DecodeUtf8(inText + i, inSize - i, code);
        utf8 = n != 0;
        i += n;
    }
    for (std::size_t i = 0; i < inSize;) {
        // An ISO 8859-1 byte is its own code point, so a lone E9 is U+00E9 and takes two bytes in
        // the name. The text can therefore grow and be cut although inSize was within the
        // capacity.
        std::uint32_t code = inText[i];
        std::size_t n = 1;
        if (utf8) n = DecodeUtf8(inText + i, inSize - i, code);
        if (!AppendUtf8(outName, code)) return;
        i += n;
    }
}

void SetNameUtf16(FileTimecodeName& outName, const unsigned char* inText, std::size_t inUnits,
                  bool inBigEndian) noexcept {
    outName = FileTimecodeName{};
    const auto unit = [&](std::size_t inIndex) -> std::uint32_t {
        const unsigned char* at = inText + 2 * inIndex;
        return inBigEndian ? LoadU16BE(at) : LoadU16LE(at);
    };
    for (std::size_t i = 0; i < inUnits;) {
        std::uint32_t code = unit(i++);
        if (code == 0) return;
        // The bound on i comes before unit(i), so a high surrogate in the last unit does not read
        // past the text. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i < inUnits && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i++) - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Only the unpaired unit is consumed; the one after it is read on its own in the next
            // round.
            code = 0xFFFD;
        }
        if (!AppendUtf8(outName, code)) return;
    }
}

// ---------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------

namespace {

// Ticks of a frame inDenominator / inNumerator seconds long, when that is a whole number
// of them; 0 when not. REQUIRES: both terms above 0.
std::int64_t WholeTicksPerFrame(std::uint64_t inNumerator, std::uint64_t inDenominator) noexcept {
    // The product is formed in 128 bits because a 64-bit denominator times the ticks of a second
    // can pass 64 bits.
    const detail::UInt128 product = static_cast<detail::UInt128>(kTicksPerSecond) * inDenominator;
    if (product % inNumerator != 0) return 0;
    const detail::UInt128 ticks = product / inNumerator;
    return ticks <= static_cast<detail::UInt128>(INT64_MAX) ? static_cast<std::int64_t>(ticks) : 0;
}

}  // namespace

RateFormat FormatForRate(std::uint64_t inNumerator, std::uint64_t inDenominator, std::uint32_t inLabelsPerSecond,
                         bool inDropFrame, TimecodeDays inDays) noexcept {
    RateFormat out;
    if (inNumerator == 0 || inDenominator == 0) {
        out.mError = FileTimecodeError::kUnsupportedRate;
        return out;
    }
    std::int64_t ticks = WholeTicksPerFrame(inNumerator, inDenominator);
    // Tried only when the exact division fails, so a rate with whole ticks is never altered. The
    // INT32_MAX tests keep the narrowing casts below from changing the values.
    if (ticks == 0 && inNumerator <= INT32_MAX && inDenominator <= INT32_MAX &&
        IsLegacyTimeScale(static_cast<std::int32_t>(inNumerator))) {
        // The legacy rules work in rationals, which throw on what cannot be one: such a
        // rate is one no timecode counts.
        try {
            const auto scale = static_cast<std::int32_t>(inNumerator);
            // A frame's length is the rate turned over: 2997 over 100 gives 100/2997 of a second,
            // with the numerator as the time scale.
            const LegacyRatioTime frame(static_cast<std::int32_t>(inDenominator), scale);
            const NearestTicks corrected =
                RatioTimeToNearestTicks(LegacyRatioTimeToRatioTime(CorrectLegacyRatioTimeAtTimeScale(frame, scale)));
            // A corrected length that is inexact, out of range or not positive leaves ticks at 0,
            // which is refused below.
            if (corrected.mExact && corrected.mInRange && corrected.mTicks > 0) ticks = corrected.mTicks;
        } catch (...) {
            ticks = 0;
        }
    }
    if (ticks == 0) {
        out.mError = FileTimecodeError::kUnsupportedRate;
        return out;
    }
    const TimecodeFormatResult format = TimecodeFormatForRate(FrameRate::Create(ticks), inDropFrame, inDays);
    if (!format) {
        out.mError = format.mError == TimecodeError::kDropFrameUnavailable ? FileTimecodeError::kDropFrameUnavailable
                                                                           : FileTimecodeError::kUnsupportedRate;
        return out;
    }
    // Checked against the format's own count, so a file whose stated labels a second disagree with
    // its rate is refused rather than one of the two being preferred.
    if (inLabelsPerSecond != 0 && format.mFormat.mLabelsPerSecond != inLabelsPerSecond) {
        out.mError = FileTimecodeError::kUnsupportedRate;
        return out;
    }
    out.mFormat = format.mFormat;
    return out;
}

const TimecodeFormat* OptionsFormat(const media::FileTimecodeOptions& inOptions) noexcept {
    // The result may be the caller's own object, so it must not be used after the options' format
    // is gone.
    const TimecodeFormat* format = inOptions.mFormat != nullptr ? inOptions.mFormat : FindTimecodeFormat("25");
    if (format == nullptr || format->mForm != TimecodeForm::kTimecode || format->CountsCallersRate() ||
        format->mTicksPerFrame <= 0 || format->mLabelsPerSecond == 0) {
        return nullptr;
    }
    // A format built by hand that contradicts itself labels nothing: its label of frame 1
    // does not read back.
    const TimecodeFrameResult back = TimecodeLabelToFrame(FrameToTimecodeLabel(1, *format), *format);
    return back && back.mFrame == 1 ? format : nullptr;
}

bool SetStart(FileTimecode& outTimecode, const TimecodeFormat& inFormat, std::int64_t inFrame) noexcept {
    std::int64_t ticks = 0;
    // The overflow test comes before the first assignment, so outTimecode is unchanged when this
    // returns false.
    if (__builtin_mul_overflow(inFrame, inFormat.mTicksPerFrame, &ticks)) return false;
    outTimecode.mFormat = inFormat;
    outTimecode.mFrame = inFrame;
    outTimecode.mLabel = FrameToTimecodeLabel(inFrame, inFormat);
    outTimecode.mTime = TickTime::TicksToTime(ticks);
    return true;
}

FileTimecodeError SetTimeWordStart(FileTimecode& outTimecode, std::uint32_t inTimeWord,
                                   std::optional<std::uint32_t> inUserWord, const TimecodeFormat& inFormat,
                                   std::optional<TimeWordPacking> inPacking) noexcept {
    const BinaryTimecodeLayout* layout = FindBinaryTimecodeLayout("dpx");
    TimecodeFormat format = inFormat.WithDays(TimecodeDays::kWrap);
    if (layout == nullptr || !layout->Fit(format)) return FileTimecodeError::kUnsupportedRate;
    const std::uint32_t user = inUserWord.value_or(0);
    // Without a given packing, it is chosen anew for the format passed in, so the second attempt
    // below uses the packing of the other counting. A given packing holds for both attempts.
    const auto unpack = [&](const TimecodeFormat& inAt) {
        return UnpackTimeWord(inTimeWord, user, inAt, inPacking.value_or(TimeWordPackingForFormat(inAt)));
    };
    BinaryTimecodeLabelResult label = unpack(format);
    // Only this error earns a second attempt, and only one; whatever error the second gives ends
    // as kBadValue.
    if (label.mError == BinaryTimecodeError::kDropFrameMismatch) {
        // The word's flag names the rate's other counting.
        const TimecodeFormatResult other =
            TimecodeFormatForRate(format.GetFrameRate(), !format.IsDropFrame(), TimecodeDays::kWrap);
        if (!other) {
            return other.mError == TimecodeError::kDropFrameUnavailable ? FileTimecodeError::kDropFrameUnavailable
                                                                        : FileTimecodeError::kUnsupportedRate;
        }
        // format itself is replaced, so the frame number and the stored start both use the
        // counting that the word names.
        format = other.mFormat;
        label = unpack(format);
    }
    if (!label) return FileTimecodeError::kBadValue;
    const BinaryTimecodeFrameResult frame = BinaryTimecodeLabelFrame(label.mLabel, format);
    if (!frame || !SetStart(outTimecode, format, frame.mFrame)) return FileTimecodeError::kBadValue;
    // Set only once the start has succeeded, and as the optional itself, so an absent user word
    // stays distinct from one that is 0.
    outTimecode.mUserBits = inUserWord;
    return FileTimecodeError::kNone;
}

}  // namespace vemtari::media_internal
