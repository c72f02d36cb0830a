// Descriptions: localised display texts of the library's enumerations and values.
//
// Every text is named by an ASCII key such as "$$$/vemtari/RenderQuality/High=High" and
// fetched from orlisk::config::Localizer::Get() on every call, so a host that installs
// its own localizer translates every text, and one that does not gets the default text
// after "=". Markers "@0", "@1", "@2" of a localised format are filled with
// orlisk::utility::ReplaceInString.
//
//   using namespace vemtari;
//   TimeDisplayDescription(kTimeDisplay_2997DF);      // "30fps Drop-Frame Timecode"
//   AudioChannelLabelDescription(kAudioChannelLabel_BackLeft, true);  // "L&eft Surround"
//   FrameRateDescription(kFrameRate_Audio48000);      // "48000Hz"
//   PixelFormatDescription(kPixelFormat_BGRX_4444_32f_Linear);  // "BGRX 4444 32f Linear"
//   VideoFrameSizeDescription({0, 0, 720, 576}, kPixelAspectRatio_DVPAL);  // "720w 576h (1.0940)"
//
// A value that no table names is not an error: it is reported as the assertion "false"
// (each function reporting from its own site, which the report handler may silence) and
// the function returns the empty string. Every returned string belongs to the caller.
// Number texts never depend on the global C++ locale. All functions may be called from
// any thread.
#pragma once

#include <cstdint>
#include <ostream>

#include <orlisk/Geometry.h>
#include <orlisk/String.h>
#include <vemtari/Export.h>
#include <vemtari/PixelAspectRatio.h>
#include <vemtari/PixelFormat.h>
#include <vemtari/Time.h>
#include <vemtari/Timecode.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------------------

// Render qualities, lowest first. The numbers are fixed interface.
enum RenderQuality : std::int32_t {
    kRenderQuality_Draft = 1,
    kRenderQuality_Low = 2,
    kRenderQuality_Medium = 3,
    kRenderQuality_High = 4,
    kRenderQuality_Max = 5,
};

// The field structure of video frames. The numbers are fixed interface.
enum FieldType : std::int32_t {
    kFieldType_Invalid = -1,          // whether there are fields is undetermined
    kFieldType_NoFields = 0,          // progressive frames
    kFieldType_UpperFirst = 1,        // interlaced, upper field first
    kFieldType_LowerFirst = 2,        // interlaced, lower field first
    kFieldType_UnknownDominance = 3,  // interlaced, field dominance undetermined
    kFieldType_Any = 4,               // any field order is acceptable
};

// The loudspeaker position of an audio channel: 0 for a single discrete channel, 100 to
// 128 for the positions of surround layouts; 1 to 99 are unused. Fixed interface.
enum AudioChannelLabel : std::int32_t {
    kAudioChannelLabel_Discrete = 0,
    kAudioChannelLabel_FrontLeft = 100,
    kAudioChannelLabel_FrontRight = 101,
    kAudioChannelLabel_FrontCenter = 102,
    kAudioChannelLabel_LowFrequency = 103,
    kAudioChannelLabel_BackLeft = 104,   // reads "Left Surround"
    kAudioChannelLabel_BackRight = 105,  // reads "Right Surround"
    kAudioChannelLabel_BackCenter = 106,
    kAudioChannelLabel_FrontLeftOfCenter = 107,
    kAudioChannelLabel_FrontRightOfCenter = 108,
    kAudioChannelLabel_SideLeft = 109,
    kAudioChannelLabel_SideRight = 110,
    kAudioChannelLabel_TopCenter = 111,
    kAudioChannelLabel_TopFrontLeft = 112,
    kAudioChannelLabel_TopFrontRight = 113,
    kAudioChannelLabel_TopFrontCenter = 114,
    kAudioChannelLabel_TopBackLeft = 115,
    kAudioChannelLabel_TopBackRight = 116,
    kAudioChannelLabel_TopBackCenter = 117,
    kAudioChannelLabel_FrontLeftWide = 118,
    kAudioChannelLabel_FrontRightWide = 119,
    kAudioChannelLabel_LeftSurroundDiffuse = 120,
    kAudioChannelLabel_LeftSurroundDirect = 121,
    kAudioChannelLabel_BackSurround = 122,
    kAudioChannelLabel_RightSurroundDiffuse = 123,
    kAudioChannelLabel_RightSurroundDirect = 124,
    kAudioChannelLabel_LowFrequencyLeft = 125,
    kAudioChannelLabel_LowFrequencyRight = 126,
    kAudioChannelLabel_LeftHeight = 127,
    kAudioChannelLabel_RightHeight = 128,
};

// ---------------------------------------------------------------------------------------
// Enumeration descriptions
// ---------------------------------------------------------------------------------------

