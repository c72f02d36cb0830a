// Display texts: every row of every description table, translation through a host
// localizer, unrecognised values and their reports, and locale-free number texts.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReportCapture.h"

namespace vemtari {
namespace {

using orlisk::config::Localizer;

// Later tests cast integers as extreme as INT32_MIN and INT32_MAX to these types, which needs the
// full 32 bits to hold the value unchanged.
static_assert(sizeof(RenderQuality) == 4 && sizeof(FieldType) == 4 && sizeof(AudioChannelLabel) == 4,
              "the enumerations are passed as signed 32-bit integers");
// These two values fix the outer edges that the tests for unrecognised values rely on: -2 lies
// just below the lowest field type and 129 just above the highest channel label.
static_assert(kFieldType_Invalid == -1 && kAudioChannelLabel_RightHeight == 128);

// A description as UTF-8, so that failures print readable text.
std::string Text(const UTF16String& inText) {
    // The conversion is held in a local so that its buffer is still alive when the bytes are
    // copied. Passing the size explicitly keeps an embedded zero character, so a stray one would
    // make the comparison fail instead of cutting the text short.
    const UTF8String utf8 = orlisk::utility::UTF16to8(inText);
    return std::string(utf8.data(), utf8.size());
}

// The default text of a key: everything after the first "=".
std::string DefaultText(const char* inKey) {
    // "$$$/vemtari/RenderQuality/High=High" gives "High". Only the first "=" splits the key, so a
    // later one would stay in the text, and a key without any "=" gives an empty string. The key
    // must not be null, because strchr reads it.
    const char* equals = std::strchr(inKey, '=');
    return equals == nullptr ? std::string() : std::string(equals + 1);
}

// A host localizer: records every key it is asked for and answers from its own
// translations, or with the default text for keys it does not know.
class RecordingLocalizer : public Localizer {
public:
    // Construction puts this object in place as the active localizer and keeps what was there
    // before. Instances must therefore end in the reverse order of their creation, which local
    // variables do by themselves.
    RecordingLocalizer() : mPrevious(Localizer::Install(this)) {}
    // The destructor body runs before the members are destroyed, so the earlier localizer is back
    // in place while the map and the log still exist.
    ~RecordingLocalizer() override { Localizer::Install(mPrevious); }
    // A copy would carry the same mPrevious, and its destructor would reinstall that pointer while
    // the original object is still meant to be active.
    RecordingLocalizer(const RecordingLocalizer&) = delete;
    RecordingLocalizer& operator=(const RecordingLocalizer&) = delete;

    UTF16String LocalizeString(const char* inKey) const override {
        // The key is logged before the lookup, so keys without a translation are recorded too.
        // Order and repeats are kept, which lets a test count the lookups as well as name them.
        mAsked.emplace_back(inKey);
        // The whole key is matched, default text included, so a translation registered without the
        // "=..." part would never be found.
        const auto found = mTranslations.find(inKey);
        return orlisk::utility::UTF8to16(found != mTranslations.end() ? found->second : DefaultText(inKey));
    }

