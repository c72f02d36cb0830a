// A host program built against the installed libraries only: the value types, the
// conform library and the media library (with the OpenEXR library it reads headers by).
#include <vemtari/conform/Conversion.h>
#include <vemtari/media/FileTimecode.h>
#include <vemtari/media/Ltc.h>
#include <vemtari/vemtari.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <string>
#include <vector>

namespace {

// A one-pixel OpenEXR file whose timeCode is 01:00:00:00 at 25 fps (framesPerSecond 25/1),
// its header written out attribute by attribute.
std::vector<unsigned char> OpenExrFile() {
    std::vector<unsigned char> file = {0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0};
    const auto bytes = [&](std::initializer_list<unsigned> inBytes) {
        for (unsigned b : inBytes) file.push_back(static_cast<unsigned char>(b));
    };
    const auto u32 = [&](std::uint32_t inValue) {
        bytes({inValue & 0xFF, (inValue >> 8) & 0xFF, (inValue >> 16) & 0xFF, inValue >> 24});
    };
    const auto attribute = [&](const char* inName, const char* inType, std::uint32_t inSize) {
        file.insert(file.end(), inName, inName + std::strlen(inName) + 1);
        file.insert(file.end(), inType, inType + std::strlen(inType) + 1);
        u32(inSize);
    };
    attribute("channels", "chlist", 19);
    bytes({'Y', 0});
    u32(2);  // FLOAT
    bytes({0, 0, 0, 0});
    u32(1);
    u32(1);
    bytes({0});
    attribute("compression", "compression", 1);
    bytes({0});
    for (const char* window : {"dataWindow", "displayWindow"}) {
        attribute(window, "box2i", 16);
        for (int i = 0; i < 4; ++i) u32(0);
    }
    attribute("lineOrder", "lineOrder", 1);
    bytes({0});
    attribute("pixelAspectRatio", "float", 4);
    u32(0x3F800000u);  // 1.0
    attribute("screenWindowCenter", "v2f", 8);
    u32(0);
    u32(0);
    attribute("screenWindowWidth", "float", 4);
    u32(0x3F800000u);
    attribute("timeCode", "timecode", 8);
    u32(0x01000000u);  // 01:00:00:00
    u32(0);
    attribute("framesPerSecond", "rational", 8);
    u32(25);
    u32(1);
    bytes({0});
    const std::uint32_t chunk = static_cast<std::uint32_t>(file.size()) + 8;
    u32(chunk);  // the offset table: one line
    u32(0);
    u32(0);  // the line: its number, its size, one float
    u32(4);
    u32(0);
    return file;
}

}  // namespace

int main() {
    const vemtari::TickTime frame(1, vemtari::kFrameRate_VideoNTSC);
    const auto seconds = vemtari::TimeToRatioTime(frame);
    // Display text: a UTF16String, whose allocator lives in the library.
    const orlisk::UTF8String timecode = orlisk::utility::UTF16to8(
        vemtari::TimeToTimecode(frame, vemtari::kFrameRate_VideoNTSC, vemtari::kTimeDisplay_FromFrameRate, 0));
    // A 16-bit stream of the host's writes numbers through the library's facets.
    orlisk::oUTF16StringStream wide;
    wide << std::setw(12) << frame.GetTicks();
    const orlisk::UTF8String padded = orlisk::utility::UTF16to8(wide.str());
    if (frame.GetTicks() != 8475667200 || seconds != vemtari::RatioTime(1001, 30000) || timecode != "00;00;00;01" ||
        padded != "  8475667200") {
        std::puts("consumer: wrong result");
        return 1;
    }
    // FFmpeg's SMPTE word of 01;00;00;00 at 29.97 drop-frame, read back as text.
    namespace conform = vemtari::conform;
    const conform::ValueConverter converter(conform::ParseTimeMode("s12m:29.97df", "from", "consumer"),
                                            conform::ParseTimeMode("29.97DF", "to", "consumer"), {});
    char text[conform::kConvertTextCapacity];
    const conform::ConvertResult converted = converter.Convert("40000001", text);
    if (!converted || std::string(text, converted.mSize) != "01;00;00;00") {
        std::puts("consumer: wrong conversion");
        return 1;
    }
    // Two frames of LTC from 01:00:00:00 at 25 fps, read back: the first closes.
    namespace media = vemtari::media;
    const vemtari::TimecodeFormat& pal = *vemtari::FindTimecodeFormat(std::string_view("25"));
    media::LtcEncoderResult encoder = media::LtcEncoder::Make(pal, 90000, {});
    media::LtcDecoderOptions decoderOptions;
    decoderOptions.mFormat = pal;
    media::LtcDecoderResult decoder = media::LtcDecoder::Make(decoderOptions);
    if (!encoder || !decoder) {
        std::puts("consumer: no LTC encoder or decoder");
        return 1;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(encoder.mEncoder->SamplesForFrames(2)));
    encoder.mEncoder->Write(samples.data(), samples.size());
    media::LtcDecodedFrame frames[2];
    if (decoder.mDecoder->Decode(samples.data(), samples.size(), frames, 2) != 1 || frames[0].mFrame != 90000) {
        std::puts("consumer: wrong LTC");
        return 1;
    }
    // A Broadcast WAV's start in memory: fmt at 48 kHz, a bext time reference of one hour.
    std::vector<unsigned char> wav;
    const auto put = [&wav](const char* inText, std::size_t inSize) { wav.insert(wav.end(), inText, inText + inSize); };
    const auto le = [&wav](std::uint64_t inValue, int inBytes) {
        for (int i = 0; i < inBytes; ++i) wav.push_back(static_cast<unsigned char>(inValue >> (8 * i)));
    };
    put("RIFF", 4), le(4 + 24 + 354 + 8, 4), put("WAVE", 4);
    put("fmt ", 4), le(16, 4), le(1, 2), le(1, 2), le(48000, 4), le(96000, 4), le(2, 2), le(16, 2);
    put("bext", 4), le(346, 4), wav.resize(wav.size() + 338), le(48000ull * 3600, 8);
    put("data", 4), le(0, 4);
    media::MemorySource source(wav.data(), wav.size());
    const media::FileTimecodeResult start = media::ReadFileTimecode(source);
    if (!start || start.mContainer != media::FileContainer::kBwf || start.mCount != 1 ||
        start.mTimecodes[0].mFrame != 90000) {
        std::puts("consumer: wrong start timecode");
        return 1;
    }
    // The start timecode of an OpenEXR file in memory, through the OpenEXR library.
    const std::vector<unsigned char> exr = OpenExrFile();
    media::MemorySource exrSource(exr.data(), exr.size());
    const media::FileTimecodeResult read = media::ReadFileTimecode(exrSource);
    if (!read || read.mContainer != media::FileContainer::kExr || read.mCount != 1 ||
        read.mTimecodes[0].mFrame != 90000 || read.mTimecodes[0].mRateNumerator != 25) {
        char message[media::kFileTimecodeMessageCapacity];
        const std::size_t n = media::WriteFileTimecodeMessage(read, message, sizeof message);
        std::printf("consumer: wrong OpenEXR timecode (%.*s)\n", static_cast<int>(n), message);
        return 1;
    }
    std::printf("consumer: one NTSC frame is %lld ticks, %lld/%lld s, %s\n", static_cast<long long>(frame.GetTicks()),
                static_cast<long long>(seconds.numerator()), static_cast<long long>(seconds.denominator()),
                timecode.c_str());
    return 0;
}
