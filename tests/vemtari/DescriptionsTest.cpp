// Display texts: every row of every description table, translation through a host
// localizer, unrecognised values and their reports, and locale-free number texts.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReportCapture.h"

namespace vemtari {
namespace {

using orlisk::config::Localizer;

// The tests below cast plain ints such as -2, 129, INT32_MIN and INT32_MAX to these enumerations
// to reach values outside the tables. The casts keep their value only while the types are as wide
// as an int.
static_assert(sizeof(RenderQuality) == 4 && sizeof(FieldType) == 4 && sizeof(AudioChannelLabel) == 4,
              "the enumerations are passed as signed 32-bit integers");
// Pins the two ends that the tests of unrecognised values build on: FieldType -2 is one below -1,
// and AudioChannelLabel 129 is one above 128. If either constant moved, those tests would no
// longer probe the neighbouring value.
static_assert(kFieldType_Invalid == -1 && kAudioChannelLabel_RightHeight == 128);

// A description as UTF-8, so that failures print readable text.
std::string Text(const UTF16String& inText) {
    // The converted string is kept in a local because the next line reads its data and size
    // separately; both must come from the same object while it is still alive.
    const UTF8String utf8 = orlisk::utility::UTF16to8(inText);
    // Copying by length instead of up to the first zero byte keeps a stray zero inside a text
    // visible to the comparison, so it cannot pass as a shorter text.
    return std::string(utf8.data(), utf8.size());
}

// The default text of a key: everything after the first "=".
std::string DefaultText(const char* inKey) {
    // Stopping at the first "=" means that a later "=" belongs to the text. For
    // "$$$/vemtari/FrameRateFormat/Video=@0fps" the pointer lands before "@0fps", so the result
    // still holds its marker.
    const char* equals = std::strchr(inKey, '=');
    // A key without "=" has no default text and gives an empty string; the test for null must come
    // before the pointer is advanced past the "=".
    return equals == nullptr ? std::string() : std::string(equals + 1);
}

// A pixel format of the given FourCC and ten property fields, in word order.
PixelFormat Format(std::uint32_t inFourCC, std::uint32_t inColorSpace, std::uint32_t inDepth, std::uint32_t inIsFloat,
                   std::uint32_t inColorimetry, std::uint32_t inAlpha, std::uint32_t inSubsampling,
                   std::uint32_t inOrder, std::uint32_t inIsLinear, std::uint32_t inCompression,
                   std::uint32_t inKind = kKind_Specific) {
    // All arguments are 32-bit integers, so the compiler does not notice two swapped ones; count
    // the positions when editing a call. In Format(abcd, 1, 0, 0, 0, 1, 0, 0, 0, 0, 3) the first 1
    // is the colour space, the second is the alpha and the closing 3 replaces the default kind,
    // which gives "VUYA 4444 8u".
    return PixelFormat(inFourCC, PixelFormatProperties(inColorSpace, inDepth, inIsFloat, inColorimetry, inAlpha,
                                                       inSubsampling, inOrder, inIsLinear, inCompression, inKind));
}

// A host localizer: records every key it is asked for and answers from its own
// translations, or with the default text for keys it does not know.
class RecordingLocalizer : public Localizer {
public:
    // The object registers itself while its first member is being initialised, before the
    // translations and the list of asked keys exist. No text may therefore be looked up until the
    // constructor has finished.
    RecordingLocalizer() : mPrevious(Localizer::Install(this)) {}
    // Puts back whatever was installed before, so a test leaves the process as it found it. Nested
    // recorders have to be destroyed in reverse order of construction, or a pointer to a dead one
    // would be reinstalled.
    ~RecordingLocalizer() override { Localizer::Install(mPrevious); }
    // The installation is tied to this object's address, and a copy would run the destructor's
    // restore a second time.
    RecordingLocalizer(const RecordingLocalizer&) = delete;
    RecordingLocalizer& operator=(const RecordingLocalizer&) = delete;

    // The method is const in the interface but has to note each lookup, which is why the list it
    // appends to is mutable.
    UTF16String LocalizeString(const char* inKey) const override {
        // Recorded before the search, so a key without a translation shows up in the list too, and
        // a key asked for twice appears twice.
        mAsked.emplace_back(inKey);
        // The search uses the entire key, default text included. A translation registered for the
        // part before the "=" alone would not be found.
        const auto found = mTranslations.find(inKey);
        // Markers such as @0 are returned unfilled, both from a translation and from a default
        // text; filling them is left to the description that asked.
        return orlisk::utility::UTF8to16(found != mTranslations.end() ? found->second : DefaultText(inKey));
    }

