// The binary timecode layouts as a table: the rows and their names, whether a row holds a
// format (and why not) against what the layout's own functions accept, the row's entry
// points against those functions, a frame's value straight from the split against the
// value of the frame's label over whole days, and the values' hexadecimal text.
#include <vemtari/BinaryTimecode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using Error = BinaryTimecodeError;
using Misfit = BinaryTimecodeMisfit;

// The 64 low bits, the 16 high bits and the error share 16 bytes. A field that outgrows the
// padding, or a member with its own copy constructor, stops the build here instead of quietly
// changing how results are returned.
static_assert(sizeof(BinaryTimecodeValueResult) == 16 && std::is_trivially_copyable_v<BinaryTimecodeValueResult>,
              "a value result comes back in two registers");
static_assert(std::is_trivially_copyable_v<BinaryTimecodeLayout> && std::is_trivially_copyable_v<BinaryTimecodeValue>);
// The operand of noexcept is not evaluated, so nothing runs here. The check spans the whole
// expression, so building the default format, the empty view and the default layout must not throw
// either.
static_assert(noexcept(std::declval<const BinaryTimecodeLayout&>().WriteFrame(0, TimecodeFormat{})) && noexcept(
    ReadBinaryTimecodeText(std::string_view(), BinaryTimecodeLayout{})));
// The unequal pair differs in its high part alone, so a comparison that looked at the low 64 bits
// only would fail to compile here. Both operators must also stay usable in constant expressions.
static_assert(BinaryTimecodeValue{1, 2} == BinaryTimecodeValue{1, 2} &&
              BinaryTimecodeValue{1, 2} != BinaryTimecodeValue{1, 3});

// An unknown name is recorded as a failure, but the test runs on, since ADD_FAILURE does not
// return. The caller then gets a static empty format, so the reference stays valid after the call.
const TimecodeFormat& Format(const char* inName) {
    const TimecodeFormat* format = FindTimecodeFormat(inName);
    if (format == nullptr) ADD_FAILURE() << "no timecode format " << inName;
    static const TimecodeFormat sNone{};
    return format != nullptr ? *format : sNone;
}

// Returns the found row itself and not a copy, which lets tests compare addresses. For an unknown
// name the failure is recorded and the caller gets a row without entry points, which refuses every
// operation asked of it.
const BinaryTimecodeLayout& Layout(const char* inName) {
    const BinaryTimecodeLayout* layout = FindBinaryTimecodeLayout(inName);
    if (layout == nullptr) ADD_FAILURE() << "no binary layout " << inName;
    static const BinaryTimecodeLayout sNone{};
    return layout != nullptr ? *layout : sNone;
}

std::string Describe(const BinaryTimecodeLabel& inLabel) {
    char text[96];
    // The user bits print as eight hexadecimal digits, so 0x9ABCDEF1 shows as 9abcdef1. snprintf
    // stays within the buffer and ends the text with a null whatever the fields hold.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u df%d cf%d field%d bgf%u user %08x", inLabel.mHours,
                  inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, inLabel.mDropFrame, inLabel.mColorFrame,
                  inLabel.mField, inLabel.mBinaryGroupFlags, inLabel.mUserBits);
    return text;
}

// ---------------------------------------------------------------------------------------
// The layouts' own functions, which the rows must agree with
// ---------------------------------------------------------------------------------------

BinaryTimecodeValueResult DirectPack(std::string_view inLayout, const BinaryTimecodeLabel& inLabel,
                                     const TimecodeFormat& inFormat) {
    // On an error the bits are cleared, because the rows' refused results are expected to carry a
    // zero value and the tests compare values as well as errors. The high part is 0, as these
    // layouts fit in 64 bits.
    const auto word = [](std::uint64_t inBits, Error inError) -> BinaryTimecodeValueResult {
        return {inError == Error::kNone ? inBits : 0, 0, inError};
    };
    // The function is picked by the layout's name and not through the row's entry points. A row
    // wired to the wrong function therefore disagrees with this one instead of being compared with
    // itself.
    if (inLayout == "s12m") {
        const BinaryTimecodeWordResult r = PackS12MWord(inLabel, inFormat);
        return word(r.mWord, r.mError);
    }
    if (inLayout == "st12") {
        const BinaryTimecodeBitsResult r = PackSt12Bits(inLabel, inFormat);
        return word(r.mBits, r.mError);
    }
    if (inLayout == "ltc") {
        const LtcFrameResult r = PackLtcFrame(inLabel, inFormat);
        std::uint64_t low = 0;
        // Byte i lands in bits 8i to 8i+7, so byte 7 fills bits 56 to 63. The byte is widened
        // before the shift, since shifting a 32-bit integer by 32 or more is undefined.
        for (int i = 0; i < 8; ++i) low |= std::uint64_t{r.mFrame.mBytes[i]} << (8 * i);
        // The shift binds tighter than the or: byte 8 is the low half and byte 9 the high half.
        // Bytes FC and BF give 0xBFFC, the sync word that the tests below put in mHigh.
        return {low, static_cast<std::uint16_t>(r.mFrame.mBytes[8] | r.mFrame.mBytes[9] << 8), r.mError};
    }
    if (inLayout == "dpx") {
        // The row's value is the time word alone: user bits belong to the header's user word.
        if (inLabel.mUserBits != 0) return {0, 0, Error::kNotHeld};
        // The packing of the time word depends on the format. DirectUnpack has to choose it by the
        // same call, or a value would be read back under other bit positions.
        const BinaryTimecodeWordResult r = PackTimeWord(inLabel, inFormat, TimeWordPackingForFormat(inFormat));
        return word(r.mWord, r.mError);
    }
    if (inLayout == "gop") {
        const BinaryTimecodeWordResult r = PackGopTimeCode(inLabel, inFormat);
        return word(r.mWord, r.mError);
    }
    // A row added to the table without a branch here fails the tests that reach it, rather than
    // passing with nothing to compare against. DirectUnpack ends the same way.
    ADD_FAILURE() << "no layout function for " << inLayout;
    return {0, 0, Error::kNotHeld};
}