    // Assigning through the index operator replaces an earlier text for the same key, which lets a
    // test change a translation halfway through.
    void Translate(const std::string& inKey, const std::string& inText) { mTranslations[inKey] = inText; }
    // Swapping hands over the log and leaves it empty, so each check sees just the lookups made
    // since the previous call.
    std::vector<std::string> TakeAsked() {
        std::vector<std::string> asked;
        asked.swap(mAsked);
        return asked;
    }

private:
    // Not owned: the pointer is only handed back to Install on destruction.
    Localizer* mPrevious;
    std::map<std::string, std::string> mTranslations;
    // Mutable because LocalizeString is const in the interface, yet has to record each key.
    mutable std::vector<std::string> mAsked;
};

// One row of a description table: the described value (as text for messages), how to
// describe it, the one key it must be looked up with (nullptr: no key is asked) and the
// text it reads in a system without translations.
struct DescriptionCase {
    std::string what;
    // The call is deferred, so the description is produced while the test that runs the case has
    // its own localizer and report capture in place, not when the table is built.
    std::function<UTF16String()> describe;
    // The tables fill this with string literals, so the pointer stays valid after the local row
    // arrays are gone.
    const char* key;
    std::string text;
};

// A case whose text is the default text of its key.
DescriptionCase Keyed(std::string inWhat, std::function<UTF16String()> inDescribe, const char* inKey) {
    // The expected text is derived from the key itself, so this suits only texts without markers
    // to fill, and the key must not be null.
    return {std::move(inWhat), std::move(inDescribe), inKey, DefaultText(inKey)};
}

// Two rows deliberately share one key: kTimeDisplay_23976 reads "24fps Timecode" just as
// kTimeDisplay_24 does. Keys are therefore not unique within the table, and a failure is
// identified by the numeric mode in its message.
std::vector<DescriptionCase> TimeDisplayCases() {
    struct Row { TimeDisplay mode; const char* key; };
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
    // The lambda copies the mode. Capturing the row by reference would leave it dangling, since
    // the array ends with this function while the cases live on.
    for (const Row& r : rows)
        cases.push_back(Keyed("TimeDisplay " + std::to_string(r.mode), [m = r.mode] { return TimeDisplayDescription(m); },
                              r.key));
    return cases;
}

// Each key is compared character for character with the one the localizer receives, so a row has
// to spell it exactly as the lookup does, default text included.
std::vector<DescriptionCase> RenderQualityCases() {
    struct Row { RenderQuality quality; const char* key; };
    const Row rows[] = {
        {kRenderQuality_Draft, "$$$/vemtari/RenderQuality/Draft=Draft"},
        {kRenderQuality_Low, "$$$/vemtari/RenderQuality/Low=Low"},
        {kRenderQuality_Medium, "$$$/vemtari/RenderQuality/Medium=Medium"},
        {kRenderQuality_High, "$$$/vemtari/RenderQuality/High=High"},
        {kRenderQuality_Max, "$$$/vemtari/RenderQuality/Max=Max"},
    };
    std::vector<DescriptionCase> cases;
    for (const Row& r : rows)
        cases.push_back(Keyed("RenderQuality " + std::to_string(r.quality),
                              [q = r.quality] { return RenderQualityDescription(q); }, r.key));
    return cases;
}

// The invalid type is an ordinary row here: -1 has a text of its own and must not cause a report,
// unlike -2, which no row names.
std::vector<DescriptionCase> FieldTypeCases() {
    struct Row { FieldType field; const char* key; };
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
        cases.push_back(Keyed("FieldType " + std::to_string(r.field), [f = r.field] { return FieldTypeDescription(f); },
                              r.key));
    return cases;
}

std::vector<DescriptionCase> AudioChannelLabelCases() {
    // In a mnemonic text the "&" stands before the access letter, as in "Low Fre&quency" for the
    // letter q. Without the "&" the text equals the plain one.
    struct Row { AudioChannelLabel label; const char* key; const char* mnemonicKey; const char* abbreviation; };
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
    // Every row expands into three cases: plain text, mnemonic text and abbreviation. The suffix
    // added to the name tells them apart in failure messages.
    for (const Row& r : rows) {
        const std::string what = "AudioChannelLabel " + std::to_string(r.label);
        // A local copy lets the three lambdas capture the label by value, independent of the row
        // array.
        const AudioChannelLabel label = r.label;
        cases.push_back(Keyed(what, [label] { return AudioChannelLabelDescription(label, false); }, r.key));
        cases.push_back(Keyed(what + " mnemonic", [label] { return AudioChannelLabelDescription(label, true); },
                              r.mnemonicKey));
        // Built directly instead of through Keyed, which would pass the null key on to strchr. The
        // null key tells the table test that this call must not reach the localizer at all.
        cases.push_back({what + " abbreviation", [label] { return AudioChannelLabelAbbreviations(label); }, nullptr,
                         r.abbreviation});
    }
    return cases;
}

// Many rates share one of two format keys, and the number replaces the marker "@0". The expected
// text cannot be taken from the key, whose default is "@0fps" and not "25fps", so each row spells
// it out.
std::vector<DescriptionCase> FrameRateCases() {
    constexpr const char* kVideo = "$$$/vemtari/FrameRateFormat/Video=@0fps";
    constexpr const char* kAudio = "$$$/vemtari/FrameRateFormat/Audio=@0Hz";
    struct Row { FrameRate rate; const char* key; const char* text; };
    // The rows with the largest frame length below the audio range show that the unit follows the
    // exact rate and not the printed number: 8000 * 31752000 / 31752001 is about 7999.99975, which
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
    // The tick count names the case because the printed text may not be unique: "8000" appears
    // once with each unit.
    for (const Row& r : rows)
        cases.push_back({"FrameRate " + std::to_string(r.rate.GetTicksPerFrame()),
                         [rate = r.rate] { return FrameRateDescription(rate); }, r.key, r.text});
    return cases;
}

// Every table of the subsystem, row by row.
std::vector<DescriptionCase> AllDescriptionCases() {
    std::vector<DescriptionCase> all;
    // The elements of a braced list are const, so the cases are copied, not moved, into the
    // result. A new table has to be added to this list to be covered by the tests that walk all
    // cases.
    for (auto&& part : {TimeDisplayCases(), RenderQualityCases(), FieldTypeCases(), AudioChannelLabelCases(),
                        FrameRateCases()})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// GoogleTest creates a new fixture object for each test, so every test starts with its own
// capture.
class DescriptionsTest : public ::testing::Test {
protected:
    // Tests with known values check that this stays empty, while tests with unknown values take
    // the reports out after each call, so that one case cannot be mistaken for the next.
    test::ReportCapture mReports;
};

TEST_F(DescriptionsTest, EveryRowReadsItsTextAndAsksOnlyItsKey) {
    RecordingLocalizer localizer;
    for (const DescriptionCase& c : AllDescriptionCases()) {
        // The description is requested exactly once per case, before the log is taken, so the log
        // below holds the lookups of this one call.
        EXPECT_EQ(Text(c.describe()), c.text) << c.what;
        const std::vector<std::string> asked = localizer.TakeAsked();
        if (c.key == nullptr) {
            EXPECT_TRUE(asked.empty()) << c.what << " is not localised";
        } else {
            // Comparing the whole list catches a wrong key, an additional key and the same key
            // asked for twice.
            EXPECT_EQ(asked, std::vector<std::string>{c.key}) << c.what;
        }
    }
    // Checked once after the loop: a single report from any known value fails the test.
    EXPECT_EQ(mReports.Count(), 0u);
}

TEST_F(DescriptionsTest, WithoutAHostLocalizerTheDefaultTextsAreTheResults) {
    // No RecordingLocalizer exists here, so the default texts must come from the library's own
    // handling, including the filling of "@0" in the frame rate formats.
    for (const DescriptionCase& c : AllDescriptionCases()) EXPECT_EQ(Text(c.describe()), c.text) << c.what;
    EXPECT_EQ(mReports.Count(), 0u);
}

TEST_F(DescriptionsTest, NamedEdgeCases) {
    // Compares the UTF-16 results directly, so the equality does not depend on the conversion in
    // Text.
    EXPECT_EQ(TimeDisplayDescription(kTimeDisplay_23976), TimeDisplayDescription(kTimeDisplay_24));
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_2997DF)), "30fps Drop-Frame Timecode");
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_5994NDF)), "60fps Non-Drop-Frame Timecode");
    EXPECT_EQ(Text(FieldTypeDescription(kFieldType_Invalid)), "Field Presence Unknown");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_Discrete, false)), "Mono");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_Discrete, true)), "&Mono");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_BackLeft, true)), "L&eft Surround");
    // Two labels may share an access letter.
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_FrontLeftOfCenter, true)), "Front &Left of Center");
    // The two low frequency labels differ only in the order and choice of letters, "LFE" against
    // "LLF", which makes a mix-up easy to miss.
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_LowFrequency)), "LFE");
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_LowFrequencyLeft)), "LLF");
    EXPECT_EQ(mReports.Count(), 0u);
}

