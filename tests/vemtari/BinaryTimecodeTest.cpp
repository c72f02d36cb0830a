// Binary timecode: each layout's bit table against hand-worked values, every flag and
// user-bit combination through pack and unpack, the frame pairs above 30 fps, LTC's
// polarity bit, and the errors for bad bits and labels a layout cannot hold.
#include <vemtari/BinaryTimecode.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using Error = BinaryTimecodeError;

// Looks a format up by name and returns it by reference. An unknown name records a test failure
// and yields an empty format instead of dereferencing null, so the calling test runs on and the
// report names the bad string.
const TimecodeFormat& Format(const char* inName) {
    const TimecodeFormat* format = FindTimecodeFormat(inName);
    if (format == nullptr) ADD_FAILURE() << "no timecode format " << inName;
    // Static, because the function returns a reference and a local object would be gone by the
    // time the caller reads it.
    static const TimecodeFormat sNone{};
    return format != nullptr ? *format : sNone;
}

// The layouts under one interface, for the properties every layout shares. LTC packs with
// the polarity bit as given, so that mField comes back.
enum class Layout { kS12M, kSt12, kLtc, kTV60, kTV50, kFilm24, kGop };
// The property tests loop over this array, so a new layout must be added here as well as to the
// switches in Name, Pack, Unpack and Holds.
constexpr Layout kLayouts[] = {Layout::kS12M, Layout::kSt12,   Layout::kLtc, Layout::kTV60,
                               Layout::kTV50, Layout::kFilm24, Layout::kGop};

const char* Name(Layout inLayout) {
    switch (inLayout) {
        case Layout::kS12M: return "SMPTE word";
        case Layout::kSt12: return "64-bit";
        case Layout::kLtc: return "LTC";
        case Layout::kTV60: return "TV60";
        case Layout::kTV50: return "TV50";
        case Layout::kFilm24: return "FILM24";
        case Layout::kGop: return "GOP";
    }
    return "?";
}

// Maps the three DPX layouts to the library's packing values. Pack and Unpack call it just for
// those three, so the fall-through to kTV60 is reached by Layout::kTV60 alone.
TimeWordPacking Packing(Layout inLayout) {
    return inLayout == Layout::kTV50     ? TimeWordPacking::kTV50
           : inLayout == Layout::kFilm24 ? TimeWordPacking::kFilm24
                                         : TimeWordPacking::kTV60;
}

// A packed value of any layout: up to 80 bits (the DPX user word in the high part).
struct Packed {
    // Bit n of the packed value sits in bit n of this field. The 32-bit layouts leave the upper
    // half zero.
    std::uint64_t low;
    // LTC bits 64-79 in the low 16 bits, or the whole 32-bit DPX user word; zero for the other
    // layouts.
    std::uint32_t high;
    Error error;
};

// Sends a label to the packer of the layout and reduces the different result types to one shape.
// Errors pass through untouched, so tests can compare them whatever the layout was.
Packed Pack(Layout inLayout, const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) {
    switch (inLayout) {
        case Layout::kS12M: {
            const auto r = PackS12MWord(inLabel, inFormat);
            return {r.mWord, 0, r.mError};
        }
        case Layout::kSt12: {
            const auto r = PackSt12Bits(inLabel, inFormat);
            return {r.mBits, 0, r.mError};
        }
        case Layout::kLtc: {
            const auto r = PackLtcFrame(inLabel, inFormat, LtcPolarity::kAsGiven);
            std::uint64_t low = 0;
            // Byte i lands at bits 8i to 8i+7, so LTC bit 27, which is bit 3 of byte 3, becomes
            // bit 27 of low. The cast to 64 bits comes before the shift; a plain int could not be
            // shifted by 32 or more.
            for (int i = 0; i < 8; ++i) low |= std::uint64_t{r.mFrame.mBytes[i]} << (8 * i);
            // Bytes 8 and 9 hold the sync word with its low byte first: 0xFC and 0xBF combine to
            // 0xBFFC.
            return {low, static_cast<std::uint32_t>(r.mFrame.mBytes[8] | r.mFrame.mBytes[9] << 8), r.mError};
        }
        case Layout::kTV60:
        case Layout::kTV50:
        case Layout::kFilm24: {
            const auto r = PackTimeWord(inLabel, inFormat, Packing(inLayout));
            // The packer's result is read for the 32-bit time word alone; the user word is the
            // label's own user bits, filled in here on success and zero on failure. A round trip
            // of user bits in these layouts therefore exercises what UnpackTimeWord does with its
            // second argument.
            return {r.mWord, r ? inLabel.mUserBits : 0, r.mError};
        }
        case Layout::kGop: {
            const auto r = PackGopTimeCode(inLabel, inFormat);
            return {r.mWord, 0, r.mError};
        }
    }
    // Reached only by a value outside the enumeration, since each enumerator returns inside the
    // switch.
    return {0, 0, Error::kNotHeld};
}

// The inverse of Pack, taking the same low and high split. The SMPTE word, 64-bit and GOP layouts
// ignore inHigh, and the 32-bit layouts cut inLow to its lower half, so a caller that wants to
// compare bits afterwards has to clear the upper half first.
BinaryTimecodeLabelResult Unpack(Layout inLayout, std::uint64_t inLow, std::uint32_t inHigh,
                                 const TimecodeFormat& inFormat) {
    switch (inLayout) {
        case Layout::kS12M: return UnpackS12MWord(static_cast<std::uint32_t>(inLow), inFormat);
        case Layout::kSt12: return UnpackSt12Bits(inLow, inFormat);
        case Layout::kLtc: {
            LtcFrame frame{};
            // Undoes the byte order used in Pack: the cast keeps the lowest eight bits after the
            // shift, so byte i gets bits 8i to 8i+7 back.
            for (int i = 0; i < 8; ++i) frame.mBytes[i] = static_cast<std::uint8_t>(inLow >> (8 * i));
            frame.mBytes[8] = static_cast<std::uint8_t>(inHigh);
            frame.mBytes[9] = static_cast<std::uint8_t>(inHigh >> 8);
            return UnpackLtcFrame(frame, inFormat);
        }
        case Layout::kTV60:
        case Layout::kTV50:
        case Layout::kFilm24:
            return UnpackTimeWord(static_cast<std::uint32_t>(inLow), inHigh, inFormat, Packing(inLayout));
        case Layout::kGop: return UnpackGopTimeCode(static_cast<std::uint32_t>(inLow), inFormat);
    }
    return {{}, Error::kNotHeld};
}

