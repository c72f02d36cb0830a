// vemtari pixfmt: the pixel format catalogue, a format's decoded properties and its buffer
// sizes.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include <vemtari/conform/ModeNames.h>
#include "Table.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

constexpr std::string_view kName = "pixfmt";

// Only the option special to this command is listed. The JSON and help switches are read through
// Json() and Help() on Arguments.
constexpr OptionSpec kOptions[] = {
    {"--size", "WxH", "also give the row and frame bytes at this size, e.g. 1920x1080"},
};

// Field names by value, so that every value of the packed word has a text.
constexpr std::array<std::string_view, 2> kColorSpaceNames = {"RGB", "YUV"};
// Indexed by the depth code in the word, not by a bit count: code 1 gives 10 and code 5 gives 32.
// A 0 means the depth has no name; Decode then shows "?" and the JSON output shows null.
constexpr std::array<int, 8> kChannelBits = {8, 10, 15, 16, 24, 32, 0, 0};  // 6 and 7 are unnamed
constexpr std::array<std::string_view, 2> kColorimetryNames = {"601", "709"};
// Values without a name show as their own number, so an odd word still prints. The position in the
// list is the field value, so entries must not be reordered.
constexpr std::array<std::string_view, 8> kAlphaNames = {"none", "straight", "premultiplied", "ignored", "4", "5",
                                                         "6",    "7"};
constexpr std::array<std::string_view, 4> kSubsamplingNames = {"4444", "422", "compressed", "420"};
constexpr std::array<std::string_view, 2> kChannelOrderNames = {"BGRA", "ARGB"};
// Values 11 to 14 print as digits, while the last one, 15, has a real text, "unknown". The list
// has to keep all 16 entries for the positions to stay right.
constexpr std::array<std::string_view, 16> kCompressionNames = {"none",
                                                                "NTSCDV25",
                                                                "PALDV25",
                                                                "NTSC_DV100_720p",
                                                                "PAL_DV100_720p",
                                                                "NTSC_DV100_1080i",
                                                                "PAL_DV100_1080i",
                                                                "NTSCDV50",
                                                                "PALDV50",
                                                                "MPEG2FieldPicturePlanar",
                                                                "MPEG2FramePicturePlanar",
                                                                "11",
                                                                "12",
                                                                "13",
                                                                "14",
                                                                "unknown"};
// RowBytes and FrameBytes give sizes only for the "specific" kind, and FindFormat treats "invalid"
// as not found.
constexpr std::array<std::string_view, 4> kKindNames = {"invalid", "specific", "any", "3"};

// The properties word decoded into texts, one per field.
struct DecodedFields {
    std::string mColorSpace;
    std::string mDepth;  // "8u", "32f"
    // 0 when the depth code has no name.
    int mBits;
    bool mFloat;
    std::string mColorimetry;
    std::string mAlpha;
    std::string mSubsampling;
    std::string mChannelOrder;
    bool mLinear;
    std::string mCompression;
    std::string mKind;
};

// Looks each field up by its raw value with no bounds check, so every table above needs an entry
// for each value its field can hold. Widening a field in the packed word means extending its table
// too.
DecodedFields Decode(PixelFormatProperties inProperties) {
    DecodedFields fields;
    fields.mColorSpace = kColorSpaceNames[inProperties.mColorSpace];
    fields.mBits = kChannelBits[inProperties.mChannelBitDepth];
    fields.mFloat = inProperties.mIsFloat != 0;
    // The suffix comes from the float flag alone: 10 bits without it gives "10u", 32 bits with it
    // gives "32f", and an unnamed depth gives "?u" or "?f".
    fields.mDepth = (fields.mBits != 0 ? IntText(fields.mBits) : "?") + (fields.mFloat ? "f" : "u");
    fields.mColorimetry = kColorimetryNames[inProperties.mColorimetry];
    fields.mAlpha = kAlphaNames[inProperties.mAlpha];
    fields.mSubsampling = kSubsamplingNames[inProperties.mSubsampling];
    fields.mChannelOrder = kChannelOrderNames[inProperties.mChannelOrder];
    fields.mLinear = inProperties.mIsLinear != 0;
    fields.mCompression = kCompressionNames[inProperties.mCompression];
    fields.mKind = kKindNames[inProperties.mKind];
    return fields;
}

// Writes the word in upper-case hex without leading zeros. The loop takes the lowest four bits
// first and puts each digit in front: 0x20203 yields 3, 0, 2, 0, 2 and reads "20203". A zero word
// never enters the loop, which is why "0" is supplied at the end.
std::string WordText(PixelFormatProperties inProperties) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint32_t word = inProperties.GetWord(); word != 0; word >>= 4)
        text.insert(text.begin(), kHex[word & 0xF]);
    return "0x" + (text.empty() ? std::string("0") : text);
}

