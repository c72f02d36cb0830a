// The pixel format catalogue: the exported format and properties constants, iteration
// over the catalogue, and the lookups between FourCCs and properties.
//
// Every constant here is constant data, built at compile time from the rows of
// PixelFormatCatalogue.h; nothing runs when the library loads. The rows are checked
// below: each row's fields give its published word, every row is one specific format,
// and FourCCs and words are each unique. Uniqueness is what allows the lookups to use
// hash tables instead of a linear scan of the catalogue: with one entry per key, the
// first match of a scan from the beginning is the only match, so both give the same
// answer. Each table has 256 slots for the 61 keys and is probed linearly from the
// slot of a multiplicative hash; a key that is not in the table stops at the first
// empty slot, and the build checks that no catalogue key takes more than two probes.

#include <vemtari/PixelFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "PixelFormatCatalogue.h"

namespace vemtari {
namespace {

using detail::CatalogueEntry;
using detail::kCatalogue;
using detail::kCatalogueRows;

// The checks of the catalogue rows ------------------------------------------------------

constexpr bool EveryRowGivesItsWord() {
    for (const detail::CatalogueRow& row : kCatalogueRows)
        if (row.Properties().GetWord() != row.word) return false;
    return true;
}
static_assert(EveryRowGivesItsWord(), "a catalogue row's fields do not give its word");

constexpr bool EveryRowIsSpecific() {
    for (const detail::CatalogueRow& row : kCatalogueRows)
        if (row.Properties().mKind != kKind_Specific || (row.word >> 19) != 0) return false;
    return true;
}
static_assert(EveryRowIsSpecific(), "a catalogue row is not one specific format");

// The FourCC's bytes, least significant first, are the code's characters, none of them
// zero, and the code is none of the special ones the lookups test before the catalogue.
constexpr bool EveryFourCCSpellsItsCode() {
    for (const detail::CatalogueRow& row : kCatalogueRows) {
        const std::uint32_t fourCC = row.Format().mFourCC;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<char>((fourCC >> (8 * i)) & 0xFFu);
            if (byte == '\0' || byte != row.code[i]) return false;
        }
        if (fourCC == kPixelFormatFourCC_Invalid || row.code[0] == '@' || row.code[0] == '_') return false;
    }
    return true;
}
static_assert(EveryFourCCSpellsItsCode(), "a catalogue FourCC does not spell its code");

constexpr bool FourCCsAndWordsAreUnique() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        for (std::size_t j = i + 1; j < kCatalogue.size(); ++j) {
            if (kCatalogue[i].mFourCC == kCatalogue[j].mFourCC) return false;
            if (kCatalogue[i].mProperties == kCatalogue[j].mProperties) return false;
        }
    }
    return true;
}
static_assert(FourCCsAndWordsAreUnique(), "two catalogue entries share a FourCC or a word");

static_assert(MakeFourCC("badf") == 0x66646162, "the first character is the least significant byte");
static_assert(PixelFormatProperties(kKind_Any).GetWord() == 0x5E000);
static_assert(PixelFormatProperties(kKind_Invalid).GetWord() == 0x1E000);
static_assert(PixelFormatProperties(kColorSpace_RGB, kChannelBitDepth_8, 0, kColorimetry_601, kAlpha_None,
                                    kSubsampling_Compressed, kChannelOrder_BGRA, 0, kCompression_Unknown,
                                    kKind_Specific)
                  .GetWord() == 0x3E400);

// The hash tables of the lookups ---------------------------------------------------------

constexpr std::size_t kSlotBits = 8;
constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;
constexpr std::size_t kSlotMask = kSlotCount - 1;
static_assert(kSlotCount >= 4 * kCatalogue.size(), "the tables keep at least three quarters of their slots empty");

// Xor-shift, multiply, xor-shift, then the top bits: FourCCs differ mostly in a few bits
// of each byte, and this spreads them (and the words) over the slots.
constexpr std::size_t HomeSlot(std::uint32_t inKey) noexcept {
    std::uint32_t mixed = inKey ^ (inKey >> 15);
    mixed *= 0x27D4EB2Fu;
    mixed ^= mixed >> 13;
    return static_cast<std::size_t>(mixed >> (32 - kSlotBits));
}