BinaryTimecodeLabelResult DirectUnpack(std::string_view inLayout, BinaryTimecodeValue inValue,
                                       const TimecodeFormat& inFormat) {
    // This cast drops everything above bit 31, so a stray high bit would go unnoticed here. The
    // comparing test masks its values to the row's width first, and tries bits beyond that width
    // on the row alone.
    const auto word = static_cast<std::uint32_t>(inValue.mLow);
    if (inLayout == "s12m") return UnpackS12MWord(word, inFormat);
    if (inLayout == "st12") return UnpackSt12Bits(inValue.mLow, inFormat);
    if (inLayout == "ltc") {
        LtcFrame frame{};
        // Undoes the byte order of DirectPack: bits 8i to 8i+7 return to byte i, then the halves
        // of mHigh go to bytes 8 and 9. The two loops must change together.
        for (int i = 0; i < 8; ++i) frame.mBytes[i] = static_cast<std::uint8_t>(inValue.mLow >> (8 * i));
        frame.mBytes[8] = static_cast<std::uint8_t>(inValue.mHigh);
        frame.mBytes[9] = static_cast<std::uint8_t>(inValue.mHigh >> 8);
        return UnpackLtcFrame(frame, inFormat);
    }
    if (inLayout == "dpx") return UnpackTimeWord(word, 0, inFormat, TimeWordPackingForFormat(inFormat));
    if (inLayout == "gop") return UnpackGopTimeCode(word, inFormat);
    ADD_FAILURE() << "no layout function for " << inLayout;
    return {{}, Error::kNotHeld};
}

// The formats the tests run over: the table's rows, linear copies, and rates outside the
// table (label counts the table has not, a drop-frame rate it has not, drop-frame counting
// without multipliers built by hand).
struct Named {
    std::string name;
    TimecodeFormat format;
};
// GoogleTest finds this overload through the type's namespace and prints the format's name for a
// parameter, instead of the raw bytes of the struct.
void PrintTo(const Named& inNamed, std::ostream* outStream) { *outStream << inNamed.name; }

// Builds a fresh list on every call, with formats copied by value, so callers may change or filter
// it. The names appear in failure messages, and DayFormats picks some entries by them.
std::vector<Named> AllFormats() {
    std::vector<Named> formats;
    for (const TimecodeFormat& row : TimecodeFormats()) formats.push_back({std::string(row.mName), row});
    // A linear format has no wrap at midnight: frames before 0 or past the day are refused, while
    // the other formats bring them back into the day.
    formats.push_back({"25 linear", Format("25").WithDays(TimecodeDays::kLinear)});
    struct Rate {
        const char* name;
        std::int64_t frames;
        bool ntsc, dropFrame;
    };
    // 80 and 81 stand on either side of the 80 labels a second that s12m can hold, so an error of
    // one in that limit shows.
    for (const Rate rate :
         {Rate{"7", 7, false, false}, Rate{"35.964", 36, true, false}, Rate{"75", 75, false, false},
          Rate{"80", 80, false, false}, Rate{"81", 81, false, false}, Rate{"89.91df", 90, true, true}}) {
        // FrameRate::Create takes the ticks of one frame. An NTSC rate lengthens the frame by
        // 1001/1000: 36 labels give 36000/1001 = 35.964 frames a second, and 90 give 89.91.
        // Dividing by 1000 before multiplying keeps the intermediate product small.
        const FrameRate frameRate = rate.ntsc ? FrameRate::Create(kTicksPerSecond / 1000 * 1001 / rate.frames)
                                              : FrameRate::Create(kTicksPerSecond / rate.frames);
        const TimecodeFormatResult format = TimecodeFormatForRate(frameRate, rate.dropFrame);
        // A rate that is refused is reported and left out, so the remaining formats are still
        // tested.
        EXPECT_TRUE(format) << rate.name;
        if (format) formats.push_back({rate.name, format.mFormat});
    }
    // Format hands out a reference to the table's row, so a copy is taken before the dropped count
    // is changed. The standard count at 29.97 is two labels a minute, which makes one a count no
    // table row exercises.
    TimecodeFormat oneDropped = Format("29.97df");
    oneDropped.mDroppedLabels = 1;
    formats.push_back({"29.97 dropping one", oneDropped});
    TimecodeFormat fiftyDropFrame = Format("50");
    fiftyDropFrame.mDroppedLabels = 3;
    formats.push_back({"50 dropping three", fiftyDropFrame});
    return formats;
}

// ---------------------------------------------------------------------------------------
// The rows
// ---------------------------------------------------------------------------------------