// Buffer sizes only where the library has them, so that no size is asked for that it
// would report as missing.
std::optional<std::uint64_t> RowBytes(PixelFormat inFormat, const FrameSize& inSize) {
    // v210 is let past the bytes-per-pixel test because six of its pixels share 16 bytes, which is
    // no whole number per pixel. At width 1280 that makes 214 groups, 3424 bytes, aligned up to
    // 3456. Formats of another kind, compressed ones and those with no pixel size get no value,
    // shown as '-' or null.
    if (inFormat.mProperties.mKind != kKind_Specific || !IsUncompressed(inFormat) ||
        (!IsV210(inFormat) && BytesPerPixel(inFormat) == 0))
        return std::nullopt;
    return UncompressedPixelFormatRowBytes(inFormat, inSize.mWidth);
}

// A frame can have a size where a row has none, so this is not simply RowBytes times the height.
std::optional<std::uint64_t> FrameBytes(PixelFormat inFormat, const FrameSize& inSize) {
    if (inFormat.mProperties.mKind != kKind_Specific) return std::nullopt;
    // DV and planar MPEG-2 are settled before RowBytes is asked, since it would turn them away as
    // compressed. For yv12 at 1920x1080 the height becomes 1088 and the 960-byte chroma rows
    // become 1024: 1920 x 1088 + 2 x 1024 x 544 = 3203072.
    if (IsDV(inFormat) || IsMPEG2Planar(inFormat)) return PixelFormatSize(inFormat, inSize.mWidth, inSize.mHeight);
    // RowBytes serves here only as the test for whether the library can size the format; its value
    // is not used.
    if (RowBytes(inFormat, inSize)) return PixelFormatSize(inFormat, inSize.mWidth, inSize.mHeight);
    return std::nullopt;
}

// Only DV formats have dimensions of their own; for the others the result is empty, which the JSON
// output writes as null.
std::optional<FrameSize> FixedSize(PixelFormat inFormat) {
    if (!IsDV(inFormat)) return std::nullopt;
    FrameSize size{0, 0};
    // Width and height are passed as output arguments, and the size starts at 0x0.
    FixedSizedFormatDimensions(inFormat, size.mWidth, size.mHeight);
    return size;
}

std::string SizeText(const FrameSize& inSize) { return IntText(inSize.mWidth) + "x" + IntText(inSize.mHeight); }

// The format a FourCC argument names; ValueError for text that is not a FourCC of the
// catalogue (nor a custom compressed code starting with '@' or '_').
PixelFormat FindFormat(std::string_view inText) {
    // Parsing checks only the form of the text. Whether the code names a format is decided by the
    // lookup below, so the two failures get different messages.
    const std::optional<std::uint32_t> code = ParseFourCC(inText);
    if (!code) {
        throw ValueError(Quote(inText) + " is not a FourCC: expected four characters such as bgra or v210");
    }
    const PixelFormatProperties properties = LookupPropertiesForFourCC(*code);
    // The kind is the sign of success: anything but kKind_Invalid is accepted, and the format is
    // built from the code and the properties just found.
    if (properties.mKind != kKind_Invalid) return PixelFormat(*code, properties);

    std::string message = Quote(inText) + " is not in the pixel format catalogue";
    // The code that marks no valid format parses well but can never be found, so it gets a wording
    // of its own.
    if (*code == kPixelFormatFourCC_Invalid) message = Quote(inText) + " is the FourCC that marks no valid format";
    // FourCCs differ by case, so the whole catalogue is searched again ignoring case, and each
    // match is offered. Typing 'Vuya' finds both 'VUYA' and 'vuya', which come out joined by "or"
    // in catalogue order.
    std::vector<std::string> sameLetters;
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format) {
        const std::string fourCC = FourCCText(format->mFourCC);
        if (ToLowerAscii(fourCC) == ToLowerAscii(inText)) sameLetters.push_back(fourCC);
    }
    if (!sameLetters.empty()) {
        message += " (FourCCs are case-sensitive; did you mean ";
        for (std::size_t i = 0; i < sameLetters.size(); ++i) message += (i == 0 ? "'" : " or '") + sameLetters[i] + "'";
        message += "?)";
    } else {
        message += " (see 'vemtari pixfmt'; codes starting with '@' or '_' name custom compressed formats)";
    }
    throw ValueError(message);
}