// One slot: a key and what it maps to. A key of 0 marks an empty slot; neither table has
// 0 as a key (FourCC 0 and the word 0, of kind invalid, are answered before the search).
struct Slot {
    std::uint32_t key;
    std::uint32_t value;
};
using SlotTable = std::array<Slot, kSlotCount>;

constexpr SlotTable MakeTable(bool inByFourCC) noexcept {
    SlotTable table{};
    for (const PixelFormat& format : kCatalogue) {
        const std::uint32_t key = inByFourCC ? format.mFourCC : format.mProperties.GetWord();
        const std::uint32_t value = inByFourCC ? format.mProperties.GetWord() : format.mFourCC;
        std::size_t slot = HomeSlot(key);
        while (table[slot].key != 0) slot = (slot + 1) & kSlotMask;
        table[slot] = Slot{key, value};
    }
    return table;
}

constexpr SlotTable kPropertiesByFourCC = MakeTable(true);
constexpr SlotTable kFourCCByWord = MakeTable(false);

// Probes until the key or an empty slot; returns the slot that holds the key, or null.
constexpr const Slot* FindSlot(const SlotTable& inTable, std::uint32_t inKey) noexcept {
    std::size_t slot = HomeSlot(inKey);
    while (inTable[slot].key != 0) {
        if (inTable[slot].key == inKey) return &inTable[slot];
        slot = (slot + 1) & kSlotMask;
    }
    return nullptr;
}

// The most slots any catalogue key visits before it is found.
constexpr std::size_t LongestProbe(const SlotTable& inTable) noexcept {
    std::size_t longest = 0;
    for (const Slot& entry : inTable) {
        if (entry.key == 0) continue;
        std::size_t probes = 1;
        for (std::size_t slot = HomeSlot(entry.key); inTable[slot].key != entry.key; slot = (slot + 1) & kSlotMask)
            ++probes;
        if (probes > longest) longest = probes;
    }
    return longest;
}
static_assert(LongestProbe(kPropertiesByFourCC) <= 2, "the FourCC hash clusters the catalogue");
static_assert(LongestProbe(kFourCCByWord) <= 2, "the word hash clusters the catalogue");

// Every entry is found under its own key and gives its own value.
constexpr bool TablesFindEveryEntry() noexcept {
    for (const PixelFormat& format : kCatalogue) {
        const Slot* byFourCC = FindSlot(kPropertiesByFourCC, format.mFourCC);
        const Slot* byWord = FindSlot(kFourCCByWord, format.mProperties.GetWord());
        if (byFourCC == nullptr || byFourCC->value != format.mProperties.GetWord()) return false;
        if (byWord == nullptr || byWord->value != format.mFourCC) return false;
    }
    return true;
}
static_assert(TablesFindEveryEntry(), "a hash table loses a catalogue entry");

constexpr PixelFormatProperties kAnyProperties(kKind_Any);
constexpr PixelFormatProperties kInvalidProperties(kKind_Invalid);
constexpr PixelFormatProperties kUnknownCompressedProperties(kColorSpace_RGB, kChannelBitDepth_8, 0, kColorimetry_601,
                                                             kAlpha_None, kSubsampling_Compressed, kChannelOrder_BGRA,
                                                             0, kCompression_Unknown, kKind_Specific);

}  // namespace

constinit const PixelFormatProperties kPixelFormatProperties_Any = kAnyProperties;
constinit const PixelFormatProperties kPixelFormatProperties_Invalid = kInvalidProperties;
constinit const PixelFormatProperties kPixelFormatProperties_UnknownCompressed = kUnknownCompressedProperties;

constinit const PixelFormat kPixelFormat_Any(kPixelFormatFourCC_Any, kAnyProperties);
constinit const PixelFormat kPixelFormat_Invalid(kPixelFormatFourCC_Invalid, kInvalidProperties);