// A rate reads in a description exactly as its stream output writes it.
TEST_F(DescriptionsTest, RateTextIsTheStreamOutput) {
    // The list mixes named constants with rates built from a double, a fraction below one and a
    // negative tick count, so the agreement is not limited to the rows of the table.
    const FrameRate rates[] = {kFrameRate_23976, kFrameRate_VideoNTSC, FrameRate(29.97), FrameRate(0.5),
                               FrameRate::Create(-31752000), kFrameRate_Audio96000};
    for (const FrameRate rate : rates) {
        // A fresh stream for every rate has default formatting and no leftover text from the
        // previous one.
        std::ostringstream stream;
        stream << rate;
        // The limit is inclusive: 8000 Hz itself already reads "Hz", and whatever compares below
        // it reads "fps".
        const std::string unit = rate >= kFrameRate_Audio8000 ? "Hz" : "fps";
        EXPECT_EQ(Text(FrameRateDescription(rate)), stream.str() + unit) << rate.GetTicksPerFrame();
    }
}

TEST_F(DescriptionsTest, HostTranslationsAreUsedWithMarkersFilledAndAskedForOnEveryCall) {
    RecordingLocalizer localizer;
    // The translation is given as UTF-8 bytes. The letter after the second escape is not a
    // hexadecimal digit, so the escape ends where intended; a letter from a to f there would be
    // absorbed into it.
    localizer.Translate("$$$/vemtari/RenderQuality/High=High", "Hohe Qualit\xC3\xA4t");
    // The translated text is itself a format: "@0" receives the rate, while "@1" and "@2" have no
    // value. With 25 fps it becomes "25 Bilder/s ()".
    localizer.Translate("$$$/vemtari/FrameRateFormat/Video=@0fps", "@0 Bilder/s (@1@2)");
    localizer.Translate("$$$/vemtari/AudioChannelLabelMnemonic/FrontLeft=Front &Left", "Vorne &links");

    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Hohe Qualit\xC3\xA4t");
    // Markers the format does not use are filled with nothing.
    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_VideoPAL)), "25 Bilder/s ()");
    EXPECT_EQ(Text(AudioChannelLabelDescription(kAudioChannelLabel_FrontLeft, true)), "Vorne &links");
    // The abbreviation is fixed text.
    EXPECT_EQ(Text(AudioChannelLabelAbbreviations(kAudioChannelLabel_FrontLeft)), "L");
    // Four descriptions were requested but only three keys asked for, because the abbreviation
    // never goes through the localizer. Taking the log also clears it for the count below.
    EXPECT_EQ(localizer.TakeAsked().size(), 3u);

    // Nothing is cached: a changed translation shows on the next call.
    localizer.Translate("$$$/vemtari/RenderQuality/High=High", "Haute");
    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Haute");
    // The second identical call shows that the lookup is repeated even when nothing has changed,
    // which is why two entries are expected next.
    EXPECT_EQ(Text(RenderQualityDescription(kRenderQuality_High)), "Haute");
    EXPECT_EQ(localizer.TakeAsked(), (std::vector<std::string>(2, "$$$/vemtari/RenderQuality/High=High")));

    // The text is used as it comes, spaces and markers of other kinds included.
    localizer.Translate("$$$/vemtari/TimeDisplay/Frames=Frames", " Bilder @ @x ");
    // A lone "@" and "@x" are not numbered markers, so they survive, as do the leading and
    // trailing spaces.
    EXPECT_EQ(Text(TimeDisplayDescription(kTimeDisplay_Frames)), " Bilder @ @x ");
}

