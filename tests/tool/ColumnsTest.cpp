// Columns: the record reader over every chunk size, the fields and CSV columns it finds,
// and convert --field and --csv keeping every byte they do not convert.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/Columns.h>
#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

std::vector<std::string> Records(std::string_view inInput, bool inCsv, std::size_t inChunk, std::string& outJoined) {
    TextChunks source{inInput, inChunk};
    RecordReader reader(&TextChunks::Read, &source, inCsv);
    std::vector<std::string> records;
    std::string_view record;
    bool terminated = false;
    outJoined.clear();
    while (reader.Next(record, terminated)) {
        records.emplace_back(record);
        outJoined += record;
        if (terminated) outJoined += '\n';
    }
    return records;
}

// A quoted CSV field may hold commas, doubled quotes and line feeds; a record ends at a
// line feed outside quotes. However the stream is cut into reads, the records are the
// same and give the input back.
TEST(Columns, RecordsAreTheSameForEveryChunkSize) {
    const std::string csv = "name,\"in\",out\r\n\"a, \"\"quoted\"\"\nname\",01:00:00:00,\"01:00:10:00\"\n\nlast,1,2";
    const std::vector<std::string> expected = {"name,\"in\",out\r",
                                               "\"a, \"\"quoted\"\"\nname\",01:00:00:00,\"01:00:10:00\"", "",
                                               "last,1,2"};
    std::string longLine(200000, 'x');  // longer than one read of the reader
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
        std::string joined;
        EXPECT_EQ(Records(csv, true, chunk, joined), expected) << chunk;
        EXPECT_EQ(joined, csv) << chunk;
        const std::vector<std::string> lines = Records(csv, false, chunk, joined);
        EXPECT_EQ(lines.size(), 5u) << chunk;  // without CSV the quoted line feed ends a line
        EXPECT_EQ(joined, csv) << chunk;
    }
    std::string joined;
    EXPECT_EQ(Records(longLine + "\nend\n", false, 70000, joined), (std::vector<std::string>{longLine, "end"}));
}

struct FieldCase {
    ColumnSelection mSelection;
    std::string mRecord;
    std::vector<std::string> mFields;
    std::size_t mMissing;
};

TEST(Columns, FieldsAndCsvColumns) {
    const FieldCase cases[] = {
        {ColumnSelection::Fields({2}), "a 00:00:01:00 b", {"00:00:01:00"}, 0},
        {ColumnSelection::Fields({3, 1}), "  a\t\tb  c\r", {"a", "c"}, 0},
        {ColumnSelection::Fields({1, 4}), "a b c", {"a"}, 1},
        {ColumnSelection::Csv(2), "x, \"01:00:00:00\" ,y", {"01:00:00:00"}, 0},
        {ColumnSelection::Csv(2), "\"a,b\",\"c\"\"d\"", {"c\"\"d"}, 0},
        {ColumnSelection::Csv(3), "a,b,", {""}, 0},
        {ColumnSelection::Csv(3), "a,b", {}, 1},
        // A quote never closed, or text after the closing quote: plain text to the comma.
        {ColumnSelection::Csv(1), "\"open,x", {"\"open"}, 0},
        {ColumnSelection::Csv(1), "\"a\"b,x", {"\"a\"b"}, 0},
        {ColumnSelection::WholeLine(), " \t01:00:00:00 \r", {"01:00:00:00"}, 0},
    };
    for (const FieldCase& c : cases) {
        std::vector<std::string> fields;
        const std::size_t missing = c.mSelection.ForEach(c.mRecord, [&](const FieldSpan& inField) {
            fields.emplace_back(c.mRecord.substr(inField.mBegin, inField.mSize));
        });
        EXPECT_EQ(fields, c.mFields) << c.mRecord;
        EXPECT_EQ(missing, c.mMissing) << c.mRecord;
    }
    EXPECT_EQ(ColumnSelection::CsvFields("tc, \"record in\",x"),
              (std::vector<std::string_view>{"tc", "record in", "x"}));
}

TEST(Columns, ConvertKeepsEveryOtherByte) {
    ToolResult result = RunTool({"convert", "--from", "25", "--to", "frames@25", "--field", "2", "--field", "4"},
                                "cut  00:00:01:00\tx 00:00:02:00  # note\r\n\nshort 00:00:00:01\n");
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mOut, "cut  25\tx 50  # note\r\n\nshort 1\n");
    ASSERT_EQ(result.ErrLines().size(), 2u) << result.mErr;
    EXPECT_EQ(result.ErrLines()[0], "vemtari: error: line 3: the line has no field 4");
    EXPECT_EQ(result.ErrLines()[1], "vemtari: error: 1 of 2 lines failed");

    // A CSV column by its header name: the header and every other field stay, quotes too;
    // blank lines and empty fields hold no value. Messages name the line a record begins on.
    const std::string csv =
        "\xEF\xBB\xBF"
        "event,\"record in\",comment\r\n"
        "1,\"00;01;00;02\",\"a, \"\"b\"\"\"\r\n"
        "2,00;10;00;00,\"two\nlines\"\r\n"
        "\r\n"
        "3,00;01;00;00,bad\r\n"
        "4,,empty\r\n";
    result = RunTool({"convert", "--from", "29.97df", "--to", "frames@29.97", "--csv", "record in"}, csv);
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mOut,
              "\xEF\xBB\xBF"
              "event,\"record in\",comment\r\n"
              "1,\"1800\",\"a, \"\"b\"\"\"\r\n"
              "2,17982,\"two\nlines\"\r\n"
              "\r\n"
              "3,00;01;00;00,bad\r\n"
              "4,,empty\r\n");
    ASSERT_EQ(result.ErrLines().size(), 2u) << result.mErr;
    EXPECT_EQ(result.ErrLines()[0].rfind("vemtari: error: line 6, column 2: '00;01;00;00' does not read as", 0), 0u)
        << result.mErr;
    EXPECT_EQ(result.ErrLines()[1], "vemtari: error: 1 of 4 lines failed");

    // The same column by number, and the identity conversion: the input comes back.
    const ToolResult same = RunTool({"convert", "--from", "29.97df", "--to", "29.97df", "--csv", "2"},
                                    csv.substr(csv.find('\n') + 1, csv.rfind("3,") - csv.find('\n') - 1));
    EXPECT_EQ(same.mStatus, 0) << same.mErr;
    EXPECT_EQ(same.mOut, csv.substr(csv.find('\n') + 1, csv.rfind("3,") - csv.find('\n') - 1));

    result = RunTool({"convert", "--from", "25", "--to", "24", "--csv", "nothing"}, "a,b\n1,2\n");
    EXPECT_EQ(result.mStatus, 2);
    EXPECT_NE(result.mErr.find("has no column 'nothing' for --csv; it names 'a', 'b'"), std::string::npos)
        << result.mErr;
}

}  // namespace
}  // namespace vemtari::cli::test