// Prints each field of a label for failure messages. With byte-sized fields the longest text is 51
// characters, well inside the buffer, and snprintf would truncate instead of overrunning it.
std::string Describe(const BinaryTimecodeLabel& inLabel) {
    char text[96];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u df%d cf%d field%d bgf%u user %08x", inLabel.mHours,
                  inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, inLabel.mDropFrame, inLabel.mColorFrame,
                  inLabel.mField, inLabel.mBinaryGroupFlags, inLabel.mUserBits);
    return text;
}

// Builds a label with no color frame, field, group flags or user bits set by the caller. It checks
// no ranges, which lets the refusal tests make labels such as 24:00:00:00. The casts keep eight
// bits, so arguments must stay at or below 255 to arrive unchanged.
BinaryTimecodeLabel Label(unsigned inHours, unsigned inMinutes, unsigned inSeconds, unsigned inFrames,
                          bool inDropFrame = false) {
    BinaryTimecodeLabel label;
    label.mHours = static_cast<std::uint8_t>(inHours);
    label.mMinutes = static_cast<std::uint8_t>(inMinutes);
    label.mSeconds = static_cast<std::uint8_t>(inSeconds);
    label.mFrames = static_cast<std::uint8_t>(inFrames);
    label.mDropFrame = inDropFrame;
    return label;
}

// ---------------------------------------------------------------------------------------
// Bit tables against hand-worked values
// ---------------------------------------------------------------------------------------

struct BitCase {
    // Shown in failure messages, since the loop over the table gives no other clue to which row
    // failed.
    const char* what;
    Layout layout;
    const char* format;
    BinaryTimecodeLabel label;
    std::uint64_t low;   // the word, the 64 bits, or LTC bits 0-63
    std::uint32_t high;  // the DPX user word, or LTC bits 64-79
};

// Works on its own copy and returns it, so a table row can wrap a Label call in one expression. It
// overwrites all four fields, whatever the incoming label had in them.
BinaryTimecodeLabel With(BinaryTimecodeLabel inLabel, bool inColorFrame, bool inField, std::uint8_t inBgf,
                         std::uint32_t inUser) {
    inLabel.mColorFrame = inColorFrame;
    inLabel.mField = inField;
    inLabel.mBinaryGroupFlags = inBgf;
    inLabel.mUserBits = inUser;
    return inLabel;
}

