// A host program built against the installed libraries only: the value types and the
// conform library.
#include <vemtari/conform/Conversion.h>
#include <vemtari/vemtari.h>

#include <cstdio>
#include <iomanip>
#include <string>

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
    std::printf("consumer: one NTSC frame is %lld ticks, %lld/%lld s, %s\n", static_cast<long long>(frame.GetTicks()),
                static_cast<long long>(seconds.numerator()), static_cast<long long>(seconds.denominator()),
                timecode.c_str());
    return 0;
}