    // Assigning through the index operator replaces an earlier translation of the same key, which
    // lets a test change a text between two calls.
    void Translate(const std::string& inKey, const std::string& inText) { mTranslations[inKey] = inText; }
    // Hands over the keys asked for since the last call and leaves an empty list behind. Tests
    // call it after each description so that every check sees the lookups of that description
    // alone.
    std::vector<std::string> TakeAsked() {
        std::vector<std::string> asked;
        asked.swap(mAsked);
        return asked;
    }

private:
    // The localizer that was active before this one, borrowed and not owned; it has to outlive
    // this object because the destructor installs it again.
    Localizer* mPrevious;
    // Translated texts in UTF-8, by complete key. They are converted to UTF-16 at each lookup, so
    // an edit takes effect at once.
    std::map<std::string, std::string> mTranslations;
    mutable std::vector<std::string> mAsked;
};

// One row of a description table: the described value (as text for messages), how to
// describe it, the one key it must be looked up with (nullptr: no key is asked) and the
// text it reads in a system without translations.
struct DescriptionCase {
    // Appears in failure messages only; no check depends on it.
    std::string what;
    // Runs the description when the test calls it, not when the table is built. That allows a test
    // to install its localizer first, and it requires every closure to hold its value by copy.
    std::function<UTF16String()> describe;
    // Points at a string literal, which lives as long as the program, so the pointer stays good
    // after the function that built the table has returned.
    const char* key;
    std::string text;
};

// A case whose text is the default text of its key.
DescriptionCase Keyed(std::string inWhat, std::function<UTF16String()> inDescribe, const char* inKey) {
    // Deriving the text from the key keeps the two from drifting apart, but it suits only keys
    // without markers: a key ending in "=@0fps" would produce the expectation "@0fps" in place of,
    // say, "25fps". Tables with markers spell their text out.
    return {std::move(inWhat), std::move(inDescribe), inKey, DefaultText(inKey)};
}

// Builds one case per mode. The rows for 24 and for 23976 carry the same key on purpose of the
// table, so both must ask for TimeDisplay/24 and read "24fps Timecode".
std::vector<DescriptionCase> TimeDisplayCases() {
    struct Row {
        TimeDisplay mode;
        const char* key;
    };
    // The rows vanish when the function returns, while the cases made from them live on. The loop
    // below therefore copies the mode into the closure instead of capturing the row by reference.
    const Row rows[] = {
        {kTimeDisplay_24, "$$$/vemtari/TimeDisplay/24=24fps Timecode"},
        {kTimeDisplay_25, "$$$/vemtari/TimeDisplay/25=25fps Timecode"},
        {kTimeDisplay_2997DF, "$$$/vemtari/TimeDisplay/2997DF=30fps Drop-Frame Timecode"},
        {kTimeDisplay_2997NDF, "$$$/vemtari/TimeDisplay/2997NDF=30fps Non-Drop-Frame Timecode"},
        {kTimeDisplay_30, "$$$/vemtari/TimeDisplay/30=30fps Timecode"},
        {kTimeDisplay_50, "$$$/vemtari/TimeDisplay/50=50fps Timecode"},
        {kTimeDisplay_5994DF, "$$$/vemtari/TimeDisplay/5994DF=60fps Drop-Frame Timecode"},
        {kTimeDisplay_5994NDF, "$$$/vemtari/TimeDisplay/5994NDF=60fps Non-Drop-Frame Timecode"},
        {kTimeDisplay_60, "$$$/vemtari/TimeDisplay/60=60fps Timecode"},
        {kTimeDisplay_Frames, "$$$/vemtari/TimeDisplay/Frames=Frames"},
        {kTimeDisplay_23976, "$$$/vemtari/TimeDisplay/24=24fps Timecode"},
        {kTimeDisplay_16mmFeetFrames, "$$$/vemtari/TimeDisplay/16mmFeetFrames=Feet + Frames 16mm"},
        {kTimeDisplay_35mmFeetFrames, "$$$/vemtari/TimeDisplay/35mmFeetFrames=Feet + Frames 35mm"},
        {kTimeDisplay_AudioSamples, "$$$/vemtari/TimeDisplay/AudioSamples=Audio Samples"},
        {kTimeDisplay_Milliseconds, "$$$/vemtari/TimeDisplay/Milliseconds=Milliseconds"},
    };
    std::vector<DescriptionCase> cases;
    // The number in the case's name is the enumeration's integer value, which tells the two rows
    // with equal text apart in a failure message.
    for (const Row& r : rows)
        cases.push_back(Keyed(
            "TimeDisplay " + std::to_string(r.mode), [m = r.mode] { return TimeDisplayDescription(m); }, r.key));
    return cases;
}

// One case per quality. The values 0 and 6 are deliberately absent: a later test expects them to
// be unrecognised, so a quality added at either value needs a row here and a change there.
std::vector<DescriptionCase> RenderQualityCases() {
    struct Row {
        RenderQuality quality;
        const char* key;
    };
    const Row rows[] = {
        {kRenderQuality_Draft, "$$$/vemtari/RenderQuality/Draft=Draft"},
        {kRenderQuality_Low, "$$$/vemtari/RenderQuality/Low=Low"},
        {kRenderQuality_Medium, "$$$/vemtari/RenderQuality/Medium=Medium"},
        {kRenderQuality_High, "$$$/vemtari/RenderQuality/High=High"},
        {kRenderQuality_Max, "$$$/vemtari/RenderQuality/Max=Max"},
    };
    std::vector<DescriptionCase> cases;
    for (const Row& r : rows)
        cases.push_back(Keyed(
            "RenderQuality " + std::to_string(r.quality), [q = r.quality] { return RenderQualityDescription(q); },
            r.key));
    return cases;
}

// Keys are compared as whole strings, so the spelling in each row counts exactly as it stands,
// "Invald" included. The first row has the value -1, so its case is named "FieldType -1".
std::vector<DescriptionCase> FieldTypeCases() {
    struct Row {
        FieldType field;
        const char* key;
    };
    const Row rows[] = {
        {kFieldType_Invalid, "$$$/vemtari/FieldType/Invald=Field Presence Unknown"},
        {kFieldType_NoFields, "$$$/vemtari/FieldType/NoFields=No Fields (Progressive Scan)"},
        {kFieldType_UpperFirst, "$$$/vemtari/FieldType/UpperFirst=Upper Field First"},
        {kFieldType_LowerFirst, "$$$/vemtari/FieldType/LowerFirst=Lower Field First"},
        {kFieldType_UnknownDominance, "$$$/vemtari/FieldType/UnknownDominance=Fields (Unknown Dominance)"},
        {kFieldType_Any, "$$$/vemtari/FieldType/Any=Any Field Order"},
    };
    std::vector<DescriptionCase> cases;
    for (const Row& r : rows)
        cases.push_back(Keyed(
            "FieldType " + std::to_string(r.field), [f = r.field] { return FieldTypeDescription(f); }, r.key));
    return cases;
}

// Each row expands into three cases: the plain name, the name with an access letter and the
// abbreviation. The 30 rows thus give 90 cases, two thirds of which ask for a key.
std::vector<DescriptionCase> AudioChannelLabelCases() {
    struct Row {
        AudioChannelLabel label;
        const char* key;
        // The same name with an "&" in front of its access letter. It is a key of its own and not
        // the plain text with a character inserted, so a translator can choose another letter.
        const char* mnemonicKey;
        // Fixed text that goes through no lookup. Discrete has "*" here, although its name reads
        // "Mono".
        const char* abbreviation;
    };
    // clang-format off
    const Row rows[] = {
        {kAudioChannelLabel_Discrete, "$$$/vemtari/AudioChannelLabel/Discrete=Mono", "$$$/vemtari/AudioChannelLabelMnemonic/Discrete=&Mono", "*"},
        {kAudioChannelLabel_FrontLeft, "$$$/vemtari/AudioChannelLabel/FrontLeft=Front Left", "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeft=Front &Left", "L"},
        {kAudioChannelLabel_FrontRight, "$$$/vemtari/AudioChannelLabel/FrontRight=Front Right", "$$$/vemtari/AudioChannelLabelMnemonic/FrontRight=Front &Right", "R"},
        {kAudioChannelLabel_FrontCenter, "$$$/vemtari/AudioChannelLabel/FrontCenter=Front Center", "$$$/vemtari/AudioChannelLabelMnemonic/FrontCenter=Front &Center", "C"},
        {kAudioChannelLabel_LowFrequency, "$$$/vemtari/AudioChannelLabel/LowFrequency=Low Frequency", "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequency=Low Fre&quency", "LFE"},
        {kAudioChannelLabel_BackLeft, "$$$/vemtari/AudioChannelLabel/BackLeft=Left Surround", "$$$/vemtari/AudioChannelLabelMnemonic/BackLeft=L&eft Surround", "Ls"},
        {kAudioChannelLabel_BackRight, "$$$/vemtari/AudioChannelLabel/BackRight=Right Surround", "$$$/vemtari/AudioChannelLabelMnemonic/BackRight=Ri&ght Surround", "Rs"},
        {kAudioChannelLabel_BackCenter, "$$$/vemtari/AudioChannelLabel/BackCenter=Back Center", "$$$/vemtari/AudioChannelLabelMnemonic/BackCenter=Back Ce&nter", "Cs"},
        {kAudioChannelLabel_FrontLeftOfCenter, "$$$/vemtari/AudioChannelLabel/FrontLeftOfCenter=Front Left of Center", "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeftOfCenter=Front &Left of Center", "Lc"},
        {kAudioChannelLabel_FrontRightOfCenter, "$$$/vemtari/AudioChannelLabel/FrontRightOfCenter=Front Right of Center", "$$$/vemtari/AudioChannelLabelMnemonic/FrontRightOfCenter=Front &Right of Center", "Rc"},
        {kAudioChannelLabel_SideLeft, "$$$/vemtari/AudioChannelLabel/SideLeft=Side Left", "$$$/vemtari/AudioChannelLabelMnemonic/SideLeft=S&ide Left", "Lss"},
        {kAudioChannelLabel_SideRight, "$$$/vemtari/AudioChannelLabel/SideRight=Side Right", "$$$/vemtari/AudioChannelLabelMnemonic/SideRight=Si&de Right", "Rss"},
        {kAudioChannelLabel_TopCenter, "$$$/vemtari/AudioChannelLabel/TopCenter=Top Center", "$$$/vemtari/AudioChannelLabelMnemonic/TopCenter=Top &Center", "Oh"},
        {kAudioChannelLabel_TopFrontLeft, "$$$/vemtari/AudioChannelLabel/TopFrontLeft=Top Front Left", "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontLeft=Top Front &Left", "Lt"},
        {kAudioChannelLabel_TopFrontRight, "$$$/vemtari/AudioChannelLabel/TopFrontRight=Top Front Right", "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontRight=Top Front &Right", "Rt"},
        {kAudioChannelLabel_TopFrontCenter, "$$$/vemtari/AudioChannelLabel/TopFrontCenter=Top Front Center", "$$$/vemtari/AudioChannelLabelMnemonic/TopFrontCenter=Top Front &Center", "Ct"},
        {kAudioChannelLabel_TopBackLeft, "$$$/vemtari/AudioChannelLabel/TopBackLeft=Top Back Left", "$$$/vemtari/AudioChannelLabelMnemonic/TopBackLeft=Top Back L&eft", "Lst"},
        {kAudioChannelLabel_TopBackRight, "$$$/vemtari/AudioChannelLabel/TopBackRight=Top Back Right", "$$$/vemtari/AudioChannelLabelMnemonic/TopBackRight=Top Back Ri&ght", "Rst"},
        {kAudioChannelLabel_TopBackCenter, "$$$/vemtari/AudioChannelLabel/TopBackCenter=Top Back Center", "$$$/vemtari/AudioChannelLabelMnemonic/TopBackCenter=Top Back &Center", "Cst"},
        {kAudioChannelLabel_FrontLeftWide, "$$$/vemtari/AudioChannelLabel/FrontLeftWide=Front Left Wide", "$$$/vemtari/AudioChannelLabelMnemonic/FrontLeftWide=Front Left W&ide", "Lw"},
        {kAudioChannelLabel_FrontRightWide, "$$$/vemtari/AudioChannelLabel/FrontRightWide=Front Right Wide", "$$$/vemtari/AudioChannelLabelMnemonic/FrontRightWide=Front Right Wi&de", "Rw"},
        {kAudioChannelLabel_LeftSurroundDiffuse, "$$$/vemtari/AudioChannelLabel/LeftSurroundDiffuse=Left Surround Diffuse", "$$$/vemtari/AudioChannelLabelMnemonic/LeftSurroundDiffuse=Left Surround Di&ffuse", "Lsf"},
        {kAudioChannelLabel_LeftSurroundDirect, "$$$/vemtari/AudioChannelLabel/LeftSurroundDirect=Left Surround Direct", "$$$/vemtari/AudioChannelLabelMnemonic/LeftSurroundDirect=Left Surround Direc&t", "Lsd"},
        {kAudioChannelLabel_BackSurround, "$$$/vemtari/AudioChannelLabel/BackSurround=Back Surround", "$$$/vemtari/AudioChannelLabelMnemonic/BackSurround=Back Surro&und", "Cbs"},
        {kAudioChannelLabel_RightSurroundDiffuse, "$$$/vemtari/AudioChannelLabel/RightSurroundDiffuse=Right Surround Diffuse", "$$$/vemtari/AudioChannelLabelMnemonic/RightSurroundDiffuse=Right Surround Diffu&se", "Rsf"},
        {kAudioChannelLabel_RightSurroundDirect, "$$$/vemtari/AudioChannelLabel/RightSurroundDirect=Right Surround Direct", "$$$/vemtari/AudioChannelLabelMnemonic/RightSurroundDirect=Rig&ht Surround Direct", "Rsd"},
        {kAudioChannelLabel_LowFrequencyLeft, "$$$/vemtari/AudioChannelLabel/LowFrequencyLeft=Low Frequency Left", "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequencyLeft=Lo&w Frequency Left", "LLF"},
        {kAudioChannelLabel_LowFrequencyRight, "$$$/vemtari/AudioChannelLabel/LowFrequencyRight=Low Frequency Right", "$$$/vemtari/AudioChannelLabelMnemonic/LowFrequencyRight=Low Frequenc&y Right", "RLF"},
        {kAudioChannelLabel_LeftHeight, "$$$/vemtari/AudioChannelLabel/LeftHeight=Left Height", "$$$/vemtari/AudioChannelLabelMnemonic/LeftHeight=&Left Height", "Lh"},
        {kAudioChannelLabel_RightHeight, "$$$/vemtari/AudioChannelLabel/RightHeight=Right Height", "$$$/vemtari/AudioChannelLabelMnemonic/RightHeight=&Right Height", "Rh"},
    };
    // clang-format on
    std::vector<DescriptionCase> cases;
    // The three cases of a label are added next to each other, so a wrong row fails in one block
    // of messages.
    for (const Row& r : rows) {
        const std::string what = "AudioChannelLabel " + std::to_string(r.label);
        // Taken out of the row so that the three closures capture the value itself; the row is
        // gone by the time they run.
        const AudioChannelLabel label = r.label;
        cases.push_back(Keyed(
            what, [label] { return AudioChannelLabelDescription(label, false); }, r.key));
        cases.push_back(Keyed(
            what + " mnemonic", [label] { return AudioChannelLabelDescription(label, true); }, r.mnemonicKey));
        // Built by hand instead of with Keyed, because that helper would search its key for "="
        // and the key here is null.
        cases.push_back({what + " abbreviation", [label] { return AudioChannelLabelAbbreviations(label); }, nullptr,
                         r.abbreviation});
    }
    return cases;
}

// The unit is part of the key: rates from 8000 Hz upwards must ask for the Audio format and lower
// ones for the Video format, with the number put in place of @0. A rate of 48000 gives "48000Hz",
// while 1000 gives "1000fps".
std::vector<DescriptionCase> FrameRateCases() {
    constexpr const char* kVideo = "$$$/vemtari/FrameRateFormat/Video=@0fps";
    constexpr const char* kAudio = "$$$/vemtari/FrameRateFormat/Audio=@0Hz";
    struct Row {
        FrameRate rate;
        const char* key;
        // Written out instead of derived, since the default text of the key still contains @0.
        const char* text;
    };
    // The rows at the border show that the unit follows the exact rate and not the rounded text.
    // At 31752000 ticks a frame the rate is 8000; one tick more makes it about 7999.99975, which
    // prints as 8000 but still takes "fps".
    const Row rows[] = {
        {kFrameRate_Zero, kVideo, "0fps"},
        {kFrameRate_Video10, kVideo, "10fps"},
        {kFrameRate_Video12_5, kVideo, "12.5fps"},
        {kFrameRate_23976, kVideo, "23.976fps"},
        {kFrameRate_Film24, kVideo, "24fps"},
        {kFrameRate_VideoPAL, kVideo, "25fps"},
        {kFrameRate_VideoNTSC, kVideo, "29.97fps"},
        {kFrameRate_VideoNTSC_HD, kVideo, "59.94fps"},
        {kFrameRate_Video60, kVideo, "60fps"},
        {kFrameRate_Video1000, kVideo, "1000fps"},
        // One tick longer than 8000 Hz: just below the audio rates, and its text rounds to 8000.
        {FrameRate::Create(31752001), kVideo, "8000fps"},
        {kFrameRate_Audio8000, kAudio, "8000Hz"},
        {kFrameRate_Audio11025, kAudio, "11025Hz"},
        {kFrameRate_Audio44100, kAudio, "44100Hz"},
        {kFrameRate_Audio48000, kAudio, "48000Hz"},
        {kFrameRate_Audio192000, kAudio, "192000Hz"},
    };
    std::vector<DescriptionCase> cases;
    // Cases are named by ticks per frame because two of the rates print the same number, 8000, and
    // differ in their unit.
    for (const Row& r : rows)
        cases.push_back({"FrameRate " + std::to_string(r.rate.GetTicksPerFrame()),
                         [rate = r.rate] { return FrameRateDescription(rate); }, r.key, r.text});
    return cases;
}

// Most names are put together from parts and ask for no key. Exceptions are the two special
// formats, the word for linear light and the planar MPEG-2 names. The composed text need not match
// the constant: the UYVY rows read "VUY" and the YUYV rows read "YUV".
std::vector<DescriptionCase> PixelFormatCases() {
    // Covers one word of the name. "BGRA 4444 32f Linear" asks for this key once and adds the
    // answer to the fixed part.
    constexpr const char* kLinear = "$$$/vemtari/PixelFormat/Linear=Linear";
    // The key carries no colorimetry. The 601 and 709 rows share it, and " 709" is added after the
    // looked-up text, so a translation serves both.
    constexpr const char* kFieldCoded = "$$$/vemtari/PixelFormat/MPEG2FieldCoded=YUV 420 MPEG2 Field Picture Planer 8u";
    constexpr const char* kFrameCoded = "$$$/vemtari/PixelFormat/MPEG2FrameCoded=YUV 420 MPEG2 Frame Picture Planer 8u";
    struct Row {
        // A pointer avoids a copy in the table; the loop dereferences it and stores the format by
        // value in the closure.
        const PixelFormat* format;
        const char* text;
        // Null for names that are written without a lookup. The first test then demands that no
        // key at all was asked for.
        const char* key;
    };
    // clang-format off
    const Row rows[] = {
        {&kPixelFormat_Any, "Any Pixel Format", "$$$/vemtari/PixelFormat/Any=Any Pixel Format"},
        {&kPixelFormat_Invalid, "Unknown Pixel Format", "$$$/vemtari/PixelFormat/Unknown=Unknown Pixel Format"},
        {&kPixelFormat_VUYA_4444_8u, "VUYA 4444 8u", nullptr},
        {&kPixelFormat_VUYP_4444_8u, "VUYP 4444 8u", nullptr},
        {&kPixelFormat_VUYX_4444_8u, "VUYX 4444 8u", nullptr},
        {&kPixelFormat_VUYA_4444_8u_709, "VUYA 4444 8u 709", nullptr},
        {&kPixelFormat_VUYP_4444_8u_709, "VUYP 4444 8u 709", nullptr},
        {&kPixelFormat_VUYX_4444_8u_709, "VUYX 4444 8u 709", nullptr},
        {&kPixelFormat_VUYA_4444_15u, "VUYA 4444 15u", nullptr},
        {&kPixelFormat_VUYP_4444_15u, "VUYP 4444 15u", nullptr},
        {&kPixelFormat_VUYX_4444_15u, "VUYX 4444 15u", nullptr},
        {&kPixelFormat_VUYA_4444_32f, "VUYA 4444 32f", nullptr},
        {&kPixelFormat_VUYP_4444_32f, "VUYP 4444 32f", nullptr},
        {&kPixelFormat_VUYX_4444_32f, "VUYX 4444 32f", nullptr},
        {&kPixelFormat_VUYA_4444_32f_709, "VUYA 4444 32f 709", nullptr},
        {&kPixelFormat_VUYP_4444_32f_709, "VUYP 4444 32f 709", nullptr},
        {&kPixelFormat_VUYX_4444_32f_709, "VUYX 4444 32f 709", nullptr},
        {&kPixelFormat_BGRA_4444_8u, "BGRA 4444 8u", nullptr},
        {&kPixelFormat_BGRP_4444_8u, "BGRP 4444 8u", nullptr},
        {&kPixelFormat_BGRX_4444_8u, "BGRX 4444 8u", nullptr},
        {&kPixelFormat_BGRA_4444_15u, "BGRA 4444 15u", nullptr},
        {&kPixelFormat_BGRP_4444_15u, "BGRP 4444 15u", nullptr},
        {&kPixelFormat_BGRX_4444_15u, "BGRX 4444 15u", nullptr},
        {&kPixelFormat_BGRA_4444_32f, "BGRA 4444 32f", nullptr},
        {&kPixelFormat_BGRP_4444_32f, "BGRP 4444 32f", nullptr},
        {&kPixelFormat_BGRX_4444_32f, "BGRX 4444 32f", nullptr},
        {&kPixelFormat_BGRA_4444_32f_Linear, "BGRA 4444 32f Linear", kLinear},
        {&kPixelFormat_BGRP_4444_32f_Linear, "BGRP 4444 32f Linear", kLinear},
        {&kPixelFormat_BGRX_4444_32f_Linear, "BGRX 4444 32f Linear", kLinear},
        {&kPixelFormat_ARGB_4444_8u, "ARGB 4444 8u", nullptr},
        {&kPixelFormat_PRGB_4444_8u, "PRGB 4444 8u", nullptr},
        {&kPixelFormat_XRGB_4444_8u, "XRGB 4444 8u", nullptr},
        {&kPixelFormat_ARGB_4444_15u, "ARGB 4444 15u", nullptr},
        {&kPixelFormat_PRGB_4444_15u, "PRGB 4444 15u", nullptr},
        {&kPixelFormat_XRGB_4444_15u, "XRGB 4444 15u", nullptr},
        {&kPixelFormat_ARGB_4444_32f, "ARGB 4444 32f", nullptr},
        {&kPixelFormat_PRGB_4444_32f, "PRGB 4444 32f", nullptr},
        {&kPixelFormat_XRGB_4444_32f, "XRGB 4444 32f", nullptr},
        {&kPixelFormat_ARGB_4444_32f_Linear, "ARGB 4444 32f Linear", kLinear},
        {&kPixelFormat_PRGB_4444_32f_Linear, "PRGB 4444 32f Linear", kLinear},
        {&kPixelFormat_XRGB_4444_32f_Linear, "XRGB 4444 32f Linear", kLinear},
        {&kPixelFormat_UYVY_422_8u, "VUY 422 8u", nullptr},
        {&kPixelFormat_UYVY_422_8u_709, "VUY 422 8u 709", nullptr},
        {&kPixelFormat_YUYV_422_8u, "YUV 422 8u", nullptr},
        {&kPixelFormat_YUYV_422_8u_709, "YUV 422 8u 709", nullptr},
        {&kPixelFormat_UYVY_422_32f, "VUY 422 32f", nullptr},
        {&kPixelFormat_UYVY_422_32f_709, "VUY 422 32f 709", nullptr},
        {&kPixelFormat_YUYV_422_32f, "YUV 422 32f", nullptr},
        {&kPixelFormat_YUYV_422_32f_709, "YUV 422 32f 709", nullptr},
        {&kPixelFormat_V210_422_10u, "VUY 422 10u", nullptr},
        {&kPixelFormat_V210_422_10u_709, "VUY 422 10u 709", nullptr},
        // The DV names are fixed and never carry " 709" (DV100 is 709).
        {&kPixelFormat_NTSCDV25, "NTSC DV", nullptr},
        {&kPixelFormat_PALDV25, "PAL DV", nullptr},
        {&kPixelFormat_NTSCDV50, "NTSC DV 50", nullptr},
        {&kPixelFormat_PALDV50, "PAL DV 50", nullptr},
        {&kPixelFormat_NTSC_DV100_720p, "NTSC DV 100 (720p)", nullptr},
        {&kPixelFormat_PAL_DV100_720p, "PAL DV 100 (720p)", nullptr},
        {&kPixelFormat_NTSC_DV100_1080i, "NTSC DV 100 (1080i)", nullptr},
        {&kPixelFormat_PAL_DV100_1080i, "PAL DV 100 (1080i)", nullptr},
        {&kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, "YUV 420 MPEG2 Field Picture Planer 8u", kFieldCoded},
        {&kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, "YUV 420 MPEG2 Frame Picture Planer 8u", kFrameCoded},
        {&kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, "YUV 420 MPEG2 Field Picture Planer 8u 709", kFieldCoded},
        {&kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, "YUV 420 MPEG2 Frame Picture Planer 8u 709", kFrameCoded},
    };
    // clang-format on
    static_assert(std::size(rows) == 61 + 2, "every catalogue format and the two special ones");
    std::vector<DescriptionCase> cases;
    // The expected text doubles as the name of the case, as the format has no shorter readable
    // label.
    for (const Row& r : rows)
        cases.push_back({std::string("PixelFormat ") + r.text, [f = *r.format] { return PixelFormatDescription(f); },
                         r.key, r.text});
    return cases;
}

// A ratio takes a name when its value lies within 0.001 of a named one. 1000/1001 is 0.99900, a
// distance of just under 0.001, so it is square, and its number reads "1.0" too instead of
// "0.9990". 1002/1000 is 0.002 away and becomes "Other Aspect Ratio (1.0020)".
std::vector<DescriptionCase> PixelAspectRatioCases() {
    // Used for a ratio near no named one; the number in the brackets is then the only thing that
    // tells such ratios apart.
    constexpr const char* kOther = "$$$/vemtari/PixelAspectRatioFormat/Other=Other Aspect Ratio (@0)";
    struct Row {
        PixelAspectRatio ratio;
        const char* key;
        const char* text;
    };
    // Whole and half values print with one decimal, as in 1.0, 2.0 and 1.5; the remaining rows
    // expect four, trailing zeros kept, as in 1.0940 and 0.9000.
    const Row rows[] = {
        {kPixelAspectRatio_Square, "$$$/vemtari/PixelAspectRatioFormat/Square=Square Pixels (@0)",
         "Square Pixels (1.0)"},
        {kPixelAspectRatio_DVNTSC, "$$$/vemtari/PixelAspectRatioFormat/D1NTSC=D1/DV NTSC (@0)", "D1/DV NTSC (0.9091)"},
        {kPixelAspectRatio_DVNTSCWide,
         "$$$/vemtari/PixelAspectRatioFormat/D1NTSCWideScreen=D1/DV NTSC Widescreen 16:9 (@0)",
         "D1/DV NTSC Widescreen 16:9 (1.2121)"},
        {kPixelAspectRatio_DVPAL, "$$$/vemtari/PixelAspectRatioFormat/D1PAL=D1/DV PAL (@0)", "D1/DV PAL (1.0940)"},
        {kPixelAspectRatio_DVPALWide, "$$$/vemtari/PixelAspectRatioFormat/D1PALWide=D1/DV PAL Widescreen 16:9 (@0)",
         "D1/DV PAL Widescreen 16:9 (1.4587)"},
        {kPixelAspectRatio_Anamorphic, "$$$/vemtari/PixelAspectRatioFormat/Anamorphic=Anamorphic 2:1 (@0)",
         "Anamorphic 2:1 (2.0)"},
        {kPixelAspectRatio_HDAnamorphic1080,
         "$$$/vemtari/PixelAspectRatioFormat/HDAnamorphic1080=HD Anamorphic 1080 (@0)", "HD Anamorphic 1080 (1.3333)"},
        {kPixelAspectRatio_DVCProHD, "$$$/vemtari/PixelAspectRatioFormat/DVCProHD=DVCPRO HD (@0)", "DVCPRO HD (1.5)"},
        // Equal within 0.001 to a named ratio: named by it.
        {PixelAspectRatio(1000, 1000), "$$$/vemtari/PixelAspectRatioFormat/Square=Square Pixels (@0)",
         "Square Pixels (1.0)"},
        {PixelAspectRatio(1000, 1001), "$$$/vemtari/PixelAspectRatioFormat/Square=Square Pixels (@0)",
         "Square Pixels (1.0)"},
        {PixelAspectRatio(4, 3), "$$$/vemtari/PixelAspectRatioFormat/HDAnamorphic1080=HD Anamorphic 1080 (@0)",
         "HD Anamorphic 1080 (1.3333)"},
        // The legacy ratios have no name of their own; 59/54 lies 0.0014 from 768/702.
        {kPixelAspectRatio_DVNTSC_Incorrect, kOther, "Other Aspect Ratio (0.9000)"},
        {kPixelAspectRatio_DVNTSCWide_Incorrect, kOther, "Other Aspect Ratio (1.2000)"},
        {kPixelAspectRatio_DVPAL_Incorrect, kOther, "Other Aspect Ratio (1.0667)"},
        {kPixelAspectRatio_DVPAL_TooPrecise, kOther, "Other Aspect Ratio (1.0926)"},
        {kPixelAspectRatio_DVPALWide_Incorrect, kOther, "Other Aspect Ratio (1.4222)"},
        {PixelAspectRatio(1002, 1000), kOther, "Other Aspect Ratio (1.0020)"},
    };
    std::vector<DescriptionCase> cases;
    // Named by numerator and denominator, because different fractions such as 1000/1000 and
    // 1000/1001 have the same expected text.
    for (const Row& r : rows)
        cases.push_back({"PixelAspectRatio " + std::to_string(r.ratio.GetNumerator()) + "/" +
                             std::to_string(r.ratio.GetDenominator()),
                         [ratio = r.ratio] { return PixelAspectRatioDescription(ratio); }, r.key, r.text});
    return cases;
}

// Chooses between two formats: a ratio with a zero numerator or one of the two placeholders gives
// the plain text, and other ratios are added in brackets. The ratio is written as a bare number,
// without the name that its own description would give.
std::vector<DescriptionCase> FrameSizeCases() {
    constexpr const char* kPlain = "$$$/vemtari/VideoFrameSizeFormat=@0w @1h";
    // A separate key, not an extension of the plain one, so a translation of one has no effect on
    // the other.
    constexpr const char* kWithRatio = "$$$/vemtari/VideoFrameSizeFormatPAR=@0w @1h (@2)";
    using Rect = orlisk::geom::RectT<std::int32_t>;
    struct Row {
        // The last two numbers are the width and the height themselves. In {-5, 99, 720, 576} the
        // text is "720w 576h"; subtracting the origin would have given 725 and 477.
        Rect size;
        PixelAspectRatio ratio;
        const char* key;
        const char* text;
    };
    // Sizes are printed as they come, with no clamping: zero, negative and the extreme 32-bit
    // values all have rows. -2147483648 matters because its positive counterpart does not fit in
    // 32 bits.
    const Row rows[] = {
        {{0, 0, 1920, 1080}, kPixelAspectRatio_Any, kPlain, "1920w 1080h"},
        {{0, 0, 1920, 1080}, kPixelAspectRatio_Unknown, kPlain, "1920w 1080h"},
        {{0, 0, 1920, 1080}, PixelAspectRatio(0, 7), kPlain, "1920w 1080h"},
        {{0, 0, 1920, 1080}, kPixelAspectRatio_Square, kWithRatio, "1920w 1080h (1.0)"},
        // The origin is not read.
        {{-5, 99, 720, 576}, kPixelAspectRatio_DVPAL, kWithRatio, "720w 576h (1.0940)"},
        {{0, 0, -720, 480}, kPixelAspectRatio_DVNTSC, kWithRatio, "-720w 480h (0.9091)"},
        {{0, 0, 0, 0}, kPixelAspectRatio_Any, kPlain, "0w 0h"},
        {{0, 0, INT32_MIN, INT32_MAX}, kPixelAspectRatio_Any, kPlain, "-2147483648w 2147483647h"},
        {{0, 0, 1234567, 1000000}, kPixelAspectRatio_Anamorphic, kWithRatio, "1234567w 1000000h (2.0)"},
    };
    std::vector<DescriptionCase> cases;
    // Size and ratio are both copied into the closure, for the rows end with this function.
    for (const Row& r : rows)
        cases.push_back({std::string("frame size ") + r.text,
                         [size = r.size, ratio = r.ratio] { return VideoFrameSizeDescription(size, ratio); }, r.key,
                         r.text});
    return cases;
}

// Every table of the subsystem, row by row.
std::vector<DescriptionCase> AllDescriptionCases() {
    // The tables are joined in a fixed order, so failures come out in the same sequence on each
    // run. A new table has to be added to the list below, or neither of the two tests that walk
    // all rows will see it.
    std::vector<DescriptionCase> all;
    for (auto&& part : {TimeDisplayCases(), RenderQualityCases(), FieldTypeCases(), AudioChannelLabelCases(),
                        FrameRateCases(), PixelFormatCases(), PixelAspectRatioCases(), FrameSizeCases()})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The test framework creates a fresh fixture for each test, so the capture starts anew and no test
// sees the reports of another.
class DescriptionsTest : public ::testing::Test {
protected:
    // Checking for a report also consumes it. A count of zero at the end of a test therefore means
    // that no report came beyond those already checked.
    test::ReportCapture mReports;
};

// Checks text and lookup together: a description with the right words but a wrong key would look
// correct until a host translated it.
TEST_F(DescriptionsTest, EveryRowReadsItsTextAndAsksOnlyItsKey) {
    RecordingLocalizer localizer;
    for (const DescriptionCase& c : AllDescriptionCases()) {
        // The description runs here, and only afterwards are the keys taken. Swapping the two
        // would credit each case with the lookups of the one before it.
        EXPECT_EQ(Text(c.describe()), c.text) << c.what;
        // Emptying the list in each round limits a failure to its own row.
        const std::vector<std::string> asked = localizer.TakeAsked();
        if (c.key == nullptr) {
            EXPECT_TRUE(asked.empty()) << c.what << " is not localised";
        } else {
            // Comparing with a list of one element also catches a key that is looked up twice.
            EXPECT_EQ(asked, std::vector<std::string>{c.key}) << c.what;
        }
    }
    // Every value in the tables is a known one, so none may have raised an assertion on its way to
    // the right text.
    EXPECT_EQ(mReports.Count(), 0u);
}

// Same rows, but with no recorder installed. It shows that the library itself finds the text after
// the "=" and fills the markers, without the help of the recorder's own default texts.
TEST_F(DescriptionsTest, WithoutAHostLocalizerTheDefaultTextsAreTheResults) {
    for (const DescriptionCase& c : AllDescriptionCases()) EXPECT_EQ(Text(c.describe()), c.text) << c.what;
    EXPECT_EQ(mReports.Count(), 0u);
}

// Spells its expectations out in full. The tables take many of theirs from the key with
// DefaultText, so a mistake in that helper would otherwise affect both sides of a comparison.
TEST_F(DescriptionsTest, NamedEdgeCases) {
    // Compares the two results directly, without a literal, so the test keeps stating that both
    // modes read alike even if the wording changes.
    EXPECT_EQ(TimeDisplayDescription(kTimeDisplay_23976), TimeDisplayDescription(kTimeDisplay_24));
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_2997DF)), "30fps Drop-Frame Timecode");
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_5994NDF)), "60fps Non-Drop-Frame Timecode");
    EXPECT_EQ(Text(FieldTypeDescription(kFieldType_Invalid)), "Field Presence Unknown");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_Discrete, false)), "Mono");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_Discrete, true)), "&Mono");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_BackLeft, true)), "L&eft Surround");
    // Two labels may share an access letter.
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_FrontLeftOfCenter, true)), "Front &Left of Center");
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_LowFrequency)), "LFE");
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_LowFrequencyLeft)), "LLF");
    EXPECT_EQ(mReports.Count(), 0u);
}