// Writes one complete object into the array the caller has open. Values that do not apply are
// written as null instead of being left out, so a reader finds the same keys for each format of a
// run.
void WriteFormatJson(JsonWriter& ioJson, PixelFormat inFormat, const std::optional<FrameSize>& inSize) {
    const DecodedFields fields = Decode(inFormat.mProperties);
    ioJson.BeginObject();
    ioJson.Field("fourcc", FourCCText(inFormat.mFourCC)).Field("fourcc_value", inFormat.mFourCC);
    ioJson.Field("word", WordText(inFormat.mProperties)).Field("word_value", inFormat.mProperties.GetWord());
    ioJson.Key("fields").BeginObject();
    ioJson.Field("color_space", fields.mColorSpace);
    // The table's "?" becomes null here, so channel_bits is either a number or null and never a
    // text.
    if (fields.mBits != 0)
        ioJson.Field("channel_bits", fields.mBits);
    else
        ioJson.Key("channel_bits").Null();
    ioJson.Field("float", fields.mFloat).Field("colorimetry", fields.mColorimetry);
    ioJson.Field("alpha", fields.mAlpha).Field("subsampling", fields.mSubsampling);
    ioJson.Field("channel_order", fields.mChannelOrder).Field("linear", fields.mLinear);
    ioJson.Field("compression", fields.mCompression).Field("kind", fields.mKind);
    ioJson.EndObject();
    ioJson.Field("description", ToUtf8(PixelFormatDescription(inFormat)));
    if (const std::optional<FrameSize> fixed = FixedSize(inFormat)) {
        ioJson.Key("fixed_size")
            .BeginObject()
            .Field("width", fixed->mWidth)
            .Field("height", fixed->mHeight)
            .EndObject();
    } else {
        ioJson.Key("fixed_size").Null();
    }
    // The two byte counts are the exception to the fixed set of keys: without --size they are
    // absent, while with it a null says that the format has no such size.
    if (inSize) {
        const std::optional<std::uint64_t> row = RowBytes(inFormat, *inSize);
        const std::optional<std::uint64_t> frame = FrameBytes(inFormat, *inSize);
        if (row)
            ioJson.Field("row_bytes", *row);
        else
            ioJson.Key("row_bytes").Null();
        if (frame)
            ioJson.Field("frame_bytes", *frame);
        else
            ioJson.Key("frame_bytes").Null();
    }
    ioJson.EndObject();
}

// Builds the cells in the order of the headings in RunPixelFormats: eleven, then two more when a
// size is given. A column added or moved here has to be changed there as well.
std::vector<std::string> FormatRow(PixelFormat inFormat, const std::optional<FrameSize>& inSize) {
    const DecodedFields fields = Decode(inFormat.mProperties);
    std::vector<std::string> row = {FourCCText(inFormat.mFourCC),
                                    WordText(inFormat.mProperties),
                                    fields.mColorSpace,
                                    fields.mDepth,
                                    fields.mAlpha,
                                    fields.mSubsampling,
                                    fields.mChannelOrder,
                                    fields.mColorimetry,
                                    fields.mLinear ? "yes" : "no",
                                    fields.mCompression,
                                    ToUtf8(PixelFormatDescription(inFormat))};
    if (inSize) {
        const std::optional<std::uint64_t> rowBytes = RowBytes(inFormat, *inSize);
        const std::optional<std::uint64_t> frameBytes = FrameBytes(inFormat, *inSize);
        row.push_back(rowBytes ? UIntText(*rowBytes) : "-");
        std::string frame = frameBytes ? UIntText(*frameBytes) : "-";
        // The byte count of a DV format does not follow --size, so its own dimensions are put
        // beside it: dvn2 at 1920x1080 reads "120000 (fixed 720x480)".
        if (const std::optional<FrameSize> fixed = FixedSize(inFormat)) frame += " (fixed " + SizeText(*fixed) + ")";
        row.push_back(frame);
    }
    return row;
}