TEST(BinaryTimecodeLayouts, RowsAreTheToolsFormsFoundByAnyOfTheirNames) {
    struct Expected {
        const char* name;
        unsigned bits, digits;
    };
    // The digits are the bits rounded up to whole hexadecimal digits: 80 bits need 20, while 25
    // bits need 7, since six digits hold only 24. The order counts too, as rows are matched by
    // position.
    const Expected expected[] = {{"s12m", 32, 8}, {"st12", 64, 16}, {"ltc", 80, 20}, {"dpx", 32, 8}, {"gop", 25, 7}};
    // This has to be an ASSERT: the loop below indexes expected once per row, and a longer table
    // would read past its end.
    ASSERT_EQ(BinaryTimecodeLayouts().size(), std::size(expected));
    std::size_t i = 0;
    for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
        const Expected& e = expected[i++];
        EXPECT_EQ(row.mName, e.name);
        EXPECT_EQ(row.mBits, e.bits) << e.name;
        EXPECT_EQ(row.mHexDigits, e.digits) << e.name;
        EXPECT_FALSE(row.mTitle.empty()) << e.name;
        // A day of hours, and not one more.
        BinaryTimecodeLabel label;
        label.mHours = row.mMaxHours;
        EXPECT_TRUE(row.Write(label, Format("25"))) << e.name;
        label.mHours = static_cast<std::uint8_t>(row.mMaxHours + 1);
        EXPECT_EQ(row.Write(label, Format("25")).mError, Error::kFieldOutOfRange) << e.name;
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(FindBinaryTimecodeLayout(row.mName), &row);
        // Every name, in any case, finds its row.
        std::string names = std::string(row.mName) + " " + std::string(row.mOtherNames);
        for (std::size_t begin = 0; begin < names.size();) {
            // Cuts the list at spaces. For "dpx openexr" the first pass takes characters 0 to 2
            // and sets begin to 4. The second finds no space, takes the rest up to size 11 and
            // sets begin to 12, which ends the loop.
            std::size_t end = names.find(' ', begin);
            if (end == std::string::npos) end = names.size();
            std::string name = names.substr(begin, end - begin);
            begin = end + 1;
            // Two spaces in a row would give an empty piece, and the empty name must find no row,
            // as the list of unknown names below checks.
            if (name.empty()) continue;
            EXPECT_EQ(FindBinaryTimecodeLayout(name), &row) << name;
            // Upper case is made by ASCII arithmetic, so the result does not depend on the locale.
            for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            EXPECT_EQ(FindBinaryTimecodeLayout(name), &row) << name;
        }
    }
    EXPECT_EQ(FindBinaryTimecodeLayout("OpenEXR"), &Layout("dpx"));
    EXPECT_EQ(FindBinaryTimecodeLayout("Mpeg2"), &Layout("gop"));
    // A name must match as a whole: no shorter or longer spelling, no surrounding space and no
    // format suffix. "exr openexr" guards against a search that accepts any piece of the
    // space-separated list of names.
    for (const char* unknown : {"", " ", "s12m:", "s12m:29.97df", "s12", "s12mm", "exr openexr", " gop", "ltc "})
        EXPECT_EQ(FindBinaryTimecodeLayout(unknown), nullptr) << "'" << unknown << "'";
}

// ---------------------------------------------------------------------------------------
// Fit: a row holds a format exactly when the layout's own function packs every label
// ---------------------------------------------------------------------------------------

// The labels of the first two minutes (every frame of a second, the dropped labels' minute
// included) and the last label of the day.
std::vector<BinaryTimecodeLabel> SampleLabels(const TimecodeFormat& inFormat) {
    std::vector<BinaryTimecodeLabel> labels;
    const std::int64_t day = inFormat.LabelsPerDay();
    // Counts two minutes at the nominal rate: 3000 frames at 25 and 3600 at 29.97df. Minute one of
    // 29.97df has only 1798 frames, so there the last of these samples is 00:02:00;03, just past
    // the two minutes.
    const std::int64_t minutes = 2 * 60 * static_cast<std::int64_t>(inFormat.mLabelsPerSecond);
    for (std::int64_t frame = 0; frame < minutes && frame < day; ++frame)
        labels.push_back(BinaryTimecodeLabelAtFrame(frame, inFormat).mLabel);
    // The day's last label brings the largest hours, minutes and seconds, which the first two
    // minutes do not reach. The format must label frames, since day - 1 has to be a frame of the
    // day; callers check that first.
    labels.push_back(BinaryTimecodeLabelAtFrame(day - 1, inFormat).mLabel);
    return labels;
}