// Packs each label and compares it with a constant, then unpacks the constant and compares it with
// the label. Both directions are held to the written value, so the same mistake in packer and
// unpacker cannot cancel out as it could in a pure round trip.
TEST(BinaryTimecode, BitTablesAgainstHandWorkedValues) {
    constexpr std::uint8_t b0 = kBinaryGroupFlag0, b1 = kBinaryGroupFlag1, b2 = kBinaryGroupFlag2;
    // Example at 59.94 drop-frame: frame 59 is the second of pair 29, so BCD 0x29 in the top byte,
    // drop-frame bit 30 and field bit 23 give 0x69800000, and minute 10 adds 0x1000 for
    // 0x69801000. Example for GOP: 23 shifted by 19, 59 by 13, 59 by 6 and 29 unshifted, with bit
    // 24 for drop frame and bit 12 for the marker, add up to 0x1BF7EDD.
    const BitCase cases[] = {
        // SMPTE word: hours in the low byte, frames in the high one, drop frame bit 30.
        {"one hour drop-frame", Layout::kS12M, "29.97df", Label(1, 0, 0, 0, true), 0x40000001, 0},
        {"every digit", Layout::kS12M, "30", Label(23, 45, 56, 29), 0x29564523, 0},
        {"color frame bit 31", Layout::kS12M, "25", With(Label(0, 0, 0, 0), true, false, 0, 0), 0x80000000, 0},
        // 30-frame flags: BGF1 bit 6, BGF2 bit 7, BGF0 bit 15, field bit 23.
        {"30: BGF1", Layout::kS12M, "30", With(Label(0, 0, 0, 0), false, false, b1, 0), 0x00000040, 0},
        {"30: BGF2", Layout::kS12M, "30", With(Label(0, 0, 0, 0), false, false, b2, 0), 0x00000080, 0},
        {"30: BGF0", Layout::kS12M, "30", With(Label(0, 0, 0, 0), false, false, b0, 0), 0x00008000, 0},
        {"30: field", Layout::kS12M, "30", With(Label(0, 0, 0, 0), false, true, 0, 0), 0x00800000, 0},
        // 25-frame flags: field bit 7, BGF2 bit 15, BGF0 bit 23.
        {"25: field", Layout::kS12M, "25", With(Label(0, 0, 0, 0), false, true, 0, 0), 0x00000080, 0},
        {"25: BGF2", Layout::kS12M, "25", With(Label(0, 0, 0, 0), false, false, b2, 0), 0x00008000, 0},
        {"25: BGF0", Layout::kS12M, "25", With(Label(0, 0, 0, 0), false, false, b0, 0), 0x00800000, 0},
        {"25: BGF1", Layout::kS12M, "25", With(Label(0, 0, 0, 0), false, false, b1, 0), 0x00000040, 0},
        // Frame pairs: 37 at 50 fps is 18 and the field bit (bit 7); 59 at 59.94 is 29 and bit 23.
        {"50: second of a pair", Layout::kS12M, "50", Label(10, 0, 0, 37), 0x18000090, 0},
        {"50: first of a pair", Layout::kS12M, "50", Label(10, 0, 0, 36), 0x18000010, 0},
        {"59.94: second of a pair", Layout::kS12M, "59.94df", Label(0, 10, 0, 59, true), 0x69801000, 0},

        // 64-bit layout: the time digits in the even nibbles, binary groups in the odd ones.
        {"10:20:30:15 with user bits", Layout::kSt12, "25", With(Label(10, 20, 30, 15), false, false, 0, 0x87654321),
         0x8170625043302115ULL, 0},
        {"drop frame bit 10, color frame bit 11", Layout::kSt12, "29.97df",
         With(Label(0, 1, 0, 2, true), true, false, 0, 0), 0x0000000100000C02ULL, 0},
        {"30: field 27, BGF0 43, BGF1 58, BGF2 59", Layout::kSt12, "30",
         With(Label(0, 0, 0, 0), false, true, b0 | b1 | b2, 0), 0x0C00080008000000ULL, 0},
        {"25: BGF0 27, BGF2 43, field 59", Layout::kSt12, "25", With(Label(0, 0, 0, 0), false, true, b0 | b2, 0),
         0x0800080008000000ULL, 0},
        {"25: BGF1 58", Layout::kSt12, "25", With(Label(0, 0, 0, 0), false, false, b1, 0), 0x0400000000000000ULL, 0},
        {"60: frame 45 is 22 and the field mark", Layout::kSt12, "60", Label(0, 0, 0, 45), 0x0000000008000202ULL, 0},

        // LTC: the 64 bits and the sync word 0xbffc in bits 64-79.
        {"LTC 01:02:03:04", Layout::kLtc, "30", Label(1, 2, 3, 4), 0x0001000200030004ULL, 0xBFFC},
        {"LTC field as polarity, 25: bit 59", Layout::kLtc, "25", With(Label(0, 0, 0, 0), false, true, 0, 0),
         0x0800000000000000ULL, 0xBFFC},

        // DPX / OpenEXR time words read as HHMMSSFF.
        {"TV60 with DF and CF", Layout::kTV60, "29.97df", With(Label(23, 59, 59, 29, true), true, false, 0, 0x0000ABCD),
         0x235959E9, 0x0000ABCD},
        {"TV60: field 15, BGF0 23, BGF1 30, BGF2 31", Layout::kTV60, "30",
         With(Label(0, 0, 0, 0), false, true, b0 | b1 | b2, 0), 0xC0808000, 0},
        {"TV50: CF 7, BGF0 15", Layout::kTV50, "25", With(Label(12, 0, 0, 24), true, false, b0, 0xFFFFFFFF), 0x120080A4,
         0xFFFFFFFF},
        {"TV50: BGF2 23, BGF1 30, field 31", Layout::kTV50, "25", With(Label(0, 0, 0, 0), false, true, b1 | b2, 0),
         0xC0800000, 0},
        {"TV50 pairs: 50 fps frame 49", Layout::kTV50, "50", Label(0, 0, 1, 49), 0x80000124, 0},
        {"FILM24: phase 15, BGF0 23, BGF1 30, BGF2 31", Layout::kFilm24, "24",
         With(Label(1, 0, 0, 23), false, true, b0 | b1 | b2, 0x12345678), 0xC1808023, 0x12345678},

        // MPEG-2 time_code: binary, marker bit 12.
        {"GOP one hour", Layout::kGop, "25", Label(1, 0, 0, 0), 0x0081000, 0},
        {"GOP every field", Layout::kGop, "29.97df", Label(23, 59, 59, 29, true), 0x1BF7EDD, 0},
        {"GOP 59.94 frames are not halved", Layout::kGop, "59.94ndf", Label(0, 0, 0, 59), 0x000103B, 0},
    };
    for (const BitCase& c : cases) {
        const TimecodeFormat& format = Format(c.format);
        const Packed packed = Pack(c.layout, c.label, format);
        EXPECT_EQ(packed.error, Error::kNone) << c.what;
        // The message repeats both values in hex, because EXPECT_EQ alone prints them in decimal,
        // where a wrong bit is hard to spot.
        EXPECT_EQ(packed.low, c.low) << c.what << ": " << std::hex << packed.low << " for " << c.low;
        // For the three layouts left out, Pack always puts zero in high, so a comparison would
        // show nothing about the library.
        if (c.layout != Layout::kS12M && c.layout != Layout::kSt12 && c.layout != Layout::kGop) {
            EXPECT_EQ(packed.high, c.high) << c.what;
        }
        // Reads the table's constant, not the bits just packed, which keeps this check independent
        // of the packer.
        const BinaryTimecodeLabelResult back = Unpack(c.layout, c.low, c.high, format);
        EXPECT_EQ(back.mError, Error::kNone) << c.what;
        EXPECT_EQ(back.mLabel, c.label) << c.what << ": " << Describe(back.mLabel);
    }
}

// ---------------------------------------------------------------------------------------
// Every flag and user-bit combination
// ---------------------------------------------------------------------------------------

