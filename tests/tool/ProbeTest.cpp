// vemtari probe, run as a user runs it over files made here (WAVE and QuickTime files built
// by the media tests' writers, movies made by ffmpeg when it is installed): every form
// reports what the media library reads from the same file, --to writes the start as
// convert writes the same time, --format labels a time reference as convert labels its
// samples, failures are reported among the files that read, and paths keep their bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/Columns.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/media/FileTimecode.h>

#include "../media/FileTimecodeTestSupport.h"
#include "ToolRunner.h"

namespace vemtari::cli::test {
namespace {

using boost::property_tree::ptree;
namespace ft = filetest;

// A directory of files for one test, removed with them.
class Scratch {
public:
    Scratch() {
        std::string directory = ::testing::TempDir() + "vemtari-probe-XXXXXX";
        if (mkdtemp(directory.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
        mDirectory = directory;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(mDirectory, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string Path(const std::string& inName) const { return mDirectory + "/" + inName; }
    std::string Write(const std::string& inName, const ft::Bytes& inBytes) const {
        const std::string path = Path(inName);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(inBytes.mData.data()), static_cast<std::streamsize>(inBytes.size()));
        EXPECT_TRUE(file.good()) << path;
        return path;
    }

private:
    std::string mDirectory;
};

// The files most tests probe: WAVE files with and without a time reference, RF64, a movie
// of two timecode tracks with names and flags, an MP4.
struct Corpus {
    std::vector<std::string> mPaths;

    explicit Corpus(const Scratch& inScratch) {
        ft::Wave hour;  // 01:00:00:00 at 48 kHz
        mPaths.push_back(inScratch.Write("hour.wav", ft::MakeWave(hour)));
        ft::Wave between;
        between.mSampleRate = 44100;
        between.mTimeReference = std::uint64_t{44100} * 36000 + 1000;  // inside a frame at every rate
        between.mDescription = "scene 4, take \"2\"";
        between.mChannels = 1;
        between.mBitsPerSample = 16;
        mPaths.push_back(inScratch.Write("between.wav", ft::MakeWave(between)));
        ft::Wave rf64;
        rf64.mForm = "RF64";
        rf64.mTimeReference = 0;
        mPaths.push_back(inScratch.Write("midnight.rf64", ft::MakeWave(rf64)));
        ft::Wave plain;
        plain.mTimeReference.reset();
        mPaths.push_back(inScratch.Write("plain.wav", ft::MakeWave(plain)));

        ft::Movie movie;
        ft::TmcdTrack df;
        df.mTrackId = 3;
        df.mFlags = 0x1 | 0x2;  // drop frame, 24-hour max
        df.mTimeScale = 30000;
        df.mFrameDuration = 1001;
        df.mFrames = 30;
        df.mCounters = {107892};  // 01;00;00;00
        df.mSampleDuration = 1001 * 600;
        df.mName = "A001C003";
        ft::TmcdTrack pal;  // 01:00:00:00 at 25, no flags
        pal.mTrackId = 4;
        pal.mName = "reel, \"two\"";
        movie.mTracks = {df, pal};
        mPaths.push_back(inScratch.Write("two tracks.mov", ft::MakeMovie(movie)));
        ft::Movie mp4;
        mp4.mBrand = "isom";
        mp4.mTracks[0].mCounters = {25 * 86399};  // 23:59:59:00
        mPaths.push_back(inScratch.Write("late.mp4", ft::MakeMovie(mp4)));
    }
};

media::FileTimecodeResult Library(const std::string& inPath, const TimecodeFormat* inFormat = nullptr) {
    media::FileTimecodeOptions options;
    options.mFormat = inFormat;
    return media::ReadFileTimecode(inPath.c_str(), options);
}

std::string SourceText(const media::FileTimecode& inTimecode) {
    char text[48];
    return std::string(text, media::WriteFileTimecodeSource(inTimecode, text, sizeof text));
}

// The label of a timecode's first frame in its own format, as the library writes it.
std::string LabelText(const media::FileTimecode& inTimecode) {
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(inTimecode.mTime, inTimecode.mFormat, 0, text, sizeof text);
    EXPECT_TRUE(written);
    return std::string(text, written.mSize);
}

// A JSON value as the property tree holds it: null, true and numbers as their text.
std::string Text(const ptree& inTree, const std::string& inKey) { return inTree.get<std::string>(inKey, "<none>"); }

template <typename T>
std::string OptionalText(const std::optional<T>& inValue) {
    if (!inValue) return "null";
    if constexpr (std::is_same_v<T, bool>) return *inValue ? "true" : "false";
    return std::to_string(*inValue);
}

// The JSON object of one file says what the library reads from it.
void ExpectLibrarysReading(const ptree& inFile, const std::string& inPath, const TimecodeFormat* inFormat = nullptr) {
    SCOPED_TRACE(inPath);
    const media::FileTimecodeResult read = Library(inPath, inFormat);
    ASSERT_TRUE(read) << ft::Message(read);
    EXPECT_EQ(Text(inFile, "path"), inPath);
    EXPECT_EQ(Text(inFile, "container"), media::FileContainerName(read.mContainer));
    EXPECT_EQ(Text(inFile, "status"), read.HasTimecode() ? "timecode" : "no_timecode");
    EXPECT_EQ(JsonInt(inFile, "omitted"), read.mOmitted);
    EXPECT_FALSE(inFile.get_child_optional("error"));
    const std::vector<ptree> timecodes = Elements(inFile, "timecodes");
    ASSERT_EQ(timecodes.size(), read.mCount);
    for (std::size_t i = 0; i < timecodes.size(); ++i) {
        const ptree& json = timecodes[i];
        const media::FileTimecode& t = read.mTimecodes[i];
        EXPECT_EQ(Text(json, "source"), SourceText(t));
        EXPECT_EQ(JsonInt(json, "track_id"), t.mTrackId);
        EXPECT_EQ(Text(json, "start"), LabelText(t));
        EXPECT_EQ(JsonInt(json, "frame"), t.mFrame);
        EXPECT_EQ(Text(json, "format"), t.mFormat.mName);
        EXPECT_EQ(Text(json, "format_rate"), ExactRateText(t.mFormat.GetFrameRate()));
        EXPECT_EQ(Text(json, "drop_frame"), t.mFormat.IsDropFrame() ? "true" : "false");
        EXPECT_EQ(Text(json, "days"), t.mFormat.mDays == TimecodeDays::kWrap ? "wrap" : "linear");
        EXPECT_EQ(JsonInt(json, "time_ticks"), t.mTime.GetTicks());
        EXPECT_EQ(Text(json, "time_seconds"), SecondsText(t.mTime));
        EXPECT_EQ(JsonInt(json, "edit_frames"), t.mEditFrames);
        EXPECT_EQ(Text(json, "duration_frames"), OptionalText(t.mDurationFrames));
        EXPECT_EQ(Text(json, "max_24_hours"), OptionalText(t.mMax24Hours));
        EXPECT_EQ(Text(json, "negative_times"), OptionalText(t.mNegativeTimes));
        EXPECT_EQ(Text(json, "rate"), t.mRateDenominator == 0 ? "null"
                                                              : std::to_string(t.mRateNumerator) + "/" +
                                                                    std::to_string(t.mRateDenominator));
        EXPECT_EQ(Text(json, "frames_per_second"),
                  t.mFramesPerSecond == 0 ? "null" : std::to_string(t.mFramesPerSecond));
        EXPECT_EQ(Text(json, "user_bits"), t.mUserBits ? HexText(*t.mUserBits, 8) : "null");
        EXPECT_EQ(Text(json, "name"), t.mName.View());
        EXPECT_EQ(Text(json, "name_truncated"), t.mName.mTruncated ? "true" : "false");
        const auto& reference = t.mTimeReference;
        EXPECT_EQ(Text(json, "time_reference_samples"), reference ? std::to_string(reference->mSamples) : "null");
        EXPECT_EQ(Text(json, "time_reference_sample_rate"),
                  reference ? std::to_string(reference->mSampleRate) : "null");
        EXPECT_EQ(Text(json, "time_reference_exact"), reference ? OptionalText<bool>(reference->mExact) : "null");
        EXPECT_EQ(Text(json, "time_reference_on_frame_boundary"),
                  reference ? OptionalText<bool>(reference->mOnFrameBoundary) : "null");
        EXPECT_EQ(Text(json, "time_reference_duration_samples"),
                  reference ? OptionalText(reference->mDurationSamples) : "null");
        EXPECT_EQ(Text(json, "time_reference_originator"),
                  reference ? std::string(reference->mOriginator.View()) : "null");
    }
}

std::vector<std::string> With(std::vector<std::string> inArguments, const std::vector<std::string>& inMore) {
    inArguments.insert(inArguments.end(), inMore.begin(), inMore.end());
    return inArguments;
}

// ---------------------------------------------------------------------------------------

// Every file's JSON object is what the library reads from it, in the order given; what the
// files were made with shows through: the hour's label, both tracks of the movie with
// their flags and reel names, a file without a time reference reported without failing.
TEST(ProbeTool, JsonIsTheLibrarysReading) {
    const Scratch scratch;
    const Corpus corpus(scratch);
    const ToolResult result = RunTool(With({"probe", "--json"}, corpus.mPaths));
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    EXPECT_EQ(result.mErr, "");
    const ptree tree = ParseJson(result.mOut);
    EXPECT_EQ(JsonInt(tree, "failed"), 0);
    EXPECT_FALSE(tree.get_child_optional("to"));
    const std::vector<ptree> files = Elements(tree, "files");
    ASSERT_EQ(files.size(), corpus.mPaths.size());
    for (std::size_t i = 0; i < files.size(); ++i) ExpectLibrarysReading(files[i], corpus.mPaths[i]);

    // What the files hold, as they were made.
    EXPECT_EQ(Text(Elements(files[0], "timecodes")[0], "start"), "01:00:00:00");
    EXPECT_EQ(Text(Elements(files[0], "timecodes")[0], "name"), "sTAKE=3");
    EXPECT_EQ(Text(Elements(files[0], "timecodes")[0], "time_reference_originator"), "Recorder");
    EXPECT_EQ(Text(Elements(files[1], "timecodes")[0], "time_reference_on_frame_boundary"), "false");
    EXPECT_EQ(Text(files[3], "status"), "no_timecode");
    EXPECT_TRUE(Elements(files[3], "timecodes").empty());
    const std::vector<ptree> tracks = Elements(files[4], "timecodes");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(Text(tracks[0], "source"), "tmcd track 3");
    EXPECT_EQ(Text(tracks[0], "start"), "01;00;00;00");
    EXPECT_EQ(Text(tracks[0], "max_24_hours"), "true");
    EXPECT_EQ(Text(tracks[0], "name"), "A001C003");
    EXPECT_EQ(Text(tracks[1], "start"), "01:00:00:00");
    EXPECT_EQ(Text(tracks[1], "name"), "reel, \"two\"");
    EXPECT_EQ(Text(Elements(files[5], "timecodes")[0], "start"), "23:59:59:00");
}

// The table and CSV hold the JSON's rows: one a timecode, one for a file without; the
// table's cells line up under its header with the path last, and the CSV's header is the
// JSON's keys, each field the JSON value's text (null empty), quoted where it must be.
TEST(ProbeTool, TableAndCsvHoldTheJsonRows) {
    const Scratch scratch;
    Corpus corpus(scratch);
    ft::Wave odd;
    odd.mDescription = "two\nlines";
    corpus.mPaths.push_back(scratch.Write("a, \"quoted\"\npath.wav", ft::MakeWave(odd)));
    const ptree tree = ParseJson(RunTool(With({"probe", "--json"}, corpus.mPaths)).mOut);

    // The rows the JSON gives, as (path, fields by key).
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> rows;
    for (const ptree& file : Elements(tree, "files")) {
        std::map<std::string, std::string> base;
        for (const char* key : {"path", "container", "status", "omitted"}) base[key] = Text(file, key);
        base["error"] = "";
        const std::vector<ptree> timecodes = Elements(file, "timecodes");
        if (timecodes.empty()) rows.emplace_back(base["path"], base);
        for (const ptree& timecode : timecodes) {
            std::map<std::string, std::string> row = base;
            for (const auto& [key, value] : timecode) row[key] = value.data() == "null" ? "" : value.data();
            rows.emplace_back(base["path"], row);
        }
    }
    ASSERT_EQ(rows.size(), corpus.mPaths.size() + 1);  // the movie gives two rows

    const ToolResult csv = RunTool(With({"probe", "--csv"}, corpus.mPaths));
    ASSERT_EQ(csv.mStatus, 0) << csv.mErr;
    TextChunks source{csv.mOut, 7};
    RecordReader reader(&TextChunks::Read, &source, true);
    std::string_view record;
    bool terminated = false;
    ASSERT_TRUE(reader.Next(record, terminated));
    const std::vector<std::string> header = ColumnSelection::CsvFields(record);
    std::vector<std::string> keys = {"path", "container", "status"};
    const std::vector<ptree> first = Elements(Elements(tree, "files")[0], "timecodes");
    for (const auto& [key, value] : first[0]) keys.push_back(key);
    keys.push_back("omitted");
    keys.push_back("error");
    EXPECT_EQ(header, keys);
    std::size_t count = 0;
    for (; reader.Next(record, terminated); ++count) {
        ASSERT_LT(count, rows.size());
        const std::vector<std::string> fields = ColumnSelection::CsvFields(record);
        ASSERT_EQ(fields.size(), header.size()) << record;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const auto found = rows[count].second.find(header[f]);
            EXPECT_EQ(fields[f], found != rows[count].second.end() ? found->second : "")
                << header[f] << " in " << record;
        }
    }
    EXPECT_EQ(count, rows.size());
    // Quoted only where it must be.
    EXPECT_NE(csv.mOut.find("\n" + corpus.mPaths[0] + ",bwf,timecode,bext,"), std::string::npos);

    // The table: the paths without a line feed, whose rows are one line each.
    corpus.mPaths.pop_back();
    rows.pop_back();
    const ToolResult table = RunTool(With({"probe"}, corpus.mPaths));
    ASSERT_EQ(table.mStatus, 0) << table.mErr;
    std::istringstream lines(table.mOut);
    std::string titles;
    std::getline(lines, titles);
    const auto column = [&](const char* inTitle) { return titles.find(inTitle); };
    ASSERT_EQ(titles.substr(0, 9), "CONTAINER");
    const std::size_t file = column("FILE");
    ASSERT_EQ(file, titles.size() - 4);
    std::size_t r = 0;
    for (std::string line; std::getline(lines, line); ++r) {
        ASSERT_LT(r, rows.size());
        const auto& [path, fields] = rows[r];
        // A name longer than its column pushes the path along.
        ASSERT_TRUE(line.ends_with("  " + path)) << line;
        if (fields.count("name") == 0 || fields.at("name").size() <= file - column("NAME") - 2) {
            EXPECT_EQ(line.substr(file), path) << line;
        }
        const auto cell = [&](const char* inTitle) {
            const std::size_t at = column(inTitle);
            const std::size_t end = line.find("  ", at);
            return line.substr(at, end - at);
        };
        EXPECT_EQ(cell("CONTAINER"), fields.at("container"));
        if (fields.at("status") == "no_timecode") {
            EXPECT_EQ(cell("START"), "no timecode");
            EXPECT_EQ(cell("SOURCE"), "-");
            continue;
        }
        EXPECT_EQ(cell("SOURCE"), fields.at("source"));
        EXPECT_EQ(cell("START"), fields.at("start"));
        EXPECT_EQ(cell("FORMAT"), fields.at("format"));
        const std::size_t name = column("NAME");
        std::string nameCell = line.substr(name, line.size() - path.size() - 2 - name);
        nameCell.erase(nameCell.find_last_not_of(' ') + 1);
        EXPECT_EQ(nameCell, fields.at("name").empty() ? "-" : fields.at("name"));
        const std::string reference = fields.at("time_reference_samples");
        EXPECT_EQ(cell("REFERENCE"),
                  reference.empty() ? "-" : reference + "@" + fields.at("time_reference_sample_rate"));
    }
    EXPECT_EQ(r, rows.size());
}

// Paths from standard input, one a line, read as the same paths given as arguments: a
// byte order mark, carriage returns before line feeds, empty lines and a last line without
// a line feed; "-" among the arguments reads the list at its place.
TEST(ProbeTool, PathsFromStandardInput) {
    const Scratch scratch;
    const Corpus corpus(scratch);
    const std::vector<std::string>& p = corpus.mPaths;
    const std::string list = "\xEF\xBB\xBF" + p[1] + "\r\n\n" + p[2] + "\n\r\n" + p[3];
    const auto paths = [](const ToolResult& inResult) {
        std::vector<std::string> found;
        for (const ptree& file : Elements(ParseJson(inResult.mOut), "files")) found.push_back(Text(file, "path"));
        return found;
    };
    const ToolResult alone = RunTool({"probe", "--json"}, list);
    ASSERT_EQ(alone.mStatus, 0) << alone.mErr;
    EXPECT_EQ(paths(alone), (std::vector<std::string>{p[1], p[2], p[3]}));
    const ToolResult among = RunTool({"probe", "--json", p[0], "-", p[4]}, list);
    ASSERT_EQ(among.mStatus, 0) << among.mErr;
    EXPECT_EQ(paths(among), (std::vector<std::string>{p[0], p[1], p[2], p[3], p[4]}));
    EXPECT_EQ(RunTool({"probe", "--json", "-"}, list).mOut, alone.mOut);
}

// A missing file, a directory, a text file, truncated and malformed files among good ones:
// each is reported with the library's message on standard error and in its row, the good
// ones are still read, and the exit status is 1; a file without timecode is no failure.
TEST(ProbeTool, FailuresAmongGoodFiles) {
    const Scratch scratch;
    const Corpus corpus(scratch);
    const ft::Bytes wave = ft::MakeWave(ft::Wave{});
    const std::size_t bext = wave.Find("bext");
    ft::Bytes huge = wave;
    huge.PutLE32(bext + 4, 0xFFFFFFF0u);  // a bext chunk past the end of the file
    const ft::Bytes movie = ft::MakeMovie(ft::Movie{});
    ft::Bytes cutWave = wave;
    cutWave.mData.resize(bext + 100);
    ft::Bytes cutMovie = movie;
    cutMovie.mData.resize(movie.size() - 40);
    std::filesystem::create_directory(scratch.Path("folder"));
    const std::vector<std::string> paths = {
        corpus.mPaths[0],
        scratch.Path("missing.wav"),
        corpus.mPaths[4],
        scratch.Path("folder"),
        scratch.Write("notes.txt", ft::Bytes{}.Text("not a media file\n")),
        scratch.Write("cut.wav", cutWave),
        scratch.Write("cut.mov", cutMovie),
        scratch.Write("huge.wav", huge),
        corpus.mPaths[3],
    };

    const ToolResult result = RunTool(With({"probe", "--json"}, paths));
    EXPECT_EQ(result.mStatus, 1);
    const std::vector<ptree> files = Elements(ParseJson(result.mOut), "files");
    ASSERT_EQ(files.size(), paths.size());
    std::vector<std::string> expectedErrors;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const media::FileTimecodeResult read = Library(paths[i]);
        if (read) {
            ExpectLibrarysReading(files[i], paths[i]);
            continue;
        }
        SCOPED_TRACE(paths[i]);
        const std::string message = ft::Message(read);
        expectedErrors.push_back("vemtari: error: " + paths[i] + ": " + message);
        EXPECT_EQ(Text(files[i], "status"), "error");
        EXPECT_EQ(Text(files[i], "error"), message);
        EXPECT_EQ(Text(files[i], "reason"), media::FileTimecodeErrorText(read.mError));
        EXPECT_EQ(JsonInt(files[i], "offset"), static_cast<long long>(read.mErrorOffset));
        EXPECT_EQ(Text(files[i], "context"), read.mErrorContext);
        const std::string container = media::FileContainerName(read.mContainer);
        EXPECT_EQ(Text(files[i], "container"), container.empty() ? "null" : container);
        EXPECT_TRUE(Elements(files[i], "timecodes").empty());
        // A fault inside a file is at a byte of it.
        if (!std::string(read.mErrorContext).empty()) {
            EXPECT_LT(read.mErrorOffset, std::filesystem::file_size(paths[i]));
        }
    }
    // Every refusal the library has for these: not opened, not a file, no container, cut
    // short, past the end.
    EXPECT_EQ(expectedErrors.size(), 6u);
    expectedErrors.push_back("vemtari: error: 6 of 9 files could not be read");
    EXPECT_EQ(result.ErrLines(), expectedErrors);
    EXPECT_EQ(JsonInt(ParseJson(result.mOut), "failed"), 6);

    // The table and CSV carry the same failures, a row each.
    const ToolResult table = RunTool(With({"probe"}, paths));
    EXPECT_EQ(table.mStatus, 1);
    EXPECT_EQ(table.ErrLines(), expectedErrors);
    std::size_t errorRows = 0;
    std::istringstream lines(table.mOut);
    for (std::string line; std::getline(lines, line);)
        if (line.find("  error  ") != std::string::npos) ++errorRows;
    EXPECT_EQ(errorRows, 6u);
    const ToolResult csv = RunTool(With({"probe", "--csv"}, paths));
    EXPECT_EQ(csv.mStatus, 1);
    std::istringstream records(csv.mOut);
    std::size_t errorRecords = 0;
    for (std::string record; std::getline(records, record);) {
        const std::vector<std::string> fields = ColumnSelection::CsvFields(record);
        if (fields.size() < 3 || fields[2] != "error") continue;
        EXPECT_EQ("vemtari: error: " + fields.front() + ": " + fields.back(), expectedErrors[errorRecords]);
        ++errorRecords;
    }
    EXPECT_EQ(errorRecords, 6u);

    // Without timecode alone: a row saying so, and no failure.
    const ToolResult none = RunTool({"probe", corpus.mPaths[3]});
    EXPECT_EQ(none.mStatus, 0) << none.mErr;
    EXPECT_NE(none.mOut.find("no timecode"), std::string::npos);
}

// --to writes each start as convert writes the same time (read as ticks) in DST.
TEST(ProbeTool, ToWritesTheStartAsConvertDoes) {
    const Scratch scratch;
    const Corpus corpus(scratch);
    for (const char* to : {"frames@25", "29.97ndf", "23.976", "seconds", "samples@48000", "s12m:25", "otio@24"}) {
        SCOPED_TRACE(to);
        const ToolResult result = RunTool(With({"probe", "--json", "--to", to}, corpus.mPaths));
        ASSERT_EQ(result.mStatus, 0) << result.mErr;
        const ptree tree = ParseJson(result.mOut);
        EXPECT_EQ(Text(tree, "to.name"), ParseTimeMode(to, "--to", "test").mName);
        std::size_t starts = 0;
        for (const ptree& file : Elements(tree, "files")) {
            for (const ptree& timecode : Elements(file, "timecodes")) {
                const std::string ticks = Text(timecode, "time_ticks");
                const ToolResult converted = RunTool({"convert", "--from", "ticks", "--to", to, ticks});
                ASSERT_EQ(converted.mStatus, 0) << converted.mErr;
                EXPECT_EQ(Text(timecode, "start") + "\n", converted.mOut) << ticks;
                ++starts;
            }
        }
        EXPECT_EQ(starts, 6u);
    }
    // The file's own format stays in "format": --to changes only the start. 01;00;00;00 of
    // drop-frame is 3.6 ms before the hour, in the frame before 90000 at 25 fps.
    const ptree tree = ParseJson(RunTool({"probe", "--json", "--to", "frames@25", corpus.mPaths[4]}).mOut);
    const std::vector<ptree> tracks = Elements(Elements(tree, "files")[0], "timecodes");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(Text(tracks[0], "format"), "29.97df");
    EXPECT_EQ(Text(tracks[0], "start"), "89999");
    EXPECT_EQ(Text(tracks[1], "start"), "90000");
}

// --format labels a time reference: the start is the label convert gives the reference's
// time in that mode (the frame it falls in), 25 without it; it changes nothing that has
// its own rate. A mode that is no timecode is refused as a bad command line.
TEST(ProbeTool, FormatLabelsTheTimeReference) {
    const Scratch scratch;
    const Corpus corpus(scratch);
    const std::string& hour = corpus.mPaths[0];
    const std::string& between = corpus.mPaths[1];
    for (const char* format : {"25", "29.97df", "29.97ndf", "23.976", "50", "59.94df", "24", "30"}) {
        SCOPED_TRACE(format);
        const ToolResult result = RunTool({"probe", "--json", "--format", format, hour, between, corpus.mPaths[4]});
        ASSERT_EQ(result.mStatus, 0) << result.mErr;
        const ptree tree = ParseJson(result.mOut);
        const TimeMode mode = ParseTimeMode(format, "--format", "test");
        EXPECT_EQ(Text(tree, "format.name"), mode.mName);
        const std::vector<ptree> files = Elements(tree, "files");
        ASSERT_EQ(files.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) {
            const ptree timecode = Elements(files[i], "timecodes")[0];
            EXPECT_EQ(Text(timecode, "format"), mode.mName);
            // The reference's seconds, samples over the sample rate.
            const std::string seconds =
                Text(timecode, "time_reference_samples") + "/" + Text(timecode, "time_reference_sample_rate");
            const ToolResult label = RunTool({"convert", "--from", "seconds", "--to", format, seconds});
            EXPECT_EQ(Text(timecode, "start") + "\n", label.mOut);
            ExpectLibrarysReading(files[i], i == 0 ? hour : between, &mode.mFormat);
        }
        EXPECT_EQ(Text(Elements(files[2], "timecodes")[0], "start"), "01;00;00;00");
    }
    const ptree plain = ParseJson(RunTool({"probe", "--json", hour}).mOut);
    EXPECT_EQ(Text(Elements(Elements(plain, "files")[0], "timecodes")[0], "format"), "25");
    for (const char* format : {"seconds", "ticks", "s12m:25", "fps", "otio@24"}) {
        const ToolResult refused = RunTool({"probe", "--format", format, hour});
        EXPECT_EQ(refused.mStatus, 2) << format;
        EXPECT_EQ(refused.mOut, "") << format;
        EXPECT_NE(refused.mErr.find("--format"), std::string::npos) << refused.mErr;
    }
    const ToolResult both = RunTool({"probe", "--json", "--csv", hour});
    EXPECT_EQ(both.mStatus, 2);
    EXPECT_EQ(both.mOut, "");
}

// A path is its bytes: the table and CSV print them as they are, JSON as valid text (each
// byte that is not UTF-8 as U+FFFD) with the bytes beside it in hexadecimal.
TEST(ProbeTool, PathsThatAreNotUtf8) {
    const Scratch scratch;
    const std::string name = "take\xff\xfe 1.wav";
    const std::string path = scratch.Write(name, ft::MakeWave(ft::Wave{}));
    const std::string good = scratch.Write("t\xc3\xa9te.wav", ft::MakeWave(ft::Wave{}));
    const ToolResult json = RunTool({"probe", "--json", path, good});
    ASSERT_EQ(json.mStatus, 0) << json.mErr;
    const std::vector<ptree> files = Elements(ParseJson(json.mOut), "files");
    ASSERT_EQ(files.size(), 2u);
    std::string hex;
    for (const char c : path) hex += HexText(static_cast<unsigned char>(c), 2);
    EXPECT_EQ(Text(files[0], "path_hex"), hex);
    const std::string replaced = path.substr(0, path.size() - name.size()) + "take\xEF\xBF\xBD\xEF\xBF\xBD 1.wav";
    EXPECT_EQ(Text(files[0], "path"), replaced);
    EXPECT_EQ(Text(files[1], "path"), good);
    EXPECT_FALSE(files[1].get_child_optional("path_hex"));
    for (const char* form : {"--csv", "--show-sign"}) {
        const ToolResult text = RunTool({"probe", form, path});
        EXPECT_EQ(text.mStatus, 0) << text.mErr;
        EXPECT_NE(text.mOut.find(path + (form == std::string("--csv") ? "," : "\n")), std::string::npos) << form;
    }
}

// Movies ffmpeg makes with a start timecode: the start reads back as it was given.
TEST(ProbeTool, MoviesMadeByFfmpeg) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const Scratch scratch;
    struct Case {
        const char* mRate;
        const char* mStart;  // as ffmpeg takes it
        const char* mFormat;
        const char* mLabel;  // as the format writes it
    };
    const Case cases[] = {
        {"30000/1001", "01:02:03;04", "29.97df", "01;02;03;04"},
        {"25", "10:00:00:00", "25", "10:00:00:00"},
        {"24000/1001", "00:59:59:23", "23.976", "00:59:59:23"},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const std::string path = scratch.Path(std::string("clip-") + c.mFormat + ".mov");
        const std::string command =
            std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x32:rate=") + c.mRate +
            ":duration=0.2 -timecode '" + c.mStart + "' -c:v mpeg4 '" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        paths.push_back(path);
    }
    const ToolResult result = RunTool(With({"probe", "--json"}, paths));
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const std::vector<ptree> files = Elements(ParseJson(result.mOut), "files");
    ASSERT_EQ(files.size(), paths.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        ExpectLibrarysReading(files[i], paths[i]);
        const std::vector<ptree> timecodes = Elements(files[i], "timecodes");
        ASSERT_EQ(timecodes.size(), 1u);
        EXPECT_EQ(Text(timecodes[0], "format"), cases[i].mFormat);
        EXPECT_EQ(Text(timecodes[0], "start"), cases[i].mLabel);
        EXPECT_EQ(Text(files[i], "container"), "mov");
    }
}

// A thousand paths from standard input: a row each, in the order given. (Its speed beside
// ffprobe is measured by ./dev bench.)
TEST(ProbeTool, ThousandPathsFromStandardInput) {
    const Scratch scratch;
    std::string list;
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) {
        ft::Wave wave;
        wave.mTimeReference = std::uint64_t{48000} * static_cast<std::uint64_t>(i);
        paths.push_back(scratch.Write("take" + std::to_string(i) + ".wav", ft::MakeWave(wave)));
        list += paths.back() + "\n";
    }
    const ToolResult result = RunTool({"probe", "--csv"}, list);
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    ASSERT_EQ(std::count(result.mOut.begin(), result.mOut.end(), '\n'), 1001);
    std::size_t at = result.mOut.find('\n') + 1;
    for (const std::string& path : paths) {
        const std::size_t end = result.mOut.find('\n', at);
        ASSERT_NE(result.mOut.substr(at, end - at).find(path), std::string::npos) << path;
        at = end + 1;
    }
}

}  // namespace
}  // namespace vemtari::cli::test
