// MPEG-2 video's start timecode: the first GOP header's time code (see
// include/vemtari/media/FileTimecode.h).
//
// Not read yet: every file is refused as a form of the container not read here, until the
// reader takes this place.
#include <vemtari/media/FileTimecode.h>

#include "FileReading.h"

namespace vemtari::media {

FileTimecodeResult ReadMpegTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inSource);
    static_cast<void>(inOptions);
    return media_internal::Refused(FileContainer::kMpegVideo, FileTimecodeError::kUnsupported, 0, "MPEG stream");
}

}  // namespace vemtari::media
