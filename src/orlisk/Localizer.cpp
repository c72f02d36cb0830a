// The process-wide localizer.

#include <orlisk/Localizer.h>

#include <atomic>
#include <cstring>
#include <new>

namespace orlisk::config {
namespace {

// The built-in localizer is made on first use in static storage and never destroyed, so
// that a thread still running at exit, or a host's static destructor, can use it.
alignas(Localizer) unsigned char sBuiltInStorage[sizeof(Localizer)];
std::atomic<Localizer*> sInstalled{nullptr};

const Localizer& BuiltIn() noexcept {
    static const Localizer* const sBuiltIn = ::new (static_cast<void*>(sBuiltInStorage)) Localizer();
    return *sBuiltIn;
}

}  // namespace

Localizer::~Localizer() = default;

UTF16String Localizer::LocalizeString(const char* inKey) const {
    if (inKey == nullptr) return UTF16String();
    const char* equals = std::strchr(inKey, '=');
    return equals == nullptr ? UTF16String() : utility::UTF8to16(equals + 1);
}

const Localizer& Localizer::Get() noexcept {
    const Localizer* installed = sInstalled.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : BuiltIn();
}

Localizer* Localizer::Install(Localizer* inLocalizer) noexcept {
    return sInstalled.exchange(inLocalizer, std::memory_order_acq_rel);
}

}  // namespace orlisk::config
