// The binary timecode forms' options and `vemtari show` of one binary value.
#include "BinaryCommands.h"

#include <cstdio>
#include <string>

#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include <vemtari/conform/Strings.h>
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {

// Interprets the options that concern binary timecode values and prints one such value field by
// field. BinaryFormOption finds whether an option names a binary form, giving nullopt both for a
// missing option and for a mode that is not binary, although the mode's text is parsed in either
// binary or other cases. BinaryWritingOf takes such a result as its destination and checks the
// writing flags against it. ShowBinary takes a form already chosen, decodes the single positional
// with it, and writes the label, timecode and frame as JSON or as a list.
std::optional<BinaryForm> BinaryFormOption(const Arguments& inArguments, std::string_view inOption,
                                           std::string_view inCommand) {
    const std::string* text = inArguments.Value(inOption);
    return text != nullptr ? ParseTimeMode(*text, inOption, inCommand).mBinary : std::nullopt;
}

BinaryWriting BinaryWritingOf(const Arguments& inArguments, const std::optional<BinaryForm>& inTo,
                              std::string_view inCommand) {
    BinaryWriting writing;
    const std::string* user = inArguments.Value("--user-bits");
    writing.mColorFrame = inArguments.Has("--color-frame");
    // Past this check, a given --user-bits implies that inTo holds a form, which is what allows
    // inTo to be dereferenced below. When both options are given without a binary destination, the
    // message names --user-bits.
    if ((user != nullptr || writing.mColorFrame) && !inTo) {
        throw UsageError(std::string(user != nullptr ? "--user-bits" : "--color-frame") +
                             " sets a flag of a binary value: DST must be a binary form (" + BinaryFormNames() + ")",
                         std::string(inCommand));
    }
    // --color-frame alone ends here, so it is not held to the user-bits requirement of the next
    // check.
    if (user == nullptr) return writing;
    if (!inTo->HasUserBits()) {
        throw UsageError("--user-bits: " + inTo->mName + " has no user bits (" + UserBitsFormNames() + " do)",
                         std::string(inCommand));
    }
    const std::optional<std::uint32_t> bits = ParseUserBits(*user);
    // Tests whether a number was read, not its value, so user bits of zero are not mistaken for an
    // error.
    if (!bits) {
        throw UsageError("bad value for --user-bits: " + Quote(*user) + ": 1 to 8 hexadecimal digits expected",
                         std::string(inCommand));
    }
    writing.mUserBits = *bits;
    return writing;
}

int ShowBinary(const Arguments& inArguments, const BinaryForm& inForm, std::string_view inCommand) {
    const auto& texts = inArguments.Positionals();
    if (texts.size() != 1) {
        throw UsageError("'vemtari show' takes one value, not " + IntText(static_cast<std::int64_t>(texts.size())),
                         std::string(inCommand));
    }
    // A view into the strings held by inArguments, which must stay alive while the output is
    // written.
    const std::string_view inText = Trim(texts[0]);
    const bool inJson = inArguments.Json();
    const ValueScope scope("argument 1");
    const BinaryReadResult read = ReadBinary(inText, inForm);
    // Reported through the exit status and not as a UsageError: the command line was well formed,
    // only the value did not read.
    if (!read) {
        PrintError(ReadBinaryErrorText(inText, inForm, read.mBadDigits, read.mError));
        return kExitStatus_ValueFailed;
    }
    const BinaryTimecodeLabel& label = read.mLabel;
    const TickTime time = read.mTime;
    const std::int64_t frame = BinaryTimecodeLabelFrame(label, inForm.mFormat).mFrame;
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(time, inForm.mFormat, 0, text, sizeof text);
    // Built from the reported size, so it does not depend on a terminating zero in the buffer.
    const std::string timecode(text, written.mSize);
    const auto flag = [](bool inSet) { return std::string(inSet ? "yes" : "no"); };
    // Lists the groups from 1 to 8, one hexadecimal digit wide each, with a space between them.
    // Only the list output shows this; the JSON gives the user bits as one string.
    const std::string groups = [&label] {
        std::string list;
        for (unsigned group = 1; group <= 8; ++group) {
            if (group > 1) list.push_back(' ');
            list += HexText(label.BinaryGroup(group), 1);
        }
        return list;
    }();
    // Strictly above 30, so a mode of 30 labels per second prints no note while one of 50 or 60
    // does. The JSON output carries no such note.
    const bool pairs = inForm.mFormat.mLabelsPerSecond > 30;
    // The same text serves as JSON key and list label, so the key can change with the form's
    // layout; "field" is used when the layout gives no name.
    const std::string fieldName(inForm.mLayout->mFieldName.empty() ? "field" : inForm.mLayout->mFieldName);
    if (inJson) {
        JsonWriter json(stdout);
        json.BeginObject();
        json.Field("input", inText).Field("form", inForm.mName).Field("layout", inForm.Title());
        // Braces allow only a conversion that cannot lose a value, so a wider member type would
        // fail to compile here.
        json.Field("hours", int{label.mHours}).Field("minutes", int{label.mMinutes});
        json.Field("seconds", int{label.mSeconds}).Field("frames", int{label.mFrames});
        json.Key("drop_frame").Bool(label.mDropFrame);
        json.Key("color_frame").Bool(label.mColorFrame);
        json.Key(fieldName).Bool(label.mField);
        json.Key("bgf0").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0);
        json.Key("bgf1").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0);
        json.Key("bgf2").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0);
        json.Field("user_bits", HexText(label.mUserBits, 8));
        json.Field("timecode", timecode).Field("frame", static_cast<long>(frame));
        json.Field("ticks", static_cast<long>(time.GetTicks()));
        json.EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    // Unlike the JSON, this list leaves out the tick count, and it names the mode beside the
    // frame, since a frame number means nothing without its rate.
    PrintFields(stdout, {
                            {"value", std::string(inText) + " in " + inForm.mName + ", " + std::string(inForm.Title())},
                            {"hours", IntText(label.mHours)},
                            {"minutes", IntText(label.mMinutes)},
                            {"seconds", IntText(label.mSeconds)},
                            {"frames", IntText(label.mFrames) +
                                           (pairs ? " (stored halved, the field bit marking odd frames)" : "")},
                            {"drop frame", flag(label.mDropFrame)},
                            {"color frame", flag(label.mColorFrame)},
                            {fieldName, flag(label.mField)},
                            {"BGF0 BGF1 BGF2", IntText((label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0) + " " +
                                                   IntText((label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0) + " " +
                                                   IntText((label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0)},
                            {"user bits", HexText(label.mUserBits, 8) + " (groups 1 to 8: " + groups + ")"},
                            {"timecode", timecode},
                            {"frame", IntText(frame) + " at " + inForm.mModeName},
                        });
    return kExitStatus_Success;
}

}  // namespace vemtari::cli