// Whether a layout has a place for the label's flags and user bits at this format.
bool Holds(Layout inLayout, const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) {
    // Above 30 labels per second the BCD frame number counts pairs, and the field bit tells the
    // second frame of a pair from the first. That bit is then taken, so a label's own field flag
    // has no place.
    const bool pairs = inFormat.mLabelsPerSecond > 30;
    switch (inLayout) {
        case Layout::kS12M: return inLabel.mUserBits == 0 && !(pairs && inLabel.mField);
        case Layout::kSt12: return !(pairs && inLabel.mField);
        // LTC uses the field position for polarity, so it cannot mark the second frame of a pair
        // and odd frames are refused. The field flag itself is held at these rates, because Pack
        // passes it as the given polarity bit.
        case Layout::kLtc: return !(pairs && (inLabel.mFrames & 1) != 0);
        case Layout::kTV60: return !(pairs && inLabel.mField);
        // Drop frame is refused because this word has no bit for it; FILM24 below lacks the color
        // frame bit as well.
        case Layout::kTV50: return !inLabel.mDropFrame && !(pairs && inLabel.mField);
        case Layout::kFilm24: return !inLabel.mDropFrame && !inLabel.mColorFrame && !(pairs && inLabel.mField);
        case Layout::kGop:
            // GOP has no bits for flags or user data. It needs no pair condition, since its frame
            // number is binary and not halved: 59 is stored as 59.
            return !inLabel.mColorFrame && !inLabel.mField && inLabel.mBinaryGroupFlags == 0 && inLabel.mUserBits == 0;
    }
    return false;
}

// Tries 9 formats, 7 layouts, 5 labels, 32 flag sets and 5 user words, 50,400 packs in all. Holds
// decides for each whether the label must come back equal or be refused with kNotHeld, so a layout
// may not drop a flag silently.
TEST(BinaryTimecode, EveryFlagAndUserBitCombinationRoundTrips) {
    const char* const formats[] = {"24", "25", "29.97df", "30", "50", "59.94df", "60", "23.976", "48"};
    // Zero is needed so that the layouts without user bits have something to hold. In 0x87654321
    // group n has the value n, which exposes swapped groups, and 0x10000001 sets the two outermost
    // bits.
    const std::uint32_t userWords[] = {0, 0xFFFFFFFF, 0x87654321, 0x0F0F0F0F, 0x10000001};
    for (const char* name : formats) {
        const TimecodeFormat& format = Format(name);
        const bool df = format.IsDropFrame();
        // The highest frame number in a second. At 60 it is 59, the second of a pair, while last -
        // 1 is 58, the first of one, so the labels below cover both halves.
        const std::uint32_t last = format.mLabelsPerSecond - 1;
        // Each of these must be a label the format really shows, because the test expects kNone or
        // kNotHeld and nothing else. Under drop-frame, minute 10 keeps its frame 0, and minute 9
        // at second 0 uses the last frame, which is not among the skipped ones.
        const BinaryTimecodeLabel labels[] = {Label(0, 0, 0, df ? 0 : 1, df), Label(23, 59, 59, last, df),
                                              Label(9, 9, 0, last, df), Label(19, 40, 38, last - 1, df),
                                              Label(17, 10, 0, 0, df)};
        for (const Layout layout : kLayouts)
            for (BinaryTimecodeLabel label : labels)
                for (unsigned flags = 0; flags < 32; ++flags)
                    for (const std::uint32_t user : userWords) {
                        // The counter's five bits are color frame, field and the three group
                        // flags. For example 22, binary 10110, gives no color frame, field set and
                        // group flags 5. The label is the loop's own copy, and all four fields are
                        // rewritten on each pass.
                        label.mColorFrame = (flags & 1) != 0;
                        label.mField = (flags & 2) != 0;
                        label.mBinaryGroupFlags = static_cast<std::uint8_t>(flags >> 2);
                        label.mUserBits = user;
                        const Packed packed = Pack(layout, label, format);
                        const std::string where = std::string(Name(layout)) + " at " + name + ", " + Describe(label);
                        if (!Holds(layout, label, format)) {
                            EXPECT_EQ(packed.error, Error::kNotHeld) << where;
                            continue;
                        }
                        // A fatal check, since unpacking the bits of a failed pack would only add
                        // misleading failures.
                        ASSERT_EQ(packed.error, Error::kNone) << where;
                        const BinaryTimecodeLabelResult back = Unpack(layout, packed.low, packed.high, format);
                        ASSERT_EQ(back.mError, Error::kNone) << where;
                        EXPECT_EQ(back.mLabel, label) << where << " came back as " << Describe(back.mLabel);
                    }
    }
}

// Whatever a layout accepts packs back to the same bits: no bit is ignored.
TEST(BinaryTimecode, AcceptedBitsPackBackUnchanged) {
    const char* const formats[] = {"25", "29.97df", "30", "50", "59.94df", "24"};
    // A fixed seed makes the sequence the same on each run, so a failure can be repeated.
    test::SplitMix random(0xB17C0DE);
    for (const char* name : formats) {
        const TimecodeFormat& format = Format(name);
        for (const Layout layout : kLayouts) {
            // TV50 and FILM24 have no drop-frame bit, so they hold no drop-frame label.
            if (format.IsDropFrame() && (layout == Layout::kTV50 || layout == Layout::kFilm24)) continue;
            int accepted = 0;
            for (int i = 0; i < 200000; ++i) {
                std::uint64_t low = random.Next();
                // Mostly valid digits, so that acceptance is common: clear each nibble's top bit at random.
                low &= random.Next() | 0x7777777777777777ULL;
                // Unpack cuts these layouts to 32 bits. Without the mask the upper half would
                // still be in low and the comparison after packing would fail.
                if (layout != Layout::kSt12 && layout != Layout::kLtc) low &= 0xFFFFFFFF;
                // Keeps bits 0 to 24, up to the drop-frame bit, because a set bit above them is
                // refused and few random words would pass. The marker bit is forced on in seven
                // tries of eight; in the eighth it stays random, so refusal is exercised too.
                if (layout == Layout::kGop) low = (low & 0x1FFFFFF) | (i % 8 != 0 ? 0x1000 : 0);
                // A random 16-bit value would almost never match the sync word, so LTC gets the
                // right one in seven tries of eight. For the DPX layouts any 32 bits are a legal
                // user word.
                const std::uint32_t high =
                    layout == Layout::kLtc ? (i % 8 != 0 ? 0xBFFCu : static_cast<std::uint32_t>(random.Next() & 0xFFFF))
                                           : static_cast<std::uint32_t>(random.Next());
                const BinaryTimecodeLabelResult label = Unpack(layout, low, high, format);
                if (!label) continue;
                ++accepted;
                // What an unpacker accepts must also satisfy the public label check, so the two
                // cannot drift apart in their rules.
                EXPECT_EQ(CheckBinaryTimecodeLabel(label.mLabel, format), Error::kNone);
                const Packed packed = Pack(layout, label.mLabel, format);
                ASSERT_EQ(packed.error, Error::kNone) << Name(layout) << " at " << name << std::hex << ": " << low;
                ASSERT_EQ(packed.low, low) << Name(layout) << " at " << name;
                // Only these layouts carry data in high; for the others it was random and Unpack
                // ignored it.
                if (layout == Layout::kLtc || layout == Layout::kTV60 || layout == Layout::kTV50 ||
                    layout == Layout::kFilm24) {
                    ASSERT_EQ(packed.high, high) << Name(layout) << " at " << name;
                }
            }
            // Without a floor the test would pass even if each input were refused and nothing
            // compared. The limit is low, 100 of 200,000 tries, because the share of valid words
            // differs by layout and format.
            EXPECT_GT(accepted, 100) << Name(layout) << " at " << name << " accepts almost nothing";
        }
    }
}

