// orlisk::config::Localizer: the process-wide source of display texts.
//
// Every display text of the library is named by a key such as
// "$$$/vemtari/TimeDisplay/25=25 fps Timecode": a "$$$/" path, "=", and the default
// English text. The library asks Localizer::Get() for the text of a key on every call,
// so a host that installs its own localizer translates every text:
//
//   class MyLocalizer : public orlisk::config::Localizer {
//       orlisk::UTF16String LocalizeString(const char* inKey) const override;
//   };
//   static MyLocalizer sLocalizer;
//   orlisk::config::Localizer::Install(&sLocalizer);
#pragma once

#include <orlisk/String.h>
#include <orlisk/Export.h>

namespace orlisk::config {

class ORLISK_API Localizer {
public:
    virtual ~Localizer();

    // The display text of inKey with any markers "@0", "@1", "@2" left in place. The
    // built-in localizer returns the text after the first "=" (empty when there is none).
    virtual UTF16String LocalizeString(const char* inKey) const;

    // The localizer in force (never null). Safe from any thread.
    static const Localizer& Get() noexcept;

    // Puts inLocalizer in force for every thread; the library does not own it, and it must
    // outlive its use. nullptr restores the built-in localizer. Returns the previous one,
    // or nullptr when that was the built-in one.
    static Localizer* Install(Localizer* inLocalizer) noexcept;
};

}  // namespace orlisk::config
