// DPX's start timecode: the television header's time code (see
// include/vemtari/media/FileTimecode.h).
//
// The file opens with its magic number, "SDPX" for a big-endian file and "XPDS" for a
// little-endian one; every field after it is in that byte order. The generic header (1664
// bytes: file, image and orientation information) gives the image data's offset (at 4),
// its own size (at 24) and the industry header's (at 28); the industry header follows it:
// the film header (256 bytes, its frame rate at 60) and the television header (128 bytes:
// the time code at 0, the user bits at 4, the frame rate at 20). The reader reads the first
// 2 KiB of a file laid out so, one read.
//
// Checked against the file: the image data's offset lies in it, the generic header is at
// least its 1664 bytes, and the headers end at or before the image data. A file whose
// industry header size is 0 has no television header, hence no timecode (FFmpeg writes
// such files, its image data where the television header would be); a size from 1 to 383
// is refused. The generic header's file size field is not checked: the source's length is
// the file's.
//
// What the television header gives:
//   - the time code, 0xFFFFFFFF when unset (then the file has no timecode): the time word
//     of BinaryTimecode.h in the packing of its rate (drop frame and color frame in the
//     frame byte for 30-frame systems); its drop-frame flag chooses between a rate's two
//     countings (29.97 and 29.97df);
//   - the user bits, 0xFFFFFFFF when unset (mUserBits then none);
//   - the frame rate, a 32-bit float, unset when 0, NaN or 0xFFFFFFFF; the film header's
//     when the television header's is unset. A rate is read as the production rate it is
//     nearest (NearestFrameRate: 23.976 and 23.98 are 24000/1001), else as a whole number
//     of frames a second (12, 16); any other is refused (kUnsupportedRate at the field).
//     With neither rate set, the labels count in the caller's format (FileTimecodeOptions).
// The name is the orientation header's source file name (100 bytes at 1432) when it is
// not empty, else its input device name (32 bytes at 1556): the source the frames came
// from names them better than the device that made them.
#include <vemtari/media/FileTimecode.h>

#include <bit>
#include <cmath>

#include "FileReading.h"