// ---------------------------------------------------------------------------------------
// LTC
// ---------------------------------------------------------------------------------------

// The computed polarity bit leaves an even number of zeros in each 80-bit frame, at its
// position for the system; the rest of the frame is what the label packs as given.
TEST(BinaryTimecode, LtcPolarityBitMakesTheZerosEven) {
    struct System {
        const char* format;
        int polarityBit;
    };
    // The polarity bit takes the place the field flag has at each rate: bit 27 for 24 and 30
    // frames, bit 59 for 25. The rates stay at or below 30, so no random frame is refused as the
    // second of a pair.
    for (const System system : {System{"30", 27}, System{"29.97df", 27}, System{"24", 27}, System{"25", 59}}) {
        const TimecodeFormat& format = Format(system.format);
        test::SplitMix random(7);
        for (int i = 0; i < 20000; ++i) {
            const auto frame =
                static_cast<std::int64_t>(random.Below(static_cast<std::uint64_t>(format.LabelsPerDay())));
            BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(frame, format).mLabel;
            // Random user bits and flags make the count of ones vary, so both values of the
            // polarity bit come up.
            label.mUserBits = static_cast<std::uint32_t>(random.Next());
            label.mBinaryGroupFlags = static_cast<std::uint8_t>(random.Below(8));
            // Uses the default polarity argument, under which the packer computes the bit instead
            // of taking it from mField.
            const LtcFrameResult computed = PackLtcFrame(label, format);
            ASSERT_TRUE(computed);
            int ones = 0;
            for (const std::uint8_t byte : computed.mFrame.mBytes) ones += std::popcount(unsigned{byte});
            EXPECT_EQ((80 - ones) % 2, 0) << system.format << " frame " << frame;
            // Copies the computed bit into the field flag and packs again as given. Equal frames
            // show that computing polarity changed that one bit and nothing else. Bit 59, for
            // instance, is bit 3 of byte 7.
            label.mField = (computed.mFrame.mBytes[system.polarityBit / 8] >> (system.polarityBit % 8) & 1) != 0;
            EXPECT_EQ(PackLtcFrame(label, format, LtcPolarity::kAsGiven).mFrame, computed.mFrame);
        }
    }
}

TEST(BinaryTimecode, LtcAboveThirtyFramesCarriesTheFirstOfEachPair) {
    const TimecodeFormat& format = Format("50");
    const LtcFrameResult even = PackLtcFrame(Label(1, 2, 3, 48), format, LtcPolarity::kAsGiven);
    ASSERT_TRUE(even);
    EXPECT_EQ(even.mFrame.mBytes[0], 0x04);  // 24: units 4
    EXPECT_EQ(even.mFrame.mBytes[1], 0x02);  // tens 2
    // Unpacking doubles the stored 24 again, so frame 48 comes back and not 24.
    EXPECT_EQ(UnpackLtcFrame(even.mFrame, format).mLabel, Label(1, 2, 3, 48));
    // Refused instead of being rounded down to 48, which would give two frames the same LTC label.
    EXPECT_EQ(PackLtcFrame(Label(1, 2, 3, 49), format).mError, Error::kNotHeld);
}

// ---------------------------------------------------------------------------------------
// Bad input
// ---------------------------------------------------------------------------------------

struct BadBits {
    const char* what;
    Layout layout;
    const char* format;
    std::uint64_t low;
    std::uint32_t high;
    Error error;
};

