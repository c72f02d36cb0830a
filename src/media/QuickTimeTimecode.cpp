// QuickTime's and MP4's start timecode: the tmcd tracks (see
// include/vemtari/media/FileTimecode.h).
//
// Not read yet: every file is refused as a form of the container not read here, until the
// reader takes this place.
#include <vemtari/media/FileTimecode.h>

#include "FileReading.h"

namespace vemtari::media {

FileTimecodeResult ReadQuickTimeTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inSource);
    static_cast<void>(inOptions);
    return media_internal::Refused(FileContainer::kMov, FileTimecodeError::kUnsupported, 0, "movie");
}

}  // namespace vemtari::media
