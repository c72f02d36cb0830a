// Pixel aspect ratio comparison, values, texts, legacy correction and square-pixel
// conversion on arbitrary integers.
//
// Properties: equality is symmetric and the order is consistent with it, the texts of
// the three writers agree, correction is idempotent on its own results, and conversion
// changes only the horizontal size.
#include "FuzzSupport.h"

#include <vemtari/Descriptions.h>
#include <vemtari/PixelAspectRatio.h>

#include <sstream>

namespace {

using namespace vemtari;

// The draw from 0 to 3 takes the small branch about one time in four, where both parts lie between
// 0 and 2000; otherwise each part is any 32-bit value. Either branch can give a zero numerator or
// denominator, so the checks below must hold for such ratios too.
PixelAspectRatio ConsumeRatio(FuzzedDataProvider& ioInput) {
    if (ioInput.ConsumeIntegralInRange(0, 3) == 0)  // small integers, near the named ratios
        return PixelAspectRatio(ioInput.ConsumeIntegralInRange<std::uint32_t>(0, 2000),
                                ioInput.ConsumeIntegralInRange<std::uint32_t>(0, 2000));
    return PixelAspectRatio(ioInput.ConsumeIntegral<std::uint32_t>(), ioInput.ConsumeIntegral<std::uint32_t>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const PixelAspectRatio a = ConsumeRatio(input);
    const PixelAspectRatio b = ConsumeRatio(input);

    FUZZ_CHECK((a == b) == (b == a));
    FUZZ_CHECK((a != b) == !(a == b));
    // Only the contradiction is ruled out here; the next two checks tie <= and >= to equality and
    // the strict order, so the operators cannot drift apart.
    FUZZ_CHECK(!(a < b && b < a));
    FUZZ_CHECK((a <= b) == (a == b || a < b));
    FUZZ_CHECK((a >= b) == (a == b || a > b));
    FUZZ_CHECK(a == a && !(a < a) && !(a > a));
    (void)a.ToDouble();

    std::ostringstream narrow;
    narrow << a;
    std::basic_ostringstream<unsigned short> wide;
    wide << a;
    // The display string is the reference for both streams: the wide one is compared unit by unit,
    // the narrow one after conversion to UTF-8.
    const orlisk::UTF16String text = a.GetDisplayString();
    FUZZ_CHECK(wide.str() == std::basic_string<unsigned short>(text.begin(), text.end()));
    const orlisk::UTF8String utf8 = orlisk::utility::UTF16to8(text);
    FUZZ_CHECK(narrow.str() == std::string(utf8.begin(), utf8.end()));
    (void)PixelAspectRatioDescription(a);

    const PixelAspectRatio corrected = CorrectLegacyPixelAspectRatio(a);
    // The predicate must say exactly whether correction changes the value, so a ratio added to one
    // of the two functions and not the other fails here.
    FUZZ_CHECK(IsLegacyPixelAspectRatio(a) == (corrected != a));
    // A corrected ratio is corrected no further, integers included.
    const PixelAspectRatio again = CorrectLegacyPixelAspectRatio(corrected);
    // The parts are compared instead of using ==, so that a second correction which only rewrote
    // the fraction would fail as well.
    FUZZ_CHECK(again.GetNumerator() == corrected.GetNumerator() &&
               again.GetDenominator() == corrected.GetDenominator());

    const orlisk::geom::PointT<std::int32_t> point{input.ConsumeIntegral<std::int32_t>(),
                                                   input.ConsumeIntegral<std::int32_t>()};
    const orlisk::geom::RectT<std::int32_t> rect{input.ConsumeIntegral<std::int32_t>(),
                                                 input.ConsumeIntegral<std::int32_t>(),
                                                 input.ConsumeIntegral<std::int32_t>(),
                                                 input.ConsumeIntegral<std::int32_t>()};
    // Both directions run on the same point, and only x may change. The ratio b is drawn apart
    // from a and is not corrected first.
    for (const auto& converted : {AdjustPixelAspectDimensionToSquarePixelDimension(point, b),
                                  AdjustSquarePixelDimensionToPixelAspectDimension(point, b)})
        FUZZ_CHECK(converted.y == point.y);
    for (const auto& converted :
         {AdjustPixelAspectRectToSquarePixelRect(rect, b), AdjustSquarePixelRectToPixelAspectRect(rect, b)})
        FUZZ_CHECK(converted.left == rect.left && converted.top == rect.top && converted.height == rect.height);
    // A ratio with a zero part has no usable scale, so the conversion to square pixels must hand
    // the point back whole, x included.
    if (b.GetNumerator() == 0 || b.GetDenominator() == 0)
        FUZZ_CHECK(AdjustPixelAspectDimensionToSquarePixelDimension(point, b) == point);

    (void)VideoFrameSizeDescription(rect, b);
    return 0;
}
