// Binary timecode: arbitrary bits unpacked in every layout, at every row of the timecode
// format table, and arbitrary labels packed.
//
// Properties: what a layout accepts is a label the format shows, packs back to the same
// bits (no bit is ignored) and counts to a frame whose label is the same time address;
// a label that packs unpacks to itself; a row of the layout table reads a value's frame as
// its label's, with the same refusals.
#include "FuzzSupport.h"

#include <vemtari/BinaryTimecode.h>

namespace {

using namespace vemtari;

// The time address of a label, without flags and user bits.
bool SameAddress(const BinaryTimecodeLabel& inA, const BinaryTimecodeLabel& inB) {
    return inA.mHours == inB.mHours && inA.mMinutes == inB.mMinutes && inA.mSeconds == inB.mSeconds &&
           inA.mFrames == inB.mFrames && inA.mDropFrame == inB.mDropFrame;
}

void CheckAccepted(const BinaryTimecodeLabelResult& inLabel, const TimecodeFormat& inFormat) {
    if (!inLabel) {
        FUZZ_CHECK(inLabel.mLabel == BinaryTimecodeLabel{});
        return;
    }
    FUZZ_CHECK(CheckBinaryTimecodeLabel(inLabel.mLabel, inFormat) == BinaryTimecodeError::kNone);
    const BinaryTimecodeFrameResult frame = BinaryTimecodeLabelFrame(inLabel.mLabel, inFormat);
    FUZZ_CHECK(frame);
    const BinaryTimecodeLabelResult counted = BinaryTimecodeLabelAtFrame(frame.mFrame, inFormat);
    FUZZ_CHECK(counted && SameAddress(counted.mLabel, inLabel.mLabel));
}

// Packs inLabel in the layout chosen by inLayout; when that works, the unpacked label is inLabel.
void PackAndBack(unsigned inLayout, const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) {
    switch (inLayout) {
        case 0:
            if (const auto w = PackS12MWord(inLabel, inFormat))
                FUZZ_CHECK(UnpackS12MWord(w.mWord, inFormat).mLabel == inLabel);
            break;
        case 1:
            if (const auto b = PackSt12Bits(inLabel, inFormat))
                FUZZ_CHECK(UnpackSt12Bits(b.mBits, inFormat).mLabel == inLabel);
            break;
        case 2:
            if (const auto f = PackLtcFrame(inLabel, inFormat, LtcPolarity::kAsGiven))
                FUZZ_CHECK(UnpackLtcFrame(f.mFrame, inFormat).mLabel == inLabel);
            break;
        case 3:
        case 4:
        case 5: {
            const auto packing = static_cast<TimeWordPacking>(inLayout - 3);
            if (const auto w = PackTimeWord(inLabel, inFormat, packing))
                FUZZ_CHECK(UnpackTimeWord(w.mWord, inLabel.mUserBits, inFormat, packing).mLabel == inLabel);
            break;
        }
        default:
            if (const auto w = PackGopTimeCode(inLabel, inFormat))
                FUZZ_CHECK(UnpackGopTimeCode(w.mWord, inFormat).mLabel == inLabel);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const TimecodeFormatList formats = TimecodeFormats();
    if (formats.size() == 0) return 0;
    const TimecodeFormat& format = formats.begin()[input.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    const auto low = input.ConsumeIntegral<std::uint64_t>();
    const auto high = input.ConsumeIntegral<std::uint32_t>();
    const auto word = static_cast<std::uint32_t>(low);

    // Every layout reads the same bits.
    {
        const BinaryTimecodeLabelResult label = UnpackS12MWord(word, format);
        CheckAccepted(label, format);
        if (label) FUZZ_CHECK(PackS12MWord(label.mLabel, format).mWord == word);
    }
    {
        const BinaryTimecodeLabelResult label = UnpackSt12Bits(low, format);
        CheckAccepted(label, format);
        if (label) FUZZ_CHECK(PackSt12Bits(label.mLabel, format).mBits == low);
    }
    {
        LtcFrame frame{};
        for (int i = 0; i < 8; ++i) frame.mBytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
        // Mostly the right sync word, so that the rest is read.
        const bool sync = (high & 0x70000u) != 0;
        frame.mBytes[8] = sync ? 0xFC : static_cast<std::uint8_t>(high);
        frame.mBytes[9] = sync ? 0xBF : static_cast<std::uint8_t>(high >> 8);
        const BinaryTimecodeLabelResult label = UnpackLtcFrame(frame, format);
        CheckAccepted(label, format);
        if (label) FUZZ_CHECK(PackLtcFrame(label.mLabel, format, LtcPolarity::kAsGiven).mFrame == frame);
    }
    for (const TimeWordPacking packing : {TimeWordPacking::kTV60, TimeWordPacking::kTV50, TimeWordPacking::kFilm24}) {
        const BinaryTimecodeLabelResult label = UnpackTimeWord(word, high, format, packing);
        CheckAccepted(label, format);
        if (label) {
            FUZZ_CHECK(label.mLabel.mUserBits == high);
            FUZZ_CHECK(PackTimeWord(label.mLabel, format, packing).mWord == word);
        }
    }
    {
        const auto code = static_cast<std::uint32_t>(low >> 32);
        const BinaryTimecodeLabelResult label = UnpackGopTimeCode(code, format);
        CheckAccepted(label, format);
        if (label) FUZZ_CHECK(PackGopTimeCode(label.mLabel, format).mWord == code);
    }

    for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
        const bool sync = row.mBits > 64 && (high & 0x70000u) != 0;
        const BinaryTimecodeValue value{low, static_cast<std::uint16_t>(sync ? 0xBFFCu : high)};
        const BinaryTimecodeLabelResult label = row.Read(value, format);
        const BinaryTimecodeFrameResult frame = row.ReadFrame(value, format);
        FUZZ_CHECK(frame.mError == label.mError);
        if (label) FUZZ_CHECK(frame.mFrame == BinaryTimecodeLabelFrame(label.mLabel, format).mFrame);
    }

    // Arbitrary labels in one layout.
    BinaryTimecodeLabel label;
    label.mHours = input.ConsumeIntegral<std::uint8_t>();
    label.mMinutes = input.ConsumeIntegral<std::uint8_t>();
    label.mSeconds = input.ConsumeIntegral<std::uint8_t>();
    label.mFrames = input.ConsumeIntegral<std::uint8_t>();
    label.mDropFrame = input.ConsumeBool();
    label.mColorFrame = input.ConsumeBool();
    label.mField = input.ConsumeBool();
    label.mBinaryGroupFlags = input.ConsumeIntegral<std::uint8_t>();
    label.mUserBits = input.ConsumeIntegral<std::uint32_t>();
    PackAndBack(input.ConsumeIntegralInRange(0u, 6u), label, format);
    (void)BinaryTimecodeLabelTime(label, format);
    (void)BinaryTimecodeLabelAtTime(TickTime::TicksToTime(input.ConsumeIntegral<std::int64_t>()), format);
    (void)BinaryTimecodeLabelAtFrame(input.ConsumeIntegral<std::int64_t>(), format);
    return 0;
}