TEST(BinaryTimecodeLayouts, AFormatFitsWhenTheLayoutsFunctionPacksEveryLabel) {
    for (const Named& named : AllFormats()) {
        const TimecodeFormat& format = named.format;
        const bool labelsFrames = static_cast<bool>(BinaryTimecodeLabelAtFrame(0, format));
        // Formats such as ms or samples have no frame labels, so no sample can be made for them
        // and the list stays empty.
        const std::vector<BinaryTimecodeLabel> labels =
            labelsFrames ? SampleLabels(format) : std::vector<BinaryTimecodeLabel>{};
        for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
            const BinaryTimecodeFit fit = row.Fit(format);
            const std::string where = std::string(row.mName) + " at " + named.name;
            EXPECT_EQ(fit.mMisfit == Misfit::kNoFrameTimecode, !labelsFrames) << where;
            // The mask keeps the parts that the fit claims and the row lacks. A fit may narrow the
            // row's parts for a format, but must not add to them.
            EXPECT_EQ(fit.mParts & ~row.mParts, 0) << where << ": holds more than the row says";
            // Without samples everyLabelPacks would stay true and contradict the misfit, so the
            // packing checks are skipped.
            if (!labelsFrames) continue;
            // The limit itself still fits: 80 labels a second are held where the maximum is 80,
            // and 81 are not. The equality also requires that no other rate gets this reason.
            EXPECT_EQ(fit.mMisfit == Misfit::kTooManyLabels, format.mLabelsPerSecond > row.mMaxLabelsPerSecond)
                << where;
            bool everyLabelPacks = true;
            for (const BinaryTimecodeLabel& label : labels) {
                const BinaryTimecodeValueResult packed = DirectPack(row.mName, label, format);
                // LTC carries the first frame of each pair: the second is no label it lacks room for.
                const bool second = row.mFramePairs == BinaryTimecodeFramePairs::kFirstOnly &&
                                    format.mLabelsPerSecond > 30 && (label.mFrames & 1) != 0;
                // Above 30 labels a second an odd frame number is the second of its pair. At 50,
                // frames 0 and 1 form a pair and only 0 is written. The refusal of 1 is expected,
                // so it must not count against the fit.
                if (second) {
                    EXPECT_EQ(packed.mError, Error::kNotHeld) << where << ", " << Describe(label);
                } else if (!packed) {
                    everyLabelPacks = false;
                }
            }
            // Low frame numbers pack even at a rate that is too high. The samples include every
            // frame number of a second, so at 100 labels a second some of them reach the numbers
            // s12m has no room for and turn the flag false.
            EXPECT_EQ(static_cast<bool>(fit), everyLabelPacks) << where;
            // The explanatory text doubles as a yes or no: it is empty exactly when the format
            // fits.
            EXPECT_EQ(BinaryTimecodeFitText(row, format).empty(), static_cast<bool>(fit)) << where;
        }
    }
}

// What a fitting row holds at a format is what comes back from writing and reading it: a
// part it holds round-trips on every sample label, a part it does not is refused.
TEST(BinaryTimecodeLayouts, PartsHeldAreThoseThatRoundTrip) {
    struct Part {
        BinaryTimecodeParts bit;
        void (*set)(BinaryTimecodeLabel&);
    };
    // The set values are chosen to show losses. 5 is binary 101, with a clear bit between two set
    // ones, and the eight digits of the user bits all differ, so a digit lost or moved changes the
    // value.
    const Part parts[] = {
        {kBinaryTimecodePart_ColorFrame, [](BinaryTimecodeLabel& ioLabel) { ioLabel.mColorFrame = true; }},
        {kBinaryTimecodePart_Field, [](BinaryTimecodeLabel& ioLabel) { ioLabel.mField = true; }},
        {kBinaryTimecodePart_BinaryGroupFlags, [](BinaryTimecodeLabel& ioLabel) { ioLabel.mBinaryGroupFlags = 5; }},
        {kBinaryTimecodePart_UserBits, [](BinaryTimecodeLabel& ioLabel) { ioLabel.mUserBits = 0x9ABCDEF1u; }},
    };
    for (const Named& named : AllFormats()) {
        for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
            const BinaryTimecodeFit fit = row.Fit(named.format);
            if (!fit) continue;
            const std::string where = std::string(row.mName) + " at " + named.name;
            // Reads as an implication: if the format is drop-frame, the fit must hold the
            // drop-frame flag. For other formats the flag is left open.
            EXPECT_EQ((fit.mParts & kBinaryTimecodePart_DropFrame) != 0 || !named.format.IsDropFrame(), true) << where;
            for (const Part& part : parts) {
                const bool held = (fit.mParts & part.bit) != 0;
                bool allBack = true;
                // The label is a copy, because the part is set on it below; the next part starts
                // again from fresh samples.
                for (BinaryTimecodeLabel label : SampleLabels(named.format)) {
                    if (!row.Write(label, named.format)) continue;  // LTC's second frames of pairs
                    part.set(label);
                    const BinaryTimecodeValueResult written = row.Write(label, named.format);
                    // A part the row has no place for is refused, but LTC's polarity bit, which
                    // writing computes.
                    if (!held && !(row.mName == "ltc" && part.bit == kBinaryTimecodePart_Field)) {
                        EXPECT_EQ(written.mError, Error::kNotHeld) << where << ", " << Describe(label);
                    }
                    // A refused write counts as the part not coming back, which is the expected
                    // outcome when the row does not hold it.
                    if (!written) {
                        allBack = false;
                        continue;
                    }
                    BinaryTimecodeLabel back = row.Read(written.Value(), named.format).mLabel;
                    // LTC reads its polarity bit back as mField: a part of its own.
                    if (row.mName == "ltc" && part.bit != kBinaryTimecodePart_Field) back.mField = label.mField;
                    if (back != label) allBack = false;
                }
                // Works in both directions: a held part must return on every sample, and one not
                // held must fail on at least one. LTC's field is the subtle case: samples whose
                // computed polarity happens to be set do match, and one that differs is enough.
                EXPECT_EQ(allBack, held) << where << ", part " << int{part.bit};
            }
        }
    }
}

struct FitCase {
    const char* layout;
    const char* format;
    Misfit misfit;
    const char* says;  // a piece of BinaryTimecodeFitText's clause
};