constinit const PixelFormat kPixelFormat_VUYA_4444_8u = CatalogueEntry("vuya");
constinit const PixelFormat kPixelFormat_VUYP_4444_8u = CatalogueEntry("vuyp");
constinit const PixelFormat kPixelFormat_VUYX_4444_8u = CatalogueEntry("vuyx");
constinit const PixelFormat kPixelFormat_VUYA_4444_8u_709 = CatalogueEntry("VUYA");
constinit const PixelFormat kPixelFormat_VUYP_4444_8u_709 = CatalogueEntry("vup7");
constinit const PixelFormat kPixelFormat_VUYX_4444_8u_709 = CatalogueEntry("vux7");
constinit const PixelFormat kPixelFormat_VUYA_4444_15u = CatalogueEntry("Vuya");
constinit const PixelFormat kPixelFormat_VUYP_4444_15u = CatalogueEntry("Vuyp");
constinit const PixelFormat kPixelFormat_VUYX_4444_15u = CatalogueEntry("Vuyx");
constinit const PixelFormat kPixelFormat_VUYA_4444_32f = CatalogueEntry("VUya");
constinit const PixelFormat kPixelFormat_VUYP_4444_32f = CatalogueEntry("VUyp");
constinit const PixelFormat kPixelFormat_VUYX_4444_32f = CatalogueEntry("VUyx");
constinit const PixelFormat kPixelFormat_VUYA_4444_32f_709 = CatalogueEntry("vUYa");
constinit const PixelFormat kPixelFormat_VUYP_4444_32f_709 = CatalogueEntry("VUp7");
constinit const PixelFormat kPixelFormat_VUYX_4444_32f_709 = CatalogueEntry("VUx7");
constinit const PixelFormat kPixelFormat_BGRA_4444_8u = CatalogueEntry("bgra");
constinit const PixelFormat kPixelFormat_BGRP_4444_8u = CatalogueEntry("bgrp");
constinit const PixelFormat kPixelFormat_BGRX_4444_8u = CatalogueEntry("bgrx");
constinit const PixelFormat kPixelFormat_BGRA_4444_15u = CatalogueEntry("Bgra");
constinit const PixelFormat kPixelFormat_BGRP_4444_15u = CatalogueEntry("Bgrp");
constinit const PixelFormat kPixelFormat_BGRX_4444_15u = CatalogueEntry("Bgrx");
constinit const PixelFormat kPixelFormat_BGRA_4444_32f = CatalogueEntry("BGra");
constinit const PixelFormat kPixelFormat_BGRP_4444_32f = CatalogueEntry("BGrp");
constinit const PixelFormat kPixelFormat_BGRX_4444_32f = CatalogueEntry("BGrx");
constinit const PixelFormat kPixelFormat_BGRA_4444_32f_Linear = CatalogueEntry("BGaL");
constinit const PixelFormat kPixelFormat_BGRP_4444_32f_Linear = CatalogueEntry("BGpL");
constinit const PixelFormat kPixelFormat_BGRX_4444_32f_Linear = CatalogueEntry("BGxL");
constinit const PixelFormat kPixelFormat_ARGB_4444_8u = CatalogueEntry("argb");
constinit const PixelFormat kPixelFormat_PRGB_4444_8u = CatalogueEntry("prgb");
constinit const PixelFormat kPixelFormat_XRGB_4444_8u = CatalogueEntry("xrgb");
constinit const PixelFormat kPixelFormat_ARGB_4444_15u = CatalogueEntry("Argb");
constinit const PixelFormat kPixelFormat_PRGB_4444_15u = CatalogueEntry("Prgb");
constinit const PixelFormat kPixelFormat_XRGB_4444_15u = CatalogueEntry("Xrgb");
constinit const PixelFormat kPixelFormat_ARGB_4444_32f = CatalogueEntry("ARgb");
constinit const PixelFormat kPixelFormat_PRGB_4444_32f = CatalogueEntry("PRgb");
constinit const PixelFormat kPixelFormat_XRGB_4444_32f = CatalogueEntry("XRgb");
constinit const PixelFormat kPixelFormat_ARGB_4444_32f_Linear = CatalogueEntry("ARgL");
constinit const PixelFormat kPixelFormat_PRGB_4444_32f_Linear = CatalogueEntry("PRgL");
constinit const PixelFormat kPixelFormat_XRGB_4444_32f_Linear = CatalogueEntry("XRgL");
constinit const PixelFormat kPixelFormat_UYVY_422_8u = CatalogueEntry("uyvy");
constinit const PixelFormat kPixelFormat_UYVY_422_8u_709 = CatalogueEntry("uyv7");
constinit const PixelFormat kPixelFormat_YUYV_422_8u = CatalogueEntry("yuy2");
constinit const PixelFormat kPixelFormat_YUYV_422_8u_709 = CatalogueEntry("yuy3");
constinit const PixelFormat kPixelFormat_UYVY_422_32f = CatalogueEntry("UYvy");
constinit const PixelFormat kPixelFormat_UYVY_422_32f_709 = CatalogueEntry("UYv7");
constinit const PixelFormat kPixelFormat_YUYV_422_32f = CatalogueEntry("YUy2");
constinit const PixelFormat kPixelFormat_YUYV_422_32f_709 = CatalogueEntry("YUy3");
constinit const PixelFormat kPixelFormat_V210_422_10u = CatalogueEntry("v210");
constinit const PixelFormat kPixelFormat_V210_422_10u_709 = CatalogueEntry("v211");
constinit const PixelFormat kPixelFormat_NTSCDV25 = CatalogueEntry("dvn2");
constinit const PixelFormat kPixelFormat_PALDV25 = CatalogueEntry("dvp2");
constinit const PixelFormat kPixelFormat_NTSCDV50 = CatalogueEntry("dvn5");
constinit const PixelFormat kPixelFormat_PALDV50 = CatalogueEntry("dvp5");
constinit const PixelFormat kPixelFormat_NTSC_DV100_720p = CatalogueEntry("dvn7");
constinit const PixelFormat kPixelFormat_PAL_DV100_720p = CatalogueEntry("dvp7");
constinit const PixelFormat kPixelFormat_NTSC_DV100_1080i = CatalogueEntry("dvn1");
constinit const PixelFormat kPixelFormat_PAL_DV100_1080i = CatalogueEntry("dvp1");
constinit const PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601 = CatalogueEntry("yvi2");
constinit const PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601 = CatalogueEntry("yv12");
constinit const PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709 = CatalogueEntry("yvi7");
constinit const PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709 = CatalogueEntry("yv17");