// A rate reads in a description exactly as its stream output writes it.
TEST_F(DescriptionsTest, RateTextIsTheStreamOutput) {
    // Mixes named rates with ones built from a floating-point number and from a negative tick
    // count, since the text must agree with the stream for rates that appear in no table as well.
    const FrameRate rates[] = {kFrameRate_23976, kFrameRate_VideoNTSC,         FrameRate(29.97),
                               FrameRate(0.5),   FrameRate::Create(-31752000), kFrameRate_Audio96000};
    for (const FrameRate rate : rates) {
        std::ostringstream stream;
        stream << rate;
        // Repeats the rule of the format choice with the rate's own comparison. The expected text
        // is therefore the streamed number followed by the unit, such as "96000" and "Hz".
        const std::string unit = rate >= kFrameRate_Audio8000 ? "Hz" : "fps";
        EXPECT_EQ(Text(FrameRateDescription(rate)), stream.str() + unit) << rate.GetTicksPerFrame();
    }
}

TEST_F(DescriptionsTest, HostTranslationsAreUsedWithMarkersFilledAndAskedForOnEveryCall) {
    // Must be installed before the first description, and it stays in force until the end of the
    // test.
    RecordingLocalizer localizer;
    localizer.Translate("$$$/vemtari/RenderQuality/High=High", "Hohe Qualit\xC3\xA4t");
    // Uses @1 and @2, for which a frame rate supplies nothing. With 25 for @0 the result is "25
    // Bilder/s ()", the brackets remaining because they belong to the translation.
    localizer.Translate("$$$/vemtari/FrameRateFormat/Video=@0fps", "@0 Bilder/s (@1@2)");
    localizer.Translate("$$$/vemtari/AudioChannelLabelMnemonic/FrontLeft=Front &Left", "Vorne &links");

    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Hohe Qualit\xC3\xA4t");
    // Markers the format does not use are filled with nothing.
    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_VideoPAL)), "25 Bilder/s ()");
    // The "&" is passed through from the translation untouched; it is not a marker.
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_FrontLeft, true)), "Vorne &links");
    // The abbreviation is fixed text.
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_FrontLeft)), "L");
    // Four descriptions were made but only three keys asked for, since the abbreviation needs
    // none. Taking the list also clears it for the count further down.
    EXPECT_EQ(localizer.TakeAsked().size(), 3u);

    // Nothing is cached: a changed translation shows on the next call.
    localizer.Translate("$$$/vemtari/RenderQuality/High=High", "Haute");
    // Described twice in a row so that the list checked next must hold the key twice. A cache
    // filled by the first call would leave it with one entry.
    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Haute");
    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Haute");
    EXPECT_EQ(localizer.TakeAsked(), (std::vector<std::string>(2, "$$$/vemtari/RenderQuality/High=High")));

    // The text is used as it comes, spaces and markers of other kinds included.
    localizer.Translate("$$$/vemtari/TimeDisplay/Frames=Frames", " Bilder @ @x ");
    // Neither "@ " nor "@x" is a numbered marker, and both survive, as do the blanks at the two
    // ends.
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_Frames)), " Bilder @ @x ");
}

