// vemtari ltc: linear timecode in audio files. The signal is the media library's
// (vemtari/media/Ltc.h: LtcEncoder writes it, LtcDecoder reads it), the labels are written
// by the conform library (ReadValue, WriteValue, ValueConverter), and the files are
// libsndfile's: the command opens them, moves samples between them and the library a chunk
// at a time, and prints what the decoder found.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sndfile.h>
#include <unistd.h>

#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/media/Ltc.h>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

using media::LtcDecodedFrame;
using media::LtcDecoder;
using media::LtcEncoder;
using media::LtcError;
using media::LtcErrorText;
using media::SampleFormat;

// Implements the ltc command: RunLtc picks decode or encode from the first positional argument.
// Decode builds an LtcDecodeRun, which checks the options, opens the file, and passes samples
// chunk by chunk through the library's decoder, printing each frame found. Encode checks its
// options and makes the encoder before it opens the output, then writes the bext chunk, the
// samples and a summary, in that order. Wrong usage is thrown as UsageError, while a file that
// fails is reported and gives the kExitStatus_ValueFailed status.
constexpr std::string_view kName = "ltc";

// The ranges and defaults in these texts are only shown to the user. IntOption checks the bounds
// its caller passes, and the limits of rate, level and rise time come back as errors from
// LtcEncoder::Make.
constexpr OptionSpec kOptions[] = {
    {"--mode", "MODE", "the timecode mode of the LTC (see 'vemtari modes')"},
    {"--to", "DST", "decode: write each label in DST instead of MODE"},
    {"--channel", "N", "decode: the channel to read, counted from 1 (default 1)"},
    {"--start", "LABEL", "encode: the label of the first frame, in MODE"},
    {"--duration", "LABEL", "encode: how long, as a duration in MODE"},
    {"--frames", "N", "encode: how many frames"},
    {"--sample-rate", "HZ", "encode: samples a second, 8000 to 384000"},
    {"--bits", "BITS", "encode: the samples, 16, 24, 32 (integers) or float (default 16)"},
    {"--level", "DBFS", "encode: the peak level, -96 to 0 (default -18)"},
    {"--rise-time", "US", "encode: the 10-90 % time of each edge in microseconds, 0 to 100 (default 40)"},
    {"--user-bits", "HEX", "encode: every frame's 32 user bits, binary group 1 lowest (default 0)"},
    {"--color-frame", "", "encode: set every frame's color-frame flag"},
};

// The options each operation takes (--mode both): any other is refused by name.
constexpr std::string_view kDecodeOptions[] = {"--to", "--channel"};
// Each option belongs in exactly one of the two lists, apart from --mode. One that is in neither
// would be accepted by both operations without a word.
constexpr std::string_view kEncodeOptions[] = {"--start", "--duration",  "--frames",    "--sample-rate", "--bits",
                                               "--level", "--rise-time", "--user-bits", "--color-frame"};

// The JSON keys and flag names described here are written by Begin, Frame, End and RunEncode, so a
// change there has to be repeated in this text.
constexpr std::string_view kDescription =
    "Reads and writes linear timecode (LTC) as sound in audio files.\n"
    "\n"
    "ltc decode reads FILE ('-': standard input), a WAV, Broadcast WAV, AIFF or FLAC file (or\n"
    "another that libsndfile reads), decodes the LTC of one channel (--channel N, from 1; the\n"
    "first by default) as labels of MODE, and writes one line a frame: its first and last\n"
    "sample (from 0 at the file's first), its label (in DST with --to), whether it was played\n"
    "forward or reverse, its user bits (8 hexadecimal digits, binary group 1 lowest) and its\n"
    "flags: df (drop-frame), cf (color frame), polarity (the polarity bit), bgf0 bgf1 bgf2 (the\n"
    "binary group flags), '-' for none. The file is read a chunk at a time, integers as\n"
    "integers and other samples as floats. The decoder follows any level down to -60 dBFS, an\n"
    "offset, inversion, and 0.5 to 2 times MODE's speed; a frame is written only when its sync\n"
    "word and its bits read as a label of MODE, so MODE must be the rate the LTC was made at.\n"
    "A frame is reported once the first edge of the next one closes it, or the end of the file\n"
    "(the last frame of a recording that stops right after it). A note on standard error\n"
    "counts the frames decoded and those dropped (bits that are no label of MODE, a frame\n"
    "missing where one was due); a file with no frame is an error.\n"
    "\n"
    "ltc encode writes OUT, a mono Broadcast WAV of LTC in MODE from the label --start on,\n"
    "for --frames N frames or for --duration LABEL (a duration in MODE), at --sample-rate HZ.\n"
    "Frame k starts at sample ceil(k x HZ / frame rate), exactly. Its bext chunk's time\n"
    "reference is the start label's position in samples since midnight, the label's time\n"
    "times HZ, exact, rounded up to the next sample when the label falls between two (the\n"
    "frame starts round up the same way): 01;00;00;00 at 29.97df is 172799827.2 samples at\n"
    "48000 Hz, written as 172799828. Labels wrap at 24 hours. The command writes what it\n"
    "wrote: the file, the first and the last label, the frames, the samples and the time\n"
    "reference.\n"
    "\n"
    "--json writes one object. decode: \"file\", \"channel\", \"channels\", \"sample_rate\",\n"
    "\"mode\" and \"to\" (with --to; each as 'vemtari convert' writes a mode), \"frames\" (a list of\n"
    "\"first_sample\", \"last_sample\", \"label\", \"frame\" (the frame number in MODE within a day),\n"
    "\"direction\" (\"forward\" or \"reverse\"), \"user_bits\", and the flags \"drop_frame\",\n"
    "\"color_frame\", \"polarity\", \"bgf0\", \"bgf1\", \"bgf2\" as true or false), \"decoded\" and\n"
    "\"dropped\". encode: \"file\", \"mode\", \"start\", \"last\", \"frames\", \"samples\",\n"
    "\"sample_rate\", \"bits\" and \"time_reference\". A file that cannot be read or written gives\n"
    "\"file\" and \"error\".\n";

