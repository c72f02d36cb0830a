// MXF's start timecode: the material package's and the file source package's timecode
// components (see include/vemtari/media/FileTimecode.h).
//
// Not read yet: every file is refused as a form of the container not read here, until the
// reader takes this place.
#include <vemtari/media/FileTimecode.h>

#include "FileReading.h"

namespace vemtari::media {

FileTimecodeResult ReadMxfTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inSource);
    static_cast<void>(inOptions);
    return media_internal::Refused(FileContainer::kMxf, FileTimecodeError::kUnsupported, 0, "MXF file");
}

}  // namespace vemtari::media