// Formats outside the catalogue, by the rule each one shows.
TEST_F(DescriptionsTest, ComposedAndSpecialPixelFormatTexts) {
    // Exercises the order in which the description decides: first the kind, then a custom FourCC,
    // then the compression and finally the composed name. A case that satisfies two rules expects
    // the text of the earlier one, so reordering the checks in the library breaks a row here.
    struct Case {
        const char* what;
        PixelFormat format;
        const char* text;
    };
    // Starts with neither "@" nor "_", so formats built on it are not custom and reach the later
    // rules.
    const std::uint32_t abcd = MakeFourCC("abcd");
    // The first character of a FourCC is its lowest byte, and the text is written from the highest
    // byte down to the first zero. 0x61626340 holds 61, 62, 63, 40 and reads "abc@". With 00 on
    // top nothing is left, and 0x61006240 gives just "a".
    const Case cases[] = {
        // A first character '@' or '_' makes a custom format whatever the compression.
        {"custom", PixelFormat(0x61626340, kPixelFormatProperties_UnknownCompressed), "Custom Pixel Format (abc@)"},
        {"custom uncompressed", PixelFormat(0x61626340, kPixelFormat_BGRA_4444_8u.mProperties),
         "Custom Pixel Format (abc@)"},
        {"custom DV", PixelFormat(MakeFourCC("_dvx"), kPixelFormat_PALDV25.mProperties), "Custom Pixel Format (xvd_)"},
        {"custom compression 12", Format(MakeFourCC("@abc"), 1, 0, 0, 0, 0, 2, 0, 0, 12), "Custom Pixel Format (cba@)"},
        {"custom, top byte zero", PixelFormat(0x00626340, kPixelFormatProperties_UnknownCompressed),
         "Custom Pixel Format ()"},
        {"custom, a zero byte inside", PixelFormat(0x61006240, kPixelFormatProperties_UnknownCompressed),
         "Custom Pixel Format (a)"},
        // '@' as the second character is no custom format.
        {"second character @", PixelFormat(MakeFourCC("a@cd"), kPixelFormatProperties_UnknownCompressed),
         "Unknown Compressed Pixel Format (dc@a)"},
        {"unknown compressed", PixelFormat(0x61766331, kPixelFormatProperties_UnknownCompressed),
         "Unknown Compressed Pixel Format (avc1)"},
        // The kind comes first: placeholders are never custom.
        {"any, custom FourCC", PixelFormat(MakeFourCC("@abc"), kPixelFormatProperties_Any), "Any Pixel Format"},
        {"invalid, catalogue FourCC", PixelFormat(MakeFourCC("bgra"), kPixelFormatProperties_Invalid),
         "Unknown Pixel Format"},
        // Kind 3 is described like a specific format.
        {"kind 3", Format(abcd, 1, 0, 0, 0, 1, 0, 0, 0, 0, 3), "VUYA 4444 8u"},
        {"kind 3 custom", PixelFormat(MakeFourCC("@abc"), PixelFormatProperties::FromWord(0x7E400)),
         "Custom Pixel Format (cba@)"},
        // Linear light comes before 709.
        {"linear 709", Format(abcd, 1, 5, 1, 1, 1, 0, 0, 1, 0), "VUYA 4444 32f Linear 709"},
        {"RGB, no alpha", Format(abcd, 0, 3, 0, 0, 0, 0, 1, 0, 0), "RGB 4444 16u"},
        {"24 bits", Format(abcd, 0, 4, 1, 0, 2, 0, 0, 0, 0), "BGRP 4444 24f"},
        {"unnamed alpha 5", Format(abcd, 0, 0, 0, 0, 5, 0, 1, 0, 0), "RGB 4444 8u"},
        {"unnamed alpha 7", Format(abcd, 1, 0, 0, 0, 7, 1, 0, 0, 0), "VUY 422 8u"},
        // The planar MPEG-2 texts depend on the compression and colorimetry alone.
        {"MPEG-2 frame, odd fields", Format(abcd, 0, 5, 1, 1, 3, 0, 1, 1, 10),
         "YUV 420 MPEG2 Frame Picture Planer 8u 709"},
        {"DV with 709 and linear", Format(abcd, 1, 0, 0, 1, 0, 2, 0, 1, 2), "PAL DV"},
        // A FourCC byte of 0x80 or more becomes the unit of the same value, U+00E9 here.
        {"byte 0xE9", PixelFormat(0xE9626340u, kPixelFormatProperties_UnknownCompressed),
         "Custom Pixel Format (\xC3\xA9"
         "bc@)"},
    };
    // Answers with default texts here. The keys themselves are not checked in this test.
    RecordingLocalizer localizer;
    for (const Case& c : cases) {
        EXPECT_EQ(Text(PixelFormatDescription(c.format)), c.text) << c.what;
        // The keys are dropped so that the list does not grow over the whole run.
        localizer.TakeAsked();
    }
    EXPECT_EQ(mReports.Count(), 0u);
}

