// Columns: the record reader over every chunk size, the fields and CSV columns it finds,
// and convert --field and --csv keeping every byte they do not convert.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/Columns.h>
#include "Table.h"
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
}

// Header names: a quoted name loses its quotes and reads a doubled quote as one; plain
// text keeps its quotes; blanks around a name, and a carriage return, go.
TEST(Columns, CsvFieldsReadHeaderNames) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"tc, \"record in\",x", {"tc", "record in", "x"}},
        {"\"a \"\"b\"\"\", c\"\"d ,\"\",", {"a \"b\"", "c\"\"d", "", ""}},
        {"\"x\"y,\t\" q \"\r", {"\"x\"y", "q"}},
        {"", {""}},
    };
    for (const auto& [record, names] : cases) EXPECT_EQ(ColumnSelection::CsvFields(record), names) << record;
}

// A record of fields written by AppendCsvField reads back as those fields, over every chunk
// size, whatever bytes they hold (but blanks around a field, which this reader trims even
// inside quotes); a field is quoted exactly when a reader would otherwise split it,
// unquote it or trim it.
TEST(Columns, CsvFieldsWrittenReadBack) {
    const std::vector<std::string> fields = {"plain",      "",    "a,b",
                                             "say \"hi\"", "\"",  "two\nlines",
                                             "cr\rlf",     "x y", "/shots/t\xc3\xa9te.mov",
                                             "\xff\xfe",   ",",   "\"quoted\"",
                                             "tab\tinside"};
    std::string record;
    for (const std::string& field : fields) {
        if (!record.empty()) record += ',';
        AppendCsvField(record, field);
    }
    for (std::size_t chunk = 1; chunk <= 5; ++chunk) {
        std::string joined;
        const std::vector<std::string> records = Records(record + "\n" + record + "\n", true, chunk, joined);
        ASSERT_EQ(records.size(), 2u) << chunk;
        EXPECT_EQ(ColumnSelection::CsvFields(records[0]), fields) << chunk;
    }
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},   {"x y", "x y"},         {"", ""},
        {"a,b", "\"a,b\""},   {"a\"b", "\"a\"\"b\""}, {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""}, {" lead", "\" lead\""}, {"trail\t", "\"trail\t\""},
        {"\xff", "\xff"},
    };
    for (const auto& [field, written] : cases) {
        std::string out = "x";
        AppendCsvField(out, field);
        EXPECT_EQ(out, "x" + written) << field;
    }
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

struct HeaderCase {
    std::vector<std::string> mOptions;  // after convert --from 25 --to frames@25
    std::string mInput;
    std::string mOut;
    int mStatus;
    std::string mError;  // a part of standard error; empty: nothing on it
};