TEST(BinaryTimecodeLayouts, AFormatALayoutCannotHoldIsRefusedUpFrontWithItsReason) {
    TimecodeFormat fiftyDropFrame = Format("50");
    fiftyDropFrame.mDroppedLabels = 3;
    // The label counts decide these cases: 95.904 counts 96 labels, over the 64 of gop, while 60
    // stays under it. The last three rows are formats that fit, so the test also notices a layout
    // that refuses too much.
    const FitCase cases[] = {
        {"s12m", "119.88df", Misfit::kTooManyLabels, "at most 80 labels a second"},
        {"s12m", "100", Misfit::kTooManyLabels, "100 has 100"},
        {"st12", "96", Misfit::kTooManyLabels, "in frame pairs"},
        {"ltc", "120", Misfit::kTooManyLabels, "the first frame of each pair"},
        {"dpx", "119.88df", Misfit::kTooManyLabels, "119.88df has 120"},
        {"gop", "95.904", Misfit::kTooManyLabels, "at most 64 labels a second"},
        {"gop", "frames", Misfit::kNoFrameTimecode, "frames has none"},
        {"s12m", "ms", Misfit::kNoFrameTimecode, "labels of frames"},
        {"st12", "samples", Misfit::kNoFrameTimecode, "samples has none"},
        {"s12m", "59.94df", Misfit::kNone, ""},
        {"gop", "60", Misfit::kNone, ""},
        {"ltc", "50", Misfit::kNone, ""},
    };
    for (const FitCase& c : cases) {
        const BinaryTimecodeLayout& row = Layout(c.layout);
        const TimecodeFormat& format = Format(c.format);
        const std::string where = std::string(c.layout) + ":" + c.format;
        EXPECT_EQ(row.Fit(format).mMisfit, c.misfit) << where;
        const std::string text = BinaryTimecodeFitText(row, format);
        // For the formats that fit, the expected piece is empty, and an empty string is found in
        // any text. That their clause is empty is checked by the test of fitting above.
        EXPECT_NE(text.find(c.says), std::string::npos) << where << ": " << text;
        if (c.misfit == Misfit::kNone) continue;
        EXPECT_NE(text.find(row.mTitle), std::string::npos) << where << ": " << text;
        // Refused whatever the value, label or frame: the label of frame 0 fits any layout alone.
        const Error refusal = c.misfit == Misfit::kNoFrameTimecode ? Error::kNoFrameTimecode : Error::kFormatNotHeld;
        const BinaryTimecodeLabel zero{};
        const BinaryTimecodeValueResult value = row.WriteFrame(0, format);
        EXPECT_EQ(value.mError, refusal) << where;
        EXPECT_EQ(value.Value(), BinaryTimecodeValue{}) << where;
        EXPECT_EQ(row.WriteTime(kTime_Zero, format).mError, refusal) << where;
        EXPECT_EQ(row.Write(zero, format).mError, refusal) << where;
        // The value is packed at 25, where label zero is held, so it is well formed and only the
        // format can be the cause of the refusal.
        EXPECT_EQ(row.Read(DirectPack(c.layout, zero, Format("25")).Value(), format).mError, refusal) << where;
        EXPECT_EQ(row.ReadFrame(DirectPack(c.layout, zero, Format("25")).Value(), format).mError, refusal) << where;
        // The text has the right length and valid digits, so the error must be about the format
        // and not kNotHexadecimal.
        EXPECT_EQ(row.ReadText(std::string(row.mHexDigits, '0'), format).mError, refusal) << where;
    }
    // A drop-frame format at a rate whose packing has no drop-frame bit (TV50).
    EXPECT_EQ(Layout("dpx").Fit(fiftyDropFrame).mMisfit, Misfit::kNoDropFrameFlag);
    // The same format fits s12m, which shows that the limit lies in the dpx packing for this rate
    // and not in the format.
    EXPECT_EQ(Layout("s12m").Fit(fiftyDropFrame).mMisfit, Misfit::kNone);
    const std::string text = BinaryTimecodeFitText(Layout("dpx"), fiftyDropFrame);
    EXPECT_NE(text.find("no drop-frame flag at 50 labels a second"), std::string::npos) << text;
    EXPECT_EQ(Layout("dpx").WriteFrame(0, fiftyDropFrame).mError, Error::kFormatNotHeld);
}

TEST(BinaryTimecodeLayouts, ARowWithoutEntryPointsRefusesEverything) {
    // A default row has no functions to call, so its methods must notice that and return an error
    // instead of calling through null. The format passed in is an ordinary one, leaving the row as
    // the sole cause.
    const BinaryTimecodeLayout empty{};
    const TimecodeFormat& pal = Format("25");
    EXPECT_EQ(empty.Fit(pal).mMisfit, Misfit::kNoEntryPoints);
    EXPECT_EQ(empty.Read({}, pal).mError, Error::kFormatNotHeld);
    EXPECT_EQ(empty.ReadFrame({}, pal).mError, Error::kFormatNotHeld);
    EXPECT_EQ(empty.Write(BinaryTimecodeLabel{}, pal).mError, Error::kFormatNotHeld);
    EXPECT_EQ(empty.WriteFrame(0, pal).mError, Error::kFormatNotHeld);
    EXPECT_EQ(empty.WriteTime(kTime_Zero, pal).mError, Error::kFormatNotHeld);
    EXPECT_EQ(empty.ReadText("", pal).mError, Error::kFormatNotHeld);
    EXPECT_FALSE(BinaryTimecodeFitText(empty, pal).empty());
}

// ---------------------------------------------------------------------------------------
// The entry points against the layouts' functions
// ---------------------------------------------------------------------------------------