// Read last to first, the text of a FourCC spells the FourCC.
TEST_F(DescriptionsTest, FourCCTextReadBackwardsIsTheFourCC) {
    // Ends with the opening bracket, so the code starts right after it.
    const std::string prefix = "Unknown Compressed Pixel Format (";
    // Goes through the catalogue as a half-open range: the end pointer is compared but not read.
    for (const PixelFormat* f = AllPixelFormatsBegin(); f != AllPixelFormatsEnd(); ++f) {
        // The properties are swapped for those of an unknown compressed format, which makes the
        // library print the code instead of the format's name. This relies on no catalogue code
        // starting with "@" or "_", as those would be announced as custom.
        std::string text =
            Text(PixelFormatDescription(PixelFormat(f->mFourCC, kPixelFormatProperties_UnknownCompressed)));
        // A fatal check, because cutting out the code below makes sense only if the text has this
        // beginning.
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        ASSERT_EQ(text.back(), ')') << text;
        // Drops the prefix and the closing bracket. "Unknown Compressed Pixel Format (avc1)" has
        // 38 characters and the prefix 33, so 38 - 33 - 1 leaves the 4 of "avc1".
        std::string code = text.substr(prefix.size(), text.size() - prefix.size() - 1);
        // Has to hold before the four characters are indexed. A zero byte in a code would shorten
        // the text and stop the test here.
        ASSERT_EQ(code.size(), 4u) << text;
        std::reverse(code.begin(), code.end());
        // The fifth element ends the string, as MakeFourCC is given ordinary zero-terminated text
        // elsewhere. "avc1" was reversed to "1cva", whose first character becomes the lowest byte
        // again.
        char spelled[5] = {code[0], code[1], code[2], code[3], '\0'};
        EXPECT_EQ(MakeFourCC(spelled), f->mFourCC) << text;
    }
}

