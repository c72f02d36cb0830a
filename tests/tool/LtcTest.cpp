// vemtari ltc, run as a user runs it: files encoded by the tool decode back to their labels
// at the media library's frame positions, the bext time reference reads back through
// libsndfile, a channel of a file made here is found, and bad files and options are refused.
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/TimeText.h>
#include <vemtari/media/Ltc.h>

#include "ToolRunner.h"

namespace vemtari::cli::test {
namespace {

// The same name gives the same path on every run, so each test uses names of its own and removes
// the files it made. TempDir() is joined without a separator because googletest ends it with one.
std::string ScratchPath(const std::string& inName) { return ::testing::TempDir() + "vemtari-ltc-" + inName; }

// What ReadSound hands back. When the file did not open, mOpened is false and mSamples is empty,
// and sf_strerror(nullptr) still holds the reason for the caller to print.
struct Sound {
    SF_INFO mInfo{};
    std::vector<float> mSamples;  // interleaved
    bool mOpened = false;
};

// Reads the whole file as floats whatever its stored sample format, so integer and float files
// compare alike. mInfo starts zeroed, as libsndfile asks for reading, and sf_open fills it in.
Sound ReadSound(const std::string& inPath) {
    Sound sound;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &sound.mInfo);
    if (file == nullptr) return sound;
    sound.mOpened = true;
    // The buffer is counted in single samples, but sf_readf_float counts in frames of one sample
    // per channel. Without the channel factor a stereo read would run past the end.
    sound.mSamples.resize(static_cast<std::size_t>(sound.mInfo.frames * sound.mInfo.channels));
    sf_readf_float(file, sound.mSamples.data(), sound.mInfo.frames);
    sf_close(file);
    return sound;
}

// Writes interleaved samples, so inSamples should hold a whole number of frames: the division by
// inChannels drops a remainder, and 7 floats in 2 channels would write 3 frames. The return type
// has to be void because ASSERT_NE leaves with a plain return.
void WriteSound(const std::string& inPath, int inFormat, int inRate, int inChannels,
                const std::vector<float>& inSamples) {
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = inChannels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(file, inSamples.data(), static_cast<sf_count_t>(inSamples.size()) / inChannels),
              static_cast<sf_count_t>(inSamples.size()) / inChannels);
    sf_close(file);
}

// Reads the time reference through libsndfile, independently of what the tool itself reports. All
// bits set stands for a file that does not open or has no bext chunk, a value none of the expected
// references comes near.
std::uint64_t TimeReference(const std::string& inPath) {
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr) return ~std::uint64_t{0};
    SF_BROADCAST_INFO bext{};
    const int got = sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext);
    sf_close(file);
    if (got != SF_TRUE) return ~std::uint64_t{0};
    // bext keeps the count as two 32-bit halves. The high half must be widened before the shift,
    // or its bits would be lost. The 192000 Hz case needs it: 12:34:56:07 is 8696888000 samples,
    // which is 2 in the high half and 106953408 in the low.
    return std::uint64_t{bext.time_reference_high} << 32 | bext.time_reference_low;
}

// One encode command line in the tool's own words, plus the libsndfile subformat that mBits must
// produce. mFrames is the number of frames to encode and also the number decode must find.
struct RoundTripCase {
    const char* mMode;
    const char* mStart;
    int mRate;
    const char* mBits;
    int mSubformat;
    const char* mUserBits;
    int mFrames;
};

