// Display texts: one constant table per described type, read by a plain lookup.
//
// A row pairs a value with the key of its localised text; the key carries the default
// English text after "=" and is the identity of the text in a host's translation store,
// so keys keep their spelling exactly, misspellings ("Invald", "Planer") included. Each
// call asks the localizer in force again: nothing is cached, so a host may switch
// translations at any time.
//
// A value without a row gets the empty string after an assertion report. Each reporting
// function owns its report site (one expansion of ORLISK_ASSERT_MSG, one flag), so the
// report handler can silence one function while the others still report.
//
// Number texts. Rates and aspect ratios are written by their own narrow stream output
// (through boost::lexical_cast), so a value reads the same in a description as on a
// stream. Widths and heights are written with std::to_chars instead: boost::lexical_cast
// of an integer inserts the thousands separator of the global locale where that locale
// groups digits ("1,920"), and display text never depends on the global locale.
//
// Allocation: a description allocates its returned string and whatever the localizer
// and the marker replacement do; its parts are fixed texts or short stack buffers.

#include <vemtari/Descriptions.h>

#include <orlisk/Localizer.h>
#include <orlisk/NumberFormat.h>

#include <boost/lexical_cast.hpp>

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "../common/Checks.h"
#include "../common/TimecodeFormatTable.h"

