// Plain-text tables: a header row and aligned columns separated by two spaces; and the
// fields of CSV records.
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

// Appends inCell to ioLine padded to inWidth columns of display width (a longer cell is
// appended whole and pushes what follows along): a cell of a table written a row at a time,
// whose widths are chosen before the rows are known.
void AppendCell(std::string& ioLine, std::string_view inCell, std::size_t inWidth, Table::Align inAlign);

// Appends inText to ioOut as one CSV field: between double quotes, each quote inside
// doubled, when it holds a comma, a quote, a line feed or a carriage return, or begins or
// ends with a space or a tab (which readers trim); as it is otherwise. Every other byte is
// kept as it is.
void AppendCsvField(std::string& ioOut, std::string_view inText);

}  // namespace vemtari::cli