// Decoding what encode wrote gives every frame, the last closed by the end of the file:
// the labels from the start on, each at the library's
// FrameStartSample, with the user bits; the file is a mono WAV of the samples asked for
// whose bext time reference is the start in samples since midnight, rounded up.
TEST(LtcTool, EncodeDecodeRoundTrip) {
    const RoundTripCase cases[] = {
        {"25", "10:00:00:00", 48000, "16", SF_FORMAT_PCM_16, "12345678", 6},
        {"29.97df", "00;59;59;28", 48000, "24", SF_FORMAT_PCM_24, "deadbeef", 8},  // over the hour's drop
        {"29.97ndf", "23:59:59:28", 44100, "32", SF_FORMAT_PCM_32, "0", 5},        // across midnight
        {"23.976", "01:00:00:00", 96000, "float", SF_FORMAT_FLOAT, "f", 5},
        {"30", "00:00:59:29", 8000, "16", SF_FORMAT_PCM_16, "a5a5a5a5", 4},
        {"24", "12:34:56:07", 192000, "24", SF_FORMAT_PCM_24, "00000001", 4},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(std::string(c.mMode) + " " + c.mStart + " at " + std::to_string(c.mRate) + " Hz, " + c.mBits);
        // Bits and rate together name the file, so a new case that repeats both would share its
        // path with an earlier one.
        const std::string path = ScratchPath(std::string("rt-") + c.mBits + "-" + std::to_string(c.mRate) + ".wav");
        const ToolResult encoded = RunTool({"ltc", "encode", "--mode", c.mMode, "--start", c.mStart, "--frames",
                                            std::to_string(c.mFrames), "--sample-rate", std::to_string(c.mRate),
                                            "--bits", c.mBits, "--user-bits", c.mUserBits, path, "--json"});
        ASSERT_EQ(encoded.mStatus, 0) << encoded.mErr;

        const TimeMode mode = ParseTimeMode(c.mMode, "--mode", "test");
        const ConvertResult start = ReadValue(c.mStart, mode, {}, false);
        ASSERT_TRUE(start);
        media::LtcEncoderOptions options;
        options.mSampleRate = static_cast<std::uint32_t>(c.mRate);
        // This encoder writes no samples here. It is asked only for FrameStartSample, so the
        // expected positions come from the library and not from a second formula in the test. That
        // matters where a frame is not a whole number of samples: 29.97 at 48000 Hz gives 1601.6.
        const media::LtcEncoderResult encoder = media::LtcEncoder::Make(mode.mFormat, start.mFrame, options);
        ASSERT_TRUE(encoder);

        const Sound sound = ReadSound(path);
        ASSERT_TRUE(sound.mOpened) << sf_strerror(nullptr);
        EXPECT_EQ(sound.mInfo.channels, 1);
        EXPECT_EQ(sound.mInfo.samplerate, c.mRate);
        EXPECT_EQ(sound.mInfo.format, SF_FORMAT_WAV | c.mSubformat);
        // The start of the frame after the last is the length of the file. Six frames of 25 at
        // 48000 Hz are 6 * 1920 = 11520 samples.
        EXPECT_EQ(static_cast<std::uint64_t>(sound.mInfo.frames), encoder.mEncoder->FrameStartSample(c.mFrames));

        // The start's ticks times the rate, over the ticks of a second, rounded up: whole
        // seconds apart so that nothing leaves 64 bits.
        const std::int64_t ticks = start.mTime.GetTicks();
        // For 12:34:56:07 at 192000 Hz the 45296 whole seconds give 8696832000 samples and the
        // remaining 7/24 second gives 56000. Adding kTicksPerSecond - 1 before the division rounds
        // a partial sample up and leaves an exact one as it is.
        const std::int64_t rest = ticks % kTicksPerSecond * c.mRate;
        const auto reference = static_cast<std::uint64_t>(ticks / kTicksPerSecond * c.mRate +
                                                          (rest + kTicksPerSecond - 1) / kTicksPerSecond);
        EXPECT_EQ(TimeReference(path), reference);
        EXPECT_EQ(JsonInt(ParseJson(encoded.mOut), "time_reference"), static_cast<long long>(reference));

        const ToolResult decoded = RunTool({"ltc", "decode", "--mode", c.mMode, "--json", path});
        ASSERT_EQ(decoded.mStatus, 0) << decoded.mErr;
        const auto tree = ParseJson(decoded.mOut);
        const auto frames = Elements(tree, "frames");
        // Has to stop the test on a mismatch, since the loop below takes its length from the
        // decoded list and would pass over missing frames.
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.mFrames));
        EXPECT_EQ(JsonInt(tree, "decoded"), c.mFrames);
        EXPECT_EQ(JsonInt(tree, "dropped"), 0);
        const std::uint32_t userBits = *ParseUserBits(c.mUserBits);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto k = static_cast<std::int64_t>(i);
            // Labels wrap at midnight while sample positions run on, so frame is reduced by the
            // day's length and k is not. The 29.97ndf case starts at 2591998 of 2592000 labels, so
            // k = 2 expects frame 0.
            const std::int64_t frame = (start.mFrame + k) % mode.LabelsPerDay();
            TickTime time;
            ASSERT_TRUE(FrameStart(frame, mode, time));
            EXPECT_EQ(frames[i].get<std::string>("label"), WriteTime(time, mode, {})) << "frame " << i;
            EXPECT_EQ(JsonInt(frames[i], "frame"), frame);
            EXPECT_EQ(static_cast<std::uint64_t>(JsonInt(frames[i], "first_sample")),
                      encoder.mEncoder->FrameStartSample(k));
            // last_sample is inclusive, one before the next frame's start: at 25 and 48000 Hz the
            // first frame ends at 1919 and the second begins at 1920.
            EXPECT_EQ(static_cast<std::uint64_t>(JsonInt(frames[i], "last_sample")),
                      encoder.mEncoder->FrameStartSample(k + 1) - 1);
            // Compared as eight hex digits, so a short value such as "0" must come back padded.
            EXPECT_EQ(frames[i].get<std::string>("user_bits"), HexText(userBits, 8));
            EXPECT_EQ(frames[i].get<std::string>("direction"), "forward");
            EXPECT_EQ(frames[i].get<bool>("drop_frame"), mode.mFormat.IsDropFrame());
        }
        std::remove(path.c_str());
    }
}

