// The DPX/OpenEXR time and user words beside OpenEXR's Imf::TimeCode, in its three
// packings, over every label of a day with the flags and user bits cycling through their
// combinations: both write the same words, and each reads the other's words back as the
// label it was given.
#include <vemtari/BinaryTimecode.h>

#include <gtest/gtest.h>

#include <ImfTimeCode.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace vemtari {
namespace {

// One row of the day-long test. packing and theirs must name the same layout in the two libraries'
// enums, because each word written under one is read back under the other.
struct Case {
    const char* format;
    TimeWordPacking packing;
    Imf::TimeCode::Packing theirs;
    bool colorFrame;  // the packing has a color-frame bit
};

// The test's name in gtest's messages and ctest's list.
void PrintTo(const Case& inParam, std::ostream* outStream) { *outStream << inParam.format; }

class OpenEXRTimeCode : public testing::TestWithParam<Case> {};

// For each label the test builds two independent values: our word from PackTimeWord, and OpenEXR's
// TimeCode from the label's separate fields. It compares the words, then crosses them over, so a
// mistake shared by one library's own writer and reader still shows.
TEST_P(OpenEXRTimeCode, EveryLabelOfADay) {
    const Case& param = GetParam();
    const TimecodeFormat* format = FindTimecodeFormat(param.format);
    // Fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(format, nullptr);
    const std::int64_t day = format->LabelsPerDay();
    std::uint32_t user = 0x2468ACE1u;
    int failures = 0;
    // Stops after ten failing labels, so that a systematic mismatch does not print a message for
    // every label of the day.
    for (std::int64_t frame = 0; frame < day && failures < 10; ++frame) {
        BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(frame, *format).mLabel;
        // The low five bits of the frame number drive the flags: bit 0 colour, bit 1 field, bits 2
        // to 4 the binary-group flags. Frame 13 (01101) gives colour on, field off and group flags
        // 3.
        const auto flags = static_cast<unsigned>(frame % 32);
        // Masked by the row, since PackTimeWord refuses a colour flag that the packing cannot hold
        // and the assertion below would end the test.
        label.mColorFrame = param.colorFrame && (flags & 1) != 0;
        label.mField = (flags & 2) != 0;
        label.mBinaryGroupFlags = static_cast<std::uint8_t>(flags >> 2);
        // A linear congruential step that wraps at 32 bits. The seed is fixed, so a failing frame
        // has the same user bits on every run.
        user = user * 1664525u + 1013904223u;
        label.mUserBits = user;
        const BinaryTimecodeWordResult ours = PackTimeWord(label, *format, param.packing);
        ASSERT_TRUE(ours) << param.format << " frame " << frame << ": " << BinaryTimecodeErrorText(ours.mError);

        const Imf::TimeCode written(label.mHours, label.mMinutes, label.mSeconds, label.mFrames, label.mDropFrame,
                                    label.mColorFrame, label.mField, (label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0,
                                    (label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0,
                                    (label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0,
                                    static_cast<int>(label.BinaryGroup(1)), static_cast<int>(label.BinaryGroup(2)),
                                    static_cast<int>(label.BinaryGroup(3)), static_cast<int>(label.BinaryGroup(4)),
                                    static_cast<int>(label.BinaryGroup(5)), static_cast<int>(label.BinaryGroup(6)),
                                    static_cast<int>(label.BinaryGroup(7)), static_cast<int>(label.BinaryGroup(8)));
        // The opposite direction from written: OpenEXR decodes the word we packed.
        const Imf::TimeCode read(ours.mWord, label.mUserBits, param.theirs);
        const BinaryTimecodeLabelResult back =
            UnpackTimeWord(written.timeAndFlags(param.theirs), written.userData(), *format, param.packing);
        // Groups 1 and 8 check the numbering at both ends of the user word; the whole-word
        // comparison covers those between. The drop-frame flag is not read here, but the
        // comparison of the time words below includes its bit.
        const bool readAlike =
            read.hours() == label.mHours && read.minutes() == label.mMinutes && read.seconds() == label.mSeconds &&
            read.frame() == label.mFrames && read.colorFrame() == label.mColorFrame &&
            read.fieldPhase() == label.mField && read.bgf0() == ((label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0) &&
            read.bgf1() == ((label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0) &&
            read.bgf2() == ((label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0) &&
            read.binaryGroup(1) == static_cast<int>(label.BinaryGroup(1)) &&
            read.binaryGroup(8) == static_cast<int>(label.BinaryGroup(8)) && read.userData() == label.mUserBits;
        if (written.timeAndFlags(param.theirs) != ours.mWord || written.userData() != label.mUserBits || !readAlike ||
            back.mLabel != label) {
            ++failures;
            // std::hex comes after the frame number, so the frame prints in decimal and the words
            // and user bits in hexadecimal.
            ADD_FAILURE() << param.format << " frame " << frame << ": vemtari " << std::hex << ours.mWord
                          << ", OpenEXR " << written.timeAndFlags(param.theirs) << " user " << written.userData()
                          << " for " << label.mUserBits
                          << (readAlike ? "" : "; OpenEXR reads vemtari's word differently")
                          << "; vemtari reads OpenEXR's with " << BinaryTimecodeErrorText(back.mError);
        }
    }
}

// Rows pair each packing with formats of its own rate. The film rows turn colour off, which leaves
// the other flags cycling.
INSTANTIATE_TEST_SUITE_P(Packings, OpenEXRTimeCode,
                         testing::Values(Case{"29.97df", TimeWordPacking::kTV60, Imf::TimeCode::TV60_PACKING, true},
                                         Case{"30", TimeWordPacking::kTV60, Imf::TimeCode::TV60_PACKING, true},
                                         Case{"25", TimeWordPacking::kTV50, Imf::TimeCode::TV50_PACKING, true},
                                         Case{"24", TimeWordPacking::kFilm24, Imf::TimeCode::FILM24_PACKING, false},
                                         Case{"23.976", TimeWordPacking::kFilm24, Imf::TimeCode::FILM24_PACKING,
                                              false}),
                         [](const testing::TestParamInfo<Case>& inInfo) {
                             // gtest accepts only letters, digits and underscores here, so
                             // "23.976" becomes fps_23_976. Names must also be unique: a second
                             // row with the same format would need its packing in the name.
                             std::string name = inInfo.param.format;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return "fps_" + name;
                         });

// OpenEXR drops the flags a packing has no bit for; vemtari refuses them.
TEST(OpenEXRTimeCode, FlagsAPackingCannotHold) {
    // 01:02:03:04 with drop-frame and colour both set. The film word keeps neither flag; the
    // 50-field word keeps colour as 0x80, so its frame byte is 0x80 + 0x04 = 0x84.
    const Imf::TimeCode flagged(1, 2, 3, 4, true, true);
    EXPECT_EQ(flagged.timeAndFlags(Imf::TimeCode::FILM24_PACKING), 0x01020304u);
    EXPECT_EQ(flagged.timeAndFlags(Imf::TimeCode::TV50_PACKING), 0x01020384u);
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(0, *FindTimecodeFormat("24")).mLabel;
    label.mColorFrame = true;
    EXPECT_EQ(PackTimeWord(label, *FindTimecodeFormat("24"), TimeWordPacking::kFilm24).mError,
              BinaryTimecodeError::kNotHeld);
    // The same 0x84 byte read as film: the colour bit has no meaning in that packing, so it is
    // reported as an error instead of being ignored.
    EXPECT_EQ(UnpackTimeWord(0x01020384u, 0, *FindTimecodeFormat("24"), TimeWordPacking::kFilm24).mError,
              BinaryTimecodeError::kReservedBit);
}

}  // namespace
}  // namespace vemtari