// The numbers follow from the arguments: 48000 / 25 is 1920 samples a frame, 4 frames are 7680
// samples, and 10 hours are 36000 x 48000 = 1728000000 samples since midnight.
constexpr std::string_view kExamples =
    "  $ vemtari ltc encode --mode 25 --start 10:00:00:00 --frames 4 --sample-rate 48000 ltc.wav\n"
    "  file            ltc.wav\n"
    "  start           10:00:00:00\n"
    "  last            10:00:00:03\n"
    "  frames          4\n"
    "  samples         7680 at 48000 Hz, 16-bit\n"
    "  time reference  1728000000\n"
    "  $ vemtari ltc decode --mode 25 ltc.wav\n"
    "  FIRST   LAST  LABEL        DIRECTION  USER BITS  FLAGS\n"
    "      0   1919  10:00:00:00  forward    00000000   -\n"
    "   1920   3839  10:00:00:01  forward    00000000   polarity\n"
    "   3840   5759  10:00:00:02  forward    00000000   polarity\n"
    "  vemtari: note: 3 frames decoded, 0 dropped\n"
    "  $ vemtari ltc decode --mode 29.97df --to frames@29.97 --channel 2 take.wav\n"
    "  $ vemtari ltc decode --mode 25 --json - < take.flac\n";

// Refuses an option of the other operation.
void CheckOptions(const Arguments& inArguments, std::string_view inOperation) {
    const bool decode = inOperation == "decode";
    // The list searched is that of the other operation: decode looks for encode's options and the
    // reverse. The first one present is named in the error.
    for (const std::string_view other : decode ? std::span<const std::string_view>(kEncodeOptions)
                                               : std::span<const std::string_view>(kDecodeOptions)) {
        if (inArguments.Has(other)) {
            throw UsageError(std::string(other) + " is an option of 'vemtari ltc " + (decode ? "encode" : "decode") +
                                 "', not of 'vemtari ltc " + std::string(inOperation) + "'",
                             std::string(kName));
        }
    }
}

// A whole number of inOption from inMin to inMax.
std::int64_t IntOption(const std::string& inText, std::string_view inOption, std::int64_t inMin, std::int64_t inMax,
                       std::string_view inWhat) {
    std::int64_t value = 0;
    const auto result = std::from_chars(inText.data(), inText.data() + inText.size(), value);
    // from_chars stops at the first character that is no digit, so the end pointer has to be
    // compared too: "48000Hz" stops at the H and is refused. Empty text, a leading plus sign or
    // space, and a number beyond 64 bits fail as well.
    if (result.ec != std::errc() || result.ptr != inText.data() + inText.size() || value < inMin || value > inMax) {
        throw UsageError("bad value for " + std::string(inOption) + ": " + Quote(inText) + ": " + std::string(inWhat) +
                             " expected",
                         std::string(kName));
    }
    return value;
}

// A decimal number of inOption (the library checks its range).
double DoubleOption(const std::string& inText, std::string_view inOption) {
    double value = 0;
    const auto result = std::from_chars(inText.data(), inText.data() + inText.size(), value);
    // from_chars also reads "inf" and "nan" as numbers, which is why a finite value is asked for
    // separately. Text left over after the number is refused, as in IntOption.
    if (result.ec != std::errc() || result.ptr != inText.data() + inText.size() || !std::isfinite(value))
        throw UsageError("bad value for " + std::string(inOption) + ": " + Quote(inText) + ": a number expected",
                         std::string(kName));
    return value;
}

// --mode: a timecode mode whose labels LTC holds, as the library's decoder decides.
TimeMode LtcMode(const Arguments& inArguments) {
    TimeMode mode = RequiredTimeMode(inArguments, "--mode", kName);
    if (mode.mBinary)
        throw UsageError("--mode takes the timecode mode of the LTC, not a binary form (" + mode.mName + ")",
                         std::string(kName));
    // A decoder is made only to learn whether the library takes this format, and is dropped at
    // once. Encode comes through here too, so both operations accept the same modes.
    media::LtcDecoderOptions options;
    options.mFormat = mode.mFormat;
    if (const media::LtcDecoderResult made = LtcDecoder::Make(options); !made)
        throw UsageError("--mode " + mode.mName + ": " + LtcErrorText(made.mError), std::string(kName));
    return mode;
}

// The one positional: a file name.
const std::string& FileArgument(const Arguments& inArguments, std::string_view inOperation, std::string_view inWhat) {
    const std::vector<std::string>& positionals = inArguments.Positionals();
    // The operation itself is the first positional, so two are expected; the message subtracts it
    // again and counts only the file names.
    if (positionals.size() != 2) {
        throw UsageError("'vemtari ltc " + std::string(inOperation) + "' takes one " + std::string(inWhat) + ", not " +
                             IntText(static_cast<std::int64_t>(positionals.size()) - 1),
                         std::string(kName));
    }
    return positionals[1];
}

