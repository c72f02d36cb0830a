// Plain-text tables: a header row and aligned columns separated by two spaces.
//
//   Table table({{"NAME"}, {"TICKS/FRAME", Table::kAlign_Right}});
//   table.AddRow({"25", "10160640000"});
//   table.Print(stdout);
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Conform.h"

namespace vemtari::cli {

class Table {
public:
    enum Align { kAlign_Left, kAlign_Right };
    struct Column {
        std::string mTitle;
        Align mAlign = kAlign_Left;
    };

    explicit Table(std::vector<Column> inColumns);

    // A row of one cell per column (missing cells are empty).
    void AddRow(std::vector<std::string> inCells);

    // Writes the header and the rows; trailing spaces are left out.
    void Print(std::FILE* inFile) const;

private:
    std::vector<Column> mColumns;
    std::vector<std::vector<std::string>> mRows;
};

// Writes "  label  value" lines with the labels padded to one width: the key-value block
// that starts the output of several commands.
void PrintFields(std::FILE* inFile, const std::vector<std::pair<std::string, std::string>>& inFields);

}  // namespace vemtari::cli