// One report place: how to reach it with a value no row names, its message and the
// function it reports from.
struct ReportPlace {
    std::string what;
    std::function<UTF16String()> describe;
    // The message is compared in full, including the closing line break "\r\n".
    const char* message;
    const char* function;
};

// There is one entry for each describing function, reached with a value outside its table. The two
// channel label entries share a message, so only the function name tells them apart. The silencing
// test walks this list by index and needs each entry to report from a place of its own.
std::vector<ReportPlace> ReportPlaces() {
    return {
        {"TimeDisplay 999", [] { return TimeDisplayDescription(kTimeDisplay_FromFrameRate); },
         "Unrecognized video time display format\r\n", "vemtari::TimeDisplayDescription"},
        {"RenderQuality 0", [] { return RenderQualityDescription(static_cast<RenderQuality>(0)); },
         "Unrecognized render quality\r\n", "vemtari::RenderQualityDescription"},
        {"FieldType -2", [] { return FieldTypeDescription(static_cast<FieldType>(-2)); },
         "Unrecognized field type\r\n", "vemtari::FieldTypeDescription"},
        {"AudioChannelLabel 1", [] { return AudioChannelLabelDescription(static_cast<AudioChannelLabel>(1), false); },
         "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelDescription"},
        {"AudioChannelLabel 129 abbreviation",
         [] { return AudioChannelLabelAbbreviations(static_cast<AudioChannelLabel>(129)); },
         "Unrecognized channel label\r\n", "vemtari::AudioChannelLabelAbbreviations"},
    };
}