// The display name of a time display mode, e.g. "25fps Timecode". kTimeDisplay_23976
// reads like kTimeDisplay_24 ("24fps Timecode"); the 29.97 and 59.94 modes read as 30 and
// 60 fps. Any other value, kTimeDisplay_FromFrameRate included, reports "false" and gives "".
VEMTARI_API UTF16String TimeDisplayDescription(TimeDisplay inTimeDisplay);

// The display name of a render quality ("Draft" to "Max"); other values report and give "".
VEMTARI_API UTF16String RenderQualityDescription(RenderQuality inRenderQuality);

// The display name of a field order, e.g. "Upper Field First"; other values report and give "".
VEMTARI_API UTF16String FieldTypeDescription(FieldType inFieldType);

// ---------------------------------------------------------------------------------------
// Pixel formats
// ---------------------------------------------------------------------------------------

// The display name of a pixel format. Uncompressed formats are named by their channel
// letters in memory order, subsampling, depth and "u" or "f", then " Linear" for linear
// light and " 709" for 709 colorimetry; every other kind has a fixed name.
//
// Example: kPixelFormat_VUYA_4444_8u_709 gives "VUYA 4444 8u 709"; kPixelFormat_NTSCDV25
// gives "NTSC DV".
//
// Edge cases, in the order they are tested:
// - kind any: "Any Pixel Format"; kind invalid: "Unknown Pixel Format";
// - a FourCC beginning with '@' or '_': "Custom Pixel Format (@0)", whatever the compression;
// - DV: its untranslated name ("PAL DV 100 (1080i)"), never with " 709";
// - planar MPEG-2: "YUV 420 MPEG2 Field (Frame) Picture Planer 8u", " 709" for 709;
// - unknown compression: "Unknown Compressed Pixel Format (@0)"; compression 11 to 14:
//   reported, and "";
// - an uncompressed subsampling or depth without a text: reported and left out, its
//   separator kept ("VUY  8u" for 4:2:0, "VUYA 4444 u" for depth 6 or 7).
// @0 is the FourCC from its most significant byte down to before the first zero byte
// ("abc@" for MakeFourCC("@cba")); a byte at or above 0x80 becomes the unit of that value.
VEMTARI_API UTF16String PixelFormatDescription(PixelFormat inPixelFormat);

// Write PixelFormatDescription as one string (UTF-8 on the narrow stream), so the
// stream's width, fill and adjustment apply to the whole name. Declared here rather than
// with PixelFormat because the name is a localised description.
VEMTARI_API std::ostream& operator<<(std::ostream& ioStream, const PixelFormat& inPixelFormat);
VEMTARI_API orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const PixelFormat& inPixelFormat);

// ---------------------------------------------------------------------------------------
// Audio channel labels
// ---------------------------------------------------------------------------------------

// The display name of a channel label ("Front Left"), or with inMnemonic its menu text
// with "&" before the access letter ("Front &Left"). Other values report and give "".
VEMTARI_API UTF16String AudioChannelLabelDescription(AudioChannelLabel inLabel, bool inMnemonic);

// The fixed, untranslated abbreviation of a channel label ("L", "LFE", "*" for a discrete
// channel). Other values report (from a site of their own) and give "".
VEMTARI_API UTF16String AudioChannelLabelAbbreviations(AudioChannelLabel inLabel);

// ---------------------------------------------------------------------------------------
// Rates, aspect ratios and frame sizes
// ---------------------------------------------------------------------------------------

// "@0fps", or "@0Hz" for 8000 per second and more (at most 31752000 ticks per frame),
// with the rate's text as its narrow stream output writes it: "29.97fps", "48000Hz",
// "0fps" for the zero rate. Raises boost::bad_lexical_cast if that text cannot be written.
VEMTARI_API UTF16String FrameRateDescription(FrameRate inFrameRate);

// The name of the first named ratio that inRatio equals (tolerantly, in the order 1/1,
// 10/11, 40/33, 768/702, 1024/702, 2/1, 1920/1440, 3/2) with its text as the ratio's
// narrow stream output writes it: "D1/DV PAL (1.0940)". Any other ratio reads
// "Other Aspect Ratio (@0)", placeholders included. Raises boost::bad_lexical_cast as above.
VEMTARI_API UTF16String PixelAspectRatioDescription(PixelAspectRatio inRatio);

// "@0w @1h (@2)" with the width and height of inFrameSize (its first two fields are not
// read) and the text of inRatio, or "@0w @1h" when inRatio equals kPixelAspectRatio_Unknown
// (every ratio with numerator 0). Widths and heights are plain decimal with "-" for
// negative values, never digit-grouped, whatever the global locale.
VEMTARI_API UTF16String VideoFrameSizeDescription(orlisk::geom::RectT<std::int32_t> inFrameSize,
                                                  PixelAspectRatio inRatio);

}  // namespace vemtari