// A composed name survives a part that cannot be named: the part is left out, its blanks remain
// and one report is made for it. An unnamed compression is treated differently and leaves no text
// at all.
TEST_F(DescriptionsTest, BadPartsOfAComposedTextAreReportedAndLeftOut) {
    struct Case {
        const char* what;
        PixelFormat format;
        const char* text;
        // An empty list would mean that no report is expected; each case here has one or two
        // names.
        std::vector<std::string> functions;  // in report order
    };
    const std::uint32_t abcd = MakeFourCC("abcd");
    // Reports are matched by the exact function name, including the unnamed namespace, so renaming
    // or moving the helper in the library needs the same change here.
    const std::string depth = "vemtari::(anonymous namespace)::ChannelBitDepthDescription";
    const std::string subsampling = "vemtari::(anonymous namespace)::SubsamplingDescription";
    // What remains shows which part was dropped. Without the subsampling "VUY 422 8u" becomes "VUY
    // 8u" with two blanks. Without the depth the letter for integer or float stays, as in "VUYA
    // 4444 u".
    const Case cases[] = {
        {"4:2:0", Format(abcd, 1, 0, 0, 0, 0, kSubsampling_420, 0, 0, 0), "VUY  8u", {subsampling}},
        {"compressed subsampling",
         Format(abcd, 0, 5, 1, 0, 1, kSubsampling_Compressed, 1, 0, 0),
         "ARGB  32f",
         {subsampling}},
        {"depth 6", Format(abcd, 1, 6, 0, 0, 1, 0, 0, 0, 0), "VUYA 4444 u", {depth}},
        {"depth 7 float linear 709", Format(abcd, 1, 7, 1, 1, 1, 0, 0, 1, 0), "VUYA 4444 f Linear 709", {depth}},
        // The depth is taken before the subsampling.
        {"both", Format(abcd, 1, 7, 0, 0, 1, kSubsampling_420, 0, 0, 0), "VUYA  u", {depth, subsampling}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(PixelFormatDescription(c.format)), c.text) << c.what;
        // Taking the reports inside the loop keeps the second case from counting those of the
        // first.
        const auto reports = mReports.Take();
        // Fatal, since the loop below indexes both lists with the same counter.
        ASSERT_EQ(reports.size(), c.functions.size()) << c.what;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].function, c.functions[i]) << c.what;
            EXPECT_EQ(reports[i].condition, "false") << c.what;
        }
    }
    // These compressions have no name. The code "abcd" matters: with a leading "@" the same
    // compression 12 reads as a custom format in the earlier test and raises no report.
    for (std::uint32_t compression = 11; compression <= 14; ++compression) {
        EXPECT_EQ(Text(PixelFormatDescription(Format(abcd, 1, 0, 0, 0, 0, 2, 0, 0, compression))), "") << compression;
        test::ExpectOneAssertion(mReports, "false", "vemtari::PixelFormatDescription");
    }
}

