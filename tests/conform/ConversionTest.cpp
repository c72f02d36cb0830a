// The hints in a conversion's messages name the options as the host spells them: the
// command line's flags by default, another host's own names when it gives them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Errors.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {
namespace {

constexpr OptionSpelling kKeywords{"lenient=True", "show_sign=True", "keep_frames=True", "round=True"};

// inText with every command-line flag replaced by its keyword.
std::string AsKeywords(std::string inText) {
    const OptionSpelling flags;
    const std::pair<std::string_view, std::string_view> names[] = {{flags.mLenient, kKeywords.mLenient},
                                                                   {flags.mShowSign, kKeywords.mShowSign},
                                                                   {flags.mKeepFrames, kKeywords.mKeepFrames},
                                                                   {flags.mRound, kKeywords.mRound}};
    for (const auto& [flag, keyword] : names) {
        for (std::size_t at = inText.find(flag); at != std::string::npos; at = inText.find(flag, at + keyword.size()))
            inText.replace(at, flag.size(), keyword);
    }
    return inText;
}

struct Messages {
    std::string mFlags;     // with the default spelling
    std::string mKeywords;  // with kKeywords
};

// The message of converting inValue, or of the options clash, in both spellings.
Messages MessagesOf(const char* inFrom, const char* inTo, ConvertOptions inOptions, std::string_view inValue) {
    Messages messages;
    for (const bool keywords : {false, true}) {
        ConvertOptions options = inOptions;
        if (keywords) options.mSpelling = kKeywords;
        std::string& text = keywords ? messages.mKeywords : messages.mFlags;
        try {
            const ValueConverter converter(ParseTimeMode(inFrom, "from", "convert"),
                                           ParseTimeMode(inTo, "to", "convert"), options);
            char out[kConvertTextCapacity];
            const ConvertResult result = converter.Convert(inValue, out);
            if (!result) {
                text = converter.ErrorText(inValue, result);
            } else {
                for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
                    const auto note = static_cast<ConvertNote>(1u << bit);
                    if ((result.mNotes & note) != 0) text += converter.NoteText(note, result);
                }
            }
        } catch (const UsageError& error) {
            text = error.what();
        }
    }
    return messages;
}

// Each message that hints at an option: the flag by default, the keyword when asked, and
// otherwise the same words.
TEST(ValueConverter, HintsNameTheOptionsAsTheHostSpellsThem) {
    ConvertOptions none, keep, round, both;
    keep.mKeepFrames = true;
    round.mRound = true;
    both.mKeepFrames = both.mRound = true;
    struct Case {
        const char* mFrom;
        const char* mTo;
        ConvertOptions mOptions;
        const char* mValue;
        std::string_view mFlag;
    };
    const OptionSpelling flags;
    const std::vector<Case> cases = {
        {"25", "frames@25", none, "00:00:00:30", flags.mLenient},          // a field out of range
        {"29.97df", "frames@29.97", none, "00;01;00;01", flags.mLenient},  // a dropped label
        {"25", "frames@25", none, "24:00:00:00", flags.mLenient},          // hours of a second day
        {"frames@25", "25", none, "-25", flags.mShowSign},                 // a time before zero
        {"25", "ms", keep, "0", flags.mKeepFrames},
        {"25", "ms", round, "0", flags.mRound},
        {"25", "24", both, "0", flags.mRound},
        {"frames@25", "25", round, "0", flags.mRound},
    };
    for (const Case& c : cases) {
        const Messages messages = MessagesOf(c.mFrom, c.mTo, c.mOptions, c.mValue);
        EXPECT_NE(messages.mFlags.find(c.mFlag), std::string::npos) << messages.mFlags;
        EXPECT_EQ(messages.mKeywords.find("--"), std::string::npos) << messages.mKeywords;
        EXPECT_EQ(messages.mKeywords, AsKeywords(messages.mFlags));
    }
}

}  // namespace
}  // namespace vemtari::conform