void ExpectReportFrom(test::ReportCapture& ioReports, const ReportPlace& inPlace) {
    // Take hands over the reports and empties the capture, so the next call is judged on its own
    // report.
    const auto reports = ioReports.Take();
    // ASSERT_EQ leaves this function when the count is wrong, which protects the reads of
    // reports[0] below. It does not end the calling test, whose loop goes on with the next place.
    ASSERT_EQ(reports.size(), 1u) << inPlace.what;
    EXPECT_EQ(reports[0].kind, orlisk::debug::Report::Kind::Assertion) << inPlace.what;
    EXPECT_EQ(reports[0].condition, "false") << inPlace.what;
    EXPECT_EQ(reports[0].message, inPlace.message) << inPlace.what;
    EXPECT_EQ(reports[0].function, inPlace.function) << inPlace.what;
    // Only the file name is searched for, since the directory part depends on how the build passes
    // source paths. The line is likewise only required to be positive, so edits to the source do
    // not break the test.
    EXPECT_NE(reports[0].file.find("Descriptions.cpp"), std::string::npos) << reports[0].file;
    EXPECT_GT(reports[0].line, 0) << inPlace.what;
}

TEST_F(DescriptionsTest, EachReportPlaceReportsItsMessageAndGivesTheEmptyText) {
    for (const ReportPlace& place : ReportPlaces()) {
        // The call has to come first, as it both gives the text and raises the report that the
        // next line consumes.
        EXPECT_EQ(Text(place.describe()), "") << place.what;
        ExpectReportFrom(mReports, place);
    }
}

TEST_F(DescriptionsTest, ValuesNextToTheTablesAreUnrecognised) {
    struct Case { std::string what; std::function<UTF16String()> describe; const char* function; };
    std::vector<Case> cases;
    // The numbers lie below, between and above the known modes, so a check of the outer range
    // alone would not be enough to pass.
    for (const int mode : {99, 113, 199, 202, -100, 0})
        cases.push_back({"TimeDisplay " + std::to_string(mode),
                         [mode] { return TimeDisplayDescription(static_cast<TimeDisplay>(mode)); },
                         "vemtari::TimeDisplayDescription"});
    // The extreme value INT32_MIN guards against a table index worked out from the number without
    // a range check.
    for (const int quality : {0, 6, -1, INT32_MIN})
        cases.push_back({"RenderQuality " + std::to_string(quality),
                         [quality] { return RenderQualityDescription(static_cast<RenderQuality>(quality)); },
                         "vemtari::RenderQualityDescription"});
    for (const int field : {-2, 5, INT32_MAX})
        cases.push_back({"FieldType " + std::to_string(field),
                         [field] { return FieldTypeDescription(static_cast<FieldType>(field)); },
                         "vemtari::FieldTypeDescription"});
    // Each number is tried in all three forms, because plain text, mnemonic and abbreviation must
    // all refuse it. The report names the same function for the first two and another for the
    // abbreviation.
    for (const int label : {1, 99, 129, -1}) {
        const auto l = static_cast<AudioChannelLabel>(label);
        cases.push_back({"AudioChannelLabel " + std::to_string(label),
                         [l] { return AudioChannelLabelDescription(l, false); }, "vemtari::AudioChannelLabelDescription"});
        cases.push_back({"AudioChannelLabel mnemonic " + std::to_string(label),
                         [l] { return AudioChannelLabelDescription(l, true); }, "vemtari::AudioChannelLabelDescription"});
        cases.push_back({"AudioChannelLabel abbreviation " + std::to_string(label),
                         [l] { return AudioChannelLabelAbbreviations(l); }, "vemtari::AudioChannelLabelAbbreviations"});
    }
    // Installing it after the cases are built is early enough, since their lambdas run only in the
    // loop below.
    RecordingLocalizer localizer;
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.describe()), "") << c.what;
        test::ExpectOneAssertion(mReports, "false", c.function);
        // An unknown value must be recognised before any lookup, so even a host with translations
        // sees no request for it.
        EXPECT_TRUE(localizer.TakeAsked().empty()) << c.what << ": no key is asked for";
    }
}

