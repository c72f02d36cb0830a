// The command-line tool's edit decision list reader (vemtari edl) on arbitrary lists.
//
// Properties: no line crashes it or reads past it; with the same mode on both sides every
// line comes back byte for byte, with no change recorded; in a conform between modes,
// every change and message points inside its line, and a line with an error comes back
// unchanged.
#include "FuzzSupport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vemtari/conform/Edl.h>

namespace {

using namespace vemtari::conform;

TimeMode Mode(std::string_view inName) { return ParseTimeMode(inName, "--from", "fuzz"); }

std::vector<EdlConformer> Identities() {
    std::vector<EdlConformer> conformers;
    for (const char* name : {"29.97ndf", "29.97df", "25", "23.976", "59.94df"})
        conformers.emplace_back(Mode(name), Mode(name), ConvertOptions{});
    return conformers;
}

EdlConformer Conform(std::uint8_t inChoice) {
    ConvertOptions options;
    switch (inChoice % 6) {
        case 0: return {Mode("29.97ndf"), Mode("29.97df"), options};
        case 1: return {std::nullopt, Mode("25"), options};
        case 2: options.mKeepFrames = true; return {Mode("25"), Mode("24"), options};
        case 3: options.mRound = true; return {Mode("29.97df"), Mode("25"), options};
        case 4: return {Mode("23.976"), Mode("59.94df"), options};
        default: return {std::nullopt, Mode("29.97df"), options};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    if (inSize < 1) return 0;
    static const std::vector<EdlConformer> sIdentities = Identities();
    EdlConformer identity = sIdentities[inData[0] % sIdentities.size()];
    EdlConformer conform = Conform(inData[0] >> 3);
    std::string_view rest(reinterpret_cast<const char*>(inData) + 1, inSize - 1);

    std::string output;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

        const EdlLineResult same = identity.ConformLine(line, output);
        FUZZ_CHECK(output == line);
        FUZZ_CHECK(same.mChanges.empty());

        const EdlLineResult converted = conform.ConformLine(line, output);
        for (const EdlChange& change : converted.mChanges)
            FUZZ_CHECK(change.mColumn >= 1 && change.mColumn + change.mInput.size() <= line.size() + 1);
        for (const EdlMessage& message : converted.mMessages) FUZZ_CHECK(message.mColumn <= line.size() + 1);
        if (converted.HasError()) FUZZ_CHECK(output == line);
    }
    return 0;
}