namespace vemtari {
namespace {

// Tables -----------------------------------------------------------------------------

template <typename Value>
struct KeyRow {
    Value value;
    const char* key;
};

// The row of inValue in inTable, or nullptr. Rows are matched on the exact value.
template <typename Row, std::size_t N, typename Value>
constexpr const Row* FindRow(const std::array<Row, N>& inTable, Value inValue) noexcept {
    for (const Row& row : inTable)
        if (row.value == inValue) return &row;
    return nullptr;
}

// True when no two rows of inTable share a value.
template <typename Row, std::size_t N>
constexpr bool ValuesAreUnique(const std::array<Row, N>& inTable) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (inTable[i].value == inTable[j].value) return false;
    return true;
}

// The display modes are named by the keys of their rows in the timecode format table.
constexpr bool NamesEveryTimeDisplayMode() {
    constexpr std::string_view kGroup = "$$$/vemtari/TimeDisplay/";
    for (std::size_t i = 0; i < timecode::kDisplayModeRows; ++i)
        if (timecode::kTimecodeFormatTable[i].mDisplayKey.substr(0, kGroup.size()) != kGroup) return false;
    return true;
}
static_assert(NamesEveryTimeDisplayMode(), "every display mode has a key of the TimeDisplay group");

constexpr std::array kRenderQualityKeys{
    KeyRow<RenderQuality>{kRenderQuality_Draft, "$$$/vemtari/RenderQuality/Draft=Draft"},
    KeyRow<RenderQuality>{kRenderQuality_Low, "$$$/vemtari/RenderQuality/Low=Low"},
    KeyRow<RenderQuality>{kRenderQuality_Medium, "$$$/vemtari/RenderQuality/Medium=Medium"},
    KeyRow<RenderQuality>{kRenderQuality_High, "$$$/vemtari/RenderQuality/High=High"},
    KeyRow<RenderQuality>{kRenderQuality_Max, "$$$/vemtari/RenderQuality/Max=Max"},
};
static_assert(kRenderQualityKeys.size() == 5 && ValuesAreUnique(kRenderQualityKeys));

constexpr std::array kFieldTypeKeys{
    KeyRow<FieldType>{kFieldType_Invalid, "$$$/vemtari/FieldType/Invald=Field Presence Unknown"},
    KeyRow<FieldType>{kFieldType_NoFields, "$$$/vemtari/FieldType/NoFields=No Fields (Progressive Scan)"},
    KeyRow<FieldType>{kFieldType_UpperFirst, "$$$/vemtari/FieldType/UpperFirst=Upper Field First"},
    KeyRow<FieldType>{kFieldType_LowerFirst, "$$$/vemtari/FieldType/LowerFirst=Lower Field First"},
    KeyRow<FieldType>{kFieldType_UnknownDominance, "$$$/vemtari/FieldType/UnknownDominance=Fields (Unknown Dominance)"},
    KeyRow<FieldType>{kFieldType_Any, "$$$/vemtari/FieldType/Any=Any Field Order"},
};
static_assert(kFieldTypeKeys.size() == 6 && ValuesAreUnique(kFieldTypeKeys));

struct AudioChannelLabelRow {
    AudioChannelLabel value;
    const char* key;
    const char* mnemonicKey;
    const char* abbreviation;  // fixed ASCII, not localised
};

// clang-format off
constexpr std::array kAudioChannelLabels{
    AudioChannelLabelRow{kAudioChannelLabel_Discrete,
        "$$$/vemtari/AudioChannelLabel/Discrete=Mono",
        "$$$/vemtari/AudioChannelLabelMnemonic/Discrete=&Mono", "*"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontLeft,
        "$$$/vemtari/AudioChannelLabel/FrontLeft=Front Left",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeft=Front &Left", "L"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontRight,
        "$$$/vemtari/AudioChannelLabel/FrontRight=Front Right",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontRight=Front &Right", "R"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontCenter,
        "$$$/vemtari/AudioChannelLabel/FrontCenter=Front Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontCenter=Front &Center", "C"},
    AudioChannelLabelRow{kAudioChannelLabel_LowFrequency,
        "$$$/vemtari/AudioChannelLabel/LowFrequency=Low Frequency",
        "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequency=Low Fre&quency", "LFE"},
    AudioChannelLabelRow{kAudioChannelLabel_BackLeft,
        "$$$/vemtari/AudioChannelLabel/BackLeft=Left Surround",
        "$$$/vemtari/AudioChannelLabelMnemonic/BackLeft=L&eft Surround", "Ls"},
    AudioChannelLabelRow{kAudioChannelLabel_BackRight,
        "$$$/vemtari/AudioChannelLabel/BackRight=Right Surround",
        "$$$/vemtari/AudioChannelLabelMnemonic/BackRight=Ri&ght Surround", "Rs"},
    AudioChannelLabelRow{kAudioChannelLabel_BackCenter,
        "$$$/vemtari/AudioChannelLabel/BackCenter=Back Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/BackCenter=Back Ce&nter", "Cs"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontLeftOfCenter,
        "$$$/vemtari/AudioChannelLabel/FrontLeftOfCenter=Front Left of Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeftOfCenter=Front &Left of Center", "Lc"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontRightOfCenter,
        "$$$/vemtari/AudioChannelLabel/FrontRightOfCenter=Front Right of Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontRightOfCenter=Front &Right of Center", "Rc"},
    AudioChannelLabelRow{kAudioChannelLabel_SideLeft,
        "$$$/vemtari/AudioChannelLabel/SideLeft=Side Left",
        "$$$/vemtari/AudioChannelLabelMnemonic/SideLeft=S&ide Left", "Lss"},
    AudioChannelLabelRow{kAudioChannelLabel_SideRight,
        "$$$/vemtari/AudioChannelLabel/SideRight=Side Right",
        "$$$/vemtari/AudioChannelLabelMnemonic/SideRight=Si&de Right", "Rss"},
    AudioChannelLabelRow{kAudioChannelLabel_TopCenter,
        "$$$/vemtari/AudioChannelLabel/TopCenter=Top Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopCenter=Top &Center", "Oh"},
    AudioChannelLabelRow{kAudioChannelLabel_TopFrontLeft,
        "$$$/vemtari/AudioChannelLabel/TopFrontLeft=Top Front Left",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontLeft=Top Front &Left", "Lt"},
    AudioChannelLabelRow{kAudioChannelLabel_TopFrontRight,
        "$$$/vemtari/AudioChannelLabel/TopFrontRight=Top Front Right",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontRight=Top Front &Right", "Rt"},
    AudioChannelLabelRow{kAudioChannelLabel_TopFrontCenter,
        "$$$/vemtari/AudioChannelLabel/TopFrontCenter=Top Front Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontCenter=Top Front &Center", "Ct"},
    AudioChannelLabelRow{kAudioChannelLabel_TopBackLeft,
        "$$$/vemtari/AudioChannelLabel/TopBackLeft=Top Back Left",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopBackLeft=Top Back L&eft", "Lst"},
    AudioChannelLabelRow{kAudioChannelLabel_TopBackRight,
        "$$$/vemtari/AudioChannelLabel/TopBackRight=Top Back Right",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopBackRight=Top Back Ri&ght", "Rst"},
    AudioChannelLabelRow{kAudioChannelLabel_TopBackCenter,
        "$$$/vemtari/AudioChannelLabel/TopBackCenter=Top Back Center",
        "$$$/vemtari/AudioChannelLabelMnemonic/TopBackCenter=Top Back &Center", "Cst"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontLeftWide,
        "$$$/vemtari/AudioChannelLabel/FrontLeftWide=Front Left Wide",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeftWide=Front Left W&ide", "Lw"},
    AudioChannelLabelRow{kAudioChannelLabel_FrontRightWide,
        "$$$/vemtari/AudioChannelLabel/FrontRightWide=Front Right Wide",
        "$$$/vemtari/AudioChannelLabelMnemonic/FrontRightWide=Front Right Wi&de", "Rw"},
    AudioChannelLabelRow{kAudioChannelLabel_LeftSurroundDiffuse,
        "$$$/vemtari/AudioChannelLabel/LeftSurroundDiffuse=Left Surround Diffuse",
        "$$$/vemtari/AudioChannelLabelMnemonic/LeftSurroundDiffuse=Left Surround Di&ffuse", "Lsf"},
    AudioChannelLabelRow{kAudioChannelLabel_LeftSurroundDirect,
        "$$$/vemtari/AudioChannelLabel/LeftSurroundDirect=Left Surround Direct",
        "$$$/vemtari/AudioChannelLabelMnemonic/LeftSurroundDirect=Left Surround Direc&t", "Lsd"},
    AudioChannelLabelRow{kAudioChannelLabel_BackSurround,
        "$$$/vemtari/AudioChannelLabel/BackSurround=Back Surround",
        "$$$/vemtari/AudioChannelLabelMnemonic/BackSurround=Back Surro&und", "Cbs"},
    AudioChannelLabelRow{kAudioChannelLabel_RightSurroundDiffuse,
        "$$$/vemtari/AudioChannelLabel/RightSurroundDiffuse=Right Surround Diffuse",
        "$$$/vemtari/AudioChannelLabelMnemonic/RightSurroundDiffuse=Right Surround Diffu&se", "Rsf"},
    AudioChannelLabelRow{kAudioChannelLabel_RightSurroundDirect,
        "$$$/vemtari/AudioChannelLabel/RightSurroundDirect=Right Surround Direct",
        "$$$/vemtari/AudioChannelLabelMnemonic/RightSurroundDirect=Rig&ht Surround Direct", "Rsd"},
    AudioChannelLabelRow{kAudioChannelLabel_LowFrequencyLeft,
        "$$$/vemtari/AudioChannelLabel/LowFrequencyLeft=Low Frequency Left",
        "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequencyLeft=Lo&w Frequency Left", "LLF"},
    AudioChannelLabelRow{kAudioChannelLabel_LowFrequencyRight,
        "$$$/vemtari/AudioChannelLabel/LowFrequencyRight=Low Frequency Right",
        "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequencyRight=Low Frequenc&y Right", "RLF"},
    AudioChannelLabelRow{kAudioChannelLabel_LeftHeight,
        "$$$/vemtari/AudioChannelLabel/LeftHeight=Left Height",
        "$$$/vemtari/AudioChannelLabelMnemonic/LeftHeight=&Left Height", "Lh"},
    AudioChannelLabelRow{kAudioChannelLabel_RightHeight,
        "$$$/vemtari/AudioChannelLabel/RightHeight=Right Height",
        "$$$/vemtari/AudioChannelLabelMnemonic/RightHeight=&Right Height", "Rh"},
};
// clang-format on
static_assert(kAudioChannelLabels.size() == 30 && ValuesAreUnique(kAudioChannelLabels),
              "one row for the discrete label and for each of 100 to 128");

constexpr const char kFrameRateFormat_Audio[] = "$$$/vemtari/FrameRateFormat/Audio=@0Hz";
constexpr const char kFrameRateFormat_Video[] = "$$$/vemtari/FrameRateFormat/Video=@0fps";

struct AspectRatioFormat {
    const PixelAspectRatio* ratio;
    const char* key;
};

// Tested in this order with the tolerant ==; the first match names the ratio.
constexpr std::array kAspectRatioFormats{
    AspectRatioFormat{&kPixelAspectRatio_Square, "$$$/vemtari/PixelAspectRatioFormat/Square=Square Pixels (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_DVNTSC, "$$$/vemtari/PixelAspectRatioFormat/D1NTSC=D1/DV NTSC (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_DVNTSCWide,
                      "$$$/vemtari/PixelAspectRatioFormat/D1NTSCWideScreen=D1/DV NTSC Widescreen 16:9 (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_DVPAL, "$$$/vemtari/PixelAspectRatioFormat/D1PAL=D1/DV PAL (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_DVPALWide,
                      "$$$/vemtari/PixelAspectRatioFormat/D1PALWide=D1/DV PAL Widescreen 16:9 (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_Anamorphic,
                      "$$$/vemtari/PixelAspectRatioFormat/Anamorphic=Anamorphic 2:1 (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_HDAnamorphic1080,
                      "$$$/vemtari/PixelAspectRatioFormat/HDAnamorphic1080=HD Anamorphic 1080 (@0)"},
    AspectRatioFormat{&kPixelAspectRatio_DVCProHD, "$$$/vemtari/PixelAspectRatioFormat/DVCProHD=DVCPRO HD (@0)"},
};
static_assert(kAspectRatioFormats.size() == 8, "eight named ratios have a name of their own");
constexpr const char kAspectRatioFormat_Other[] = "$$$/vemtari/PixelAspectRatioFormat/Other=Other Aspect Ratio (@0)";

constexpr const char kFrameSizeFormat[] = "$$$/vemtari/VideoFrameSizeFormat=@0w @1h";
constexpr const char kFrameSizeFormat_Ratio[] = "$$$/vemtari/VideoFrameSizeFormatPAR=@0w @1h (@2)";

// Pixel format tables ----------------------------------------------------------------
//
// Each table has one entry for every value its bit field can hold; an empty text marks
// a value without a description.

constexpr const char kPixelFormatKey_Any[] = "$$$/vemtari/PixelFormat/Any=Any Pixel Format";
constexpr const char kPixelFormatKey_Invalid[] = "$$$/vemtari/PixelFormat/Unknown=Unknown Pixel Format";
constexpr const char kPixelFormatKey_Custom[] = "$$$/vemtari/PixelFormat/Custom=Custom Pixel Format (@0)";
constexpr const char kPixelFormatKey_Linear[] = "$$$/vemtari/PixelFormat/Linear=Linear";
constexpr std::string_view kText_709 = " 709";

// How a compression is named.
enum class CompressionForm {
    Composed,          // from the format's properties
    Fixed,             // a fixed, untranslated name
    LocalizedWith709,  // a localised name, then " 709" for 709 colorimetry
    LocalizedFourCC,   // a localised format whose "@0" is the FourCC
    Unrecognized,      // reported; the empty string
};

struct CompressionRow {
    CompressionForm form;
    const char* text;  // the fixed name or the key
};

constexpr std::array<CompressionRow, 16> kCompressionNames{{
    {CompressionForm::Composed, ""},
    {CompressionForm::Fixed, "NTSC DV"},
    {CompressionForm::Fixed, "PAL DV"},
    {CompressionForm::Fixed, "NTSC DV 100 (720p)"},
    {CompressionForm::Fixed, "PAL DV 100 (720p)"},
    {CompressionForm::Fixed, "NTSC DV 100 (1080i)"},
    {CompressionForm::Fixed, "PAL DV 100 (1080i)"},
    {CompressionForm::Fixed, "NTSC DV 50"},
    {CompressionForm::Fixed, "PAL DV 50"},
    {CompressionForm::LocalizedWith709,
     "$$$/vemtari/PixelFormat/MPEG2FieldCoded=YUV 420 MPEG2 Field Picture Planer 8u"},
    {CompressionForm::LocalizedWith709,
     "$$$/vemtari/PixelFormat/MPEG2FrameCoded=YUV 420 MPEG2 Frame Picture Planer 8u"},
    {CompressionForm::Unrecognized, ""},
    {CompressionForm::Unrecognized, ""},
    {CompressionForm::Unrecognized, ""},
    {CompressionForm::Unrecognized, ""},
    {CompressionForm::LocalizedFourCC,
     "$$$/vemtari/PixelFormat/UnknownCompressed=Unknown Compressed Pixel Format (@0)"},
}};
static_assert(kCompressionNames[kCompression_PALDV50].text[0] == 'P' &&
                  kCompressionNames[kCompression_MPEG2FramePicturePlanar].form == CompressionForm::LocalizedWith709 &&
                  kCompressionNames[kCompression_Unknown].form == CompressionForm::LocalizedFourCC,
              "rows are indexed by the compression code");

// Colour letters by colour space and channel order, and the alpha letter.
constexpr std::array<std::array<std::string_view, 2>, 2> kColorLetters{{
    {"BGR", "RGB"},  // kColorSpace_RGB: kChannelOrder_BGRA, kChannelOrder_ARGB
    {"VUY", "YUV"},  // kColorSpace_YUV
}};
constexpr std::array<std::string_view, 8> kAlphaLetters{"", "A", "P", "X", "", "", "", ""};
constexpr std::array<std::string_view, 4> kSubsamplingTexts{"4444", "422", "", ""};
constexpr std::array<std::string_view, 8> kBitDepthTexts{"8", "10", "15", "16", "24", "32", "", ""};
static_assert(kSubsamplingTexts[kSubsampling_422] == "422" && kSubsamplingTexts[kSubsampling_420].empty());

// Every value a field can hold indexes its table.
constexpr PixelFormatProperties kAllFieldsFull = PixelFormatProperties::FromWord(~0u);
static_assert(kCompressionNames.size() == kAllFieldsFull.mCompression + 1u);
static_assert(kColorLetters.size() == kAllFieldsFull.mColorSpace + 1u &&
              kColorLetters[0].size() == kAllFieldsFull.mChannelOrder + 1u);
static_assert(kAlphaLetters.size() == kAllFieldsFull.mAlpha + 1u);
static_assert(kSubsamplingTexts.size() == kAllFieldsFull.mSubsampling + 1u);
static_assert(kBitDepthTexts.size() == kAllFieldsFull.mChannelBitDepth + 1u);
static_assert(kBitDepthTexts[kChannelBitDepth_15] == "15" && kBitDepthTexts[kChannelBitDepth_32] == "32");

// Texts ------------------------------------------------------------------------------

// The localised text of inKey, asked for again on every call.
UTF16String Localized(const char* inKey) { return orlisk::config::Localizer::Get().LocalizeString(inKey); }

// inFormat with "@0", "@1" and "@2" replaced and every other marker removed.
UTF16String FillMarkers(const UTF16String& inFormat, const UTF16String& in0, const UTF16String& in1,
                        const UTF16String& in2) {
    const UTF16String none;
    return orlisk::utility::ReplaceInString(inFormat, in0, in1, in2, none, none, none, none, none, none, none);
}

// Up to four 8-bit characters held by value: channel letters or the bytes of a FourCC.
class ShortText {
public:
    constexpr void Append(std::string_view inText) noexcept {
        for (const char c : inText)
            if (mSize < mChars.size()) mChars[mSize++] = c;
    }
    constexpr std::string_view View() const noexcept { return std::string_view(mChars.data(), mSize); }

private:
    std::array<char, 4> mChars{};
    std::size_t mSize = 0;
};

// Appends 8-bit text, each byte as the 16-bit unit of the same value (as AsciiToUTF16).
void AppendBytes(UTF16String& ioText, std::string_view inText) {
    for (const char c : inText) ioText.push_back(static_cast<unsigned char>(c));
}

// The decimal digits of inValue, "-" first when negative; never grouped.
UTF16String IntegerText(std::int32_t inValue) {
    std::array<char, 12> digits;  // "-2147483648"
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), inValue).ptr;
    return orlisk::utility::AsciiToUTF16(
        std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

// The text that the narrow stream output of inValue writes, as UTF-16. The operators of
// the described types write the same characters under any locale.
template <typename Value>
UTF16String StreamText(const Value& inValue) {
    return orlisk::utility::UTF8to16(boost::lexical_cast<std::string>(inValue));
}

// Parts of a pixel format description ------------------------------------------------

// Colour letters and the alpha letter in memory order: "BGRA", "ARGB", "VUY".
ShortText ChannelOrderDescription(PixelFormat inPixelFormat) {
    const PixelFormatProperties& p = inPixelFormat.mProperties;
    const std::string_view color = kColorLetters[p.mColorSpace][p.mChannelOrder];
    const std::string_view alpha = kAlphaLetters[p.mAlpha];
    ShortText text;
    if (p.mChannelOrder == kChannelOrder_ARGB) text.Append(alpha);
    text.Append(color);
    if (p.mChannelOrder == kChannelOrder_BGRA) text.Append(alpha);
    return text;
}

std::string_view SubsamplingDescription(PixelFormat inPixelFormat) {
    const std::string_view text = kSubsamplingTexts[inPixelFormat.mProperties.mSubsampling];
    if (text.empty()) {
        ORLISK_ASSERT_MSG(false, "Unrecognized subsampling\r\n",
                          "vemtari::(anonymous namespace)::SubsamplingDescription");
    }
    return text;
}

std::string_view ChannelBitDepthDescription(PixelFormat inPixelFormat) {
    const std::string_view text = kBitDepthTexts[inPixelFormat.mProperties.mChannelBitDepth];
    if (text.empty()) {
        ORLISK_ASSERT_MSG(false, "Unrecognized channel bit depth\r\n",
                          "vemtari::(anonymous namespace)::ChannelBitDepthDescription");
    }
    return text;
}

std::string_view ChannelTypeDescription(PixelFormat inPixelFormat) {
    return inPixelFormat.mProperties.mIsFloat != 0 ? "f" : "u";
}

// The bytes of inFourCC from the most significant down, ending before the first zero.
ShortText FourCCDescription(std::uint32_t inFourCC) {
    ShortText text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((inFourCC >> shift) & 0xFFu);
        if (c == '\0') break;
        text.Append(std::string_view(&c, 1));
    }
    return text;
}

// "@0" of inKey's localised format filled with the FourCC.
UTF16String FourCCFormat(const char* inKey, std::uint32_t inFourCC) {
    const UTF16String none;
    return FillMarkers(Localized(inKey), orlisk::utility::AsciiToUTF16(FourCCDescription(inFourCC).View()), none, none);
}

// An uncompressed format: "VUYA 4444 8u", then " Linear" and " 709" where they apply. The
// parts are taken in this order so that a bad depth is reported before a bad subsampling.
UTF16String ComposedDescription(PixelFormat inPixelFormat) {
    const PixelFormatProperties& p = inPixelFormat.mProperties;
    const std::string_view type = ChannelTypeDescription(inPixelFormat);
    const std::string_view depth = ChannelBitDepthDescription(inPixelFormat);
    const std::string_view subsampling = SubsamplingDescription(inPixelFormat);
    const ShortText order = ChannelOrderDescription(inPixelFormat);
    const bool linear = p.mIsLinear != 0;
    const bool is709 = p.mColorimetry == kColorimetry_709;
    const UTF16String linearText = linear ? Localized(kPixelFormatKey_Linear) : UTF16String();

    UTF16String text;
    text.reserve(order.View().size() + 1 + subsampling.size() + 1 + depth.size() + type.size() +
                 (linear ? 1 + linearText.size() : 0) + (is709 ? kText_709.size() : 0));
    AppendBytes(text, order.View());
    text.push_back(' ');
    AppendBytes(text, subsampling);
    text.push_back(' ');
    AppendBytes(text, depth);
    AppendBytes(text, type);
    if (linear) {
        text.push_back(' ');
        text += linearText;
    }
    if (is709) AppendBytes(text, kText_709);
    return text;
}

}  // namespace

// Enumerations -----------------------------------------------------------------------

UTF16String TimeDisplayDescription(TimeDisplay inTimeDisplay) {
    // Each key is a literal of the table, so its view ends in a terminator.
    if (const TimecodeFormat* row = timecode::FindDisplayRow(inTimeDisplay)) return Localized(row->mDisplayKey.data());
    ORLISK_ASSERT_MSG(false, "Unrecognized video time display format\r\n", "vemtari::TimeDisplayDescription");
    return UTF16String();
}

UTF16String RenderQualityDescription(RenderQuality inRenderQuality) {
    if (const auto* row = FindRow(kRenderQualityKeys, inRenderQuality)) return Localized(row->key);
    ORLISK_ASSERT_MSG(false, "Unrecognized render quality\r\n", "vemtari::RenderQualityDescription");
    return UTF16String();
}

UTF16String FieldTypeDescription(FieldType inFieldType) {
    if (const auto* row = FindRow(kFieldTypeKeys, inFieldType)) return Localized(row->key);
    ORLISK_ASSERT_MSG(false, "Unrecognized field type\r\n", "vemtari::FieldTypeDescription");
    return UTF16String();
}

// Audio channel labels ---------------------------------------------------------------

UTF16String AudioChannelLabelDescription(AudioChannelLabel inLabel, bool inMnemonic) {
    if (const auto* row = FindRow(kAudioChannelLabels, inLabel))
        return Localized(inMnemonic ? row->mnemonicKey : row->key);
    ORLISK_ASSERT_MSG(false, "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelDescription");
    return UTF16String();
}

UTF16String AudioChannelLabelAbbreviations(AudioChannelLabel inLabel) {
    if (const auto* row = FindRow(kAudioChannelLabels, inLabel))
        return orlisk::utility::AsciiToUTF16(row->abbreviation);
    ORLISK_ASSERT_MSG(false, "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelAbbreviations");
    return UTF16String();
}

// Pixel formats ----------------------------------------------------------------------

UTF16String PixelFormatDescription(PixelFormat inPixelFormat) {
    const PixelFormatProperties& p = inPixelFormat.mProperties;
    if (p.mKind == kKind_Any) return Localized(kPixelFormatKey_Any);
    if (p.mKind == kKind_Invalid) return Localized(kPixelFormatKey_Invalid);

    // Custom compressed formats are told by their first character alone.
    const std::uint32_t first = inPixelFormat.mFourCC & 0xFFu;
    if (first == '@' || first == '_') return FourCCFormat(kPixelFormatKey_Custom, inPixelFormat.mFourCC);

    const CompressionRow& row = kCompressionNames[p.mCompression];
    switch (row.form) {
        case CompressionForm::Composed: return ComposedDescription(inPixelFormat);
        case CompressionForm::Fixed: return orlisk::utility::AsciiToUTF16(row.text);
        case CompressionForm::LocalizedWith709: {
            UTF16String text = Localized(row.text);
            if (p.mColorimetry == kColorimetry_709) AppendBytes(text, kText_709);
            return text;
        }
        case CompressionForm::LocalizedFourCC: return FourCCFormat(row.text, inPixelFormat.mFourCC);
        case CompressionForm::Unrecognized: break;
    }
    ORLISK_ASSERT_MSG(false, "Unrecognized compression format\r\n", "vemtari::PixelFormatDescription");
    return UTF16String();
}

std::ostream& operator<<(std::ostream& ioStream, const PixelFormat& inPixelFormat) {
    const UTF8String text = orlisk::utility::UTF16to8(PixelFormatDescription(inPixelFormat));
    return ioStream << std::string_view(text.data(), text.size());
}

orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const PixelFormat& inPixelFormat) {
    return orlisk::utility::InsertString(ioStream, PixelFormatDescription(inPixelFormat));
}

// Rates, aspect ratios and frame sizes -----------------------------------------------

UTF16String FrameRateDescription(FrameRate inFrameRate) {
    const char* const key = inFrameRate >= kFrameRate_Audio8000 ? kFrameRateFormat_Audio : kFrameRateFormat_Video;
    const UTF16String none;
    return FillMarkers(Localized(key), StreamText(inFrameRate), none, none);
}

UTF16String PixelAspectRatioDescription(PixelAspectRatio inRatio) {
    const char* key = kAspectRatioFormat_Other;
    for (const AspectRatioFormat& format : kAspectRatioFormats) {
        if (inRatio == *format.ratio) {
            key = format.key;
            break;
        }
    }
    const UTF16String none;
    return FillMarkers(Localized(key), StreamText(inRatio), none, none);
}

UTF16String VideoFrameSizeDescription(orlisk::geom::RectT<std::int32_t> inFrameSize, PixelAspectRatio inRatio) {
    const bool withRatio = inRatio != kPixelAspectRatio_Unknown;
    const UTF16String ratio = withRatio ? StreamText(inRatio) : UTF16String();
    return FillMarkers(Localized(withRatio ? kFrameSizeFormat_Ratio : kFrameSizeFormat), IntegerText(inFrameSize.width),
                       IntegerText(inFrameSize.height), ratio);
}

}  // namespace vemtari