TEST(BinaryTimecodeLayouts, ReadAndWriteAreTheLayoutsFunctions) {
    // The seed is a constant, so a failing value turns up again on the next run.
    test::SplitMix random(0x1A7047);
    for (const Named& named : AllFormats()) {
        const TimecodeFormat& format = named.format;
        for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
            if (!row.Fit(format)) continue;
            const std::string where = std::string(row.mName) + " at " + named.name;
            // Shifting a 64-bit one by 64 is undefined, so rows of 64 bits or more take all ones
            // directly. For the 25 bits of gop the mask is 0x1FFFFFF.
            const std::uint64_t bitsMask = row.mBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << row.mBits) - 1;
            int accepted = 0;
            for (int i = 0; i < 20000; ++i) {
                // Values: mostly digits below 8 so that many are labels; LTC mostly with its sync word.
                BinaryTimecodeValue value{random.Next() & (random.Next() | 0x7777777777777777ULL) & bitsMask, 0};
                // Seven values in eight carry the sync word 0xBFFC. The eighth has random high
                // bits, so refusal is compared as well.
                if (row.mBits > 64) value.mHigh = i % 8 != 0 ? 0xBFFC : static_cast<std::uint16_t>(random.Next());
                // 0x1000 is bit 12, the marker bit of gop. It is forced on in seven values of
                // eight so that enough are accepted, and left to chance in the eighth.
                if (row.mName == "gop" && i % 8 != 0) value.mLow |= 0x1000;
                const BinaryTimecodeLabelResult read = row.Read(value, format);
                const BinaryTimecodeLabelResult direct = DirectUnpack(row.mName, value, format);
                // Refused values are compared too: the row must report the same error and the same
                // label as the layout's function, not merely refuse.
                ASSERT_EQ(read.mError, direct.mError) << where << std::hex << ": " << value.mLow;
                ASSERT_EQ(read.mLabel, direct.mLabel) << where;
                // The frame of a value is the frame of its label, and its errors those of reading it.
                const BinaryTimecodeFrameResult frame = row.ReadFrame(value, format);
                const BinaryTimecodeFrameResult labelled =
                    read ? BinaryTimecodeLabelFrame(read.mLabel, format) : BinaryTimecodeFrameResult{0, read.mError};
                ASSERT_EQ(frame.mError, labelled.mError) << where << std::hex << ": " << value.mLow;
                ASSERT_EQ(frame.mFrame, labelled.mFrame) << where << std::hex << ": " << value.mLow;
                if (!read) continue;
                ++accepted;
                // What a row reads it writes back bit for bit (LTC with its polarity bit computed).
                const BinaryTimecodeValueResult written = row.Write(read.mLabel, format);
                const BinaryTimecodeValueResult packed = DirectPack(row.mName, read.mLabel, format);
                ASSERT_EQ(written.mError, packed.mError) << where;
                ASSERT_EQ(written.Value(), packed.Value()) << where;
                // A random LTC value may carry the other polarity, which writing replaces. For the
                // other rows exact equality shows that a label has one value and that no input bit
                // is silently ignored.
                if (row.mName != "ltc") {
                    ASSERT_EQ(written.Value(), value) << where;
                }
            }
            // Guards against an empty proof: if almost all the random values were refused, the
            // round trips above would hardly run and the test would still pass.
            EXPECT_GT(accepted, 100) << where;
            // Bits at or above the row's are refused, whatever the rest.
            const BinaryTimecodeValue zeroLabel =
                DirectPack(row.mName, BinaryTimecodeLabelAtFrame(0, format).mLabel, format).Value();
            if (row.mBits < 64) {
                // Sets the first bit past the row on an otherwise good value: bit 25 for gop, bit
                // 32 for s12m and dpx. With the rest valid, the reserved bit is the only thing
                // left to refuse.
                const BinaryTimecodeValue beyond{zeroLabel.mLow | std::uint64_t{1} << row.mBits, 0};
                EXPECT_EQ(row.Read(beyond, format).mError, Error::kReservedBit) << where;
                EXPECT_EQ(row.ReadFrame(beyond, format).mError, Error::kReservedBit) << where;
            }
            // Rows of up to 64 bits must leave mHigh zero. LTC is left out because its 80 bits
            // fill the low part and all 16 high bits.
            if (row.mBits <= 64) {
                EXPECT_EQ(row.Read({zeroLabel.mLow, 1}, format).mError, Error::kReservedBit) << where;
                EXPECT_EQ(row.ReadFrame({zeroLabel.mLow, 1}, format).mError, Error::kReservedBit) << where;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// A frame's value straight from the split
// ---------------------------------------------------------------------------------------

std::vector<Named> DayFormats() {
    std::vector<Named> formats;
    // The rates of the benchmark's targets, FILM24 packing, frame pairs in a 25-frame
    // system, pairs at a rate outside the table, the split in 64-bit division and a linear
    // format.
    for (const char* name : {"25", "29.97df", "59.94df", "23.976", "50"}) formats.push_back({name, Format(name)});
    // The names must match those in AllFormats exactly. An entry renamed there would drop out of
    // this list without a failure.
    for (const Named& named : AllFormats())
        if (named.name == "35.964" || named.name == "29.97 dropping one" || named.name == "25 linear")
            formats.push_back(named);
    return formats;
}

class ValueOfEveryFrame : public testing::TestWithParam<Named> {};

// Every frame of a day has the value of its label, in every row that fits the format, and
// reads back as that label (LTC's polarity apart) and that frame; frames beyond the day
// wrap into it, or in a linear format are refused.
TEST_P(ValueOfEveryFrame, IsTheValueOfItsLabel) {
    const TimecodeFormat& format = GetParam().format;
    const std::int64_t day = format.LabelsPerDay();
    for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
        if (!row.Fit(format)) continue;
        int failures = 0;
        // Stops after five failures in a row of the table, since a day at 25 has 2,160,000 frames
        // and a broken layout would otherwise report them by the million.
        for (std::int64_t frame = 0; frame < day && failures < 5; ++frame) {
            const BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtFrame(frame, format);
            const BinaryTimecodeValueResult direct = row.WriteFrame(frame, format);
            const BinaryTimecodeValueResult through = row.Write(label.mLabel, format);
            // A refusal is fine if both ways agree on it. The second frame of an LTC pair, for
            // instance, must give the same error directly and through its label.
            bool ok = label && direct.mError == through.mError && direct.Value() == through.Value();
            if (ok && direct) {
                BinaryTimecodeLabel back = row.Read(direct.Value(), format).mLabel;
                // The label made from a frame does not carry the polarity that writing computes,
                // so the bit is cleared before the comparison.
                if (row.mName == "ltc") back.mField = false;
                const BinaryTimecodeFrameResult frameBack = row.ReadFrame(direct.Value(), format);
                // Getting the same frame number back also proves that no two frames of the day
                // share a value.
                ok = back == label.mLabel && frameBack && frameBack.mFrame == frame;
            }
            if (!ok) {
                ++failures;
                ADD_FAILURE() << row.mName << " frame " << frame << " (" << Describe(label.mLabel) << "): " << std::hex
                              << direct.mLow << " " << BinaryTimecodeErrorText(direct.mError) << ", through its label "
                              << through.mLow << " " << BinaryTimecodeErrorText(through.mError);
            }
        }
        const bool linear = format.mDays == TimecodeDays::kLinear;
        for (const std::int64_t frame :
             {day, day + 12345, 5 * day - 1, std::int64_t{-1}, -day - 7, INT64_MAX, INT64_MIN}) {
            const BinaryTimecodeValueResult value = row.WriteFrame(frame, format);
            if (linear) {
                EXPECT_EQ(value.mError, Error::kFieldOutOfRange) << row.mName << " frame " << frame;
                continue;
            }
            // The remainder takes the sign of the frame, so one day is added and the remainder
            // taken again: -1 becomes day - 1, and -day - 7 becomes day - 7. Both steps stay in
            // range even for INT64_MIN.
            const std::int64_t inDay = (frame % day + day) % day;
            // Errors are compared as well, because a wrapped frame may be one that the row
            // refuses, such as the second of an LTC pair.
            EXPECT_EQ(value.mError, row.WriteFrame(inDay, format).mError) << row.mName << " frame " << frame;
            EXPECT_EQ(value.Value(), row.WriteFrame(inDay, format).Value()) << row.mName << " frame " << frame;
        }
        // A time gives the frame it falls in.
        const FrameRate rate = format.GetFrameRate();
        for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1799}, day / 3, day - 1}) {
            // Aims at the middle of the frame. The integer half rounds down, so the time stays
            // inside the frame, and a conversion that rounded up would give the next one.
            const TickTime inside = TickTime(frame, rate) + TickTime::TicksToTime(rate.GetTicksPerFrame() / 2);
            EXPECT_EQ(row.WriteTime(inside, format).Value(), row.WriteFrame(frame, format).Value()) << row.mName;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ValueOfEveryFrame, testing::ValuesIn(DayFormats()),
                         [](const testing::TestParamInfo<Named>& inInfo) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique. "29.97 dropping one" becomes
                             // fps_29_97_dropping_one.
                             for (const char c : inInfo.param.name) name.push_back(c == '.' || c == ' ' ? '_' : c);
                             return "fps_" + name;
                         });

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

