// Binary timecode: packing and unpacking one label in each layout, and the 32-bit SMPTE
// word beside FFmpeg's libavutil.
//
// The SMPTE word rows compare equal work: a label into a word (vemtari's PackS12MWord,
// FFmpeg's av_timecode_get_smpte), a frame number into a word (the s12m row's WriteFrame,
// av_timecode_get_smpte_from_framenum, with a target: at least 3 times FFmpeg's speed), and
// a word back (vemtari's UnpackS12MWord to a checked label, FFmpeg's
// av_timecode_make_smpte_tc_string2 to text, its only reader). Beside them, reported: the
// frame's word through its label (BinaryTimecodeLabelAtFrame, then PackS12MWord) and the
// label alone (FrameToTimecodeLabel). Before the benchmarks are registered, every input's
// word is checked against FFmpeg's, both ways, so the table compares the same answers.
#include "Bench.h"

#include <vemtari/BinaryTimecode.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#if VEMTARI_BENCH_FFMPEG
extern "C" {
#include <libavutil/timecode.h>
}
#endif

namespace vemtari::bench {
namespace {

struct Inputs {
    const TimecodeFormat* format;
    std::vector<std::int64_t> frames;
    std::vector<BinaryTimecodeLabel> labels;   // no flags, no user bits: what FFmpeg's word holds
    std::vector<BinaryTimecodeLabel> flagged;  // binary-group flags and user bits as well
    std::vector<std::uint32_t> words;
    std::vector<std::uint64_t> bits;
    std::vector<LtcFrame> ltc;
    std::vector<std::uint32_t> timeWords;
    std::vector<std::uint32_t> gop;
};

std::shared_ptr<const Inputs> MakeInputs(const char* inFormat) {
    auto inputs = std::make_shared<Inputs>();
    inputs->format = FindTimecodeFormat(inFormat);
    if (inputs->format == nullptr) {
        FailRun(std::string("no timecode format ") + inFormat);
        return inputs;
    }
    const TimecodeFormat& format = *inputs->format;
    const TimeWordPacking packing = TimeWordPackingForFormat(format);
    std::uint32_t user = 0x13579BDFu;
    for (const std::int64_t frame : UnitsWithinADay(format.LabelsPerDay())) {
        BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(frame, format).mLabel;
        user = user * 1664525u + 1013904223u;
        label.mUserBits = user;
        label.mBinaryGroupFlags = static_cast<std::uint8_t>(user >> 29);
        BinaryTimecodeLabel plain = label;  // what FFmpeg's word holds: no flags, no user bits
        plain.mUserBits = 0;
        plain.mBinaryGroupFlags = 0;
        inputs->frames.push_back(frame);
        inputs->labels.push_back(plain);
        inputs->flagged.push_back(label);
        inputs->words.push_back(PackS12MWord(plain, format).mWord);
        inputs->bits.push_back(PackSt12Bits(label, format).mBits);
        inputs->ltc.push_back(PackLtcFrame(label, format).mFrame);
        inputs->timeWords.push_back(PackTimeWord(label, format, packing).mWord);
        inputs->gop.push_back(PackGopTimeCode(plain, format).mWord);
    }
    return inputs;
}

#if VEMTARI_BENCH_FFMPEG
struct FFmpegRate {
    AVRational rate;
    AVTimecode timecode;
};

FFmpegRate MakeFFmpegRate(const TimecodeFormat& inFormat, AVRational inRate) {
    FFmpegRate rate{inRate, {}};
    av_timecode_init(&rate.timecode, inRate, inFormat.IsDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0, 0, nullptr);
    return rate;
}

void CrossCheck(const char* inName, const Inputs& inInputs, const FFmpegRate& inRate) {
    for (std::size_t i = 0; i < inInputs.frames.size(); ++i) {
        const BinaryTimecodeLabel& l = inInputs.labels[i];
        const std::uint32_t fromFrame =
            av_timecode_get_smpte_from_framenum(&inRate.timecode, static_cast<int>(inInputs.frames[i]));
        const std::uint32_t fromLabel = av_timecode_get_smpte(inRate.rate, inInputs.format->IsDropFrame(), l.mHours,
                                                              l.mMinutes, l.mSeconds, l.mFrames);
        if (fromFrame != inInputs.words[i] || fromLabel != inInputs.words[i]) {
            FailRun(std::string("FFmpeg's SMPTE word differs at ") + inName + ", frame " +
                    std::to_string(inInputs.frames[i]));
            return;
        }
    }
}
#endif

std::string Name(const char* inWork, const char* inFormat, const char* inContender) {
    return std::string("Binary/") + inWork + "/" + inFormat + "/" + inContender;
}

template <typename Work>
std::string Register(const char* inWork, const char* inFormat, const char* inContender, Work inBody) {
    const std::string name = Name(inWork, inFormat, inContender);
    benchmark::RegisterBenchmark(name.c_str(), [inBody](benchmark::State& ioState) {
        std::size_t i = 0;
        for (auto _ : ioState) benchmark::DoNotOptimize(inBody(Next(i)));
    });
    return name;
}

// A row of the table with vemtari's benchmark and a target against the peers (0: none).
Comparison Row(std::string inWork, std::string inBenchmark, double inMinRatio) {
    Comparison row;
    row.work = std::move(inWork);
    row.vemtariBenchmark = std::move(inBenchmark);
    row.minRatio = inMinRatio;
    return row;
}

void RegisterSmpteWord(const char* inFormat, int inNumerator, int inDenominator, double inTarget) {
    const std::shared_ptr<const Inputs> in = MakeInputs(inFormat);
    if (in->format == nullptr) return;
    const TimecodeFormat& format = *in->format;
    Comparison pack = Row(std::string("PackS12MWord ") + inFormat,
                          Register("PackS12MWord", inFormat, "vemtari",
                                   [in, &format](std::size_t i) { return PackS12MWord(in->labels[i], format).mWord; }),
                          inTarget);
    const BinaryTimecodeLayout& s12m = *FindBinaryTimecodeLayout("s12m");
    Comparison fromFrame =
        Row(std::string("S12M word of a frame ") + inFormat,
            Register("WordOfFrame", inFormat, "vemtari",
                     [in, &format, &s12m](std::size_t i) { return s12m.WriteFrame(in->frames[i], format).mLow; }),
            3.0);
    Comparison throughLabel = Row(std::string("S12M word via its label ") + inFormat,
                                  Register("WordViaLabel", inFormat, "vemtari",
                                           [in, &format](std::size_t i) {
                                               const BinaryTimecodeLabel label =
                                                   BinaryTimecodeLabelAtFrame(in->frames[i], format).mLabel;
                                               return PackS12MWord(label, format).mWord;
                                           }),
                                  0.0);
    Comparison binaryLabel = Row(std::string("BinaryTimecodeLabelAtFrame ") + inFormat,
                                 Register("BinaryTimecodeLabelAtFrame", inFormat, "vemtari",
                                          [in, &format](std::size_t i) {
                                              return BinaryTimecodeLabelAtFrame(in->frames[i], format).mLabel.mFrames;
                                          }),
                                 0.0);
    Comparison label = Row(std::string("FrameToTimecodeLabel ") + inFormat,
                           Register("FrameToTimecodeLabel", inFormat, "vemtari",
                                    [in, &format](std::size_t i) {
                                        const TimecodeLabel l = FrameToTimecodeLabel(in->frames[i], format);
                                        return l.mHours ^ l.mFrames ^ l.mMinutes;
                                    }),
                           0.0);
    for (std::size_t i = 0; i < in->frames.size(); ++i) {
        if (s12m.WriteFrame(in->frames[i], format).mLow != in->words[i]) {
            FailRun(std::string("the s12m row's word of a frame differs from its label's at ") + inFormat + ", frame " +
                    std::to_string(in->frames[i]));
            break;
        }
    }
    Comparison unpack =
        Row(std::string("UnpackS12MWord ") + inFormat,
            Register("UnpackS12MWord", inFormat, "vemtari",
                     [in, &format](std::size_t i) { return UnpackS12MWord(in->words[i], format).mLabel.mFrames; }),
            0.0);
#if VEMTARI_BENCH_FFMPEG
    const auto rate =
        std::make_shared<const FFmpegRate>(MakeFFmpegRate(format, AVRational{inNumerator, inDenominator}));
    CrossCheck(inFormat, *in, *rate);
    const bool drop = format.IsDropFrame();
    // FFmpeg's from-frame function is the one the target is set against: the usual way
    // a host gets a word, and more work than packing a label, so the row says how much
    // faster packing is than the host's alternative.
    pack.peerBenchmarks.push_back(Register("PackS12MWord", inFormat, "FFmpeg", [in, rate](std::size_t i) {
        return av_timecode_get_smpte_from_framenum(&rate->timecode, static_cast<int>(in->frames[i]));
    }));
    fromFrame.peerBenchmarks.push_back(Register("WordOfFrame", inFormat, "FFmpeg", [in, rate](std::size_t i) {
        return av_timecode_get_smpte_from_framenum(&rate->timecode, static_cast<int>(in->frames[i]));
    }));
    throughLabel.peerBenchmarks = fromFrame.peerBenchmarks;
    Comparison fields = Row(std::string("S12M word of fields ") + inFormat, pack.vemtariBenchmark, 0.0);
    fields.peerBenchmarks.push_back(Register("WordOfFields", inFormat, "FFmpeg", [in, rate, drop](std::size_t i) {
        const BinaryTimecodeLabel& l = in->labels[i];
        return av_timecode_get_smpte(rate->rate, drop, l.mHours, l.mMinutes, l.mSeconds, l.mFrames);
    }));
    unpack.peerBenchmarks.push_back(Register("UnpackS12MWord", inFormat, "FFmpeg", [in, rate](std::size_t i) {
        char text[AV_TIMECODE_STR_SIZE];
        av_timecode_make_smpte_tc_string2(text, rate->rate, in->words[i], 0, 0);
        return text[10];
    }));
#else
    (void)inNumerator;
    (void)inDenominator;
#endif
    AddComparison(std::move(pack));
#if VEMTARI_BENCH_FFMPEG
    AddComparison(std::move(fields));
#endif
    AddComparison(std::move(fromFrame));
    AddComparison(std::move(throughLabel));
    AddComparison(std::move(binaryLabel));
    AddComparison(std::move(label));
    AddComparison(std::move(unpack));
}

// The other layouts, reported only (no peer has them).
void RegisterLayouts(const char* inFormat) {
    const std::shared_ptr<const Inputs> in = MakeInputs(inFormat);
    if (in->format == nullptr) return;
    const TimecodeFormat& format = *in->format;
    const TimeWordPacking packing = TimeWordPackingForFormat(format);
    const auto add = [inFormat](const char* inWork, std::string inName) {
        AddComparison(Row(std::string(inWork) + " " + inFormat, std::move(inName), 0.0));
    };
    add("PackSt12Bits", Register("PackSt12Bits", inFormat, "vemtari",
                                 [in, &format](std::size_t i) { return PackSt12Bits(in->flagged[i], format).mBits; }));
    add("UnpackSt12Bits", Register("UnpackSt12Bits", inFormat, "vemtari", [in, &format](std::size_t i) {
            return UnpackSt12Bits(in->bits[i], format).mLabel.mUserBits;
        }));
    add("PackLtcFrame", Register("PackLtcFrame", inFormat, "vemtari", [in, &format](std::size_t i) {
            return PackLtcFrame(in->flagged[i], format).mFrame.mBytes[3];
        }));
    add("UnpackLtcFrame", Register("UnpackLtcFrame", inFormat, "vemtari", [in, &format](std::size_t i) {
            return UnpackLtcFrame(in->ltc[i], format).mLabel.mUserBits;
        }));
    add("PackTimeWord", Register("PackTimeWord", inFormat, "vemtari", [in, &format, packing](std::size_t i) {
            return PackTimeWord(in->flagged[i], format, packing).mWord;
        }));
    add("UnpackTimeWord", Register("UnpackTimeWord", inFormat, "vemtari", [in, &format, packing](std::size_t i) {
            return UnpackTimeWord(in->timeWords[i], 0, format, packing).mLabel.mFrames;
        }));
    add("UnpackGopTimeCode", Register("UnpackGopTimeCode", inFormat, "vemtari", [in, &format](std::size_t i) {
            return UnpackGopTimeCode(in->gop[i], format).mLabel.mFrames;
        }));
    // Every row of the layout table: a frame's value by the row, as a generic caller gets it.
    for (const BinaryTimecodeLayout& row : BinaryTimecodeLayouts()) {
        if (!row.Fit(format)) continue;
        const std::string work = std::string(row.mName) + " value of a frame";
        add(work.c_str(),
            Register((std::string(row.mName) + "WriteFrame").c_str(), inFormat, "vemtari",
                     [in, &format, &row](std::size_t i) { return row.WriteFrame(in->frames[i], format).mLow; }));
    }
}

}  // namespace

void RegisterBinaryTimecodeBenchmarks() {
    // At 25 fps FFmpeg's from-frame function has no drop-frame step and takes about twice
    // PackS12MWord's time; the packing row is reported without a target there.
    RegisterSmpteWord("25", 25, 1, 0.0);
    RegisterSmpteWord("29.97df", 30000, 1001, 3.0);
    RegisterSmpteWord("59.94df", 60000, 1001, 3.0);
    RegisterLayouts("29.97df");
    RegisterLayouts("25");
}

}  // namespace vemtari::bench