// A stereo FLAC (and an AIFF) made here with noise on channel 1 and the tool's LTC on
// channel 2: --channel 2 finds the labels, the noise has none, channel 3 is not there;
// --to writes the labels in another mode; the text lines carry the same frames.
TEST(LtcTool, ChannelOfAStereoFileAndOtherModes) {
    // This one file is the source of both stereo files and of the standard input check at the end,
    // so it is removed last. The color frame flag is set so that decode has a flag to report.
    const std::string mono = ScratchPath("mono.wav");
    ASSERT_EQ(RunTool({"ltc", "encode", "--mode", "25", "--start", "00:00:10:00", "--frames", "5", "--sample-rate",
                       "48000", "--color-frame", mono})
                  .mStatus,
              0);
    const Sound ltc = ReadSound(mono);
    ASSERT_TRUE(ltc.mOpened);
    std::vector<float> stereo;
    std::uint32_t noise = 12345;
    for (const float sample : ltc.mSamples) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on every
        // run and a failure can be repeated. The top 24 bits fit a float exactly; divided by 2^24,
        // halved and shifted, they lie from -0.25 up to but not including 0.25.
        noise = noise * 1664525u + 1013904223u;
        stereo.push_back(static_cast<float>(noise >> 8) / 16777216.0f * 0.5f - 0.25f);
        stereo.push_back(sample);
    }
    // The first pair spells out its type because the list's element type is deduced from it; the
    // second is only braces.
    for (const auto& [name, format] : {std::pair<const char*, int>{"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                       {"stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}}) {
        SCOPED_TRACE(name);
        const std::string path = ScratchPath(name);
        WriteSound(path, format, 48000, 2, stereo);

        const ToolResult frames =
            RunTool({"ltc", "decode", "--mode", "25", "--channel", "2", "--to", "frames@25", "--json", path});
        ASSERT_EQ(frames.mStatus, 0) << frames.mErr;
        const auto tree = ParseJson(frames.mOut);
        EXPECT_EQ(JsonInt(tree, "channel"), 2);
        EXPECT_EQ(JsonInt(tree, "channels"), 2);
        EXPECT_EQ(tree.get<std::string>("to.name"), "frames@25");
        const auto list = Elements(tree, "frames");
        ASSERT_EQ(list.size(), 5u);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // 00:00:10:00 at 25 is frame 10 * 25 = 250, so the five labels are 250 to 254.
            EXPECT_EQ(list[i].get<std::string>("label"), std::to_string(250 + i));
            EXPECT_TRUE(list[i].get<bool>("color_frame"));
        }

        const ToolResult text = RunTool({"ltc", "decode", "--mode", "25", "--channel", "2", "--to", "seconds", path});
        ASSERT_EQ(text.mStatus, 0) << text.mErr;
        std::istringstream lines(text.mOut);
        std::string line;
        // The header is taken off first, or its words would be read below as a frame.
        std::getline(lines, line);
        EXPECT_EQ(line.substr(0, 5), "FIRST");
        std::vector<std::string> seconds;
        // Each line is six words split at white space, and the loop ends when six more cannot be
        // read. The flags column therefore has to hold something for a line to count.
        for (std::string first, last, label, direction, user, flags;
             lines >> first >> last >> label >> direction >> user >> flags;) {
            seconds.push_back(label);
            EXPECT_NE(flags.find("cf"), std::string::npos) << line;
        }
        // Whole seconds are written plainly and others as a fraction: frame 250 is 10, frame 251
        // is 251/25.
        EXPECT_EQ(seconds, (std::vector<std::string>{"10", "251/25", "252/25", "253/25", "254/25"}));
        EXPECT_NE(text.mErr.find("5 frames decoded, 0 dropped"), std::string::npos) << text.mErr;

        // With no --channel the tool reads channel 1, which is the noise. Finding no LTC is a
        // failure of the input, status 1, not the status 2 of a bad command line.
        const ToolResult noiseOnly = RunTool({"ltc", "decode", "--mode", "25", path});
        EXPECT_EQ(noiseOnly.mStatus, 1);
        EXPECT_NE(noiseOnly.mErr.find("no LTC"), std::string::npos) << noiseOnly.mErr;

        const ToolResult third = RunTool({"ltc", "decode", "--mode", "25", "--channel", "3", path});
        EXPECT_EQ(third.mStatus, 1);
        EXPECT_NE(third.mErr.find(path + ": has 2 channels"), std::string::npos) << third.mErr;
        std::remove(path.c_str());
    }
    // Standard input reads as the file does.
    const ToolResult piped = RunTool({"ltc", "decode", "--mode", "25", "--json", "-"}, ReadWhole(mono));
    ASSERT_EQ(piped.mStatus, 0) << piped.mErr;
    EXPECT_EQ(Elements(ParseJson(piped.mOut), "frames").size(), 5u);
    std::remove(mono.c_str());
}

