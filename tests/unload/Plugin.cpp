// A plugin of a host that loads and unloads it: it makes and drops strings of every small
// block size, on a thread of the host's.
#include <orlisk/String.h>

#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) int MakeAndDropStrings() {
    int units = 0;
    std::vector<orlisk::UTF16String> strings;
    for (int round = 0; round < 4; ++round) {
        // 8 to 300 units: every size class of the allocator, and blocks beyond them.
        for (std::size_t length = 8; length <= 300; length += 4)
            strings.push_back(orlisk::utility::AsciiToUTF16(std::string(length, 'u')));
        for (const orlisk::UTF16String& text : strings) units += static_cast<int>(text.size());
        strings.clear();
    }
    return units;
}