TEST(BinaryTimecodeLayouts, ValuesReadAndWriteAsHexadecimalText) {
    test::SplitMix random(0x7E47);
    for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
        for (int i = 0; i < 2000; ++i) {
            const std::uint64_t bits = random.Next();
            const BinaryTimecodeValue value{row.mBits >= 64 ? bits : bits & ((std::uint64_t{1} << row.mBits) - 1),
                                            row.mBits > 64 ? static_cast<std::uint16_t>(random.Next())
                                                           : std::uint16_t{0}};
            // One byte more than the writer is told about, so even a text that fills the whole
            // capacity has a mark behind it to check.
            char text[kBinaryTimecodeTextCapacity + 1];
            std::memset(text, '#', sizeof text);
            const std::size_t size = WriteBinaryTimecodeText(value, row, text, kBinaryTimecodeTextCapacity);
            ASSERT_EQ(size, row.mHexDigits) << row.mName;
            // The mark right after the digits must survive, so the writer adds no terminating
            // null. Its text has to be used together with the returned size.
            EXPECT_EQ(text[size], '#') << row.mName << ": wrote past the digits";
            std::string written(text, size);
            EXPECT_EQ(written.find_first_not_of("0123456789abcdef"), std::string::npos) << written;
            const BinaryTimecodeValueResult back = ReadBinaryTimecodeText(written, row);
            ASSERT_TRUE(back) << row.mName << ": " << written;
            EXPECT_EQ(back.Value(), value) << row.mName << ": " << written;
            // Digits sort below 'a' in ASCII and pass unchanged, while a to f move to A to F.
            // Reading accepts both cases, although writing gives lower case.
            for (char& c : written) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
            EXPECT_EQ(ReadBinaryTimecodeText(written, row).Value(), value) << written;
        }
        // Too small a buffer gets nothing.
        char small[kBinaryTimecodeTextCapacity];
        std::memset(small, '#', sizeof small);
        EXPECT_EQ(WriteBinaryTimecodeText({~std::uint64_t{0}, 0xFFFF}, row, small, row.mHexDigits - 1u), 0u);
        // The buffer is one character short, and its first mark must still be there: the size is
        // checked before any digit is written, so no partial text is left behind.
        EXPECT_EQ(small[0], '#');
        // Anything but the row's count of hexadecimal digits.
        const std::string zeros(row.mHexDigits, '0');
        // The row's length with its first digit replaced, and one digit more or less.
        const auto firstIs = [&zeros](char inChar) {
            std::string text = zeros;
            text[0] = inChar;
            return text;
        };
        std::string longer = zeros;
        longer.push_back('0');
        // A space or a minus sign in front would pass a parser of the strtoull kind, so both are
        // tried. The null character sits inside a string that knows its length, so the reader must
        // refuse it rather than stop at it.
        for (const std::string& bad : {std::string(), longer, zeros.substr(1), firstIs('g'), firstIs(' '), firstIs('-'),
                                       firstIs('x'), firstIs('\0')}) {
            const BinaryTimecodeValueResult read = ReadBinaryTimecodeText(bad, row);
            EXPECT_EQ(read.mError, Error::kNotHexadecimal) << row.mName << ": '" << bad << "'";
            EXPECT_EQ(read.Value(), BinaryTimecodeValue{});
        }
    }
}