struct SoundFileCloser {
    // The result of sf_close is lost here. That does for reading and for paths that have already
    // failed, but RunEncode closes its finished file itself to see the result.
    void operator()(SNDFILE* inFile) const noexcept { sf_close(inFile); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// A failure of a file: an error naming it, and the JSON object of it.
int FileFailed(const std::string& inName, const std::string& inWhy, bool inJson) {
    // Writes a complete JSON document, so it may be used only while nothing else has been written
    // to standard output. Once decoding has begun, End puts the error into the object already
    // open.
    const std::string message = inName + ": " + inWhy;
    PrintError(message);
    if (inJson) {
        JsonWriter json(stdout);
        json.BeginObject().Field("file", inName).Field("error", inWhy).EndObject();
        json.Finish();
    }
    return kExitStatus_ValueFailed;
}

// Samples of a chunk, all channels: the reads and writes move this many at most.
constexpr std::size_t kChunkSamples = 1 << 16;

// ---------------------------------------------------------------------------------------
// decode

sf_count_t ReadFrames(SNDFILE* inFile, short* outSamples, sf_count_t inFrames) {
    // The three overloads let Decode choose the libsndfile call by its buffer's element type. The
    // counts are in frames, one sample of every channel, not in single samples.
    return sf_readf_short(inFile, outSamples, inFrames);
}
sf_count_t ReadFrames(SNDFILE* inFile, int* outSamples, sf_count_t inFrames) {
    return sf_readf_int(inFile, outSamples, inFrames);
}
sf_count_t ReadFrames(SNDFILE* inFile, float* outSamples, sf_count_t inFrames) {
    return sf_readf_float(inFile, outSamples, inFrames);
}

// The sample format to read a file's samples in: integers of up to 16 bits as 16-bit, of
// 24 and 32 as 32-bit (libsndfile puts 24 bits at the top of an int), everything else
// (floats, companded and compressed encodings) as floats of full scale 1.0.
SampleFormat ReadFormatOf(int inFormat) {
    // The mask leaves only the sample encoding, so the container (WAV, AIFF, FLAC) plays no part
    // in the choice.
    switch (inFormat & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16: return SampleFormat::kInt16;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32: return SampleFormat::kInt32;
        default: return SampleFormat::kFloat32;
    }
}

// One decode from options to exit status. The constructor does the checks that need no file; Run
// then calls Begin once, Decode, which calls Frame for each frame found, and End once. Begin and
// End form a pair: in JSON the first leaves an object and a list open, and the second closes them.
class LtcDecodeRun {
public:
    explicit LtcDecodeRun(const Arguments& inArguments)
        : mMode(LtcMode(inArguments)),
          mTo(inArguments.Value("--to") != nullptr ? ParseTimeMode(*inArguments.Value("--to"), "--to", kName) : mMode),
          mConverter(mMode, mTo, {}, kName),
          mFieldName(FindBinaryTimecodeLayout("ltc")->mFieldName) {
        // The upper bound is what the decoder's 16-bit channel field can hold. Whether the file
        // has that channel is known only after it is opened, so Run checks that.
        if (const std::string* channel = inArguments.Value("--channel"))
            mChannel = static_cast<int>(IntOption(*channel, "--channel", 1, 65535, "a channel number from 1"));
        mFileName = FileArgument(inArguments, "decode", "FILE ('-' for standard input)");
        mJsonWanted = inArguments.Json();
        mHasTo = inArguments.Value("--to") != nullptr;
    }

    int Run() {
        SF_INFO info{};
        const bool standardInput = mFileName == "-";
        const std::string name = standardInput ? "standard input" : mFileName;
        // SF_FALSE keeps libsndfile from closing standard input's descriptor together with the
        // SNDFILE.
        SoundFile file(standardInput ? sf_open_fd(STDIN_FILENO, SFM_READ, &info, SF_FALSE)
                                     : sf_open(mFileName.c_str(), SFM_READ, &info));
        // There is no handle to ask after a failed open; with a null pointer libsndfile gives the
        // error of the last open.
        if (!file) return Failed(name, sf_strerror(nullptr));
        if (mChannel > info.channels) {
            return Failed(name, "has " + IntText(info.channels) + (info.channels == 1 ? " channel" : " channels") +
                                    "; --channel " + IntText(mChannel) + " is not one of them");
        }
        // Has to come before the cast to uint16_t below, which would wrap a larger count to a
        // wrong small one.
        if (info.channels > 65535) return Failed(name, "has more channels than the decoder reads (65535)");
        media::LtcDecoderOptions options;
        options.mFormat = mMode.mFormat;
        // A rate that is not positive is passed as 0 instead of wrapping to a huge unsigned
        // number.
        options.mSampleRate = info.samplerate > 0 ? static_cast<std::uint32_t>(info.samplerate) : 0;
        options.mLayout.mFormat = ReadFormatOf(info.format);
        options.mLayout.mChannels = static_cast<std::uint16_t>(info.channels);
        // The option counts from 1 and the decoder from 0, so --channel 2 selects index 1.
        options.mLayout.mChannel = static_cast<std::uint16_t>(mChannel - 1);
        media::LtcDecoderResult made = LtcDecoder::Make(options);
        if (!made) return Failed(name, IntText(info.samplerate) + " samples a second: " + LtcErrorText(made.mError));
        // The decoder belongs to made, which therefore has to live until End has read the dropped
        // count.
        LtcDecoder& decoder = *made.mDecoder;

        // The writer is created only now, after the last check that reports through Failed;
        // otherwise a failure would put two documents on standard output.
        if (mJsonWanted) mJson.emplace(stdout);
        Begin(name, info);
        bool read = false;
        // The buffer's element type has to agree with the format given to Make, since that is how
        // the decoder reads the samples. Both come from ReadFormatOf.
        switch (options.mLayout.mFormat) {
            case SampleFormat::kInt16: read = Decode<short>(file.get(), info.channels, decoder); break;
            case SampleFormat::kInt32: read = Decode<int>(file.get(), info.channels, decoder); break;
            default: read = Decode<float>(file.get(), info.channels, decoder); break;
        }
        // The error text is fetched only after a failed read. An empty string tells End that the
        // file was read to its end.
        return End(name, read ? std::string() : sf_strerror(file.get()), decoder);
    }

private:
    int Failed(const std::string& inName, const std::string& inWhy) { return FileFailed(inName, inWhy, mJsonWanted); }

    void Begin(const std::string& inName, const SF_INFO& inInfo) {
        if (mJson) {
            mJson->BeginObject().Field("file", inName).Field("channel", mChannel);
            mJson->Field("channels", inInfo.channels).Field("sample_rate", inInfo.samplerate);
            mJson->Key("mode");
            // Has to write exactly one value, because the Key before it leaves the writer waiting
            // for one.
            WriteTimeModeJson(*mJson, mMode);
            if (mHasTo) {
                mJson->Key("to");
                WriteTimeModeJson(*mJson, mTo);
            }
            // The list stays open on return; Frame adds one object a frame, and End closes it
            // whether or not the reading succeeded.
            mJson->Key("frames").BeginArray();
            return;
        }
        // Columns wide enough for the file's sample positions and DST's labels; a longer
        // cell (seconds, a stream of unknown length) pushes the rest along.
        const sf_count_t frames = inInfo.frames > 0 && inInfo.frames < 1000000000000 ? inInfo.frames : 0;
        // The total frame count bounds the positions to be printed: an hour at 48000 Hz has
        // 172800000 frames, so 9 digits. An unknown or implausible length counts as 0 and leaves
        // the minimum of 5, the width of the word FIRST.
        mSampleWidth = std::max<std::size_t>(5, UIntText(static_cast<std::uint64_t>(frames)).size());
        char text[kConvertTextCapacity];
        TickTime last;
        mLabelWidth = 5;
        // The day's last label is used as a sample of a wide one. At 25 frames a second that is
        // frame 2159999, written 23:59:59:24, which makes the column 11 wide. If it cannot be
        // converted, the width stays at 5, that of the word LABEL.
        if (FrameStart(mMode.LabelsPerDay() - 1, mMode, last)) {
            const ConvertResult written = mConverter.ConvertTime(last, mMode.LabelsPerDay() - 1);
            if (written) mLabelWidth = std::max(mLabelWidth, WriteValue(written.mTarget, mTo, {}, text));
        }
        std::string header;
        Cell(header, "FIRST", mSampleWidth, true);
        Cell(header, "LAST", mSampleWidth, true);
        Cell(header, "LABEL", mLabelWidth, false);
        Cell(header, "DIRECTION", 9, false);
        Cell(header, "USER BITS", 9, false);
        header += "FLAGS\n";
        WriteOut(stdout, header);
    }

    static void Cell(std::string& ioLine, std::string_view inText, std::size_t inWidth, bool inRight) {
        // Text longer than the column gets no padding and is not cut, so the subtraction cannot go
        // below zero. Two spaces follow each cell, which is why the last column is added without
        // this function.
        const std::size_t pad = inWidth > inText.size() ? inWidth - inText.size() : 0;
        if (inRight) ioLine.append(pad, ' ');
        ioLine += inText;
        if (!inRight) ioLine.append(pad, ' ');
        ioLine += "  ";
    }

    template <typename T>
    bool Decode(SNDFILE* inFile, int inChannels, LtcDecoder& ioDecoder) {
        const std::size_t channels = static_cast<std::size_t>(inChannels);
        // The chunk is a fixed number of samples shared among the channels: stereo reads 32768
        // frames at a time, three channels 21845. Even 65535 channels still give one whole frame.
        const std::size_t chunkFrames = std::max<std::size_t>(1, kChunkSamples / channels);
        std::vector<T> chunk(chunkFrames * channels);
        // Room for what a full chunk can yield plus what the decoder may still hold back. The same
        // vector serves Finish after the loop.
        std::vector<LtcDecodedFrame> frames(ioDecoder.MaxFrames(chunkFrames) + media::kLtcDecoderQueue);
        for (;;) {
            const sf_count_t got = ReadFrames(inFile, chunk.data(), static_cast<sf_count_t>(chunkFrames));
            // Zero means the end of the file or a read error alike; the sf_error test after the
            // loop tells them apart.
            if (got <= 0) break;
            const std::size_t found =
                ioDecoder.Decode(chunk.data(), static_cast<std::size_t>(got), frames.data(), frames.size());
            for (std::size_t i = 0; i < found; ++i) Frame(frames[i]);
        }
        // The end of the file closes the frame it ends with.
        const std::size_t found = ioDecoder.Finish(frames.data(), frames.size());
        for (std::size_t i = 0; i < found; ++i) Frame(frames[i]);
        return sf_error(inFile) == SF_ERR_NO_ERROR;
    }

    void Frame(const LtcDecodedFrame& inFrame) {
        ++mDecoded;
        const BinaryTimecodeLabel& label = inFrame.mLabel;
        // The label as MODE writes it, then in DST as convert writes it.
        char modeText[kConvertTextCapacity];
        char text[kConvertTextCapacity];
        TickTime start;
        std::string labelText;
        // If the frame number has no start time in MODE, the label stays empty and the rest of the
        // frame is still reported.
        if (FrameStart(inFrame.mFrame, mMode, start)) {
            // The converter takes text, so the label is first written in MODE and then read back
            // by Convert. The view points into modeText, which has to outlive both the conversion
            // and ErrorText.
            const std::string_view read(modeText, WriteValue(start, mMode, {}, modeText));
            const ConvertResult converted = mConverter.Convert(read, text);
            // A label that DST cannot express does not stop the run: the reason takes the label's
            // place and the frame still counts as decoded.
            labelText = converted ? std::string(text, converted.mSize) : mConverter.ErrorText(read, converted);
        }
        // Padded to 8 digits, so leading zeros show and each digit keeps its binary group: group 1
        // is the rightmost.
        const std::string userBits = HexText(label.mUserBits, 8);
        const char* direction = inFrame.mReverse ? "reverse" : "forward";
        const bool bgf[3] = {(label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0,
                             (label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0,
                             (label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0};
        if (mJson) {
            mJson->BeginObject().Field("first_sample", static_cast<unsigned long long>(inFrame.mFirstSample));
            mJson->Field("last_sample", static_cast<unsigned long long>(inFrame.mLastSample));
            mJson->Field("label", labelText).Field("frame", static_cast<long long>(inFrame.mFrame));
            mJson->Field("direction", direction).Field("user_bits", userBits);
            mJson->Field("drop_frame", label.mDropFrame).Field("color_frame", label.mColorFrame);
            // The key is looked up from the ltc layout in the constructor, and the text output
            // uses the same name for its flag.
            mJson->Field(mFieldName, label.mField);
            mJson->Field("bgf0", bgf[0]).Field("bgf1", bgf[1]).Field("bgf2", bgf[2]).EndObject();
            return;
        }
        std::string flags;
        // Joins the names of the set flags with commas: drop-frame together with bgf0 gives
        // "df,bgf0".
        const auto flag = [&flags](bool inSet, std::string_view inName) {
            if (!inSet) return;
            if (!flags.empty()) flags += ',';
            flags += inName;
        };
        flag(label.mDropFrame, "df");
        flag(label.mColorFrame, "cf");
        flag(label.mField, mFieldName);
        flag(bgf[0], "bgf0");
        flag(bgf[1], "bgf1");
        flag(bgf[2], "bgf2");
        std::string line;
        Cell(line, UIntText(inFrame.mFirstSample), mSampleWidth, true);
        Cell(line, UIntText(inFrame.mLastSample), mSampleWidth, true);
        Cell(line, labelText, mLabelWidth, false);
        Cell(line, direction, 9, false);
        Cell(line, userBits, 9, false);
        // The dash keeps the column filled, so a line has the same number of fields with or
        // without flags.
        line += flags.empty() ? "-" : flags;
        line += '\n';
        WriteOut(stdout, line);
    }

    int End(const std::string& inName, const std::string& inReadError, const LtcDecoder& inDecoder) {
        std::string error;
        // A read error takes precedence over finding no frames, since the missing frames may be
        // its consequence.
        if (!inReadError.empty()) {
            error = inReadError;
        } else if (mDecoded == 0) {
            error = "no LTC of " + mMode.mName + " found in channel " + IntText(mChannel);
        }
        if (mJson) {
            // Closes the list and object that Begin opened. The error goes into the same object,
            // after the frames already written, so the output remains one valid document.
            mJson->EndArray().Field("decoded", static_cast<unsigned long long>(mDecoded));
            mJson->Field("dropped", static_cast<unsigned long long>(inDecoder.Dropped()));
            if (!error.empty()) mJson->Field("error", error);
            mJson->EndObject();
            mJson->Finish();
        }
        // Printed in text and JSON mode alike, and before any error, so the counts are there for a
        // failed run too.
        PrintNote(UIntText(mDecoded) + (mDecoded == 1 ? " frame" : " frames") + " decoded, " +
                  UIntText(inDecoder.Dropped()) + " dropped");
        if (!error.empty()) {
            PrintError(inName + ": " + error);
            return kExitStatus_ValueFailed;
        }
        return kExitStatus_Success;
    }

    // Members are initialized in the order of declaration: mTo may copy mMode, and mConverter
    // takes both, so these two have to stay above it.
    TimeMode mMode;
    TimeMode mTo;
    bool mHasTo = false;
    ValueConverter mConverter;  // MODE to DST (MODE to itself without --to)
    std::string_view mFieldName;
    int mChannel = 1;
    std::string mFileName;
    // Empty until Run has passed its checks. From then on its presence selects JSON in Begin,
    // Frame and End, while mJsonWanted serves the failures before that.
    std::optional<JsonWriter> mJson;
    bool mJsonWanted = false;
    // Set by Begin for the text table only; Frame has to pad with the same widths for the columns
    // to line up with the header.
    std::size_t mSampleWidth = 5, mLabelWidth = 5;
    std::uint64_t mDecoded = 0;
};

// ---------------------------------------------------------------------------------------
// encode

// The --bits values: the file's subformat and the encoder's samples.
struct BitsRow {
    std::string_view mName;
    int mSubformat;
    SampleFormat mFormat;     // what the encoder writes
    std::string_view mWords;  // for the summary
};

// The first row is the default that BitsOf returns without --bits. In the 24-bit row the encoder's
// samples are 3 bytes each, a size libsndfile has no typed call for, so WriteSignal widens them to
// int.
constexpr BitsRow kBits[] = {
    {"16", SF_FORMAT_PCM_16, SampleFormat::kInt16, "16-bit"},
    {"24", SF_FORMAT_PCM_24, SampleFormat::kInt24, "24-bit"},
    {"32", SF_FORMAT_PCM_32, SampleFormat::kInt32, "32-bit"},
    {"float", SF_FORMAT_FLOAT, SampleFormat::kFloat32, "32-bit float"},
};

// The reference points into the constant table, so the caller may keep it. Names are compared
// exactly: "Float" or "016" is refused.
const BitsRow& BitsOf(const Arguments& inArguments) {
    const std::string* text = inArguments.Value("--bits");
    if (text == nullptr) return kBits[0];
    for (const BitsRow& row : kBits)
        if (row.mName == *text) return row;
    throw UsageError("bad value for --bits: " + Quote(*text) + ": 16, 24, 32 or float expected", std::string(kName));
}

// The option whose value the encoder refused with inError.
std::string_view OptionOfError(LtcError inError) {
    // Errors without an option of their own are blamed on --mode, the remaining input of
    // LtcEncoder::Make that the user chose.
    switch (inError) {
        case LtcError::kSampleRate: return "--sample-rate";
        case LtcError::kRiseTime: return "--rise-time";
        case LtcError::kLevel: return "--level";
        default: return "--mode";
    }
}

// Writes inFrames sample frames of the encoder's signal to inFile a chunk at a time, in the
// type libsndfile takes for the file's samples; false when a write falls short.
template <typename T>
bool WriteSignal(SNDFILE* inFile, LtcEncoder& ioEncoder, std::uint64_t inFrames) {
    std::vector<T> chunk(kChunkSamples);
    std::vector<unsigned char> packed;  // 24-bit: the encoder's 3-byte samples, widened into chunk
    // True only for T = int, because RunEncode sends 24-bit samples there. The signal is mono, so
    // one sample is one frame and the counts need no channel factor.
    const bool widen = ioEncoder.Options().mLayout.mFormat == SampleFormat::kInt24;
    if (widen) packed.resize(kChunkSamples * 3);
    for (std::uint64_t left = inFrames; left > 0;) {
        // Compared in 64 bits before narrowing, so a total beyond the range of size_t is still cut
        // to a chunk correctly.
        const std::size_t count = left < kChunkSamples ? static_cast<std::size_t>(left) : kChunkSamples;
        if (widen) {
            ioEncoder.Write(packed.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                // Little-endian 24 bits, sign-extended, at the top of 32 as libsndfile reads them.
                const std::uint32_t bits = std::uint32_t{packed[3 * i]} | std::uint32_t{packed[3 * i + 1]} << 8 |
                                           std::uint32_t{packed[3 * i + 2]} << 16;
                // The shift moves the 24-bit sign bit to bit 31, so the cast to a signed type
                // gives the right sign: bytes ff ff ff (-1) become 0xffffff00, which is -256, or
                // -1 x 256. The low 8 bits are zero and libsndfile drops them again for a 24-bit
                // file.
                chunk[i] = static_cast<T>(static_cast<std::int32_t>(bits << 8));
            }
        } else {
            ioEncoder.Write(chunk.data(), count);
        }
        sf_count_t written = 0;
        // Only the branch for T is compiled; with a plain if, the other two would not accept the
        // buffer's pointer type.
        if constexpr (std::is_same_v<T, short>)
            written = sf_writef_short(inFile, chunk.data(), static_cast<sf_count_t>(count));
        if constexpr (std::is_same_v<T, int>)
            written = sf_writef_int(inFile, chunk.data(), static_cast<sf_count_t>(count));
        if constexpr (std::is_same_v<T, float>)
            written = sf_writef_float(inFile, chunk.data(), static_cast<sf_count_t>(count));
        // A short count means that the write failed, for example on a full disk. The caller then
        // asks the file handle for the reason.
        if (written != static_cast<sf_count_t>(count)) return false;
        left -= count;
    }
    return true;
}

// Copies inText into a fixed bext field, cut to its size (the field need not end in a 0).
template <std::size_t N>
void SetField(char (&outField)[N], std::string_view inText) {
    const std::size_t size = inText.size() < N ? inText.size() : N;
    // The rest of the field is filled with zeros, so nothing stale goes into the header. The size
    // N comes from the array itself and cannot disagree with it.
    for (std::size_t i = 0; i < N; ++i) outField[i] = i < size ? inText[i] : '\0';
}

// The options are all checked, and the encoder made, before the file is opened, because opening
// for writing truncates a file that exists: a mistyped option then costs the user nothing. After
// that point errors are returned through FileFailed and no longer thrown.
int RunEncode(const Arguments& inArguments) {
    CheckOptions(inArguments, "encode");
    const TimeMode mode = LtcMode(inArguments);
    const std::string& path = FileArgument(inArguments, "encode", "OUT file");
    if (path == "-")
        throw UsageError(
            "'vemtari ltc encode' writes a file (its header is finished after the samples), not "
            "standard output",
            std::string(kName));
    const bool json = inArguments.Json();

    // Reads a required label option in MODE, for --start as well as --duration. The result carries
    // both the time and the frame number, and each caller takes what it needs.
    const auto label = [&](std::string_view inOption) {
        const std::string* text = inArguments.Value(inOption);
        if (text == nullptr)
            throw UsageError("'vemtari ltc encode' needs " + std::string(inOption), std::string(kName));
        const ConvertResult read = ReadValue(Trim(*text), mode, {}, false);
        if (!read)
            throw UsageError(std::string(inOption) + ": " + ReadErrorText(Trim(*text), mode, read), std::string(kName));
        return read;
    };
    const ConvertResult start = label("--start");
    if (start.mTime < TickTime())
        throw UsageError("--start: LTC labels start at midnight; " + Quote(*inArguments.Value("--start")) +
                             " is before it",
                         std::string(kName));

    const std::string* framesText = inArguments.Value("--frames");
    const bool hasDuration = inArguments.Value("--duration") != nullptr;
    // Equal sides mean that both options were given or neither was, and both cases are refused;
    // exactly one makes them differ.
    if ((framesText != nullptr) == hasDuration)
        throw UsageError("'vemtari ltc encode' takes one of --frames N and --duration LABEL", std::string(kName));
    // A bound far above any recording that keeps every sample position within 64 bits.
    constexpr std::int64_t kMaxFrames = std::int64_t{1} << 40;
    std::int64_t frames = 0;
    if (framesText != nullptr) {
        frames = IntOption(*framesText, "--frames", 1, kMaxFrames, "a number of frames from 1");
    } else {
        // The frame number of the duration read as a label is the count of frames: 00:00:10:00 at
        // 25 frames a second is 250. Zero and negative durations are refused just below.
        frames = label("--duration").mFrame;
        if (frames < 1 || frames > kMaxFrames)
            throw UsageError("--duration: " + Quote(*inArguments.Value("--duration")) +
                                 " is not a duration of one frame or more",
                             std::string(kName));
    }

    const std::string* rateText = inArguments.Value("--sample-rate");
    if (rateText == nullptr) throw UsageError("'vemtari ltc encode' needs --sample-rate", std::string(kName));
    // The bounds here only make the cast to 32 bits exact. The narrower range of usable rates is
    // left to LtcEncoder::Make, whose error is traced back to this option.
    const std::uint32_t rate =
        static_cast<std::uint32_t>(IntOption(*rateText, "--sample-rate", 1, UINT32_MAX, "samples a second"));
    const BitsRow& bits = BitsOf(inArguments);

    media::LtcEncoderOptions options;
    options.mSampleRate = rate;
    options.mLayout.mFormat = bits.mFormat;
    // Options that are not given leave the defaults of LtcEncoderOptions in place.
    if (const std::string* level = inArguments.Value("--level")) options.mLevelDbfs = DoubleOption(*level, "--level");
    // The option is in microseconds and the encoder takes seconds: 40 becomes 0.00004.
    if (const std::string* rise = inArguments.Value("--rise-time"))
        options.mRiseTimeSeconds = DoubleOption(*rise, "--rise-time") / 1e6;
    if (const std::string* user = inArguments.Value("--user-bits")) {
        const std::optional<std::uint32_t> userBits = ParseUserBits(*user);
        if (!userBits)
            throw UsageError("bad value for --user-bits: " + Quote(*user) + ": 1 to 8 hexadecimal digits expected",
                             std::string(kName));
        options.mUserBits = *userBits;
    }
    options.mColorFrame = inArguments.Has("--color-frame");
    // The start is passed as a frame number, the same one the last label is computed from below.
    media::LtcEncoderResult made = LtcEncoder::Make(mode.mFormat, start.mFrame, options);
    if (!made) {
        const std::string_view option = OptionOfError(made.mError);
        // The option blamed may not have been given, when the trouble lies in a default; then the
        // message names it without a value.
        const std::string* value = inArguments.Value(option);
        throw UsageError(std::string(option) + (value != nullptr ? " " + *value : std::string()) + ": " +
                             LtcErrorText(made.mError),
                         std::string(kName));
    }
    LtcEncoder& encoder = *made.mEncoder;

    // The start in samples since midnight, rounded up: samples@HZ counts the samples, and
    // FrameIndex gives the one the start falls in.
    const TimeMode samples = ParseTimeMode("samples@" + UIntText(rate), "--sample-rate", kName);
    // Adds one only when the start falls between two samples. 01;00;00;00 at 29.97df is
    // 172799827.2 samples at 48000 Hz: the index is 172799827, not whole, so 172799828.
    // 10:00:00:00 at 25 is exactly 1728000000 and stays so.
    const std::int64_t reference = FrameIndex(start.mTime, samples) + (IsWholeFrame(start.mTime, samples) ? 0 : 1);
    TickTime lastStart;
    // The last frame is start + frames - 1, as the first one counts too: from frame 900000
    // (10:00:00:00 at 25), 4 frames end at 900003, 10:00:00:03.
    FrameStart(start.mFrame + frames - 1, mode, lastStart);  // within a day plus 2^40 frames
    const std::string startText = WriteTime(start.mTime, mode, {});
    const std::string lastText = WriteTime(lastStart, mode, {});

    SF_INFO info{};
    // The encoder has accepted the rate by now, and the range stated for the option ends at
    // 384000, so it fits an int.
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | bits.mSubformat;
    SoundFile file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) return FileFailed(path, sf_strerror(nullptr), json);
    // Cleared first, so the fields not set below are written as zeros.
    SF_BROADCAST_INFO bext{};
    SetField(bext.description, "LTC " + mode.mName + " from " + startText);
    SetField(bext.originator, "vemtari");
    // The chunk holds the 64-bit count as two halves. 23:00:00:00 at 96000 Hz is 7948800000
    // samples, which is 1 in the high half and 3653832704 in the low one.
    bext.time_reference_low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(reference) & 0xffffffffu);
    bext.time_reference_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(reference) >> 32);
    bext.version = 1;
    // Has to come before the first sample is written, because the chunk stands ahead of the audio
    // data in the file.
    if (sf_command(file.get(), SFC_SET_BROADCAST_INFO, &bext, sizeof bext) != SF_TRUE)
        return FileFailed(path, std::string("the bext chunk was refused: ") + sf_strerror(file.get()), json);

    // Asked of the encoder and not computed as frames times a rounded length, since at rates such
    // as 29.97 frames differ in length by a sample.
    const std::uint64_t total = encoder.SamplesForFrames(frames);
    bool written = false;
    // The type has to match what the encoder was told to write; 24-bit and 32-bit samples both
    // travel as int.
    switch (bits.mFormat) {
        case SampleFormat::kInt16: written = WriteSignal<short>(file.get(), encoder, total); break;
        case SampleFormat::kFloat32: written = WriteSignal<float>(file.get(), encoder, total); break;
        default: written = WriteSignal<int>(file.get(), encoder, total); break;
    }
    if (!written) return FileFailed(path, sf_strerror(file.get()), json);
    // The header gets its final sizes on closing, so a failure here means an unfinished file and
    // has to be reported before any summary. release() gives up ownership first, or the destructor
    // would close the file a second time.
    if (sf_close(file.release()) != 0) return FileFailed(path, sf_strerror(nullptr), json);

    if (json) {
        JsonWriter out(stdout);
        out.BeginObject().Field("file", path).Key("mode");
        WriteTimeModeJson(out, mode);
        out.Field("start", startText).Field("last", lastText).Field("frames", static_cast<long long>(frames));
        out.Field("samples", static_cast<unsigned long long>(total)).Field("sample_rate", rate);
        // The bits are a JSON string, "16" as well as "float", so the field has one type whatever
        // the format.
        out.Field("bits", bits.mName).Field("time_reference", static_cast<long long>(reference)).EndObject();
        out.Finish();
        return kExitStatus_Success;
    }
    // The same facts as in the JSON object, with samples, rate and sample format joined on one
    // line.
    PrintFields(stdout, {
                            {"file", path},
                            {"start", startText},
                            {"last", lastText},
                            {"frames", IntText(frames)},
                            {"samples", UIntText(total) + " at " + UIntText(rate) + " Hz, " + std::string(bits.mWords)},
                            {"time reference", IntText(reference)},
                        });
    return kExitStatus_Success;
}

int RunDecode(const Arguments& inArguments) {
    CheckOptions(inArguments, "decode");
    // Wrong usage is thrown while this object is built, so no file has been touched by then.
    LtcDecodeRun run(inArguments);
    return run.Run();
}

int RunLtc(const Arguments& inArguments) {
    const std::vector<std::string>& positionals = inArguments.Positionals();
    // Has to be checked before positionals[0] is read below. The file name after the operation is
    // checked later by FileArgument.
    if (positionals.empty())
        throw UsageError("'vemtari ltc' takes an operation first: decode or encode", std::string(kName));
    if (positionals[0] == "decode") return RunDecode(inArguments);
    if (positionals[0] == "encode") return RunEncode(inArguments);
    throw UsageError("unknown operation " + Quote(positionals[0]) +
                         " for 'vemtari ltc'; the operations are decode and encode",
                     std::string(kName));
}

}  // namespace

// The entry through which the rest of the program reaches this command; everything above is local
// to this source. The usage text repeats the option names of kOptions and has to change with them.
const Command kCommand_Ltc{
    kName,
    "linear timecode (LTC) in audio files: decode the labels, encode a Broadcast WAV",
    "vemtari ltc decode --mode MODE [--channel N] [--to DST] FILE|-\n"
    "       vemtari ltc encode --mode MODE --start LABEL (--frames N | --duration LABEL) --sample-rate HZ\n"
    "                          [--bits 16|24|32|float] [--level DBFS] [--rise-time US] [--user-bits HEX]\n"
    "                          [--color-frame] OUT.wav",
    kDescription,
    kOptions,
    kExamples,
    &RunLtc,
};

}  // namespace vemtari::cli