// Files libsndfile cannot read are refused with its reason and the file's name.
TEST(LtcTool, UnreadableFiles) {
    const std::string text = ScratchPath("not-audio.wav");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // anything opens the file.
    std::ofstream(text) << "these are words, not samples\n";
    const std::string missing = ScratchPath("missing.wav");
    for (const std::string& path : {text, missing}) {
        SCOPED_TRACE(path);
        SF_INFO info{};
        // The test fails to open the file itself first to learn libsndfile's wording, so no
        // message is fixed here. The reason is copied at once because sf_strerror(nullptr) reports
        // the latest failure.
        ASSERT_EQ(sf_open(path.c_str(), SFM_READ, &info), nullptr);
        const std::string reason = sf_strerror(nullptr);
        const ToolResult result = RunTool({"ltc", "decode", "--mode", "25", path});
        EXPECT_EQ(result.mStatus, 1);
        EXPECT_NE(result.mErr.find(path + ": " + reason), std::string::npos) << result.mErr;
        const ToolResult json = RunTool({"ltc", "decode", "--mode", "25", "--json", path});
        EXPECT_EQ(json.mStatus, 1);
        // With --json the error goes to standard output as the bare reason, without the path that
        // standard error puts before it.
        EXPECT_EQ(ParseJson(json.mOut).get<std::string>("error"), reason);
    }
    std::remove(text.c_str());
}