// A frame size reads without digit grouping whatever the global locale groups.
class GroupingLocale {
public:
    // The new locale is the classic one with only its number punctuation replaced. It takes
    // ownership of the facet created here, which is why nothing deletes it by hand. The call
    // returns the former global locale, kept for the destructor.
    GroupingLocale() : mPrevious(std::locale::global(std::locale(std::locale::classic(), new Grouping))) {}
    ~GroupingLocale() { std::locale::global(mPrevious); }
    // A second owner would restore the saved locale again at a moment of its own.
    GroupingLocale(const GroupingLocale&) = delete;
    GroupingLocale& operator=(const GroupingLocale&) = delete;

private:
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return ','; }
        // The character with value 3 means groups of three digits, and the last group size
        // repeats: 1920 becomes "1,920".
        std::string do_grouping() const override { return "\3"; }
        char do_decimal_point() const override { return ','; }
    };
    std::locale mPrevious;
};

TEST_F(DescriptionsTest, NumberTextsIgnoreTheGlobalLocale) {
    // Must precede the stream below, because a stream takes over the global locale when it is
    // constructed.
    const GroupingLocale grouping;
    std::ostringstream global;
    global << 1920 << ' ' << 1.5;
    // Makes sure the locale really has an effect. Without this the checks below could pass even if
    // the descriptions did follow the global locale, in which case 48000 would read "48,000Hz" and
    // 29.97 would read "29,97fps".
    ASSERT_EQ(global.str(), "1,920 1,5") << "the test locale groups digits";

    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_Audio48000)), "48000Hz");
    EXPECT_EQ(Text(FrameRateDescription(kFrameRate_VideoNTSC)), "29.97fps");
}

// Silencing one place leaves every other place reporting. The places are silenced one
// after the other, so this test runs last: a silenced place stays silent for the process.
TEST_F(DescriptionsTest, ZZ_SilencedPlaceStaysSilentWhileTheOthersReport) {
    const std::vector<ReportPlace> places = ReportPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places[i].what);
        // Silencing is switched on only for the next call, so only the place that reports during
        // it is affected. That one report is still captured and is consumed before the switch is
        // turned off.
        mReports.SilenceSites(true);
        places[i].describe();
        ExpectReportFrom(mReports, places[i]);
        // Must be off before the other places are called, or they would be silenced too and fail
        // when their own turn comes.
        mReports.SilenceSites(false);

        EXPECT_EQ(Text(places[i].describe()), "") << "a silenced place still answers with the empty text";
        EXPECT_EQ(mReports.Count(), 0u) << "a silenced place reports no more";
        // Starts after i because the earlier places are already silent. With five places the later
        // ones are checked 4, 3, 2, 1 and 0 times as i advances.
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            EXPECT_EQ(Text(places[j].describe()), "");
            ExpectReportFrom(mReports, places[j]);
        }
    }
}

}  // namespace
}  // namespace vemtari
