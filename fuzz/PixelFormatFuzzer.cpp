// Pixel format lookups, sizes and descriptions on arbitrary FourCCs, property words and
// frame dimensions.
//
// Properties: a FourCC that names a catalogue entry gives back that entry's properties,
// and its properties give back the FourCC; the other lookups give one of the special
// properties; sizes and descriptions never fail; the stream operators write what the
// description says.
#include "FuzzSupport.h"

#include <vemtari/Descriptions.h>
#include <vemtari/PixelFormat.h>

#include <sstream>

namespace {

using namespace vemtari;

bool IsCatalogueFourCC(std::uint32_t inFourCC) {
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format)
        if (format->mFourCC == inFourCC) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const std::uint32_t catalogueSize = static_cast<std::uint32_t>(AllPixelFormatsEnd() - AllPixelFormatsBegin());
    FUZZ_CHECK(catalogueSize == 61);
    // A catalogue FourCC, or any 32 bits.
    const std::uint32_t fourCC =
        input.ConsumeBool()
            ? AllPixelFormatsBegin()[input.ConsumeIntegralInRange<std::uint32_t>(0, catalogueSize - 1)].mFourCC
            : input.ConsumeIntegral<std::uint32_t>();
    const PixelFormatProperties properties = LookupPropertiesForFourCC(fourCC);
    if (IsCatalogueFourCC(fourCC)) {
        FUZZ_CHECK(GuessFourCCForProperties(properties) == fourCC);
    } else {
        FUZZ_CHECK(properties == kPixelFormatProperties_Any || properties == kPixelFormatProperties_Invalid ||
                   properties == kPixelFormatProperties_UnknownCompressed);
    }

    const PixelFormatProperties word = PixelFormatProperties::FromWord(input.ConsumeIntegral<std::uint32_t>());
    const std::uint32_t guessed = GuessFourCCForProperties(word);
    if (guessed != MakeFourCC("badf") && guessed != 0) FUZZ_CHECK(LookupPropertiesForFourCC(guessed) == word);

    const auto width = input.ConsumeIntegral<std::int32_t>();
    const auto height = input.ConsumeIntegral<std::int32_t>();
    for (const PixelFormat format :
         {PixelFormat(fourCC, properties), PixelFormat(input.ConsumeIntegral<std::uint32_t>(), word)}) {
        (void)UncompressedPixelFormatRowBytes(format, width);
        (void)PixelFormatSize(format, width, height);
        std::int32_t fixedWidth = -7;
        std::int32_t fixedHeight = -7;
        FixedSizedFormatDimensions(format, fixedWidth, fixedHeight);
        if (!IsDV(format)) FUZZ_CHECK(fixedWidth == -7 && fixedHeight == -7);
        const PixelAspectRatio ratio(input.ConsumeIntegral<std::uint32_t>(), input.ConsumeIntegral<std::uint32_t>());
        const bool valid = IsRectValidForFormat(format, width, height, ratio);
        if (!IsDV(format)) FUZZ_CHECK(valid);

        const orlisk::UTF16String description = PixelFormatDescription(format);
        std::basic_ostringstream<unsigned short> wide;
        wide << format;
        FUZZ_CHECK(wide.str() == std::basic_string<unsigned short>(description.begin(), description.end()));
        std::ostringstream narrow;
        narrow << format;
        const orlisk::UTF8String utf8 = orlisk::utility::UTF16to8(description);
        FUZZ_CHECK(narrow.str() == std::string(utf8.begin(), utf8.end()));
    }
    return 0;
}
