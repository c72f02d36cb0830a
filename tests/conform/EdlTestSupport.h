// What the edit decision list tests share: modes by name, the project's files, and lists
// with every kind of line and every kind of oddity a list in the wild has.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/Edl.h>

namespace vemtari::conform::test {

inline TimeMode Mode(std::string_view inName) { return ParseTimeMode(inName, "--from", "test"); }

// A reading in a mode or, for a rate such as "29.97", with the FCM lines choosing.
inline EdlReadOptions In(std::string_view inMode, bool inLenient = false) {
    EdlReadOptions options;
    options.mSource = ParseEdlSourceMode(inMode, "--from", "test");
    options.mLenient = inLenient;
    return options;
}

// A file of the project, whole; a failure when it cannot be read.
inline std::string ProjectFile(const std::string& inPath) {
    std::ifstream file(std::string(VEMTARI_SOURCE_DIR) + "/" + inPath, std::ios::binary);
    EXPECT_TRUE(file.good()) << inPath;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The lines of a text without their line feeds, as a reader of lines sees them.
inline std::vector<std::string> TextLines(std::string_view inText) {
    std::vector<std::string> lines;
    while (!inText.empty()) {
        const std::size_t end = inText.find('\n');
        lines.emplace_back(inText.substr(0, end));
        inText.remove_prefix(end == std::string_view::npos ? inText.size() : end + 1);
    }
    return lines;
}

// A 29.97 non-drop list of every kind of line a list has, in the order an editor writes
// them: a two-line dissolve with its clip names, a motion effect, a split edit before the
// event it delays, a wipe and a key.
inline const std::string kModelList =
    "TITLE: MODEL REEL\n"
    "FCM: NON-DROP FRAME\n"
    "001  A001     V     C        01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n"
    "* FROM CLIP NAME: SHOT_010.MOV\n"
    "002  A002     V     C        02:10:25:00 02:10:25:00 01:00:04:12 01:00:04:12\n"
    "002  A003     AA/V  D    030 03:00:00:00 03:00:10:00 01:00:04:12 01:00:14:12\n"
    "* FROM CLIP NAME: SHOT_020.MOV\n"
    "* TO CLIP NAME:   SHOT_030.MOV  \n"
    "* EFFECT NAME IS CROSS DISSOLVE\n"
    "M2   A003     060.0                03:00:00:00\n"
    "SPLIT:    AUDIO DELAY=  00:00:00:10\n"
    "003  A004     A2    W012 015 04:30:00:00 04:30:02:20 01:00:14:12 01:00:16:02\n"
    "004  A005     B     K B      07:00:00:00 07:00:03:00 01:00:16:02 01:00:19:02\n";

// Lists as they come: line ends of every kind, a byte order mark, tabs, trailing blanks,
// odd spacing and case, lines of no known kind, lines with errors, control bytes.
inline std::vector<std::string> OddLists() {
    static const char kControl[] = "001  A\0  V  C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\n\x01\x02\xFF\n";
    std::string crlf;
    for (const std::string& line : TextLines(kModelList)) crlf += line + "\r\n";
    return {
        "",
        "\n",
        "\n\n\r\n",
        "\r",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\r\n001  A  V  C  01:00:00:00 01:00:00:01 01:00:00:00 01:00:00:01",
        kModelList,
        crlf,
        "\xEF\xBB\xBF" + kModelList,
        kModelList.substr(0, kModelList.size() - 1),
        "title:lower case\nfcm:drop-frame\n001\tA\tV\tC\t01:00:00;02\t01:00:00;04 01:00:00;02\t01:00:00;04\t \n",
        "  001   A   V   C   00:00:00:00   00:00:00:01  00:00:00:00 00:00:00:01   \r\n>>> SOURCE A 00:00:00:00\r\n",
        "001  A  V  C  00:00:00:30 00:00:01:00 00:00:00:00 00:00:01:00\n002  A  V  X  1 2 3 4\nM2 A 2X 00:00:00:00\n",
        "FCM: HALF FRAME\nSPLIT: nothing\nM2\n001\n* \n*\nTITLE:\nFCM:\n",
        std::string(kControl, sizeof kControl - 1),
        "001  A  V  D  99999999999999999999 00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\r\r\n",
    };
}

}  // namespace vemtari::conform::test
