// Plain-text tables.
#include "Table.h"

#include <algorithm>
#include <utility>

#include "Diagnostics.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Lays out plain text by display width instead of byte count, so that cells with non-ASCII text
// still line up. Table keeps its rows until Print(), which has to measure every cell before it can
// write the first line; PrintFields() does the same for label and value pairs. Both build a line
// with AppendCell() and finish it here, where the buffer is trimmed, written and cleared for the
// next line. AppendCsvField() stands apart and only quotes text.
void EndLine(std::string& ioLine, std::FILE* inFile) {
    // When the line holds nothing but spaces, find_last_not_of gives npos, npos + 1 wraps to 0 and
    // the whole line is erased.
    ioLine.erase(ioLine.find_last_not_of(' ') + 1);
    ioLine += '\n';
    WriteOut(inFile, ioLine);
    ioLine.clear();
}

}  // namespace

void AppendCell(std::string& ioLine, std::string_view inCell, std::size_t inWidth, Table::Align inAlign) {
    const std::size_t width = DisplayWidth(inCell);
    // The sizes are unsigned: without the test, a cell 5 wide in a column of 3 would ask for a
    // huge padding instead of none.
    const std::size_t padding = inWidth > width ? inWidth - width : 0;
    if (inAlign == Table::kAlign_Right) ioLine.append(padding, ' ');
    ioLine += inCell;
    if (inAlign == Table::kAlign_Left) ioLine.append(padding, ' ');
}

void AppendCsvField(std::string& ioOut, std::string_view inText) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Empty text stays unquoted, and the test for it also guards front() and back(), which need at
    // least one character.
    const bool quoted = inText.find_first_of(",\"\n\r") != std::string_view::npos ||
                        (!inText.empty() && (blank(inText.front()) || blank(inText.back())));
    if (!quoted) {
        ioOut += inText;
        return;
    }
    ioOut += '"';
    for (const char c : inText) {
        // The extra quote goes in before the character itself, so a"b comes out as "a""b".
        if (c == '"') ioOut += '"';
        ioOut += c;
    }
    ioOut += '"';
}

Table::Table(std::vector<Column> inColumns) : mColumns(std::move(inColumns)) {}

void Table::AddRow(std::vector<std::string> inCells) {
    // Cuts surplus cells and adds empty ones, so Print() can index every row by column without a
    // check.
    inCells.resize(mColumns.size());
    mRows.push_back(std::move(inCells));
}

void Table::Print(std::FILE* inFile) const {
    std::vector<std::size_t> widths(mColumns.size());
    for (std::size_t c = 0; c < mColumns.size(); ++c) {
        widths[c] = DisplayWidth(mColumns[c].mTitle);
        for (const auto& row : mRows) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    std::string line;
    for (std::size_t c = 0; c < mColumns.size(); ++c) {
        if (c != 0) line += "  ";
        AppendCell(line, mColumns[c].mTitle, widths[c], mColumns[c].mAlign);
    }
    EndLine(line, inFile);
    for (const auto& row : mRows) {
        for (std::size_t c = 0; c < mColumns.size(); ++c) {
            if (c != 0) line += "  ";
            AppendCell(line, row[c], widths[c], mColumns[c].mAlign);
        }
        EndLine(line, inFile);
    }
}

void PrintFields(std::FILE* inFile, const std::vector<std::pair<std::string, std::string>>& inFields) {
    std::size_t width = 0;
    for (const auto& field : inFields) width = std::max(width, DisplayWidth(field.first));
    std::string line;
    for (const auto& [label, value] : inFields) {
        AppendCell(line, label, width, Table::kAlign_Left);
        line += "  ";
        line += value;
        EndLine(line, inFile);
    }
}

}  // namespace vemtari::cli