// The header is the first record that is not blank: it and the blank lines before it come
// out byte for byte, and it holds no value, whether --csv names the column or numbers it
// with --header.
TEST(Columns, CsvHeaderIsKeptAsItIs) {
    const std::string bom = "\xEF\xBB\xBF";
    const HeaderCase cases[] = {
        {{"--csv", "tc"}, "\n \t\na,tc\n1,00:00:01:00\n", "\n \t\na,tc\n1,25\n", 0, ""},
        {{"--csv", "2", "--header"}, "\n \t\na,tc\n1,00:00:01:00\n", "\n \t\na,tc\n1,25\n", 0, ""},
        {{"--csv", "tc"}, "a,tc\r\n1,00:00:01:00\r\n", "a,tc\r\n1,25\r\n", 0, ""},
        {{"--csv", "2", "--header"}, "\r\na,tc\r\n1,00:00:01:00\r\n", "\r\na,tc\r\n1,25\r\n", 0, ""},
        {{"--csv", "tc"}, bom + "tc,a\n00:00:01:00,x\n", bom + "tc,a\n25,x\n", 0, ""},
        {{"--csv", "1", "--header"}, bom + "tc\r\n00:00:00:10\r\n", bom + "tc\r\n10\r\n", 0, ""},
        {{"--csv", " t \"c\" "}, "a, \"t \"\"c\"\"\" ,b\n1,00:00:00:10,x\n", "a, \"t \"\"c\"\"\" ,b\n1,10,x\n", 0, ""},
        {{"--csv", "tc"}, "\"a\nb\",tc\n1,00:00:01:00\n", "\"a\nb\",tc\n1,25\n", 0, ""},
        {{"--csv", "tc", "--header"}, "a,tc\n1,00:00:01:00\n", "a,tc\n1,25\n", 0, ""},
        // A header alone.
        {{"--csv", "tc"}, "a,tc", "a,tc", 0, ""},
        {{"--csv", "2", "--header"}, "\na,tc\r\n", "\na,tc\r\n", 0, ""},
        {{"--csv", "2", "--header"}, "", "", 0, ""},
        // No header: a name finds no column, and without --header the header is a value.
        {{"--csv", "tc"}, "\n\n", "\n\n", 1, "error: the input has no header line naming the column 'tc' for --csv"},
        {{"--csv", "2"}, "a,tc\n1,00:00:01:00\n", "a,tc\n1,25\n", 1, "error: line 1, column 2: 'tc' does not read"},
        // Arguments: the first is the header.
        {{"--csv", "2", "--header", "a,tc", "1,00:00:01:00"}, "", "a,tc\n1,25\n", 0, ""},
    };
    for (const HeaderCase& c : cases) {
        std::vector<std::string> arguments = {"convert", "--from", "25", "--to", "frames@25"};
        arguments.insert(arguments.end(), c.mOptions.begin(), c.mOptions.end());
        const ToolResult result = RunTool(arguments, c.mInput);
        const std::string name = ::testing::PrintToString(c.mOptions) + " " + ::testing::PrintToString(c.mInput);
        EXPECT_EQ(result.mStatus, c.mStatus) << name << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, c.mOut) << name;
        if (c.mError.empty()) {
            EXPECT_EQ(result.mErr, "") << name;
        } else {
            EXPECT_NE(result.mErr.find(c.mError), std::string::npos) << name << "\n" << result.mErr;
        }
    }

    // A header without the named column is a usage error naming the header's line and its
    // names as CSV reads them.
    const ToolResult missing =
        RunTool({"convert", "--from", "25", "--to", "frames@25", "--csv", "x"}, "\n\na,\"t\"\"c\"\n1,2\n");
    EXPECT_EQ(missing.mStatus, 2);
    EXPECT_NE(missing.mErr.find("the CSV header on line 3 has no column 'x' for --csv; it names 'a', 't\"c'"),
              std::string::npos)
        << missing.mErr;
}

// In JSON the header gives no result and counts as no line; line numbers count it and the
// blank line before it.
TEST(Columns, CsvHeaderIsNoJsonValue) {
    const std::vector<std::string> columns[] = {{"--csv", "tc"}, {"--csv", "2", "--header"}};
    for (const std::vector<std::string>& options : columns) {
        std::vector<std::string> arguments = {"convert", "--from", "25", "--to", "frames@25", "--json"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const std::string name = ::testing::PrintToString(options);

        ToolResult result = RunTool(arguments, "\r\nevent,\"tc\"\r\n1,00:00:01:00\r\n2,bad\r\n");
        EXPECT_EQ(result.mStatus, 1) << name << "\n" << result.mErr;
        boost::property_tree::ptree json = ParseJson(result.mOut);
        const std::vector<boost::property_tree::ptree> results = Elements(json, "results");
        ASSERT_EQ(results.size(), 2u) << name << "\n" << result.mOut;
        EXPECT_EQ(JsonInt(results[0], "line"), 3) << name;
        EXPECT_EQ(JsonInt(results[0], "column"), 2) << name;
        EXPECT_EQ(results[0].get<std::string>("output", ""), "25") << name;
        EXPECT_EQ(JsonInt(results[1], "line"), 4) << name;
        EXPECT_EQ(results[1].get<std::string>("input", ""), "bad") << name;
        EXPECT_TRUE(results[1].get_optional<std::string>("error")) << name;
        EXPECT_EQ(JsonInt(json, "failed"), 1) << name;
        ASSERT_FALSE(result.ErrLines().empty()) << name;
        EXPECT_EQ(result.ErrLines().back(), "vemtari: error: 1 of 2 lines failed") << name;

        result = RunTool(arguments, "event,tc\n");
        EXPECT_EQ(result.mStatus, 0) << name << "\n" << result.mErr;
        json = ParseJson(result.mOut);
        EXPECT_TRUE(Elements(json, "results").empty()) << name << "\n" << result.mOut;
        EXPECT_EQ(JsonInt(json, "failed"), 0) << name;
        EXPECT_EQ(result.mErr, "") << name;
    }
}

}  // namespace
}  // namespace vemtari::cli::test