TEST(BinaryTimecodeLayouts, TextOfWorkedValues) {
    struct Case {
        const char* layout;
        const char* format;
        std::int64_t frame;
        const char* text;
    };
    // The text puts the highest bits first, so LTC's mHigh leads. In the dpx case the frame digits
    // 29 and bit 6, 0x40, add up to 69. In the last case frame 37 is 2 * 18 + 1: pair 18, with bit
    // 7, 0x80, for its second frame.
    const Case cases[] = {
        {"s12m", "29.97df", 107892, "40000001"},        // 01;00;00;00
        {"st12", "25", 25 * 3600, "0001000000000000"},  // 01:00:00:00: hour units in bits 48-51
        {"ltc", "30", 0, "bffc0000000008000000"},       // the sync word first; polarity bit 27 evens the zeros
        {"dpx", "29.97df", 2589407, "23595969"},        // 23;59;59;29, drop-frame bit 6
        {"gop", "25", 90000, "0081000"},                // 01:00:00:00, the marker bit
        {"s12m", "50", 37, "18000080"},                 // frames 18 and the field bit: the second of the pair
    };
    for (const Case& c : cases) {
        const BinaryTimecodeLayout& row = Layout(c.layout);
        const TimecodeFormat& format = Format(c.format);
        const BinaryTimecodeValueResult value = row.WriteFrame(c.frame, format);
        ASSERT_TRUE(value) << c.layout << " " << c.text;
        char text[kBinaryTimecodeTextCapacity];
        // The writer fills the buffer while the constructor's arguments are evaluated, before the
        // string copies from it. The returned size bounds the copy, as the text has no terminating
        // null.
        EXPECT_EQ(std::string(text, WriteBinaryTimecodeText(value.Value(), row, text, sizeof text)), c.text);
        const BinaryTimecodeLabelResult read = row.ReadText(c.text, format);
        ASSERT_TRUE(read) << c.text << ": " << BinaryTimecodeErrorText(read.mError);
        EXPECT_EQ(BinaryTimecodeLabelFrame(read.mLabel, format).mFrame, c.frame) << c.text;
    }
    // This is 01:01:00;00, with the minute in bits 8 to 15. Drop-frame counting skips labels 00
    // and 01 at the start of that minute, so the digits are valid but name no frame.
    EXPECT_EQ(Layout("s12m").ReadText("40000101", Format("29.97df")).mError, Error::kDroppedLabel);
    EXPECT_EQ(Layout("s12m").ReadText("4000010", Format("29.97df")).mError, Error::kNotHexadecimal);
    // Seven digits carry 28 bits, three more than gop uses, so text of the right length can still
    // set a bit beyond the row.
    EXPECT_EQ(Layout("gop").ReadText("2081000", Format("25")).mError, Error::kReservedBit);  // bit 25
}

TEST(BinaryTimecodeLayouts, EveryErrorHasATextOfItsOwn) {
    std::vector<std::string> texts;
    // The loop takes kNotHexadecimal as the last error. An enumerator added after it needs a new
    // bound here, or its text goes unchecked.
    for (unsigned e = 0; e <= static_cast<unsigned>(Error::kNotHexadecimal); ++e) {
        const std::string text = BinaryTimecodeErrorText(static_cast<Error>(e));
        EXPECT_NE(text, "an unknown error") << e;
        // Comparing with all the earlier texts covers every pair once, so two errors cannot share
        // a wording.
        for (const std::string& other : texts) EXPECT_NE(text, other) << e;
        texts.push_back(text);
    }
}

}  // namespace
}  // namespace vemtari