// The name must be padded as a single item. If it were streamed part by part, the width would be
// used up by the first part and the padding would land inside the name.
TEST_F(DescriptionsTest, PixelFormatStreamsWriteTheWholeNameWithWidthAndFill) {
    std::ostringstream narrow;
    // "BGRA 4444 8u" has 12 characters, so a width of 16 puts 4 stars before it. "NTSC DV" has 7
    // and gets 9 stars behind it. The third format is not padded, because each output resets the
    // width; the fill character and the alignment stay.
    narrow << std::setfill('*') << std::setw(16) << kPixelFormat_BGRA_4444_8u << '|' << std::left << std::setw(16)
           << kPixelFormat_NTSCDV25 << '|' << kPixelFormat_VUYA_4444_8u;
    EXPECT_EQ(narrow.str(), "****BGRA 4444 8u|NTSC DV*********|VUYA 4444 8u");

    orlisk::oUTF16StringStream wide;
    // The same padding on the UTF-16 stream, with blanks as fill: 4 before the first name and, at
    // a width of 9, 2 after "NTSC DV". The last name again shows that the width was reset.
    wide.width(16);
    wide << kPixelFormat_BGRA_4444_8u;
    wide << std::left;
    wide.width(9);
    wide << kPixelFormat_NTSCDV25 << kPixelFormat_VUYA_4444_8u;
    EXPECT_EQ(Text(wide.str()), "    BGRA 4444 8uNTSC DV  VUYA 4444 8u");

    // Both streams write the description's characters, non-ASCII ones included.
    std::vector<PixelFormat> formats(AllPixelFormatsBegin(), AllPixelFormatsEnd());
    formats.push_back(kPixelFormat_Any);
    // Contributes the character U+00E9, which takes one unit in UTF-16 and two bytes in UTF-8.
    // Streaming it unit by unit as bytes would give a different narrow text.
    formats.push_back(PixelFormat(0xE9626340u, kPixelFormatProperties_UnknownCompressed));
    for (const PixelFormat& format : formats) {
        std::ostringstream n;
        n << format;
        orlisk::oUTF16StringStream w;
        w << format;
        // The narrow stream is compared with UTF-8 text, the wide one with the unconverted
        // description.
        EXPECT_EQ(n.str(), Text(PixelFormatDescription(format)));
        EXPECT_EQ(w.str(), PixelFormatDescription(format)) << n.str();
    }
}

TEST_F(DescriptionsTest, PixelFormatTranslationsAreUsed) {
    RecordingLocalizer localizer;
    // The literal is split after \xA9 because a hexadecimal escape takes in every hex digit that
    // follows, and the "a" of "aire" is one.
    localizer.Translate("$$$/vemtari/PixelFormat/Linear=Linear",
                        "lin\xC3\xA9"
                        "aire");
    // Replaces the whole format of custom names and adds an unused @1, which must come out empty
    // just as it does for frame rates.
    localizer.Translate("$$$/vemtari/PixelFormat/Custom=Custom Pixel Format (@0)", "Eigenes Format @0 (@1)");
    localizer.Translate("$$$/vemtari/PixelFormat/MPEG2FrameCoded=YUV 420 MPEG2 Frame Picture Planer 8u",
                        "MPEG-2 Bilder");
    // Only the looked-up word changes language; "XRGB 4444 32f" is composed without a lookup.
    EXPECT_EQ(Text(PixelFormatDescription(kPixelFormat_XRGB_4444_32f_Linear)),
              "XRGB 4444 32f lin\xC3\xA9"
              "aire");
    EXPECT_EQ(Text(PixelFormatDescription(PixelFormat(MakeFourCC("@xyz"), kPixelFormatProperties_UnknownCompressed))),
              "Eigenes Format zyx@ ()");
    // " 709" follows the translated text, so the translation must not contain it.
    EXPECT_EQ(Text(PixelFormatDescription(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709)),
              "MPEG-2 Bilder 709");
    std::ostringstream stream;
    // Streaming goes through the same description, hence the translated word appears here and one
    // more key is asked for.
    stream << kPixelFormat_BGRA_4444_32f_Linear;
    EXPECT_EQ(stream.str(),
              "BGRA 4444 32f lin\xC3\xA9"
              "aire");
    // One key for each of the four names above: linear, custom, MPEG-2 frame and, through the
    // stream, linear again.
    EXPECT_EQ(localizer.TakeAsked().size(), 4u);
}

// A ratio reads in its description exactly as its stream output writes it.
TEST_F(DescriptionsTest, RatioTextIsTheStreamOutput) {
    // Covers named and unnamed ratios. 3000/2001 is about 1.49925, within 0.001 of 1.5, and so
    // checks that text and stream agree where a value is close to a named one.
    const PixelAspectRatio ratios[] = {kPixelAspectRatio_DVPAL, PixelAspectRatio(16, 15), PixelAspectRatio(7, 3),
                                       PixelAspectRatio(3000, 2001), PixelAspectRatio(UINT32_MAX, 1)};
    for (const PixelAspectRatio ratio : ratios) {
        std::ostringstream stream;
        stream << ratio;
        // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on chained + of strings.
        std::string bracketed = "(";
        bracketed += stream.str();
        bracketed += ')';
        const std::string description = Text(PixelAspectRatioDescription(ratio));
        // Looks at the end of the description alone, since the words in front depend on the name.
        // Taking the smaller of the two sizes keeps the start position from wrapping below zero
        // when a description is shorter than expected, so the check fails instead of throwing.
        EXPECT_EQ(description.substr(description.size() - std::min(description.size(), bracketed.size())), bracketed);
        // The frame size must show the number in the same form, without the name.
        EXPECT_EQ(Text(VideoFrameSizeDescription({0, 0, 1, 2}, ratio)), "1w 2h " + bracketed);
    }
    EXPECT_EQ(mReports.Count(), 0u);
}

// Placeholders and zero denominators have no name; what their value reports is the
// ratio's own report, passed through.
TEST_F(DescriptionsTest, PlaceholderRatiosReadAsOtherAfterTheirOwnReports) {
    // The value of a ratio with a zero numerator is asked for, which reports and yields 0; the
    // description still comes out complete.
    EXPECT_EQ(Text(PixelAspectRatioDescription(kPixelAspectRatio_Unknown)), "Other Aspect Ratio (0.0000)");
    // Consumes the report, so the identical one of the next placeholder is counted separately.
    test::ExpectOneAssertion(mReports, "mNumerator > 0", "vemtari::PixelAspectRatio::ToDouble");
    EXPECT_EQ(Text(PixelAspectRatioDescription(kPixelAspectRatio_Any)), "Other Aspect Ratio (0.0000)");
    test::ExpectOneAssertion(mReports, "mNumerator > 0", "vemtari::PixelAspectRatio::ToDouble");
    // A frame size with a placeholder leaves the ratio out and reports nothing.
    EXPECT_EQ(Text(VideoFrameSizeDescription({0, 0, 720, 480}, kPixelAspectRatio_Any)), "720w 480h");
    EXPECT_EQ(mReports.Count(), 0u);
    // The digits after the bracket are left unchecked; just the beginning is compared, by
    // searching for the prefix at position 0.
    const std::string zeroDenominator = Text(PixelAspectRatioDescription(PixelAspectRatio(4, 0)));
    EXPECT_EQ(zeroDenominator.rfind("Other Aspect Ratio (", 0), 0u) << zeroDenominator;
    test::ExpectOneAssertion(mReports, "mDenominator > 0", "vemtari::PixelAspectRatio::ToDouble");
}

// One report place: how to reach it with a value no row names, its message, the
// function it reports from and the text the description still gives.
struct ReportPlace {
    std::string what;
    // Can be called any number of times; the test of silenced places runs the same closure before
    // and after silencing.
    std::function<UTF16String()> describe;
    // Compared in full, the closing carriage return and line feed included.
    const char* message;
    const char* function;
    // Empty by default, which fits the places where the description gives up. Those that lose just
    // one part state what remains.
    const char* text = "";
};

// One entry for each reporting function, eight in all, in a fixed order that the silencing test
// walks from front to back. No entry may trigger two reports, because each is checked for exactly
// one.
std::vector<ReportPlace> ReportPlaces() {
    return {
        {"TimeDisplay 999", [] { return TimeDisplayDescription(kTimeDisplay_FromFrameRate); },
         "Unrecognized video time display format\r\n", "vemtari::TimeDisplayDescription"},
        {"RenderQuality 0", [] { return RenderQualityDescription(static_cast<RenderQuality>(0)); },
         "Unrecognized render quality\r\n", "vemtari::RenderQualityDescription"},
        {"FieldType -2", [] { return FieldTypeDescription(static_cast<FieldType>(-2)); }, "Unrecognized field type\r\n",
         "vemtari::FieldTypeDescription"},
        {"AudioChannelLabel 1", [] { return AudioChannelLabelDescription(static_cast<AudioChannelLabel>(1), false); },
         "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelDescription"},
        {"AudioChannelLabel 129 abbreviation",
         [] { return AudioChannelLabelAbbreviations(static_cast<AudioChannelLabel>(129)); },
         "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelAbbreviations"},
        {"PixelFormat compression 11",
         [] { return PixelFormatDescription(Format(MakeFourCC("abcd"), 1, 0, 0, 0, 0, 2, 0, 0, 11)); },
         "Unrecognized compression format\r\n", "vemtari::PixelFormatDescription"},
        {"PixelFormat 4:2:0 uncompressed",
         [] { return PixelFormatDescription(Format(MakeFourCC("abcd"), 1, 0, 0, 0, 0, kSubsampling_420, 0, 0, 0)); },
         "Unrecognized subsampling\r\n", "vemtari::(anonymous namespace)::SubsamplingDescription", "VUY  8u"},
        {"PixelFormat depth 6",
         [] { return PixelFormatDescription(Format(MakeFourCC("abcd"), 1, 6, 0, 0, 1, 0, 0, 0, 0)); },
         "Unrecognized channel bit depth\r\n", "vemtari::(anonymous namespace)::ChannelBitDepthDescription",
         "VUYA 4444 u"},
    };
}