// Works in two stages: it first collects formats and failures, then prints them, so one bad
// argument does not keep the others from being shown. Formats appear in argument order, and one
// named twice is shown twice.
int RunPixelFormats(const Arguments& inArguments) {
    std::optional<FrameSize> size;
    if (const std::string* text = inArguments.Value("--size"); text != nullptr)
        size = ParseFrameSize(*text, "--size", kName);

    // The formats to show, or the errors of the arguments that name none.
    std::vector<PixelFormat> formats;
    // Pairs of one-based argument position and message, kept for the "errors" array and for the
    // exit status.
    std::vector<std::pair<std::size_t, std::string>> failures;
    const auto& texts = inArguments.Positionals();
    if (texts.empty()) {
        formats.assign(AllPixelFormatsBegin(), AllPixelFormatsEnd());
    } else {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Lives until the end of this pass, so it covers both the lookup and the handler that
            // prints the error. The number counts from 1 among the positionals, as in the failures
            // list.
            const ValueScope scope("argument " + IntText(static_cast<std::int64_t>(i + 1)));
            try {
                formats.push_back(FindFormat(texts[i]));
            } catch (const ValueError& error) {
                // Printed at once in either output mode; the JSON output repeats the message in
                // "errors".
                PrintError(error.what());
                failures.emplace_back(i + 1, error.what());
            }
        }
    }

    // The JSON document is written even when no argument named a format; "formats" is then empty
    // and "errors" tells why. In the same case the table is left out altogether, so no bare
    // heading appears.
    if (inArguments.Json()) {
        JsonWriter json(stdout);
        json.BeginObject();
        if (size)
            json.Key("size").BeginObject().Field("width", size->mWidth).Field("height", size->mHeight).EndObject();
        else
            json.Key("size").Null();
        json.Key("formats").BeginArray();
        for (const PixelFormat& format : formats) WriteFormatJson(json, format, size);
        json.EndArray();
        json.Key("errors").BeginArray();
        for (const auto& [argument, message] : failures) {
            // Positions count from 1, hence the minus one to get back to the text as it was typed.
            json.BeginObject().Field("argument", argument).Field("input", texts[argument - 1]);
            json.Field("error", message).EndObject();
        }
        json.EndArray();
        json.EndObject();
        json.Finish();
    } else if (!formats.empty()) {
        std::vector<Table::Column> columns = {{"FOURCC"}, {"WORD"},        {"SPACE"},      {"DEPTH"},
                                              {"ALPHA"},  {"SUB"},         {"ORDER"},      {"COLOR"},
                                              {"LINEAR"}, {"COMPRESSION"}, {"DESCRIPTION"}};
        // These two headings depend on the same size test as the last two cells in FormatRow. The
        // first holds a plain number or '-' and is right-aligned; the second may carry the "(fixed
        // ...)" note after its number.
        if (size) {
            columns.push_back({"ROW BYTES", Table::kAlign_Right});
            columns.push_back({"FRAME BYTES " + SizeText(*size)});
        }
        Table table(std::move(columns));
        for (const PixelFormat& format : formats) table.AddRow(FormatRow(format, size));
        table.Print(stdout);
    }
    // A single failed argument is enough for the failure status, even if the other formats were
    // printed.
    return failures.empty() ? kExitStatus_Success : kExitStatus_ValueFailed;
}

}  // namespace

// Ties the command together for the dispatcher: kName is the word it is found by, kOptions goes to
// the argument parser and RunPixelFormats is called with the result. The sample output in the help
// is plain text, so a change to the columns or to FormatRow has to be carried over by hand.
const Command kCommand_PixelFormats{
    kName,
    "the pixel format catalogue, decoded properties and buffer sizes",
    "vemtari pixfmt [FOURCC...] [--size WxH] [--json]",
    "Without FOURCC, lists the library's 61 pixel formats; with FOURCCs, those formats. Each row\n"
    "gives the FourCC (case-sensitive: 'VUYA' and 'vuya' are different formats), the packed\n"
    "properties word and its fields (colour space, channel depth with u for integer and f for\n"
    "floating point, alpha, subsampling, channel order in memory, colorimetry, linear light,\n"
    "compression), and the library's description. With --size, also the bytes of one row and of\n"
    "one frame at that size: rows of 4:4:4:4 formats are aligned to 64 bytes, v210 rows are\n"
    "16-byte groups of six pixels aligned to 128, planar MPEG-2 frames have 128-byte rows and\n"
    "32-line heights, DV frames have a fixed size whatever --size says. '-' marks a size that\n"
    "the format has not (a compressed format has no row size). A FourCC starting with '@' or '_'\n"
    "names a custom compressed format the catalogue does not describe.\n",
    kOptions,
    "  $ vemtari pixfmt\n"
    "  $ vemtari pixfmt v210 yv12 dvn2 --size 1920x1080\n"
    "  FOURCC  WORD     SPACE  DEPTH  ALPHA  SUB         ORDER  COLOR  LINEAR  COMPRESSION              DESCRIPTION                            ROW BYTES  FRAME BYTES 1920x1080\n"
    "  v210    0x20203  YUV    10u    none   422         BGRA   601    no      none                     VUY 422 10u                                 5120  5529600\n"
    "  yv12    0x34601  YUV    8u     none   420         BGRA   601    no      MPEG2FramePicturePlanar  YUV 420 MPEG2 Frame Picture Planer 8u          -  3203072\n"
    "  dvn2    0x22401  YUV    8u     none   compressed  BGRA   601    no      NTSCDV25                 NTSC DV                                        -  120000 (fixed 720x480)\n"
    "  $ vemtari pixfmt dvn2 --json\n",
    &RunPixelFormats,
};

}  // namespace vemtari::cli