TEST(BinaryTimecode, BadBitsAreRefused) {
    const BadBits cases[] = {
        // Digits and ranges.
        {"frame units 10", Layout::kS12M, "30", 0x0A000000, 0, Error::kNotADigit},
        {"hour units 15", Layout::kS12M, "30", 0x0000000F, 0, Error::kNotADigit},
        {"minute units 12", Layout::kSt12, "25", 0x0000000C00000000ULL, 0, Error::kNotADigit},
        {"second units 11", Layout::kTV60, "30", 0x00000B00, 0, Error::kNotADigit},
        {"GOP has no digits: minutes 60", Layout::kGop, "25", 60u << 13 | 0x1000, 0, Error::kFieldOutOfRange},
        {"hours 24", Layout::kS12M, "30", 0x00000024, 0, Error::kFieldOutOfRange},
        {"hours 39", Layout::kTV50, "25", 0x39000000, 0, Error::kFieldOutOfRange},
        {"GOP hours 31", Layout::kGop, "25", 31u << 19 | 0x1000, 0, Error::kFieldOutOfRange},
        {"minutes 60", Layout::kS12M, "30", 0x00006000, 0, Error::kFieldOutOfRange},
        {"seconds 79", Layout::kSt12, "30", 0x0000000007090000ULL, 0, Error::kFieldOutOfRange},
        {"frames 25 at 25", Layout::kS12M, "25", 0x25000000, 0, Error::kFieldOutOfRange},
        {"frames 30 at 30", Layout::kTV60, "30", 0x00000030, 0, Error::kFieldOutOfRange},
        {"pairs: frames 30 at 59.94 (60 and 61)", Layout::kS12M, "59.94df", 0x70000000, 0, Error::kFieldOutOfRange},
        {"GOP frames 60 at 59.94", Layout::kGop, "59.94ndf", 0x1000 | 60, 0, Error::kFieldOutOfRange},
        {"GOP frames 24 at 24", Layout::kGop, "24", 0x1000 | 24, 0, Error::kFieldOutOfRange},
        // Drop-frame.
        {"01;01;00;00 is never shown", Layout::kS12M, "29.97df", 0x40000101, 0, Error::kDroppedLabel},
        {"00;09;00;01 is never shown", Layout::kTV60, "29.97df", 0x00090041, 0, Error::kDroppedLabel},
        {"59.94: 00;01;00;03 is never shown (pair 1, second)", Layout::kS12M, "59.94df", 0x41800100, 0,
         Error::kDroppedLabel},
        {"GOP 00;01;00;01 is never shown", Layout::kGop, "29.97df", 1u << 24 | 1u << 13 | 0x1000 | 1, 0,
         Error::kDroppedLabel},
        {"drop-frame bit at 30", Layout::kS12M, "30", 0x40000000, 0, Error::kDropFrameMismatch},
        {"no drop-frame bit at 29.97df", Layout::kSt12, "29.97df", 0, 0, Error::kDropFrameMismatch},
        {"GOP drop-frame bit at 25", Layout::kGop, "25", 1u << 24 | 0x1000, 0, Error::kDropFrameMismatch},
        // Fixed bits.
        {"TV50 bit 6", Layout::kTV50, "25", 0x00000040, 0, Error::kReservedBit},
        {"FILM24 bit 7", Layout::kFilm24, "24", 0x00000080, 0, Error::kReservedBit},
        {"LTC sync word", Layout::kLtc, "30", 0, 0xBFFD, Error::kReservedBit},
        {"LTC without sync word", Layout::kLtc, "30", 0, 0, Error::kReservedBit},
        {"GOP marker bit clear", Layout::kGop, "25", 0, 0, Error::kReservedBit},
        {"GOP bit 25", Layout::kGop, "25", 1u << 25 | 0x1000, 0, Error::kReservedBit},
        // Formats that label no frames.
        {"frame counts", Layout::kS12M, "frames", 0, 0, Error::kNoFrameTimecode},
        {"milliseconds", Layout::kSt12, "ms", 0, 0, Error::kNoFrameTimecode},
        {"feet and frames", Layout::kGop, "feet35", 0x1000, 0, Error::kNoFrameTimecode},
        {"samples", Layout::kLtc, "samples", 0, 0xBFFC, Error::kNoFrameTimecode},
    };
    for (const BadBits& c : cases) {
        const BinaryTimecodeLabelResult result = Unpack(c.layout, c.low, c.high, Format(c.format));
        EXPECT_EQ(result.mError, c.error) << c.what << ": " << BinaryTimecodeErrorText(result.mError);
        // A refusal must leave the label at its default, so a caller never sees fields decoded
        // halfway.
        EXPECT_EQ(result.mLabel, BinaryTimecodeLabel{}) << c.what;
    }
}

// Like BadBits but for the packing direction. The error may also be kNone, which lets a row show
// the last value that still fits next to the first that does not.
struct BadLabel {
    const char* what;
    Layout layout;
    const char* format;
    BinaryTimecodeLabel label;
    Error error;
};