const PixelFormat* AllPixelFormatsBegin() noexcept { return kCatalogue.data(); }
const PixelFormat* AllPixelFormatsEnd() noexcept { return kCatalogue.data() + kCatalogue.size(); }

PixelFormatProperties LookupPropertiesForFourCC(std::uint32_t inFourCC) noexcept {
    if (inFourCC == kPixelFormatFourCC_Any) return kAnyProperties;
    if (inFourCC == kPixelFormatFourCC_Invalid) return kInvalidProperties;
    const std::uint32_t firstCharacter = inFourCC & 0xFFu;
    if (firstCharacter == '@' || firstCharacter == '_') return kUnknownCompressedProperties;
    const Slot* found = FindSlot(kPropertiesByFourCC, inFourCC);
    return found != nullptr ? PixelFormatProperties::FromWord(found->value) : kInvalidProperties;
}

std::uint32_t GuessFourCCForProperties(PixelFormatProperties inProperties) noexcept {
    if (inProperties.mKind == kKind_Any) return kPixelFormatFourCC_Any;
    if (inProperties.mKind == kKind_Invalid || inProperties.mCompression == kCompression_Unknown)
        return kPixelFormatFourCC_Invalid;
    const Slot* found = FindSlot(kFourCCByWord, inProperties.GetWord());
    return found != nullptr ? found->value : kPixelFormatFourCC_Invalid;
}

}  // namespace vemtari