// Bad command lines are usage errors (status 2) that say what is wrong; the values the
// library refuses are refused with its own reason.
TEST(LtcTool, BadCommandLines) {
    const std::string out = ScratchPath("never.wav");
    // A command that lacks only --sample-rate and the output file. with() appends to a copy, so
    // each case adds its one mistake to an otherwise good line, and with({out}) alone tests the
    // missing rate.
    const std::vector<std::string> encode = {"ltc",     "encode",      "--mode",   "25",
                                             "--start", "00:00:00:00", "--frames", "2"};
    const auto with = [&](std::vector<std::string> inMore) {
        std::vector<std::string> words = encode;
        words.insert(words.end(), inMore.begin(), inMore.end());
        return words;
    };
    struct Case {
        std::vector<std::string> mWords;
        std::string mMessage;
    };
    // Each message is a part that standard error must contain. Reasons that belong to the library
    // are taken from LtcErrorText, so rewording them there does not break this test. x.wav is not
    // created here: status 2 instead of 1 shows the options are refused before the file matters.
    // At 25 the frame field ends at 24, which makes 00:00:00:25 a bad start.
    const Case cases[] = {
        {{"ltc"}, "decode or encode"},
        {{"ltc", "play", "--mode", "25"}, "unknown operation 'play'"},
        {{"ltc", "decode", "x.wav"}, "--mode"},
        {{"ltc", "decode", "--mode", "60", "x.wav"}, media::LtcErrorText(media::LtcError::kFormatNotHeld)},
        {{"ltc", "decode", "--mode", "seconds", "x.wav"}, media::LtcErrorText(media::LtcError::kFormatNotHeld)},
        {{"ltc", "decode", "--mode", "25", "--channel", "0", "x.wav"}, "--channel"},
        {{"ltc", "decode", "--mode", "25", "--frames", "3", "x.wav"}, "--frames is an option of 'vemtari ltc encode'"},
        {{"ltc", "decode", "--mode", "25"}, "one FILE"},
        {{"ltc", "encode", "--mode", "50", "--start", "00:00:00:00", "--frames", "2", "--sample-rate", "48000", out},
         media::LtcErrorText(media::LtcError::kFormatNotHeld)},
        {with({"--sample-rate", "1000", out}), media::LtcErrorText(media::LtcError::kSampleRate)},
        {with({"--sample-rate", "48000", "--level", "3", out}), media::LtcErrorText(media::LtcError::kLevel)},
        {with({"--sample-rate", "48000", "--rise-time", "500", out}), media::LtcErrorText(media::LtcError::kRiseTime)},
        {with({"--sample-rate", "48000", "--bits", "12", out}), "--bits"},
        {with({"--sample-rate", "48000", "--user-bits", "123456789", out}), "--user-bits"},
        {with({"--sample-rate", "48000", "--duration", "00:00:01:00", out}), "one of --frames N and --duration"},
        {with({"--sample-rate", "48000", "--channel", "2", out}), "--channel is an option of 'vemtari ltc decode'"},
        {with({out}), "--sample-rate"},
        {with({"--sample-rate", "48000", "-"}), "not standard output"},
        {{"ltc", "encode", "--mode", "25", "--start", "00:00:00:25", "--frames", "2", "--sample-rate", "48000", out},
         "--start"},
        {{"ltc", "encode", "--mode", "25", "--start", "00:00:00:00", "--frames", "0", "--sample-rate", "48000", out},
         "--frames"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.mWords) line += word + " ";
        SCOPED_TRACE(line);
        const ToolResult result = RunTool(c.mWords);
        EXPECT_EQ(result.mStatus, 2) << result.mErr;
        EXPECT_NE(result.mErr.find(c.mMessage), std::string::npos) << result.mErr;
    }
    // Checked once after all the cases, since those that name an output share this path: a refusal
    // must come before the file is created.
    EXPECT_FALSE(std::ifstream(out).good()) << "a refused command line wrote " << out;
}

}  // namespace
}  // namespace vemtari::cli::test