// Takes the reports and expects exactly one, made at the given place. A fatal failure leaves this
// helper but not the calling test, so the caller's loop goes on to the next place.
void ExpectReportFrom(test::ReportCapture& ioReports, const ReportPlace& inPlace) {
    const auto reports = ioReports.Take();
    // Guards the element accesses below when nothing was reported.
    ASSERT_EQ(reports.size(), 1u) << inPlace.what;
    EXPECT_EQ(reports[0].kind, orlisk::debug::Report::Kind::Assertion) << inPlace.what;
    EXPECT_EQ(reports[0].condition, "false") << inPlace.what;
    EXPECT_EQ(reports[0].message, inPlace.message) << inPlace.what;
    EXPECT_EQ(reports[0].function, inPlace.function) << inPlace.what;
    // Searches for the file name instead of comparing the path, as the directory in front of it
    // depends on how the library was built.
    EXPECT_NE(reports[0].file.find("Descriptions.cpp"), std::string::npos) << reports[0].file;
    // The exact line changes with every edit of the library, so it need only be positive.
    EXPECT_GT(reports[0].line, 0) << inPlace.what;
}

TEST_F(DescriptionsTest, EachReportPlaceReportsItsMessage) {
    const std::vector<ReportPlace> places = ReportPlaces();
    // Stops if the list and the expected number disagree, so an entry cannot be dropped unnoticed.
    // Change the number when adding a place.
    ASSERT_EQ(places.size(), 8u);
    for (const ReportPlace& place : places) {
        EXPECT_EQ(Text(place.describe()), place.text) << place.what;
        // Also clears the report, as the next place again expects exactly one.
        ExpectReportFrom(mReports, place);
    }
}

// Probes values just outside the tables and far from them, so that a range check in place of an
// exact match would be noticed. Each must give an empty text, one report and no lookup.
TEST_F(DescriptionsTest, ValuesNextToTheTablesAreUnrecognised) {
    struct Case {
        std::string what;
        std::function<UTF16String()> describe;
        const char* function;
    };
    std::vector<Case> cases;
    for (const int mode : {99, 113, 199, 202, -100, 0})
        cases.push_back({"TimeDisplay " + std::to_string(mode),
                         [mode] { return TimeDisplayDescription(static_cast<TimeDisplay>(mode)); },
                         "vemtari::TimeDisplayDescription"});
    // The smallest 32-bit value is included for a lookup that would use the number as an index or
    // subtract from it.
    for (const int quality : {0, 6, -1, INT32_MIN})
        cases.push_back({"RenderQuality " + std::to_string(quality),
                         [quality] { return RenderQualityDescription(static_cast<RenderQuality>(quality)); },
                         "vemtari::RenderQualityDescription"});
    for (const int field : {-2, 5, INT32_MAX})
        cases.push_back({"FieldType " + std::to_string(field),
                         [field] { return FieldTypeDescription(static_cast<FieldType>(field)); },
                         "vemtari::FieldTypeDescription"});
    // Each label is tried through all three texts. Plain and mnemonic share a function, so they
    // expect the same report name, while the abbreviation has its own.
    for (const int label : {1, 99, 129, -1}) {
        const auto l = static_cast<AudioChannelLabel>(label);
        cases.push_back({"AudioChannelLabel " + std::to_string(label),
                         [l] { return AudioChannelLabelDescription(l, false); },
                         "vemtari::AudioChannelLabelDescription"});
        cases.push_back({"AudioChannelLabel mnemonic " + std::to_string(label),
                         [l] { return AudioChannelLabelDescription(l, true); },
                         "vemtari::AudioChannelLabelDescription"});
        cases.push_back({"AudioChannelLabel abbreviation " + std::to_string(label),
                         [l] { return AudioChannelLabelAbbreviations(l); }, "vemtari::AudioChannelLabelAbbreviations"});
    }
    // Installed merely to show that nothing is asked for; with no recorder a lookup for an unknown
    // value would go unnoticed.
    RecordingLocalizer localizer;
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.describe()), "") << c.what;
        // Consumes the report of this case before the next one runs.
        test::ExpectOneAssertion(mReports, "false", c.function);
        EXPECT_TRUE(localizer.TakeAsked().empty()) << c.what << ": no key is asked for";
    }
}

// A frame size reads without digit grouping whatever the global locale groups.
class GroupingLocale {
public:
    // The new facet is handed to the locale, which counts references to it and deletes it when no
    // longer used, so there is no delete here. Setting the global locale returns the former one,
    // and that is what gets stored.
    GroupingLocale() : mPrevious(std::locale::global(std::locale(std::locale::classic(), new Grouping))) {}
    // Restores the former locale even when a fatal check leaves the test early; otherwise later
    // tests would print grouped digits.
    ~GroupingLocale() { std::locale::global(mPrevious); }
    GroupingLocale(const GroupingLocale&) = delete;
    GroupingLocale& operator=(const GroupingLocale&) = delete;

private:
    // Replaces the punctuation for numbers only; everything else stays as in the classic locale.
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        // The string holds a character with the value 3, not the digit "3": groups of three
        // digits, repeated to the left.
        std::string do_grouping() const override { return "\3"; }
        char do_decimal_point() const override { return ','; }
    };
    // Kept by value, which also keeps its facets alive until it is restored.
    std::locale mPrevious;
};

TEST_F(DescriptionsTest, NumberTextsIgnoreTheGlobalLocale) {
    // Has to come before any stream is created, because a stream takes over the global locale at
    // its construction.
    const GroupingLocale grouping;
    std::ostringstream global;
    global << 1920 << ' ' << 1.5;
    // Proves that the locale is really in force. Without this check the expectations below would
    // also pass if the setup had done nothing. It is fatal for that reason.
    ASSERT_EQ(global.str(), "1,920 1,5") << "the test locale groups digits";

    // Widths and heights would read "1,920" were they written with this locale.
    EXPECT_EQ(Text(VideoFrameSizeDescription({0, 0, 1920, 1080}, kPixelAspectRatio_Any)), "1920w 1080h");
    // Seven digits and a sign would show two separators, and the ratio a decimal comma, if the
    // global locale had any influence.
    EXPECT_EQ(Text(VideoFrameSizeDescription({0, 0, -1234567, 1080}, kPixelAspectRatio_DVPAL)),
              "-1234567w 1080h (1.0940)");
    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_Audio48000)), "48000Hz");
    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_VideoNTSC)), "29.97fps");
    EXPECT_EQ(Text(PixelAspectRatioDescription(kPixelAspectRatio_DVCProHD)), "DVCPRO HD (1.5)");
}

// Silencing one place leaves every other place reporting. A silenced place stays silent
// for the rest of its process, so the places are silenced one after the other in a child
// process of their own and the other tests keep their reports in any order.
using DescriptionsDeathTest = DescriptionsTest;

// The framework runs suites whose names end in DeathTest before the others. The parent process
// describes every place again at the end to show that the silencing stayed in the child.
TEST_F(DescriptionsDeathTest, SilencedPlaceStaysSilentWhileTheOthersReport) {
    // Runs in the child process and ends it itself. It uses the fixture's own capture, so the
    // reports are collected there as in any other test.
    const auto silenceEachInTurn = [this] {
        const std::vector<ReportPlace> places = ReportPlaces();
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Names the silenced place in the message of each failure below, including those found
            // in the helper.
            SCOPED_TRACE(places[i].what);
            // Switched on for one description only. The report that triggers the silencing is
            // still delivered and checked, and switching it off again ensures that the places
            // tried next are not silenced as well.
            mReports.SilenceSites(true);
            places[i].describe();
            ExpectReportFrom(mReports, places[i]);
            mReports.SilenceSites(false);

            EXPECT_EQ(Text(places[i].describe()), places[i].text) << "a silenced place still answers as before";
            EXPECT_EQ(mReports.Count(), 0u) << "a silenced place reports no more";
            // Starts behind the current place, as the earlier ones are silent already. With eight
            // places the first round checks seven others and the last round none.
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                EXPECT_EQ(Text(places[j].describe()), places[j].text);
                ExpectReportFrom(mReports, places[j]);
            }
        }
        // Failures recorded in the child do not reach the parent on their own; the exit code
        // carries them over, 1 for any failure and 0 for none.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    // Any outcome other than a normal exit with 0 fails the test, be it a crash or a failed
    // expectation in the child.
    EXPECT_EXIT(silenceEachInTurn(), ::testing::ExitedWithCode(0), "");
    // This process's places still report.
    for (const ReportPlace& place : ReportPlaces()) {
        place.describe();
        ExpectReportFrom(mReports, place);
    }
}

}  // namespace
}  // namespace vemtari