namespace vemtari::media {

using media_internal::AddRange;
using media_internal::Bytes;
using media_internal::FourCC;
using media_internal::Reader;

namespace {

// The generic header's fields.
constexpr std::size_t kImageOffset = 4, kGenericSize = 24, kIndustrySize = 28;
constexpr std::size_t kSourceFileName = 1432, kSourceFileNameSize = 100;
constexpr std::size_t kInputDeviceName = 1556, kInputDeviceNameSize = 32;
constexpr std::uint32_t kGenericHeaderBytes = 1664;
// The industry header's: the film header, then the television header.
constexpr std::uint32_t kFilmHeaderBytes = 256, kIndustryHeaderBytes = 384;
constexpr std::size_t kFilmFrameRate = 60;
constexpr std::size_t kTimeCode = 0, kUserBits = 4, kTelevisionFrameRate = 20, kTelevisionRead = 24;
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

// The header's fields in its byte order.
struct Fields {
    Bytes mBytes;
    bool mBigEndian;
    std::uint32_t U32(std::size_t inAt) const noexcept { return mBigEndian ? mBytes.U32BE(inAt) : mBytes.U32LE(inAt); }
};

// A frame rate field: unset (0, NaN, 0xFFFFFFFF), or frames a second.
bool IsSetRate(std::uint32_t inBits) noexcept {
    const auto rate = std::bit_cast<float>(inBits);
    return inBits != kUnset && !std::isnan(rate) && rate != 0.0f;
}

// The format of a set rate field: the production rate it is nearest, else a whole number
// of frames a second (the largest a timecode format can count is far below 2^24).
media_internal::RateFormat FormatOfRate(std::uint32_t inBits) noexcept {
    const double rate = std::bit_cast<float>(inBits);
    const NearestFrameRateResult nearest = NearestFrameRate(rate);
    if (nearest.mFound) {
        return media_internal::FormatForRate(static_cast<std::uint64_t>(kTicksPerSecond),
                                             static_cast<std::uint64_t>(nearest.mRate.GetTicksPerFrame()), 0, false,
                                             TimecodeDays::kWrap);
    }
    if (rate >= 1.0 && rate <= 16777216.0 && std::floor(rate) == rate) {
        return media_internal::FormatForRate(static_cast<std::uint64_t>(rate), 1, 0, false, TimecodeDays::kWrap);
    }
    media_internal::RateFormat refused;
    refused.mError = FileTimecodeError::kUnsupportedRate;
    return refused;
}

}  // namespace

FileTimecodeResult ReadDpxTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    FileTimecodeResult result;
    result.mContainer = FileContainer::kDpx;
    Reader reader(inSource);
    const Bytes magic = reader.Size() >= 4 ? reader.Get(0, 4, "DPX file header") : Bytes{};
    const std::uint32_t id = magic.mData != nullptr ? magic.U32BE(0) : 0;
    if (id != FourCC("SDPX") && id != FourCC("XPDS")) {
        if (reader.Failed()) return media_internal::Finish(result, reader);  // a read that failed
        return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kWrongContainer, 0,
                                       "DPX file header");
    }
    const bool bigEndian = id == FourCC("SDPX");

    // The sizes and offsets, against the file and each other.
    Fields head{reader.Get(0, 32, "DPX file header"), bigEndian};
    if (head.mBytes.mData == nullptr) return media_internal::Finish(result, reader);
    const std::uint32_t imageOffset = head.U32(kImageOffset);
    const std::uint32_t genericSize = head.U32(kGenericSize);
    const std::uint32_t industrySize = head.U32(kIndustrySize);
    std::uint64_t headersEnd = 0;
    if (imageOffset > reader.Size()) {
        reader.Fail(FileTimecodeError::kPastEnd, kImageOffset, "DPX file header");
    } else if (genericSize < kGenericHeaderBytes) {
        reader.Fail(FileTimecodeError::kBadSize, kGenericSize, "DPX generic header");
    } else if (genericSize > imageOffset) {
        reader.Fail(FileTimecodeError::kPastEnd, kGenericSize, "DPX generic header");
    } else if (industrySize != 0 && industrySize < kIndustryHeaderBytes) {
        reader.Fail(FileTimecodeError::kBadSize, kIndustrySize, "DPX industry header");
    } else if (!AddRange(genericSize, industrySize, imageOffset, headersEnd)) {
        reader.Fail(FileTimecodeError::kPastEnd, kIndustrySize, "DPX industry header");
    }
    if (reader.Failed() || industrySize == 0) return media_internal::Finish(result, reader);

    // The television header; the film header's rate and the names only when it holds a time code.
    const std::uint64_t film = genericSize;
    const std::uint64_t television = film + kFilmHeaderBytes;
    const Fields tv{reader.Get(television, kTelevisionRead, "DPX television header"), bigEndian};
    if (tv.mBytes.mData == nullptr) return media_internal::Finish(result, reader);
    const std::uint32_t timeCode = tv.U32(kTimeCode);
    if (timeCode == kUnset) return result;
    const std::uint32_t userBits = tv.U32(kUserBits);
    std::uint32_t rate = tv.U32(kTelevisionFrameRate);
    std::uint64_t rateOffset = television + kTelevisionFrameRate;
    if (!IsSetRate(rate)) {
        const Fields filmRate{reader.Get(film + kFilmFrameRate, 4, "DPX film header"), bigEndian};
        if (filmRate.mBytes.mData == nullptr) return media_internal::Finish(result, reader);
        rate = filmRate.U32(0);
        rateOffset = film + kFilmFrameRate;
    }

    TimecodeFormat format{};
    const bool rateSet = IsSetRate(rate);
    if (rateSet) {
        const media_internal::RateFormat ofRate = FormatOfRate(rate);
        if (ofRate.mError != FileTimecodeError::kNone) {
            reader.Fail(ofRate.mError, rateOffset,
                        rateOffset >= television ? "DPX television header" : "DPX film header");
            return media_internal::Finish(result, reader);
        }
        format = ofRate.mFormat;
    } else {
        const TimecodeFormat* options = media_internal::OptionsFormat(inOptions);
        if (options == nullptr) return media_internal::BadOption(result.mContainer);
        format = *options;
    }

    FileTimecode* timecode = media_internal::AddTimecode(result);
    if (timecode == nullptr) return result;
    timecode->mSource = FileTimecodeSource::kTelevisionHeader;
    const std::optional<std::uint32_t> user =
        userBits != kUnset ? std::optional<std::uint32_t>(userBits) : std::nullopt;
    const FileTimecodeError error = media_internal::SetTimeWordStart(*timecode, timeCode, user, format, std::nullopt);
    if (error == FileTimecodeError::kUnsupportedRate) {
        // A rate the time word cannot count in: the rate field's fault, or the caller's format's.
        if (!rateSet) return media_internal::BadOption(result.mContainer);
        reader.Fail(error, rateOffset, rateOffset >= television ? "DPX television header" : "DPX film header");
        return media_internal::Finish(result, reader);
    }
    if (error != FileTimecodeError::kNone) {
        reader.Fail(error, television + kTimeCode, "DPX television header");
        return media_internal::Finish(result, reader);
    }

    const Bytes names = reader.Get(kSourceFileName, kInputDeviceName + kInputDeviceNameSize - kSourceFileName,
                                   "DPX orientation header");
    if (names.mData == nullptr) return media_internal::Finish(result, reader);
    media_internal::SetName(timecode->mName, names.mData, kSourceFileNameSize);
    if (timecode->mName.IsEmpty()) {
        media_internal::SetName(timecode->mName, names.mData + (kInputDeviceName - kSourceFileName),
                                kInputDeviceNameSize);
    }
    return result;
}

}  // namespace vemtari::media
