// The command-line tool's record reader and column finder on arbitrary input, read in
// chunks of every size.
//
// Properties: the records, each with the line feed that ended it, give the input back
// byte for byte; rewriting every selected field as itself gives each record back; a
// selected field lies inside its record; converting a field and then the converted text
// again between the same mode gives the same text (the written text is a label of the
// mode, which reads back as itself).
#include "FuzzSupport.h"

#include <string>
#include <string_view>

#include <vemtari/conform/Columns.h>
#include <vemtari/conform/Conversion.h>

namespace {

using namespace vemtari::conform;

ColumnSelection Selection(std::uint8_t inChoice) {
    switch (inChoice % 4) {
        case 0: return ColumnSelection::WholeLine();
        case 1: return ColumnSelection::Fields({1u + inChoice / 4u % 4u, 2u});
        case 2: return ColumnSelection::Csv(1u + inChoice / 4u % 4u);
        default: return ColumnSelection::Csv(1);
    }
}

const ValueConverter& Identity(std::uint8_t inChoice) {
    static const ValueConverter sConverters[] = {
        {ParseTimeMode("25", "--from", "fuzz"), ParseTimeMode("25", "--to", "fuzz"), {}},
        {ParseTimeMode("29.97df", "--from", "fuzz"), ParseTimeMode("29.97df", "--to", "fuzz"), {}},
        {ParseTimeMode("frames@24", "--from", "fuzz"), ParseTimeMode("frames@24", "--to", "fuzz"), {}},
        {ParseTimeMode("ms", "--from", "fuzz"), ParseTimeMode("ms", "--to", "fuzz"), {}},
    };
    return sConverters[inChoice % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    if (inSize < 2) return 0;
    const std::uint8_t choice = inData[0];
    const std::size_t chunk = 1 + inData[1] % 97;
    const std::string_view input(reinterpret_cast<const char*>(inData) + 2, inSize - 2);
    const ColumnSelection selection = Selection(choice);
    const ValueConverter& identity = Identity(choice >> 4);

    TextChunks source{input, chunk};
    RecordReader reader(&TextChunks::Read, &source, selection.GetKind() == ColumnSelection::Kind::kCsv);
    std::string joined;
    std::string_view record;
    bool terminated = false;
    while (reader.Next(record, terminated)) {
        FUZZ_CHECK(record.find('\n') == std::string_view::npos || selection.GetKind() == ColumnSelection::Kind::kCsv);
        std::string rewritten;
        std::size_t kept = 0;
        selection.ForEach(record, [&](const FieldSpan& inField) {
            FUZZ_CHECK(inField.mBegin >= kept && inField.mBegin + inField.mSize <= record.size());
            const std::string_view text = record.substr(inField.mBegin, inField.mSize);
            rewritten += record.substr(kept, inField.mBegin - kept);
            rewritten += text;
            kept = inField.mBegin + inField.mSize;

            char once[kConvertTextCapacity];
            const ConvertResult first = identity.Convert(text, once);
            if (!first) {
                (void)identity.ErrorText(text, first);
                return;
            }
            FUZZ_CHECK(first.mSize <= kConvertTextCapacity);
            char twice[kConvertTextCapacity];
            const ConvertResult second = identity.Convert(std::string_view(once, first.mSize), twice);
            FUZZ_CHECK(second);
            FUZZ_CHECK(std::string_view(once, first.mSize) == std::string_view(twice, second.mSize));
        });
        rewritten += record.substr(kept);
        FUZZ_CHECK(rewritten == record);
        joined += record;
        if (terminated) joined += '\n';
    }
    FUZZ_CHECK(joined == input);
    return 0;
}