TEST(BinaryTimecode, LabelsALayoutCannotHoldAreRefused) {
    // Frame 10 is the first of a pair, so the field flag is the only reason for refusal at 50 and
    // 60 fps.
    BinaryTimecodeLabel field = Label(0, 0, 0, 10);
    field.mField = true;
    BinaryTimecodeLabel user = Label(0, 0, 0, 0);
    user.mUserBits = 1;
    BinaryTimecodeLabel colorFrame = Label(0, 0, 0, 0);
    colorFrame.mColorFrame = true;
    BinaryTimecodeLabel flags = Label(0, 0, 0, 0);
    // Three flags give the values 0 to 7, so 8 is the first one out of range.
    flags.mBinaryGroupFlags = 8;
    // The 100 fps rows separate a label that is invalid from one that is valid but too large for
    // the layout. Frame 80 exists at 100 fps, yet its half, 40, needs a tens digit of 4 where the
    // frame tens have two bits; 79 halves to 39 and fits. GOP has six bits for frames, so 64 is
    // refused there.
    const BadLabel cases[] = {
        {"hours 24", Layout::kS12M, "25", Label(24, 0, 0, 0), Error::kFieldOutOfRange},
        {"minutes 60", Layout::kSt12, "25", Label(0, 60, 0, 0), Error::kFieldOutOfRange},
        {"seconds 60", Layout::kGop, "25", Label(0, 0, 60, 0), Error::kFieldOutOfRange},
        {"frames 30 at 30", Layout::kLtc, "30", Label(0, 0, 0, 30), Error::kFieldOutOfRange},
        {"binary-group flags 8", Layout::kSt12, "30", flags, Error::kFieldOutOfRange},
        {"dropped label", Layout::kTV60, "29.97df", Label(0, 1, 0, 1, true), Error::kDroppedLabel},
        {"dropped label at 59.94", Layout::kSt12, "59.94df", Label(0, 1, 0, 3, true), Error::kDroppedLabel},
        {"drop-frame flag at 29.97 non-drop", Layout::kS12M, "29.97ndf", Label(0, 1, 0, 2, true),
         Error::kDropFrameMismatch},
        {"no drop-frame flag at 29.97df", Layout::kS12M, "29.97df", Label(0, 1, 0, 2), Error::kDropFrameMismatch},
        {"100 fps frame 80 halves to 40", Layout::kS12M, "100", Label(0, 0, 0, 80), Error::kNotHeld},
        {"100 fps frame 79 halves to 39", Layout::kS12M, "100", Label(0, 0, 0, 79), Error::kNone},
        {"GOP frames above 63", Layout::kGop, "100", Label(0, 0, 0, 64), Error::kNotHeld},
        {"the field flag's bit marks pairs at 50", Layout::kS12M, "50", field, Error::kNotHeld},
        {"the field flag's bit marks pairs at 60", Layout::kTV60, "60", field, Error::kNotHeld},
        {"user bits in the SMPTE word", Layout::kS12M, "25", user, Error::kNotHeld},
        {"user bits in GOP", Layout::kGop, "25", user, Error::kNotHeld},
        {"color frame in GOP", Layout::kGop, "25", colorFrame, Error::kNotHeld},
        {"color frame in FILM24", Layout::kFilm24, "24", colorFrame, Error::kNotHeld},
        {"drop frame in TV50", Layout::kTV50, "29.97df", Label(0, 0, 0, 0, true), Error::kNotHeld},
        {"drop frame in FILM24", Layout::kFilm24, "29.97df", Label(0, 0, 0, 0, true), Error::kNotHeld},
        {"no frames", Layout::kS12M, "frames", Label(0, 0, 0, 0), Error::kNoFrameTimecode},
    };
    for (const BadLabel& c : cases) {
        const Packed packed = Pack(c.layout, c.label, Format(c.format));
        EXPECT_EQ(packed.error, c.error) << c.what << ": " << BinaryTimecodeErrorText(packed.error);
        // A failed pack must give zero bits, not a partly filled word. The row that succeeds,
        // frame 79 at 100 fps, is exempt because its word is not zero.
        if (c.error != Error::kNone) {
            EXPECT_EQ(packed.low, 0u) << c.what;
        }
    }
}

TEST(BinaryTimecode, PackingsOutsideTheEnumerationAreRefused) {
    // Casting an unlisted number to a scoped enumeration is legal C++, so the library can receive
    // such a value and has to answer with an error in both directions.
    const auto bad = static_cast<TimeWordPacking>(3);
    EXPECT_EQ(PackTimeWord(Label(0, 0, 0, 0), Format("25"), bad).mError, Error::kNotHeld);
    EXPECT_EQ(UnpackTimeWord(0, 0, Format("25"), bad).mError, Error::kNotHeld);
}

TEST(BinaryTimecode, ErrorTextsAreDistinct) {
    // The list is written by hand, so a new error code is compared with the others only after it
    // is added here.
    const Error errors[] = {Error::kNone,         Error::kNotADigit,         Error::kFieldOutOfRange,
                            Error::kDroppedLabel, Error::kDropFrameMismatch, Error::kNotHeld,
                            Error::kReservedBit,  Error::kNoFrameTimecode};
    for (const Error a : errors)
        for (const Error b : errors)
            if (a != b) {
                EXPECT_STRNE(BinaryTimecodeErrorText(a), BinaryTimecodeErrorText(b));
            }
    // A value with no enumerator must still yield a readable string, since the text goes straight
    // into messages.
    EXPECT_STREQ(BinaryTimecodeErrorText(static_cast<Error>(200)), "an unknown error");
}

// ---------------------------------------------------------------------------------------
// Frames and times
// ---------------------------------------------------------------------------------------

// Every frame of a day gives a label that counts back to it and packs in each layout.
TEST(BinaryTimecode, EveryFrameOfADayCountsBack) {
    for (const char* name : {"25", "29.97df", "59.94df", "24"}) {
        const TimecodeFormat& format = Format(name);
        const std::int64_t day = format.LabelsPerDay();
        for (std::int64_t frame = 0; frame < day; ++frame) {
            const BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtFrame(frame, format);
            ASSERT_TRUE(label) << name << " frame " << frame;
            ASSERT_EQ(BinaryTimecodeLabelFrame(label.mLabel, format).mFrame, frame) << name;
            const BinaryTimecodeWordResult word = PackS12MWord(label.mLabel, format);
            ASSERT_TRUE(word) << name << " frame " << frame;
            ASSERT_EQ(UnpackS12MWord(word.mWord, format).mLabel, label.mLabel) << name << " frame " << frame;
        }
        // The next day's frames wrap; a time in the frame gives its label.
        EXPECT_EQ(BinaryTimecodeLabelAtFrame(day + 5, format).mLabel, BinaryTimecodeLabelAtFrame(5, format).mLabel);
        // One tick past the start of frame 1000 still lies within that frame, so the conversion
        // must choose the frame that contains the time and not the next one.
        const TickTime inFrame = TickTime(1000, format.GetFrameRate()) + TickTime::TicksToTime(1);
        EXPECT_EQ(BinaryTimecodeLabelAtTime(inFrame, format).mLabel, BinaryTimecodeLabelAtFrame(1000, format).mLabel);
        const BinaryTimecodeTimeResult time =
            BinaryTimecodeLabelTime(BinaryTimecodeLabelAtFrame(1000, format).mLabel, format);
        // The way back gives the exact start of the frame; the position inside it is not part of a
        // label.
        EXPECT_EQ(time.mTime, TickTime(1000, format.GetFrameRate())) << name;
    }
}

