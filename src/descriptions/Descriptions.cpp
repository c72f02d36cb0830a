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
// Allocation: a description allocates its returned string and whatever the localizer
// does; number texts are formatted into stack buffers first.

#include <vemtari/Descriptions.h>

#include <orlisk/Localizer.h>
#include <orlisk/NumberFormat.h>

#include <boost/lexical_cast.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "../orlisk/Checks.h"
#include "../timecode/TimeDisplayTable.h"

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

// The modes in the order of the timecode mode table; kTimeDisplay_23976 shares the key of
// kTimeDisplay_24.
constexpr std::array kTimeDisplayKeys{
    KeyRow<TimeDisplay>{kTimeDisplay_24, "$$$/vemtari/TimeDisplay/24=24fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_25, "$$$/vemtari/TimeDisplay/25=25fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_2997DF, "$$$/vemtari/TimeDisplay/2997DF=30fps Drop-Frame Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_2997NDF, "$$$/vemtari/TimeDisplay/2997NDF=30fps Non-Drop-Frame Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_30, "$$$/vemtari/TimeDisplay/30=30fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_50, "$$$/vemtari/TimeDisplay/50=50fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_5994DF, "$$$/vemtari/TimeDisplay/5994DF=60fps Drop-Frame Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_5994NDF, "$$$/vemtari/TimeDisplay/5994NDF=60fps Non-Drop-Frame Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_60, "$$$/vemtari/TimeDisplay/60=60fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_Frames, "$$$/vemtari/TimeDisplay/Frames=Frames"},
    KeyRow<TimeDisplay>{kTimeDisplay_23976, "$$$/vemtari/TimeDisplay/24=24fps Timecode"},
    KeyRow<TimeDisplay>{kTimeDisplay_16mmFeetFrames, "$$$/vemtari/TimeDisplay/16mmFeetFrames=Feet + Frames 16mm"},
    KeyRow<TimeDisplay>{kTimeDisplay_35mmFeetFrames, "$$$/vemtari/TimeDisplay/35mmFeetFrames=Feet + Frames 35mm"},
    KeyRow<TimeDisplay>{kTimeDisplay_AudioSamples, "$$$/vemtari/TimeDisplay/AudioSamples=Audio Samples"},
    KeyRow<TimeDisplay>{kTimeDisplay_Milliseconds, "$$$/vemtari/TimeDisplay/Milliseconds=Milliseconds"},
};

// Every display mode the timecode functions know has a name, and no other.
constexpr bool NamesEveryTimeDisplayMode() {
    if (kTimeDisplayKeys.size() != timecode::kTimeDisplayTable.size()) return false;
    for (std::size_t i = 0; i < kTimeDisplayKeys.size(); ++i)
        if (kTimeDisplayKeys[i].value != timecode::kTimeDisplayTable[i].mode) return false;
    return true;
}
static_assert(NamesEveryTimeDisplayMode(), "the mode names follow the timecode mode table row by row");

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

// Texts ------------------------------------------------------------------------------

// The localised text of inKey, asked for again on every call.
UTF16String Localized(const char* inKey) { return orlisk::config::Localizer::Get().LocalizeString(inKey); }

// inFormat with "@0", "@1" and "@2" replaced and every other marker removed.
UTF16String FillMarkers(const UTF16String& inFormat, const UTF16String& in0, const UTF16String& in1,
                        const UTF16String& in2) {
    const UTF16String none;
    return orlisk::utility::ReplaceInString(inFormat, in0, in1, in2, none, none, none, none, none, none, none);
}

// The text that the narrow stream output of inValue writes, as UTF-16. The operators of
// the described types write the same characters under any locale.
template <typename Value>
UTF16String StreamText(const Value& inValue) {
    return orlisk::utility::UTF8to16(boost::lexical_cast<std::string>(inValue));
}

}  // namespace

// Enumerations -----------------------------------------------------------------------

UTF16String TimeDisplayDescription(TimeDisplay inTimeDisplay) {
    if (const auto* row = FindRow(kTimeDisplayKeys, inTimeDisplay)) return Localized(row->key);
    ORLISK_ASSERT_MSG(false, "false", "Unrecognized video time display format\r\n",
                      "vemtari::TimeDisplayDescription");
    return UTF16String();
}

UTF16String RenderQualityDescription(RenderQuality inRenderQuality) {
    if (const auto* row = FindRow(kRenderQualityKeys, inRenderQuality)) return Localized(row->key);
    ORLISK_ASSERT_MSG(false, "false", "Unrecognized render quality\r\n", "vemtari::RenderQualityDescription");
    return UTF16String();
}

UTF16String FieldTypeDescription(FieldType inFieldType) {
    if (const auto* row = FindRow(kFieldTypeKeys, inFieldType)) return Localized(row->key);
    ORLISK_ASSERT_MSG(false, "false", "Unrecognized field type\r\n", "vemtari::FieldTypeDescription");
    return UTF16String();
}

// Audio channel labels ---------------------------------------------------------------

UTF16String AudioChannelLabelDescription(AudioChannelLabel inLabel, bool inMnemonic) {
    if (const auto* row = FindRow(kAudioChannelLabels, inLabel))
        return Localized(inMnemonic ? row->mnemonicKey : row->key);
    ORLISK_ASSERT_MSG(false, "false", "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelDescription");
    return UTF16String();
}

UTF16String AudioChannelLabelAbbreviations(AudioChannelLabel inLabel) {
    if (const auto* row = FindRow(kAudioChannelLabels, inLabel))
        return orlisk::utility::AsciiToUTF16(row->abbreviation);
    ORLISK_ASSERT_MSG(false, "false", "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelAbbreviations");
    return UTF16String();
}

// Rates ------------------------------------------------------------------------------

UTF16String FrameRateDescription(FrameRate inFrameRate) {
    const char* const key = inFrameRate >= kFrameRate_Audio8000 ? kFrameRateFormat_Audio : kFrameRateFormat_Video;
    const UTF16String none;
    return FillMarkers(Localized(key), StreamText(inFrameRate), none, none);
}

}  // namespace vemtari
