// Pixel aspect ratios, pixel format properties and formats as immutable Python values, the
// catalogue, buffer sizes and the pixel descriptions.
//
// PixelAspectRatio keeps the library's tolerant equality (values within 0.001 are equal),
// which is not transitive: no hash can agree with it except a constant one, so the type is
// unhashable (use (numerator, denominator) as a key). PixelFormatProperties and
// PixelFormat compare and hash their exact words.

#include <cstdio>
#include <string>

#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include "Support.h"

namespace vemtari::python {

namespace {

// One row of the table of named ratios: the suffix of a kPixelAspectRatio_ constant and the
// constant's address. The value is read through the pointer when BindPixels runs, so the table
// does not depend on the constants being initialised before it.
struct NamedRatio {
    const char* mSuffix;
    const PixelAspectRatio* mRatio;
};
// Takes the text and the constant from one token, so a row cannot pair a name with another ratio's
// value. Undefined again right after the table.
#define VEMTARI_PY_RATIO(name) \
    NamedRatio { #name, &kPixelAspectRatio_##name }
// Each row becomes a class attribute of PixelAspectRatio in BindPixels. A constant added to the
// library stays invisible in Python until it gets a row here.
const NamedRatio kNamedRatios[] = {
    VEMTARI_PY_RATIO(Unknown),
    VEMTARI_PY_RATIO(Any),
    VEMTARI_PY_RATIO(Square),
    VEMTARI_PY_RATIO(DVNTSC_Incorrect),
    VEMTARI_PY_RATIO(DVNTSCWide_Incorrect),
    VEMTARI_PY_RATIO(DVPAL_Incorrect),
    VEMTARI_PY_RATIO(DVPAL_TooPrecise),
    VEMTARI_PY_RATIO(DVPALWide_Incorrect),
    VEMTARI_PY_RATIO(DVNTSC),
    VEMTARI_PY_RATIO(DVNTSCWide),
    VEMTARI_PY_RATIO(DVPAL),
    VEMTARI_PY_RATIO(DVPALWide),
    VEMTARI_PY_RATIO(Anamorphic),
    VEMTARI_PY_RATIO(HDAnamorphic1080),
    VEMTARI_PY_RATIO(DVCProHD),
};
#undef VEMTARI_PY_RATIO

// The same pairing for kPixelFormat_ constants. It serves two readers: BindPixels, which makes the
// class attributes, and FormatRepr, which searches for a value's name.
struct NamedFormat {
    const char* mSuffix;
    const PixelFormat* mFormat;
};
#define VEMTARI_PY_FORMAT(name) \
    NamedFormat { #name, &kPixelFormat_##name }
// Order matters to FormatRepr, which stops at the first row equal to its format: were two
// constants equal, the earlier name would be printed. Any and Invalid stand here ahead of the 61
// others. all_pixel_formats walks the library's own range instead of this table, so a new format
// has to be added here separately to get an attribute and a short repr.
const NamedFormat kNamedFormats[] = {
    VEMTARI_PY_FORMAT(Any),
    VEMTARI_PY_FORMAT(Invalid),
    VEMTARI_PY_FORMAT(VUYA_4444_8u),
    VEMTARI_PY_FORMAT(VUYP_4444_8u),
    VEMTARI_PY_FORMAT(VUYX_4444_8u),
    VEMTARI_PY_FORMAT(VUYA_4444_8u_709),
    VEMTARI_PY_FORMAT(VUYP_4444_8u_709),
    VEMTARI_PY_FORMAT(VUYX_4444_8u_709),
    VEMTARI_PY_FORMAT(VUYA_4444_15u),
    VEMTARI_PY_FORMAT(VUYP_4444_15u),
    VEMTARI_PY_FORMAT(VUYX_4444_15u),
    VEMTARI_PY_FORMAT(VUYA_4444_32f),
    VEMTARI_PY_FORMAT(VUYP_4444_32f),
    VEMTARI_PY_FORMAT(VUYX_4444_32f),
    VEMTARI_PY_FORMAT(VUYA_4444_32f_709),
    VEMTARI_PY_FORMAT(VUYP_4444_32f_709),
    VEMTARI_PY_FORMAT(VUYX_4444_32f_709),
    VEMTARI_PY_FORMAT(BGRA_4444_8u),
    VEMTARI_PY_FORMAT(BGRP_4444_8u),
    VEMTARI_PY_FORMAT(BGRX_4444_8u),
    VEMTARI_PY_FORMAT(BGRA_4444_15u),
    VEMTARI_PY_FORMAT(BGRP_4444_15u),
    VEMTARI_PY_FORMAT(BGRX_4444_15u),
    VEMTARI_PY_FORMAT(BGRA_4444_32f),
    VEMTARI_PY_FORMAT(BGRP_4444_32f),
    VEMTARI_PY_FORMAT(BGRX_4444_32f),
    VEMTARI_PY_FORMAT(BGRA_4444_32f_Linear),
    VEMTARI_PY_FORMAT(BGRP_4444_32f_Linear),
    VEMTARI_PY_FORMAT(BGRX_4444_32f_Linear),
    VEMTARI_PY_FORMAT(ARGB_4444_8u),
    VEMTARI_PY_FORMAT(PRGB_4444_8u),
    VEMTARI_PY_FORMAT(XRGB_4444_8u),
    VEMTARI_PY_FORMAT(ARGB_4444_15u),
    VEMTARI_PY_FORMAT(PRGB_4444_15u),
    VEMTARI_PY_FORMAT(XRGB_4444_15u),
    VEMTARI_PY_FORMAT(ARGB_4444_32f),
    VEMTARI_PY_FORMAT(PRGB_4444_32f),
    VEMTARI_PY_FORMAT(XRGB_4444_32f),
    VEMTARI_PY_FORMAT(ARGB_4444_32f_Linear),
    VEMTARI_PY_FORMAT(PRGB_4444_32f_Linear),
    VEMTARI_PY_FORMAT(XRGB_4444_32f_Linear),
    VEMTARI_PY_FORMAT(UYVY_422_8u),
    VEMTARI_PY_FORMAT(UYVY_422_8u_709),
    VEMTARI_PY_FORMAT(YUYV_422_8u),
    VEMTARI_PY_FORMAT(YUYV_422_8u_709),
    VEMTARI_PY_FORMAT(UYVY_422_32f),
    VEMTARI_PY_FORMAT(UYVY_422_32f_709),
    VEMTARI_PY_FORMAT(YUYV_422_32f),
    VEMTARI_PY_FORMAT(YUYV_422_32f_709),
    VEMTARI_PY_FORMAT(V210_422_10u),
    VEMTARI_PY_FORMAT(V210_422_10u_709),
    VEMTARI_PY_FORMAT(NTSCDV25),
    VEMTARI_PY_FORMAT(PALDV25),
    VEMTARI_PY_FORMAT(NTSCDV50),
    VEMTARI_PY_FORMAT(PALDV50),
    VEMTARI_PY_FORMAT(NTSC_DV100_720p),
    VEMTARI_PY_FORMAT(PAL_DV100_720p),
    VEMTARI_PY_FORMAT(NTSC_DV100_1080i),
    VEMTARI_PY_FORMAT(PAL_DV100_1080i),
    VEMTARI_PY_FORMAT(YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601),
    VEMTARI_PY_FORMAT(YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601),
    VEMTARI_PY_FORMAT(YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709),
    VEMTARI_PY_FORMAT(YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709),
};
#undef VEMTARI_PY_FORMAT

// Upper-case hexadecimal without padding: 131136 gives "0x20040" and 0 gives "0x0". The longest
// result is "0x" with eight digits and the terminator, 11 bytes, so the buffer of 16 is never cut
// short.
std::string Hex(std::uint32_t inValue) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", inValue);
    return text;
}

// Reads a FourCC given as an int or as text, for the PixelFormat constructor, make_fourcc and the
// FourCC lookup, so the three accept the same arguments. Another type raises TypeError; text that
// is not four ASCII characters raises ValueError.
std::uint32_t FourCCFromPython(const py::object& inCode) {
    // The int is taken as the code itself, with no character check, so codes that have no ASCII
    // spelling can still be given. Python's bool is a subclass of int and takes this branch too.
    if (PyLong_Check(inCode.ptr())) return IntegerFrom<std::uint32_t>(inCode, "a FourCC code");
    if (!PyUnicode_Check(inCode.ptr())) throw py::type_error("a FourCC is four ASCII characters or an int");
    // The ASCII test does more than limit the alphabet: a Python string that passes it is stored
    // as one byte per character, which the char pointer below relies on. With the length test it
    // makes code[0] to code[3] the four characters.
    if (!PyUnicode_IS_ASCII(inCode.ptr()) || PyUnicode_GET_LENGTH(inCode.ptr()) != 4)
        throw py::value_error("a FourCC is four ASCII characters or an int");
    const char* code = static_cast<const char*>(PyUnicode_DATA(inCode.ptr()));
    // Copied into an array of five with a closing zero, the shape of a four-letter string literal,
    // which is what MakeFourCC is handed.
    const char chars[5] = {code[0], code[1], code[2], code[3], 0};
    return MakeFourCC(chars);
}

// The inverse of the packing: the lowest byte is the first character, so 0x66646162 yields 0x62,
// 0x61, 0x64, 0x66, that is 'badf'. Latin-1 has a character for each byte value, so a code with
// bytes above 0x7F still gives text, though FourCCFromPython would refuse that text. The explicit
// length 4 keeps zero bytes, and the new reference is stolen so that it is not counted twice.
py::str FourCCText(std::uint32_t inFourCC) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((inFourCC >> shift) & 0xFFu);
    return py::reinterpret_steal<py::str>(PyUnicode_DecodeLatin1(text.data(), 4, nullptr));
}

// Written as an expression that can be evaluated: from_word with the packed word is shorter than
// ten keyword arguments and names no enum members, so it also works for field values that have no
// name.
std::string PropertiesRepr(PixelFormatProperties inProperties) {
    return "vemtari.PixelFormatProperties.from_word(" + Hex(inProperties.GetWord()) + ")";
}

// Prints the attribute name when a row of kNamedFormats equals the format in both code and
// properties, otherwise a constructor call. Code 1 with word 0, if no row matches, prints as
// vemtari.PixelFormat(0x1, vemtari.PixelFormatProperties.from_word(0x0)). The name goes through
// the same PythonName call as the class attributes, so the two agree.
std::string FormatRepr(PixelFormat inFormat) {
    for (const NamedFormat& named : kNamedFormats)
        if (*named.mFormat == inFormat) return "vemtari.PixelFormat." + PythonName(named.mSuffix, "");
    return "vemtari.PixelFormat(" + Hex(inFormat.mFourCC) + ", " + PropertiesRepr(inFormat.mProperties) + ")";
}

// Prints the stored terms and does not look for a named constant as FormatRepr does: ratio
// equality is tolerant, so a search with == could print a constant whose terms differ from the
// value's, such as 4/3 for 1920/1440.
std::string RatioRepr(PixelAspectRatio inRatio) {
    return "vemtari.PixelAspectRatio(" + std::to_string(inRatio.GetNumerator()) + ", " +
           std::to_string(inRatio.GetDenominator()) + ")";
}

using Point = orlisk::geom::PointT<std::int32_t>;
using Rect = orlisk::geom::RectT<std::int32_t>;

// Checks the length before indexing, so a wrong count raises this ValueError rather than an index
// error. The parameter is a tuple in the bound functions as well: pybind11 refuses a list with
// TypeError before this is reached.
Point ToPoint(const py::tuple& inPoint) {
    if (inPoint.size() != 2) throw py::value_error("a size is (width, height)");
    constexpr const char* kWhat = "a size's width and height";
    return {IntegerFrom<std::int32_t>(inPoint[0], kWhat), IntegerFrom<std::int32_t>(inPoint[1], kWhat)};
}
// The last two items are a width and a height, not a right and bottom edge: (10, 20, 110, 220) is
// 110 wide and 220 high.
Rect ToRect(const py::tuple& inRect) {
    if (inRect.size() != 4) throw py::value_error("a rectangle is (left, top, width, height)");
    constexpr const char* kWhat = "a rectangle's left, top, width and height";
    return {IntegerFrom<std::int32_t>(inRect[0], kWhat), IntegerFrom<std::int32_t>(inRect[1], kWhat),
            IntegerFrom<std::int32_t>(inRect[2], kWhat), IntegerFrom<std::int32_t>(inRect[3], kWhat)};
}

}  // namespace

// Registers the enums, the three value classes and then the functions on ioModule. The order is
// binding: a default argument and a class attribute are converted to Python objects while this
// runs, so their class must already be registered. PixelAspectRatio therefore precedes
// video_frame_size_description, whose ratio defaults to kPixelAspectRatio_Unknown, and each class
// precedes its own constants.
void BindPixels(py::module_& ioModule) {
    MakeEnum(ioModule, "ColorSpace", {{"RGB", kColorSpace_RGB}, {"YUV", kColorSpace_YUV}},
             "PixelFormatProperties.color_space.");
    // The property getters further down return the packed field itself, not a member of these
    // enums, so a depth of 6 or 7, for which there is no member, can still be read.
    MakeEnum(ioModule, "ChannelBitDepth",
             {{"BITS_8", kChannelBitDepth_8},
              {"BITS_10", kChannelBitDepth_10},
              {"BITS_15", kChannelBitDepth_15},
              {"BITS_16", kChannelBitDepth_16},
              {"BITS_24", kChannelBitDepth_24},
              {"BITS_32", kChannelBitDepth_32}},
             "PixelFormatProperties.channel_bit_depth (6 and 7 are unnamed).");
    MakeEnum(ioModule, "Colorimetry", {{"REC_601", kColorimetry_601}, {"REC_709", kColorimetry_709}},
             "PixelFormatProperties.colorimetry.");
    MakeEnum(ioModule, "Alpha",
             {{"NONE", kAlpha_None},
              {"STRAIGHT", kAlpha_Straight},
              {"PREMULTIPLIED", kAlpha_Premultiplied},
              {"IGNORED", kAlpha_Ignored}},
             "PixelFormatProperties.alpha (4 to 7 are unnamed).");
    MakeEnum(ioModule, "Subsampling",
             {{"CHROMA_4444", kSubsampling_4444},
              {"CHROMA_422", kSubsampling_422},
              {"COMPRESSED", kSubsampling_Compressed},
              {"CHROMA_420", kSubsampling_420}},
             "PixelFormatProperties.subsampling.");
    MakeEnum(ioModule, "ChannelOrder", {{"BGRA", kChannelOrder_BGRA}, {"ARGB", kChannelOrder_ARGB}},
             "PixelFormatProperties.channel_order.");
// Derives the member name from the constant's suffix with PythonName, as for the class attributes,
// so the spelling follows one rule. The other enums have their member names written out by hand.
#define VEMTARI_PY_COMPRESSION(name) {PythonName(#name, ""), kCompression_##name}
    MakeEnum(ioModule, "Compression",
             {VEMTARI_PY_COMPRESSION(None), VEMTARI_PY_COMPRESSION(NTSCDV25), VEMTARI_PY_COMPRESSION(PALDV25),
              VEMTARI_PY_COMPRESSION(NTSC_DV100_720p), VEMTARI_PY_COMPRESSION(PAL_DV100_720p),
              VEMTARI_PY_COMPRESSION(NTSC_DV100_1080i), VEMTARI_PY_COMPRESSION(PAL_DV100_1080i),
              VEMTARI_PY_COMPRESSION(NTSCDV50), VEMTARI_PY_COMPRESSION(PALDV50),
              VEMTARI_PY_COMPRESSION(MPEG2FieldPicturePlanar), VEMTARI_PY_COMPRESSION(MPEG2FramePicturePlanar),
              VEMTARI_PY_COMPRESSION(Unknown)},
             "PixelFormatProperties.compression (11 to 14 are unnamed).");
#undef VEMTARI_PY_COMPRESSION
    MakeEnum(ioModule, "PixelFormatKind",
             {{"INVALID", kKind_Invalid}, {"SPECIFIC", kKind_Specific}, {"ANY", kKind_Any}},
             "PixelFormatProperties.kind (3 is unnamed).");

    // PixelAspectRatio -----------------------------------------------------------------
    py::class_<PixelAspectRatio> ratio(ioModule, "PixelAspectRatio",
                                       R"(The shape of one pixel: width / height, kept as the two integers given.

Immutable. Equality is the library's: values within 0.001 are equal, so
PixelAspectRatio(1920, 1440) == PixelAspectRatio(4, 3). That equality is not transitive,
so the type is unhashable; key dictionaries by (numerator, denominator).

>>> vemtari.correct_legacy_pixel_aspect_ratio(vemtari.PixelAspectRatio(648, 720))
vemtari.PixelAspectRatio(10, 11)
>>> str(vemtari.PixelAspectRatio.DVPAL)
'1.0940')");
    // Makes the class present itself as vemtari.PixelAspectRatio whatever ioModule is called.
    // Pickle finds a class by its module and name, so vemtari must expose it under this name.
    ratio.attr("__module__") = "vemtari";
    // The terms are stored as given, not reduced, and a zero in either is accepted here; the cost
    // shows later, in value and to_fraction. pybind11 itself refuses negative or larger than
    // 32-bit arguments with TypeError, while from_fraction raises ValueError for such terms.
    // __copy__ and __deepcopy__ return the same object, which is sound because nothing bound here
    // changes a ratio.
    ratio.def(py::init<std::uint32_t, std::uint32_t>(), py::arg("numerator") = 1u, py::arg("denominator") = 1u)
        .def_static(
            "from_fraction",
            [](const py::object& inValue) {
                // Wider and signed, so that a negative or oversized term is still visible to the
                // check below.
                std::int64_t numerator = 0, denominator = 1;
                SplitFraction(inValue, numerator, denominator);
                // Must precede the casts: narrowing to 32 bits would turn 4294967296 into 0
                // without any error.
                if (numerator < 0 || numerator > UINT32_MAX || denominator > UINT32_MAX)
                    throw py::value_error("a pixel aspect ratio has terms of 0 to 4294967295");
                return PixelAspectRatio(static_cast<std::uint32_t>(numerator), static_cast<std::uint32_t>(denominator));
            },
            py::arg("value"), "The ratio of a Fraction in lowest terms.")
        .def_property_readonly("numerator", [](const PixelAspectRatio& inRatio) { return inRatio.GetNumerator(); })
        .def_property_readonly("denominator", [](const PixelAspectRatio& inRatio) { return inRatio.GetDenominator(); })
        .def_property_readonly(
            // A call guard goes on the getter itself: def_property drops one given beside it.
            "value", py::cpp_function([](const PixelAspectRatio& inRatio) { return inRatio.ToDouble(); }, Guard()),
            "numerator / denominator as a float; a zero term warns (0.0, or the largest float).")
        .def(
            "to_fraction",
            [](PixelAspectRatio inRatio) {
                // A Fraction cannot have denominator 0, so this is refused with ValueError,
                // whereas the value property answers with a float and a warning. Numerator 0 is
                // fine and gives Fraction(0, 1).
                if (inRatio.GetDenominator() == 0) throw py::value_error("a ratio with denominator 0 has no value");
                return MakeFraction(inRatio.GetNumerator(), inRatio.GetDenominator());
            },
            "The exact value as a Fraction (reduced).")
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def(py::self < py::self, Guard())
        .def(py::self <= py::self, Guard())
        .def(py::self > py::self, Guard())
        .def(py::self >= py::self, Guard())
        .def("__repr__", &RatioRepr)
        .def(
            "__str__", [](PixelAspectRatio inRatio) { return ToPython(inRatio.GetDisplayString()); }, Guard())
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // Saves the two terms in the constructor's order, not the quotient, so 1920/1440 keeps its own
    // terms although it equals 4/3.
    BindPickle(ratio, nullptr, [](const PixelAspectRatio& inRatio) {
        return py::make_tuple(inRatio.GetNumerator(), inRatio.GetDenominator());
    });
    // None is Python's mark for an unhashable type: hash() raises TypeError, so use as a set
    // member or dictionary key fails at once instead of missing an equal ratio stored under
    // another hash.
    ratio.attr("__hash__") = py::none();
    // The constants are instances of the class they are attached to, so this comes after its
    // registration; pybind11 stores a copy of each. The accessor from attr keeps only the char
    // pointer, which lives as long as the temporary string, so lookup and assignment have to stay
    // in one statement.
    for (const NamedRatio& named : kNamedRatios) ratio.attr(PythonName(named.mSuffix, "").c_str()) = *named.mRatio;

    ioModule.def("correct_legacy_pixel_aspect_ratio", &CorrectLegacyPixelAspectRatio, py::arg("ratio"),
                 "The current ratio for an older DV/D1 one (648/720 -> 10/11, ...); any other ratio unchanged.");
    ioModule.def("is_legacy_pixel_aspect_ratio", &IsLegacyPixelAspectRatio, py::arg("ratio"),
                 "True when correct_legacy_pixel_aspect_ratio changes the ratio.");
    // This function and the three after it take and return plain tuples, so the library's point
    // and rectangle types need no Python class. ToPoint and ToRect raise their errors before the
    // library is called.
    ioModule.def(
        "adjust_pixel_aspect_dimension_to_square_pixel_dimension",
        [](const py::tuple& inSize, PixelAspectRatio inRatio) {
            const Point p = AdjustPixelAspectDimensionToSquarePixelDimension(ToPoint(inSize), inRatio);
            return py::make_tuple(p.x, p.y);
        },
        py::arg("size"), py::arg("ratio"), "(width, height) with the width made square-pixel, rounded, halves up.");
    ioModule.def(
        "adjust_square_pixel_dimension_to_pixel_aspect_dimension",
        [](const py::tuple& inSize, PixelAspectRatio inRatio) {
            const Point p = AdjustSquarePixelDimensionToPixelAspectDimension(ToPoint(inSize), inRatio);
            return py::make_tuple(p.x, p.y);
        },
        py::arg("size"), py::arg("ratio"), "(width, height) with a square-pixel width made ratio-shaped.");
    // The rectangle goes in and comes back in the same order, left, top, width, height, so a
    // result can be passed straight to the opposite function.
    ioModule.def(
        "adjust_pixel_aspect_rect_to_square_pixel_rect",
        [](const py::tuple& inRect, PixelAspectRatio inRatio) {
            const Rect r = AdjustPixelAspectRectToSquarePixelRect(ToRect(inRect), inRatio);
            return py::make_tuple(r.left, r.top, r.width, r.height);
        },
        py::arg("rect"), py::arg("ratio"), "(left, top, width, height) with x and width made square-pixel.");
    ioModule.def(
        "adjust_square_pixel_rect_to_pixel_aspect_rect",
        [](const py::tuple& inRect, PixelAspectRatio inRatio) {
            const Rect r = AdjustSquarePixelRectToPixelAspectRect(ToRect(inRect), inRatio);
            return py::make_tuple(r.left, r.top, r.width, r.height);
        },
        py::arg("rect"), py::arg("ratio"),
        "(left, top, width, height) with square-pixel x and width made ratio-shaped.");

    // PixelFormatProperties ------------------------------------------------------------
    py::class_<PixelFormatProperties>
        properties(ioModule, "PixelFormatProperties",
                   R"(What a pixel format's pixels hold: ten fields packed in one 32-bit word.

Immutable; equality and hash are the word's. Each field takes its width's low bits.

>>> p = vemtari.lookup_properties_for_fourcc("bgra")
>>> p
vemtari.PixelFormatProperties.from_word(0x20040)
>>> p.channel_order == vemtari.ChannelOrder.BGRA, p.alpha == vemtari.Alpha.STRAIGHT
(True, True))");
    properties.attr("__module__") = "vemtari";
    // Keywords are compulsory because ten nearly alike integer arguments would be easy to swap by
    // position. With no arguments, each field is 0 or false except kind, which is SPECIFIC. A
    // value too wide for its field is not refused: channel_bit_depth holds 0 to 7, so 9 is stored
    // as 1. The hash is that of the word as a Python int, in step with equality.
    properties
        .def(py::init([](std::uint32_t inColorSpace, std::uint32_t inChannelBitDepth, bool inIsFloat,
                         std::uint32_t inColorimetry, std::uint32_t inAlpha, std::uint32_t inSubsampling,
                         std::uint32_t inChannelOrder, bool inIsLinear, std::uint32_t inCompression,
                         std::uint32_t inKind) {
                 return PixelFormatProperties(inColorSpace, inChannelBitDepth, inIsFloat, inColorimetry, inAlpha,
                                              inSubsampling, inChannelOrder, inIsLinear, inCompression, inKind);
             }),
             py::kw_only(), py::arg("color_space") = 0u, py::arg("channel_bit_depth") = 0u, py::arg("is_float") = false,
             py::arg("colorimetry") = 0u, py::arg("alpha") = 0u, py::arg("subsampling") = 0u,
             py::arg("channel_order") = 0u, py::arg("is_linear") = false, py::arg("compression") = 0u,
             py::arg("kind") = static_cast<std::uint32_t>(kKind_Specific))
        .def_static("from_word", &PixelFormatProperties::FromWord, py::arg("word"),
                    "The properties of a packed word (bits 19 to 31 dropped).")
        .def_property_readonly(
            "word", [](const PixelFormatProperties& p) { return p.GetWord(); }, "The packed word.")
        .def_property_readonly("color_space", [](PixelFormatProperties p) { return p.mColorSpace; })
        .def_property_readonly("channel_bit_depth", [](PixelFormatProperties p) { return p.mChannelBitDepth; })
        .def_property_readonly("is_float", [](PixelFormatProperties p) { return p.mIsFloat != 0; })
        .def_property_readonly("colorimetry", [](PixelFormatProperties p) { return p.mColorimetry; })
        .def_property_readonly("alpha", [](PixelFormatProperties p) { return p.mAlpha; })
        .def_property_readonly("subsampling", [](PixelFormatProperties p) { return p.mSubsampling; })
        .def_property_readonly("channel_order", [](PixelFormatProperties p) { return p.mChannelOrder; })
        .def_property_readonly("is_linear", [](PixelFormatProperties p) { return p.mIsLinear != 0; })
        .def_property_readonly("compression", [](PixelFormatProperties p) { return p.mCompression; })
        .def_property_readonly("kind", [](PixelFormatProperties p) { return p.mKind; })
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def("__hash__", [](PixelFormatProperties p) { return py::hash(py::int_(p.GetWord())); })
        .def("__repr__", &PropertiesRepr)
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // Restores through from_word, since the keyword-only constructor could not be called with a
    // positional tuple.
    BindPickle(properties, "from_word", [](const PixelFormatProperties& p) { return py::make_tuple(p.GetWord()); });
    // The three constants are set after the class exists, as converting them needs its
    // registration. INVALID is also what lookup_properties_for_fourcc returns for an unknown code.
    properties.attr("ANY") = kPixelFormatProperties_Any;
    properties.attr("INVALID") = kPixelFormatProperties_Invalid;
    properties.attr("UNKNOWN_COMPRESSED") = kPixelFormatProperties_UnknownCompressed;

    // PixelFormat ----------------------------------------------------------------------
    py::class_<PixelFormat> format(ioModule, "PixelFormat",
                                   R"(A FourCC and its properties. Immutable; equal when both are.

The catalogue's 61 formats are class attributes named as in C++
(PixelFormat.BGRA_4444_8U is kPixelFormat_BGRA_4444_8u) and all_pixel_formats() in order.

>>> f = vemtari.PixelFormat.BGRA_4444_8U
>>> f.fourcc_text, str(f), vemtari.pixel_format_size(f, 720, 480)
('bgra', 'BGRA 4444 8u', 1382400))");
    format.attr("__module__") = "vemtari";
    // The code arrives as a plain object so that FourCCFromPython can tell text from int and raise
    // its own errors. The properties have no default and are not checked against the code, so a
    // pair outside the catalogue can be built. The hash covers the code and the properties word,
    // the same two parts that equality compares.
    format
        .def(py::init([](const py::object& inFourCC, PixelFormatProperties inProperties) {
                 return PixelFormat(FourCCFromPython(inFourCC), inProperties);
             }),
             py::arg("fourcc"), py::arg("properties"), "fourcc: four ASCII characters or the int code.")
        .def_property_readonly(
            "fourcc", [](PixelFormat f) { return f.mFourCC; }, "The code, first character lowest.")
        .def_property_readonly(
            "fourcc_text", [](PixelFormat f) { return FourCCText(f.mFourCC); }, "The code's four characters (Latin-1).")
        .def_property_readonly("properties", [](PixelFormat f) { return f.mProperties; })
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def("__hash__", [](PixelFormat f) { return py::hash(py::make_tuple(f.mFourCC, f.mProperties.GetWord())); })
        .def("__repr__", &FormatRepr)
        .def(
            "__str__", [](PixelFormat f) { return ToPython(PixelFormatDescription(f)); }, Guard())
        .def("__copy__", [](py::object inSelf) { return inSelf; })
        .def(
            "__deepcopy__", [](py::object inSelf, py::object) { return inSelf; }, py::arg("memo"));
    // Saves the code as an int, not as fourcc_text: a code with a byte above 0x7F has Latin-1 text
    // that the constructor would reject. The properties are pickled as an object of their own,
    // through the from_word route above.
    BindPickle(format, nullptr, [](const PixelFormat& f) { return py::make_tuple(f.mFourCC, f.mProperties); });
    // Sets the attributes whose names FormatRepr prints; as with the ratios, the temporary name
    // must outlive the assignment, so keep this one statement.
    for (const NamedFormat& named : kNamedFormats) format.attr(PythonName(named.mSuffix, "").c_str()) = *named.mFormat;

    // Binds the helper itself, so an int is accepted here as well and comes back as the same code.
    ioModule
        .def("make_fourcc", &FourCCFromPython, py::arg("code"),
             "The FourCC of four ASCII characters, the first in the lowest byte: make_fourcc('badf') == 0x66646162.");
    ioModule.def(
        "all_pixel_formats",
        []() {
            // The tuple is created at full length with empty slots, and the loop over the same
            // range fills each of them; a slot left empty would be a null item in a Python tuple.
            // Each call builds a new tuple holding copies of the formats.
            py::tuple all(static_cast<std::size_t>(AllPixelFormatsEnd() - AllPixelFormatsBegin()));
            std::size_t i = 0;
            for (const PixelFormat* f = AllPixelFormatsBegin(); f != AllPixelFormatsEnd(); ++f) all[i++] = *f;
            return all;
        },
        "The catalogue's 61 formats in order, as a tuple.");
    ioModule.def(
        "lookup_properties_for_fourcc",
        [](const py::object& inFourCC) { return LookupPropertiesForFourCC(FourCCFromPython(inFourCC)); },
        py::arg("fourcc"),
        "The properties of a FourCC (str or int); unknown codes give PixelFormatProperties.INVALID.");
    // A nonzero result is no proof of a match: unknown words give 0x66646162, the code of 'badf',
    // so compare with that before using it.
    ioModule.def("guess_fourcc_for_properties", &GuessFourCCForProperties, py::arg("properties"),
                 "The FourCC of a properties word: 0 for any, make_fourcc('badf') for unknown words.");
    // This and the four tests after it bind the library's functions directly. The same IsDV test
    // decides below whether fixed_sized_format_dimensions returns a size.
    ioModule.def("is_dv", &IsDV, py::arg("format"));
    ioModule.def("is_uncompressed", &IsUncompressed, py::arg("format"));
    ioModule.def("is_422", &Is422, py::arg("format"));
    ioModule.def("is_v210", &IsV210, py::arg("format"));
    ioModule.def("is_mpeg2_planar", &IsMPEG2Planar, py::arg("format"));
    ioModule.def("bytes_per_pixel", &BytesPerPixel, py::arg("format"),
                 "Bytes per pixel of a packed format from its depth and subsampling; 0 for others.");
    // Zero is the failure result and no exception comes with it, so callers should test for it
    // before dividing or allocating. Each entry here whose text promises a warning carries
    // Guard(); keep the two together.
    ioModule.def("uncompressed_pixel_format_row_bytes", &UncompressedPixelFormatRowBytes, py::arg("format"),
                 py::arg("width"), Guard(), "Bytes of one row of width pixels; 0 (with a warning) for no layout.");
    // For the example, 720 * 480 pixels of four bytes each make 1382400.
    ioModule.def("pixel_format_size", &PixelFormatSize, py::arg("format"), py::arg("width"), py::arg("height"), Guard(),
                 "Bytes of one frame; 0 (with a warning) for no layout.\n\n"
                 ">>> vemtari.pixel_format_size(vemtari.PixelFormat.BGRA_4444_8U, 720, 480)\n1382400");
    // The return type is spelled out because the branches return different types, None and a
    // tuple, from which a lambda could not deduce one.
    ioModule.def(
        "fixed_sized_format_dimensions",
        [](PixelFormat inFormat) -> py::object {
            // For a format that is not DV the library is still called, with its output discarded,
            // purely so that it reports the problem; dropping the call as useless would lose the
            // warning. None then keeps the two zeros from being taken for a frame size.
            if (!IsDV(inFormat)) {
                std::int32_t width = 0, height = 0;
                FixedSizedFormatDimensions(inFormat, width, height);  // reports the assertion
                return py::none();
            }
            std::int32_t width = 0, height = 0;
            FixedSizedFormatDimensions(inFormat, width, height);
            return py::make_tuple(width, height);
        },
        py::arg("format"), Guard(), "(width, height) of a DV format's fixed frame; None (with a warning) for others.");
    // True for a format that is not DV says nothing about the size, so this cannot serve as a
    // general check of width and height.
    ioModule.def("is_rect_valid_for_format", &IsRectValidForFormat, py::arg("format"), py::arg("width"),
                 py::arg("height"), py::arg("ratio"),
                 "For DV: whether the size and ratio are the format's; True for every other format.");

    // Descriptions ---------------------------------------------------------------------
    ioModule.def(
        "pixel_format_description", [](PixelFormat f) { return ToPython(PixelFormatDescription(f)); },
        py::arg("format"), Guard(), "The display name of a pixel format, e.g. 'BGRX 4444 32f Linear'.");
    ioModule.def(
        "pixel_aspect_ratio_description", [](PixelAspectRatio r) { return ToPython(PixelAspectRatioDescription(r)); },
        py::arg("ratio"), Guard(), "The name of a ratio with its value: 'D1/DV PAL (1.0940)'.");
    // The library describes a rectangle, so the size is wrapped in one placed at the origin.
    // Leaving out the ratio passes kPixelAspectRatio_Unknown, which gives the text without the
    // bracketed value.
    ioModule.def(
        "video_frame_size_description",
        [](std::int32_t inWidth, std::int32_t inHeight, PixelAspectRatio inRatio) {
            return ToPython(VideoFrameSizeDescription({0, 0, inWidth, inHeight}, inRatio));
        },
        py::arg("width"), py::arg("height"), py::arg("ratio") = kPixelAspectRatio_Unknown, Guard(),
        "'720w 576h (1.0940)', or '720w 576h' without a ratio.");
}

}  // namespace vemtari::python