// The packers check labels without counting frames; every label of an hour they accept is
// one the format's counting accepts, and the other way round.
TEST(BinaryTimecode, LabelChecksAgreeWithTheFormatsCounting) {
    for (const char* name : {"29.97df", "59.94df", "119.88df", "25", "30"}) {
        const TimecodeFormat& format = Format(name);
        // The frame loop below runs to mLabelsPerSecond inclusive, so each second also tries one
        // number just past the end, such as 30 at 30 fps, which both sides must refuse.
        for (unsigned minutes = 0; minutes < 60; ++minutes)
            for (unsigned seconds = 0; seconds < 60; ++seconds)
                for (unsigned frames = 0; frames <= format.mLabelsPerSecond; ++frames) {
                    // The drop-frame flag follows the format, which rules out kDropFrameMismatch
                    // and leaves ranges and dropped labels as the reasons for refusal.
                    const BinaryTimecodeLabel label = Label(7, minutes, seconds, frames, format.IsDropFrame());
                    const TimecodeFrameResult counted =
                        TimecodeLabelToFrame(TimecodeLabel{7, minutes, seconds, frames, false}, format);
                    const Error checked = CheckBinaryTimecodeLabel(label, format);
                    ASSERT_EQ(checked == Error::kNone, static_cast<bool>(counted)) << name << " " << Describe(label);
                    // Where the counting says the label was dropped, the check must give that same
                    // reason and not merely refuse.
                    if (counted.mError == TimecodeError::kDroppedLabel) {
                        ASSERT_EQ(checked, Error::kDroppedLabel) << name << " " << Describe(label);
                    }
                }
    }
}

TEST(BinaryTimecode, ConversionsRefuseWhatALayoutCannotLabel) {
    EXPECT_EQ(BinaryTimecodeLabelAtFrame(0, Format("frames")).mError, Error::kNoFrameTimecode);
    EXPECT_EQ(BinaryTimecodeLabelAtTime(kTime_Zero, Format("ms")).mError, Error::kNoFrameTimecode);
    // With linear days the frame count does not wrap at midnight. At 25 fps a day has 2,160,000
    // frames, so frames 0 to 2,159,999 have labels, while 2,160,000 and -1 are refused because the
    // hours field cannot express them.
    const TimecodeFormat linear = Format("25").WithDays(TimecodeDays::kLinear);
    EXPECT_EQ(BinaryTimecodeLabelAtFrame(25 * 86400, linear).mError, Error::kFieldOutOfRange);
    EXPECT_EQ(BinaryTimecodeLabelAtFrame(-1, linear).mError, Error::kFieldOutOfRange);
    EXPECT_EQ(BinaryTimecodeLabelAtFrame(25 * 86400 - 1, linear).mLabel, Label(23, 59, 59, 24));
    // Going from a label to a frame or time checks the label first: a skipped label and a
    // drop-frame flag that disagrees with the format are both errors, not approximations.
    EXPECT_EQ(BinaryTimecodeLabelFrame(Label(0, 1, 0, 0, true), Format("29.97df")).mError, Error::kDroppedLabel);
    EXPECT_EQ(BinaryTimecodeLabelTime(Label(0, 0, 0, 0), Format("29.97df")).mError, Error::kDropFrameMismatch);
}

// The packing follows the frame rate family: 25 and 50 use TV50, 24 and 23.976 use FILM24, the
// rest here TV60. For 29.97 drop-frame this choice matters, because TV60 is the one of the three
// with a drop-frame bit.
TEST(BinaryTimecode, PackingsForFormats) {
    EXPECT_EQ(TimeWordPackingForFormat(Format("25")), TimeWordPacking::kTV50);
    EXPECT_EQ(TimeWordPackingForFormat(Format("50")), TimeWordPacking::kTV50);
    EXPECT_EQ(TimeWordPackingForFormat(Format("24")), TimeWordPacking::kFilm24);
    EXPECT_EQ(TimeWordPackingForFormat(Format("23.976")), TimeWordPacking::kFilm24);
    EXPECT_EQ(TimeWordPackingForFormat(Format("29.97df")), TimeWordPacking::kTV60);
    EXPECT_EQ(TimeWordPackingForFormat(Format("60")), TimeWordPacking::kTV60);
}

// Groups count from 1, and group n occupies bits 4(n-1) to 4n-1 of the user bits. Each value
// passed has an extra 0x10, so 0x13 for group 3 must be stored as 3 without spilling into group 4.
TEST(BinaryTimecode, BinaryGroups) {
    BinaryTimecodeLabel label;
    for (unsigned group = 1; group <= 8; ++group) label.SetBinaryGroup(group, group + 0x10);
    EXPECT_EQ(label.mUserBits, 0x87654321u);
    EXPECT_EQ(label.BinaryGroup(3), 3u);
    // Groups outside 1 to 8 read as zero, and writing them below changes nothing. Without that
    // rule group 9 would mean a shift by 32 and group 0 by a negative amount, both undefined in
    // C++ for a 32-bit value.
    EXPECT_EQ(label.BinaryGroup(0), 0u);
    EXPECT_EQ(label.BinaryGroup(9), 0u);
    label.SetBinaryGroup(9, 0xF);
    label.SetBinaryGroup(0, 0xF);
    EXPECT_EQ(label.mUserBits, 0x87654321u);
}

// Trivial copyability lets callers move labels and frames as raw bytes, with memcpy for instance.
// A member such as std::string would break that and stop the build here.
static_assert(std::is_trivially_copyable_v<BinaryTimecodeLabel> && std::is_trivially_copyable_v<LtcFrame>);
// Compiles only while a default label can be built and compared in a constant expression.
static_assert(BinaryTimecodeLabel{} == BinaryTimecodeLabel{});

}  // namespace
}  // namespace vemtari
