// Linear timecode as sound (see include/vemtari/media/Ltc.h).
#include <vemtari/media/Ltc.h>

namespace vemtari::media {

const char* SampleFormatName(SampleFormat) noexcept { return ""; }
std::optional<SampleFormat> FindSampleFormat(std::string_view) noexcept { return std::nullopt; }
const char* LtcErrorText(LtcError) noexcept { return ""; }
LtcEncoderResult LtcEncoder::Make(const TimecodeFormat&, std::int64_t, const LtcEncoderOptions&) noexcept {
    return {std::nullopt, LtcError::kFormatNotHeld};
}
void LtcEncoder::Write(void*, std::size_t) noexcept {}
std::uint64_t LtcEncoder::FrameStartSample(std::int64_t) const noexcept { return 0; }
std::int64_t LtcEncoder::FrameIndex() const noexcept { return 0; }
std::uint64_t LtcEncoder::SamplesForFrames(std::int64_t) const noexcept { return 0; }
std::int64_t LtcEncoder::Frame() const noexcept { return 0; }
BinaryTimecodeLabel LtcEncoder::Label() const noexcept { return {}; }
LtcDecoderResult LtcDecoder::Make(const LtcDecoderOptions&) noexcept {
    return {std::nullopt, LtcError::kFormatNotHeld};
}
std::size_t LtcDecoder::Decode(const void*, std::size_t, LtcDecodedFrame*, std::size_t) noexcept { return 0; }
std::size_t LtcDecoder::Take(LtcDecodedFrame*, std::size_t) noexcept { return 0; }
std::size_t LtcDecoder::MaxFrames(std::size_t) const noexcept { return 0; }
void LtcDecoder::Reset() noexcept {}

}  // namespace vemtari::media
