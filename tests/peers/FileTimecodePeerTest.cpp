// Media files' start timecode beside FFmpeg's and MediaInfo's reading of the same files.
// ffmpeg writes each file into a temporary directory, from a label of a start frame drawn
// at random (seeded, so the same on every run) or at an edge (the day's last label, the
// first label after a minute's dropped ones); the media library reads it by path, and
// what it reads must be what ffprobe and mediainfo read: the label, drop-frame, the rate,
// the length and the names.
//
//   - Movies (QuickTime, MP4), MXF (OP1a with MPEG-2 video, OP-Atom with PCM sound, its
//     timecode at the edit rate given for the sound) and MPEG-2 video (elementary, program
//     and transport streams) at 23.976, 24, 25, 29.97 drop-frame and not, 30, 50, 59.94
//     drop-frame and not, and 60. MPEG-2 video has a frame rate code for each of them, so
//     every container is written at every rate (50 and 59.94/60 included: the GOP
//     header's frame field counts to 59, and FFmpeg writes each frame's own number there).
//   - DPX: FFmpeg writes no television header, so the test gives FFmpeg's file one, with
//     the time word the library packs and the rate in both industry headers; ffprobe
//     reads the time code from it (MediaInfo reads only the rate).
//   - Broadcast WAV and RF64: FFmpeg's bext time reference at several sample rates.
//   - OpenEXR is not here: neither ffprobe nor MediaInfo reads its timeCode attribute.
//
// Where FFmpeg's and MediaInfo's readings part (MediaInfo 23.04, FFmpeg 5.1), and who is
// right:
//   - MXF at 23.976, 29.97 and 59.94 non-drop: MediaInfo gives the timecode track the rate
//     of its rounded timecode base (24, 30, 60) and times the start at that rate; the
//     file's edit rate is 24000/1001 (30000/1001, 60000/1001), which ffprobe and the
//     library use (the library's start time is the label's frame at that rate). MediaInfo
//     is wrong; its label is right. Its rate and time are not compared there.
//   - QuickTime and MP4: MediaInfo's frame count of the timecode track (and so its last
//     label) is one more than the track holds wherever the track lasts no whole number of
//     milliseconds (6 for 5 frames at 23.976, 5 for 4 at 60): it counts from the duration
//     rounded to milliseconds, rounding up. ffprobe's track duration and the library's
//     agree; MediaInfo is wrong, and its count of a movie's timecode is not compared.
//   - A last label past midnight: MediaInfo writes MXF's as "24:00:00;02" where MXF
//     timecode wraps to 00:00:00;02 (the library's format for MXF wraps; QuickTime's,
//     without the 24-hour flag FFmpeg leaves clear, runs on past 23 hours, as MediaInfo
//     writes it). The test compares MXF's last frames as counts, which both agree on.
//   - MPEG-2 video: ffprobe gives the GOP header's time code as the first frame's tag, not
//     on the stream; MediaInfo times it as the label's digits at the nominal rate (1 h 2 min
//     3 s and 4/30 s for 01:02:03;04), not as the frame's time at 29.97 (the library's). A
//     different time, not a disagreement on the label, which both give alike.
//   - bext: MediaInfo reads the description as ISO 8859-1, ffprobe and the library keep
//     UTF-8 as it is (the test's names are ASCII); MediaInfo gives no label for a time
//     reference, only its delay.
#include <vemtari/BinaryTimecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/media/FileTimecode.h>

#include "../media/FileTimecodeTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemtari::media {
namespace {

// ---------------------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------------------

const char* const kFFmpeg = VEMTARI_FFMPEG_PROGRAM;
const char* const kFFprobe = VEMTARI_FFPROBE_PROGRAM;
const char* const kMediaInfo = VEMTARI_MEDIAINFO_PROGRAM;

using filetest::Message;
using filetest::ProgramOutput;
using filetest::RunProgram;

bool Executable(const char* inPath) { return ::access(inPath, X_OK) == 0; }

std::vector<std::string> Split(std::string_view inText, char inSeparator) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t at = inText.find(inSeparator);
        parts.emplace_back(inText.substr(0, at));
        if (at == std::string_view::npos) return parts;
        inText.remove_prefix(at + 1);
    }
}

std::optional<std::int64_t> Integer(const std::string& inText) {
    if (inText.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(inText.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return value;
}

// A decimal as the programs write it ("3723119", "3600002.562500"), read without the locale.
std::optional<double> Decimal(const std::string& inText) {
    const std::size_t point = inText.find('.');
    const std::optional<std::int64_t> whole = Integer(inText.substr(0, point));
    if (!whole) return std::nullopt;
    double value = static_cast<double>(*whole);
    if (point == std::string::npos) return value;
    double scale = 0.1;
    for (std::size_t i = point + 1; i < inText.size(); ++i, scale /= 10) {
        if (inText[i] < '0' || inText[i] > '9') return std::nullopt;
        value += (inText[i] - '0') * scale;
    }
    return value;
}

// A fraction "n/d" with both parts positive.
struct Fraction {
    std::int64_t mNumerator = 0;
    std::int64_t mDenominator = 0;
};
std::optional<Fraction> ReadFraction(const std::string& inText) {
    const std::vector<std::string> parts = Split(inText, '/');
    if (parts.size() != 2) return std::nullopt;
    const std::optional<std::int64_t> n = Integer(parts[0]);
    const std::optional<std::int64_t> d = Integer(parts[1]);
    if (!n || !d || *n <= 0 || *d <= 0) return std::nullopt;
    return Fraction{*n, *d};
}

// inA x inB, nothing when it leaves 64 bits.
std::optional<std::int64_t> Product(std::int64_t inA, std::int64_t inB) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(inA, inB, &product)) return std::nullopt;
    return product;
}

// Whether n/d frames a second is the format's rate.
bool IsRate(std::int64_t inNumerator, std::int64_t inDenominator, const TimecodeFormat& inFormat) {
    const std::optional<std::int64_t> ours = Product(inNumerator, inFormat.mTicksPerFrame);
    return inNumerator > 0 && inDenominator > 0 && ours && ours == Product(kTicksPerSecond, inDenominator);
}

// ---------------------------------------------------------------------------------------
// ffprobe and mediainfo
// ---------------------------------------------------------------------------------------

// ffprobe's flat output ("streams.stream.1.tags.timecode=\"01:02:03;04\""), by key.
using ProbeFields = std::map<std::string, std::string>;

ProbeFields ReadFlat(const std::string& inText) {
    ProbeFields fields;
    for (const std::string& line : Split(inText, '\n')) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            std::string text;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                if (value[i] == '\\' && i + 2 < value.size()) ++i;
                text += value[i];
            }
            value = text;
        }
        fields[line.substr(0, equals)] = value;
    }
    return fields;
}

// What ffprobe says of a file: the format's tags, each stream's kind, rate and tags, and
// with inFrames the first frames' tags (where MPEG-2 video's GOP time code and DPX's
// television header time code are).
ProbeFields Probe(const std::string& inPath, bool inFrames) {
    std::string entries =
        "format=format_name:format_tags=timecode,material_package_name,time_reference,comment,encoded_by"
        ":stream=index,codec_type,codec_tag_string,r_frame_rate,sample_rate,time_base,duration_ts"
        ":stream_tags=timecode,reel_name,file_package_name";
    std::vector<std::string> arguments = {kFFprobe, "-v", "error"};
    if (inFrames) {
        entries += ":frame_tags=timecode";
        arguments.insert(arguments.end(), {"-read_intervals", "%+#2"});
    }
    arguments.insert(arguments.end(), {"-show_entries", entries, "-of", "flat", inPath});
    const ProgramOutput output = RunProgram(arguments);
    EXPECT_EQ(output.mStatus, 0) << inPath << ": " << output.mError;
    return ReadFlat(output.mOut);
}

std::string Field(const ProbeFields& inFields, const std::string& inKey) {
    const auto it = inFields.find(inKey);
    return it == inFields.end() ? std::string() : it->second;
}

// The key prefix ("streams.stream.1.") of the first stream whose inKey is inValue; empty
// when none.
std::string StreamWith(const ProbeFields& inFields, const char* inKey, const char* inValue) {
    for (int i = 0; i < 16; ++i) {
        const std::string prefix = "streams.stream." + std::to_string(i) + ".";
        if (Field(inFields, prefix + inKey) == inValue) return prefix;
    }
    return {};
}

// The first frame's time code tag among the frames ffprobe showed; empty when none.
std::string FirstFrameTimecode(const ProbeFields& inFields) {
    for (int i = 0; i < 4; ++i) {
        const std::string text = Field(inFields, "frames.frame." + std::to_string(i) + ".tags.timecode");
        if (!text.empty()) return text;
    }
    return {};
}

// One track of MediaInfo's: its kind ('G'eneral, 'V'ideo, 'A'udio, 'I'mage, 'O'ther) and
// the fields the template asks for.
struct MediaInfoTrack {
    char mKind = 0;
    std::map<std::string, std::string> mFields;
    std::string operator[](const std::string& inName) const {
        const auto it = mFields.find(inName);
        return it == mFields.end() ? std::string() : it->second;
    }
};
using MediaInfoFiles = std::map<std::string, std::vector<MediaInfoTrack>>;  // by the path given

// MediaInfo over several files at once, through a template of one line a track.
MediaInfoFiles RunMediaInfo(const std::string& inDirectory, const std::vector<std::string>& inPaths) {
    struct Section {
        const char* mName;
        char mKind;
        std::vector<const char*> mFields;
    };
    const Section sections[] = {
        {"General", 'G', {"CompleteName", "Format", "Format_Profile", "PackageName", "Description"}},
        {"Video", 'V', {"TimeCode_FirstFrame", "Delay", "Delay_DropFrame", "FrameRate_Num", "FrameRate_Den"}},
        {"Audio", 'A', {"SamplingRate", "SamplingCount", "Delay", "Delay_Source"}},
        {"Image", 'I', {"FrameRate"}},
        {"Other",
         'O',
         {"Format", "TimeCode_FirstFrame", "TimeCode_LastFrame", "TimeCode_DropFrame", "FrameRate_Num", "FrameRate_Den",
          "FrameCount", "TimeCode_Settings", "Title"}},
    };
    std::string text;
    for (const Section& section : sections) {
        text += std::string(section.mName) + ";" + section.mKind;
        for (const char* field : section.mFields) text += std::string("|") + field + "=%" + field + "%";
        text += "\\n\n";
    }
    const std::string templatePath = inDirectory + "/mediainfo-template.txt";
    std::ofstream(templatePath) << text;
    std::vector<std::string> arguments = {kMediaInfo, "--Inform=file://" + templatePath};
    arguments.insert(arguments.end(), inPaths.begin(), inPaths.end());
    const ProgramOutput output = RunProgram(arguments);
    EXPECT_EQ(output.mStatus, 0) << output.mError;
    MediaInfoFiles files;
    std::vector<MediaInfoTrack>* file = nullptr;
    for (const std::string& line : Split(output.mOut, '\n')) {
        const std::vector<std::string> parts = Split(line, '|');
        if (parts.size() < 2 || parts[0].size() != 1) continue;
        MediaInfoTrack track;
        track.mKind = parts[0][0];
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::size_t equals = parts[i].find('=');
            if (equals != std::string::npos) track.mFields[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
        }
        if (track.mKind == 'G') file = &files[track["CompleteName"]];
        if (file != nullptr) file->push_back(track);
    }
    return files;
}

// The tracks of a kind, and of an 'Other' track's format.
std::vector<MediaInfoTrack> Tracks(const std::vector<MediaInfoTrack>& inTracks, char inKind,
                                   const char* inFormat = nullptr) {
    std::vector<MediaInfoTrack> found;
    for (const MediaInfoTrack& track : inTracks)
        if (track.mKind == inKind && (inFormat == nullptr || track["Format"] == inFormat)) found.push_back(track);
    return found;
}

// ---------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------

std::string TimecodeText(const FileTimecode& inTimecode) {
    return filetest::FFmpegLabel(inTimecode.mLabel, inTimecode.mFormat.IsDropFrame());
}

// The frame a label of the programs' counts in the format, hours past 23 read on (as
// MediaInfo writes a last label past midnight); nothing for text the format does not read.
std::optional<std::int64_t> LabelFrame(const std::string& inText, const TimecodeFormat& inFormat) {
    const TimecodeReadResult read = ReadTimecode(inText, inFormat.WithDays(TimecodeDays::kLinear));
    if (!read) return std::nullopt;
    return read.mFrame;
}

// A fixed sequence (splitmix64): the same starts on every run and machine.
struct Random {
    std::uint64_t mState;
    std::uint64_t Next() {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::int64_t Below(std::int64_t inBound) {
        return static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(inBound));
    }
};

// ---------------------------------------------------------------------------------------
// The fixture
// ---------------------------------------------------------------------------------------

class PeerFiles : public testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {kFFmpeg, kFFprobe, kMediaInfo})
            if (!Executable(program)) GTEST_SKIP() << program << " is not installed";
        std::string pattern = testing::TempDir() + "vemtari-peer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mDirectory = pattern;
    }
    void TearDown() override {
        if (mDirectory.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(mDirectory, ignored);
    }

    // ffmpeg's arguments up to its outputs: the test pictures (64x64) at a rate, or a
    // 48 kHz tone, neither ending. (Pictures and sound go to separate runs: FFmpeg 5.1 does
    // not end when an output of the one lies between outputs of the other.)
    static std::vector<std::string> FFmpegPictures(const char* inRate) {
        return {kFFmpeg, "-nostdin", "-v",
                "error", "-y",       "-f",
                "lavfi", "-i",       std::string("testsrc=size=64x64:rate=") + inRate};
    }
    static std::vector<std::string> FFmpegSound() {
        return {kFFmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=sample_rate=48000:frequency=1000"};
    }
    void RunFFmpeg(const std::vector<std::string>& inArguments) const {
        const ProgramOutput output = RunProgram(inArguments);
        ASSERT_EQ(output.mStatus, 0) << output.mError;
    }

    std::string mDirectory;
};

// ---------------------------------------------------------------------------------------
// Movies, MXF and MPEG-2 video at each rate
// ---------------------------------------------------------------------------------------

struct RateCase {
    const char* mFormat;  // the library's format the files' timecode counts in
    const char* mRate;    // the rate as ffmpeg takes it
    const char* mTestName;
};

const RateCase kRates[] = {
    {"23.976", "24000/1001", "r23_976"},
    {"24", "24", "r24"},
    {"25", "25", "r25"},
    {"29.97ndf", "30000/1001", "r29_97"},
    {"29.97df", "30000/1001", "r29_97df"},
    {"30", "30", "r30"},
    {"50", "50", "r50"},
    {"59.94ndf", "60000/1001", "r59_94"},
    {"59.94df", "60000/1001", "r59_94df"},
    {"60", "60", "r60"},
};

const TimecodeFormat& FormatOf(const RateCase& inCase) {
    const TimecodeFormat* format = FindTimecodeFormat(std::string_view(inCase.mFormat));
    if (format == nullptr) ADD_FAILURE() << "no format " << inCase.mFormat;
    return format != nullptr ? *format : *FindTimecodeFormat(std::string_view("25"));
}

bool IsWholeRate(const TimecodeFormat& inFormat) { return kTicksPerSecond % inFormat.mTicksPerFrame == 0; }

// The starts of a rate's files: two drawn at random, the day's last label and, in
// drop-frame timecode, the first label after a minute's dropped ones.
std::vector<std::int64_t> Starts(const TimecodeFormat& inFormat, std::uint64_t inSeed) {
    Random random{inSeed};
    std::vector<std::int64_t> starts = {random.Below(inFormat.LabelsPerDay()), random.Below(inFormat.LabelsPerDay()),
                                        inFormat.LabelsPerDay() - 1};
    if (inFormat.IsDropFrame()) {
        const TimecodeLabel afterDrop{static_cast<std::uint64_t>(1 + random.Below(23)), 1, 0, inFormat.mDroppedLabels,
                                      false};
        const TimecodeFrameResult frame = TimecodeLabelToFrame(afterDrop, inFormat);
        EXPECT_TRUE(frame);
        starts.push_back(frame.mFrame);
    }
    return starts;
}

// One start's files, each written from the same label.
struct VideoFiles {
    std::int64_t mStart = 0;
    std::int64_t mFrames = 0;  // pictures in each video file
    std::string mReel, mMaterialPackage, mFilePackage;
    std::string mMov, mMp4, mMxf, mAtom, mM2v, mMpg, mTs;
};

class VideoPeerTest : public PeerFiles, public testing::WithParamInterface<RateCase> {};

// A movie or MP4: one timecode track, as ffprobe reads it (its tag on the timecode track
// and on the video, the video's rate, the track's duration, the reel name) and MediaInfo
// (a "QuickTime TC" track: label, drop-frame, rate, frame count, title; the video's delay).
void ExpectMovie(const std::string& inPath, FileContainer inContainer, const std::string& inReel,
                 const ProbeFields& inProbe, const std::vector<MediaInfoTrack>& inInfo) {
    SCOPED_TRACE(inPath);
    const FileTimecodeResult r = ReadFileTimecode(inPath.c_str());
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, inContainer);
    ASSERT_EQ(r.mCount, 1);
    const FileTimecode& tc = r.mTimecodes[0];
    EXPECT_EQ(tc.mSource, FileTimecodeSource::kTimecodeTrack);

    const std::string track = StreamWith(inProbe, "codec_tag_string", "tmcd");
    const std::string video = StreamWith(inProbe, "codec_type", "video");
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(TimecodeText(tc), Field(inProbe, track + "tags.timecode"));
    EXPECT_EQ(TimecodeText(tc), Field(inProbe, video + "tags.timecode"));
    EXPECT_EQ(tc.mName.View(), inReel);
    EXPECT_EQ(tc.mName.View(), Field(inProbe, track + "tags.reel_name"));
    const std::optional<Fraction> rate = ReadFraction(Field(inProbe, video + "r_frame_rate"));
    ASSERT_TRUE(rate);
    EXPECT_TRUE(IsRate(rate->mNumerator, rate->mDenominator, tc.mFormat)) << tc.mFormat.mName;
    // The track's duration in its time base, in frames of the rate.
    const std::optional<Fraction> timeBase = ReadFraction(Field(inProbe, track + "time_base"));
    const std::optional<std::int64_t> ticks = Integer(Field(inProbe, track + "duration_ts"));
    ASSERT_TRUE(timeBase && ticks && tc.mDurationFrames);
    const std::optional<std::int64_t> theirs = Product(*ticks, timeBase->mNumerator * rate->mNumerator);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs, Product(*tc.mDurationFrames, timeBase->mDenominator * rate->mDenominator));

    const std::vector<MediaInfoTrack> others = Tracks(inInfo, 'O', "QuickTime TC");
    ASSERT_EQ(others.size(), 1u);
    const MediaInfoTrack& other = others[0];
    EXPECT_EQ(TimecodeText(tc), other["TimeCode_FirstFrame"]);
    EXPECT_EQ(tc.mFormat.IsDropFrame() ? "Yes" : "No", other["TimeCode_DropFrame"]);
    EXPECT_TRUE(
        IsRate(Integer(other["FrameRate_Num"]).value_or(0), Integer(other["FrameRate_Den"]).value_or(0), tc.mFormat));
    EXPECT_EQ(tc.mName.View(), other["Title"]);
    const std::vector<MediaInfoTrack> videos = Tracks(inInfo, 'V');
    ASSERT_EQ(videos.size(), 1u);
    const double ms = static_cast<double>(tc.mTime.GetTicks()) * 1000 / static_cast<double>(kTicksPerSecond);
    EXPECT_NEAR(Decimal(videos[0]["Delay"]).value_or(-1), ms, 0.5 + 1e-6);
}

// An MXF file: the material package's timecode and the file source package's. ffprobe
// gives the material package's as the file's tag and both packages' names; MediaInfo
// both as "MXF TC" tracks (label, drop-frame, rate, frame count, the package), the package
// names, and the essence's delay.
void ExpectMxf(const std::string& inPath, const VideoFiles& inFiles, bool inAtom, const ProbeFields& inProbe,
               const std::vector<MediaInfoTrack>& inInfo) {
    SCOPED_TRACE(inPath);
    const FileTimecodeResult r = ReadFileTimecode(inPath.c_str());
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, FileContainer::kMxf);
    ASSERT_EQ(r.mCount, 2);
    const FileTimecode& material = r.mTimecodes[0];
    const FileTimecode& file = r.mTimecodes[1];
    EXPECT_EQ(material.mSource, FileTimecodeSource::kMaterialPackage);
    EXPECT_EQ(file.mSource, FileTimecodeSource::kFileSourcePackage);
    EXPECT_EQ(material.mName.View(), inFiles.mMaterialPackage);
    EXPECT_EQ(file.mName.View(), inFiles.mFilePackage);

    EXPECT_EQ(TimecodeText(material), Field(inProbe, "format.tags.timecode"));
    EXPECT_EQ(material.mName.View(), Field(inProbe, "format.tags.material_package_name"));
    const std::string stream = StreamWith(inProbe, "index", "0");
    EXPECT_EQ(file.mName.View(), Field(inProbe, stream + "tags.file_package_name"));
    if (!inAtom) {
        // The picture track's rate and duration, which the timecode tracks share.
        const std::optional<Fraction> rate = ReadFraction(Field(inProbe, stream + "r_frame_rate"));
        ASSERT_TRUE(rate);
        for (const FileTimecode* tc : {&material, &file}) {
            EXPECT_TRUE(IsRate(rate->mNumerator, rate->mDenominator, tc->mFormat));
            EXPECT_EQ(tc->mDurationFrames, Integer(Field(inProbe, stream + "duration_ts")));
        }
    }

    const std::vector<MediaInfoTrack> general = Tracks(inInfo, 'G');
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general[0]["Format_Profile"], inAtom ? "OP-Atom" : "OP-1a");
    const std::string names = file.mName.IsEmpty()
                                  ? std::string(material.mName.View())
                                  : std::string(material.mName.View()) + " / " + std::string(file.mName.View());
    EXPECT_EQ(general[0]["PackageName"], names);
    const std::vector<MediaInfoTrack> others = Tracks(inInfo, 'O', "MXF TC");
    ASSERT_EQ(others.size(), 2u);
    for (const MediaInfoTrack& other : others) {
        const FileTimecode& tc = other["TimeCode_Settings"] == "Material Package" ? material : file;
        SCOPED_TRACE(other["TimeCode_Settings"]);
        EXPECT_EQ(TimecodeText(tc), other["TimeCode_FirstFrame"]);
        EXPECT_EQ(tc.mFormat.IsDropFrame() ? "Yes" : "No", other["TimeCode_DropFrame"]);
        EXPECT_EQ(tc.mDurationFrames, Integer(other["FrameCount"]));
        EXPECT_EQ(LabelFrame(other["TimeCode_LastFrame"], tc.mFormat), tc.mFrame + tc.mDurationFrames.value_or(0) - 1);
        // MediaInfo rates non-drop timecode at its rounded base (24 for 23.976).
        if (IsWholeRate(tc.mFormat) || tc.mFormat.IsDropFrame()) {
            EXPECT_TRUE(IsRate(Integer(other["FrameRate_Num"]).value_or(0), Integer(other["FrameRate_Den"]).value_or(0),
                               tc.mFormat));
        }
    }
    if (IsWholeRate(material.mFormat) || material.mFormat.IsDropFrame()) {
        const std::vector<MediaInfoTrack> essence = Tracks(inInfo, inAtom ? 'A' : 'V');
        ASSERT_EQ(essence.size(), 1u);
        const double ms = static_cast<double>(material.mTime.GetTicks()) * 1000 / static_cast<double>(kTicksPerSecond);
        EXPECT_NEAR(Decimal(essence[0]["Delay"]).value_or(-1), ms, 0.5 + 1e-6);
    }
}

// MPEG-2 video: the first GOP header's time code, which ffprobe gives as the first frame's
// tag and MediaInfo as the video's first frame time code; the rate of both.
void ExpectMpeg(const std::string& inPath, FileContainer inContainer, const ProbeFields& inProbe,
                const std::vector<MediaInfoTrack>& inInfo) {
    SCOPED_TRACE(inPath);
    const FileTimecodeResult r = ReadFileTimecode(inPath.c_str());
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, inContainer);
    ASSERT_EQ(r.mCount, 1);
    const FileTimecode& tc = r.mTimecodes[0];
    EXPECT_EQ(tc.mSource, FileTimecodeSource::kGopHeader);
    EXPECT_EQ(TimecodeText(tc), FirstFrameTimecode(inProbe));
    const std::string video = StreamWith(inProbe, "codec_type", "video");
    const std::optional<Fraction> rate = ReadFraction(Field(inProbe, video + "r_frame_rate"));
    ASSERT_TRUE(rate);
    EXPECT_TRUE(IsRate(rate->mNumerator, rate->mDenominator, tc.mFormat));
    EXPECT_EQ(static_cast<std::int64_t>(tc.mRateNumerator) * rate->mDenominator,
              static_cast<std::int64_t>(tc.mRateDenominator) * rate->mNumerator);

    const std::vector<MediaInfoTrack> videos = Tracks(inInfo, 'V');
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(TimecodeText(tc), videos[0]["TimeCode_FirstFrame"]);
    EXPECT_EQ(tc.mFormat.IsDropFrame() ? "Yes" : "No", videos[0]["Delay_DropFrame"]);
    EXPECT_TRUE(IsRate(Integer(videos[0]["FrameRate_Num"]).value_or(0), Integer(videos[0]["FrameRate_Den"]).value_or(0),
                       tc.mFormat));
}

TEST_P(VideoPeerTest, MoviesMxfAndMpegBesideFFprobeAndMediaInfo) {
    const RateCase& rate = GetParam();
    const TimecodeFormat& format = FormatOf(rate);
    std::vector<VideoFiles> files;
    std::vector<std::string> pictures = FFmpegPictures(rate.mRate);
    std::vector<std::string> sound = FFmpegSound();
    const std::int64_t index = &rate - kRates;
    for (const std::int64_t start : Starts(format, 0x5EED0000 + static_cast<std::uint64_t>(index))) {
        VideoFiles f;
        f.mStart = start;
        f.mFrames = 3 + start % 4;
        const std::string stem = mDirectory + "/" + std::to_string(files.size());
        f.mMov = stem + ".mov", f.mMp4 = stem + ".mp4", f.mMxf = stem + ".mxf", f.mAtom = stem + "-atom.mxf";
        f.mM2v = stem + ".m2v", f.mMpg = stem + ".mpg", f.mTs = stem + ".ts";
        char reel[32];
        std::snprintf(reel, sizeof reel, "A%03zuC%03lld", files.size() + 1, static_cast<long long>(start % 1000));
        f.mReel = reel;
        f.mMaterialPackage = "Material " + std::to_string(start);
        f.mFilePackage = "Source " + std::to_string(start);
        const std::string label = filetest::FFmpegLabel(FrameToTimecodeLabel(start, format), format.IsDropFrame());
        const std::vector<std::string> video = {"-map", "0:v",        "-frames:v", std::to_string(f.mFrames),
                                                "-c:v", "mpeg2video", "-timecode", label};
        const auto output = [&](std::vector<std::string> inOptions, const std::string& inPath) {
            pictures.insert(pictures.end(), video.begin(), video.end());
            pictures.insert(pictures.end(), inOptions.begin(), inOptions.end());
            pictures.push_back(inPath);
        };
        output({"-metadata:s:v", "reel_name=" + f.mReel}, f.mMov);
        output({"-metadata:s:v", "reel_name=" + f.mReel}, f.mMp4);
        output({"-metadata", "material_package_name=" + f.mMaterialPackage, "-metadata:s:v",
                "file_package_name=" + f.mFilePackage},
               f.mMxf);
        output({"-f", "mpeg2video"}, f.mM2v);
        output({"-f", "vob"}, f.mMpg);
        output({"-f", "mpegts"}, f.mTs);
        // OP-Atom: FFmpeg writes it for sound (PCM) or DNxHD pictures; its timecode counts in
        // the edit rate given for the sound. About as long as the pictures.
        sound.insert(sound.end(), {"-map", "0:a", "-t", "0.2", "-c:a", "pcm_s16le", "-timecode", label,
                                   "-mxf_audio_edit_rate", rate.mRate, "-metadata",
                                   "material_package_name=" + f.mMaterialPackage, "-f", "mxf_opatom", f.mAtom});
        files.push_back(f);
    }
    ASSERT_NO_FATAL_FAILURE(RunFFmpeg(pictures));
    ASSERT_NO_FATAL_FAILURE(RunFFmpeg(sound));

    std::vector<std::string> paths;
    for (const VideoFiles& f : files)
        paths.insert(paths.end(), {f.mMov, f.mMp4, f.mMxf, f.mAtom, f.mM2v, f.mMpg, f.mTs});
    const MediaInfoFiles info = RunMediaInfo(mDirectory, paths);
    for (const VideoFiles& f : files) {
        SCOPED_TRACE(filetest::FFmpegLabel(FrameToTimecodeLabel(f.mStart, format), format.IsDropFrame()));
        // What ffmpeg was given, read back: the format of the files' rate and the start.
        for (const std::string& path : {f.mMov, f.mMxf, f.mM2v}) {
            const FileTimecodeResult r = ReadFileTimecode(path.c_str());
            ASSERT_TRUE(r && r.mCount >= 1) << path << ": " << Message(r);
            EXPECT_EQ(r.mTimecodes[0].mFormat.mName, format.mName) << path;
            EXPECT_EQ(r.mTimecodes[0].mFrame, f.mStart) << path;
        }
        ExpectMovie(f.mMov, FileContainer::kMov, f.mReel, Probe(f.mMov, false), info.at(f.mMov));
        // FFmpeg writes no reel name into an MP4's timecode track.
        ExpectMovie(f.mMp4, FileContainer::kMp4, "", Probe(f.mMp4, false), info.at(f.mMp4));
        ExpectMxf(f.mMxf, f, false, Probe(f.mMxf, false), info.at(f.mMxf));
        VideoFiles atom = f;
        atom.mFilePackage.clear();  // FFmpeg names only the material package of an OP-Atom file
        ExpectMxf(f.mAtom, atom, true, Probe(f.mAtom, false), info.at(f.mAtom));
        ExpectMpeg(f.mM2v, FileContainer::kMpegVideo, Probe(f.mM2v, true), info.at(f.mM2v));
        ExpectMpeg(f.mMpg, FileContainer::kMpegProgram, Probe(f.mMpg, true), info.at(f.mMpg));
        ExpectMpeg(f.mTs, FileContainer::kMpegTransport, Probe(f.mTs, true), info.at(f.mTs));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, VideoPeerTest, testing::ValuesIn(kRates),
                         [](const testing::TestParamInfo<RateCase>& inInfo) { return inInfo.param.mTestName; });

// ---------------------------------------------------------------------------------------
// DPX at each rate
// ---------------------------------------------------------------------------------------

// FFmpeg's DPX (a generic header of 1664 bytes, its image data right after) given an
// industry header: the film header with the frame rate, the television header with the
// time word, the user bits and the frame rate; every other field unset. Empty when
// FFmpeg's header is not laid out so.
std::vector<std::uint8_t> WithTelevisionHeader(std::vector<std::uint8_t> inFile, std::uint32_t inTimeWord,
                                               std::uint32_t inUserBits, float inRate) {
    constexpr std::size_t kGeneric = 1664, kFilm = 256, kTelevision = 128, kImage = kGeneric + kFilm + kTelevision;
    if (inFile.size() < kGeneric) return {};
    const bool bigEndian = inFile[0] == 'S';
    const auto put = [&](std::vector<std::uint8_t>& ioBytes, std::size_t inAt, std::uint32_t inValue) {
        for (std::size_t i = 0; i < 4; ++i)
            ioBytes[inAt + i] = static_cast<std::uint8_t>(inValue >> (bigEndian ? 8 * (3 - i) : 8 * i));
    };
    const auto get = [&](std::size_t inAt) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(inFile[inAt + i]) << (bigEndian ? 8 * (3 - i) : 8 * i);
        return value;
    };
    // The image offset, the generic and industry header sizes, the first element's data offset.
    if (get(4) != kGeneric || get(24) != kGeneric || get(28) != 0 || get(808) != kGeneric) return {};
    std::uint32_t rateBits = 0;
    std::memcpy(&rateBits, &inRate, sizeof rateBits);
    std::vector<std::uint8_t> industry(kFilm + kTelevision, 0);
    for (const std::size_t at : {48u, 52u, 56u, 64u}) put(industry, at, 0xFFFFFFFF);  // film: position, counts, shutter
    put(industry, 60, rateBits);
    put(industry, kFilm + 0, inTimeWord);
    put(industry, kFilm + 4, inUserBits);
    for (std::size_t at = kFilm + 8; at < kFilm + 12; ++at) industry[at] = 0xFF;  // interlace, field, signal, pad
    for (std::size_t at = kFilm + 12; at < kFilm + 52; at += 4) put(industry, at, 0xFFFFFFFF);  // rates, gamma, levels
    put(industry, kFilm + 20, rateBits);
    inFile.insert(inFile.begin() + kGeneric, industry.begin(), industry.end());
    put(inFile, 4, kImage);
    put(inFile, 16, static_cast<std::uint32_t>(inFile.size()));
    put(inFile, 28, kFilm + kTelevision);
    put(inFile, 808, kImage);
    return inFile;
}

class DpxPeerTest : public PeerFiles, public testing::WithParamInterface<RateCase> {};

// The television header's time code, as ffprobe reads it (the first frame's tag, frame
// pairs above 30 labels a second at the header's rate); MediaInfo reads only the rate.
TEST_P(DpxPeerTest, TelevisionHeaderBesideFFprobe) {
    const RateCase& rate = GetParam();
    const TimecodeFormat& format = FormatOf(rate);
    const std::int64_t index = &rate - kRates;
    Random random{0xD9C0000 + static_cast<std::uint64_t>(index)};
    const std::vector<std::int64_t> starts = Starts(format, 0xD9C1000 + static_cast<std::uint64_t>(index));
    // Both byte orders: FFmpeg writes 8-bit RGB little-endian, 16-bit big-endian RGB big-endian.
    std::vector<std::string> arguments = FFmpegPictures(rate.mRate);
    std::vector<std::string> made;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        made.push_back(mDirectory + "/ffmpeg-" + std::to_string(i) + ".dpx");
        arguments.insert(arguments.end(), {"-map", "0:v", "-frames:v", "1", "-c:v", "dpx", "-pix_fmt",
                                           i % 2 == 0 ? "rgb24" : "rgb48be", "-update", "1", made.back()});
    }
    ASSERT_NO_FATAL_FAILURE(RunFFmpeg(arguments));
    const float fps =
        static_cast<float>(static_cast<double>(kTicksPerSecond) / static_cast<double>(format.mTicksPerFrame));

    std::vector<std::string> paths;
    std::vector<std::uint32_t> userBits;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::ifstream in(made[i], std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtFrame(starts[i], format);
        ASSERT_TRUE(label);
        label.mLabel.mUserBits = static_cast<std::uint32_t>(random.Next());
        const BinaryTimecodeWordResult word = PackTimeWord(label.mLabel, format, TimeWordPackingForFormat(format));
        ASSERT_TRUE(word);
        bytes = WithTelevisionHeader(std::move(bytes), word.mWord, label.mLabel.mUserBits, fps);
        ASSERT_FALSE(bytes.empty()) << made[i] << ": FFmpeg's DPX header is not the one this test extends";
        paths.push_back(mDirectory + "/" + std::to_string(i) + ".dpx");
        std::ofstream(paths.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        userBits.push_back(label.mLabel.mUserBits);
    }
    const MediaInfoFiles info = RunMediaInfo(mDirectory, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const FileTimecodeResult r = ReadFileTimecode(paths[i].c_str());
        ASSERT_TRUE(r) << Message(r);
        EXPECT_EQ(r.mContainer, FileContainer::kDpx);
        ASSERT_EQ(r.mCount, 1);
        const FileTimecode& tc = r.mTimecodes[0];
        EXPECT_EQ(tc.mSource, FileTimecodeSource::kTelevisionHeader);
        EXPECT_EQ(tc.mFormat.mName, format.mName);
        EXPECT_EQ(tc.mFrame, starts[i]);
        EXPECT_EQ(tc.mUserBits, userBits[i]);
        EXPECT_EQ(TimecodeText(tc), FirstFrameTimecode(Probe(paths[i], true)));
        const std::vector<MediaInfoTrack> images = Tracks(info.at(paths[i]), 'I');
        ASSERT_EQ(images.size(), 1u);
        const double framesPerSecond =
            static_cast<double>(kTicksPerSecond) / static_cast<double>(tc.mFormat.mTicksPerFrame);
        EXPECT_NEAR(Decimal(images[0]["FrameRate"]).value_or(0), framesPerSecond, 0.0005);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DpxPeerTest, testing::ValuesIn(kRates),
                         [](const testing::TestParamInfo<RateCase>& inInfo) { return inInfo.param.mTestName; });

// ---------------------------------------------------------------------------------------
// Broadcast WAV and RF64
// ---------------------------------------------------------------------------------------

// FFmpeg's bext chunk: its time reference as ffprobe gives it (the file's tag, with the
// description and originator) and MediaInfo (the sound's delay, in milliseconds), the sample
// rate and the length in samples of both; the label, in the caller's format, of the frame
// the reference falls in.
TEST_F(PeerFiles, BroadcastWaveBesideFFprobeAndMediaInfo) {
    struct Case {
        std::uint32_t mSampleRate;
        const char* mCodec;
        int mChannels;
        bool mRf64;
        std::uint64_t mReference;  // 0: drawn at random below two days
    };
    const Case cases[] = {
        {48000, "pcm_s24le", 2, false, 0},
        {48000, "pcm_s16le", 1, true, 0},
        {48000, "pcm_s24le", 1, false, 48000ull * 3600},   // on a frame's start
        {48000, "pcm_s16le", 2, false, (1ull << 32) + 7},  // the reference's high word
        {44100, "pcm_s16le", 2, false, 0},
        {44100, "pcm_s24le", 1, true, 44100ull * 86399 + 44099},  // the day's last sample
        {96000, "pcm_s24le", 2, false, 0},
        {96000, "pcm_f32le", 1, true, 0},
        {32000, "pcm_s16le", 1, false, 1},
        {192000, "pcm_s32le", 1, false, 0},
    };
    Random random{0xB0E47};
    std::vector<std::string> arguments = FFmpegSound();
    std::vector<std::string> paths;
    std::vector<std::uint64_t> references;
    for (const Case& c : cases) {
        const std::uint64_t reference =
            c.mReference != 0 ? c.mReference : static_cast<std::uint64_t>(random.Below(c.mSampleRate * 2 * 86400ll));
        references.push_back(reference);
        paths.push_back(mDirectory + "/" + std::to_string(paths.size()) + ".wav");
        const std::string tag = std::to_string(paths.size());
        arguments.insert(arguments.end(), {"-map", "0:a", "-t", "0.05", "-ar", std::to_string(c.mSampleRate), "-ac",
                                           std::to_string(c.mChannels), "-c:a", c.mCodec, "-write_bext", "1",
                                           "-metadata", "time_reference=" + std::to_string(reference), "-metadata",
                                           "description=Take " + tag, "-metadata", "originator=Recorder " + tag});
        if (c.mRf64) arguments.insert(arguments.end(), {"-rf64", "always"});
        arguments.push_back(paths.back());
    }
    ASSERT_NO_FATAL_FAILURE(RunFFmpeg(arguments));
    const MediaInfoFiles info = RunMediaInfo(mDirectory, paths);
    const TimecodeFormat& dropFrame = *FindTimecodeFormat(std::string_view("29.97df"));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(paths[i]);
        FileTimecodeOptions options;
        if (i % 2 == 1) options.mFormat = &dropFrame;  // else 25 fps
        const FileTimecodeResult r = ReadFileTimecode(paths[i].c_str(), options);
        ASSERT_TRUE(r) << Message(r);
        EXPECT_EQ(r.mContainer, c.mRf64 ? FileContainer::kRf64 : FileContainer::kBwf);
        ASSERT_EQ(r.mCount, 1);
        const FileTimecode& tc = r.mTimecodes[0];
        EXPECT_EQ(tc.mSource, FileTimecodeSource::kTimeReference);
        ASSERT_TRUE(tc.mTimeReference);
        const FileTimeReference& reference = *tc.mTimeReference;
        EXPECT_EQ(reference.mSamples, references[i]);
        EXPECT_EQ(reference.mSampleRate, c.mSampleRate);

        const ProbeFields probe = Probe(paths[i], false);
        EXPECT_EQ(std::to_string(reference.mSamples), Field(probe, "format.tags.time_reference"));
        EXPECT_EQ(tc.mName.View(), Field(probe, "format.tags.comment"));
        EXPECT_EQ(reference.mOriginator.View(), Field(probe, "format.tags.encoded_by"));
        const std::string stream = StreamWith(probe, "codec_type", "audio");
        EXPECT_EQ(std::to_string(reference.mSampleRate), Field(probe, stream + "sample_rate"));
        EXPECT_EQ(reference.mDurationSamples, Integer(Field(probe, stream + "duration_ts")));

        const std::vector<MediaInfoTrack>& tracks = info.at(paths[i]);
        const std::vector<MediaInfoTrack> general = Tracks(tracks, 'G');
        const std::vector<MediaInfoTrack> audio = Tracks(tracks, 'A');
        ASSERT_EQ(general.size(), 1u);
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(general[0]["Format_Profile"], c.mRf64 ? "RF64" : "");
        EXPECT_EQ(tc.mName.View(), general[0]["Description"]);
        EXPECT_EQ(std::to_string(reference.mSampleRate), audio[0]["SamplingRate"]);
        EXPECT_EQ(reference.mDurationSamples, Integer(audio[0]["SamplingCount"]));
        EXPECT_EQ(audio[0]["Delay_Source"], "Container (bext)");
        const std::optional<double> delay = Decimal(audio[0]["Delay"]);
        ASSERT_TRUE(delay);
        EXPECT_NEAR(*delay / 1000 * c.mSampleRate, static_cast<double>(reference.mSamples), 0.001);
        const double seconds = static_cast<double>(tc.mTime.GetTicks()) / static_cast<double>(kTicksPerSecond);
        EXPECT_NEAR(*delay / 1000, seconds, 1e-6);

        // The frame the reference falls in: samples x frames a second / samples a second, floored.
        const TimecodeFormat& labels =
            options.mFormat != nullptr ? *options.mFormat : *FindTimecodeFormat(std::string_view("25"));
        EXPECT_EQ(tc.mFormat.mName, labels.mName);
        const std::optional<std::int64_t> ticks =
            Product(static_cast<std::int64_t>(reference.mSamples), kTicksPerSecond / c.mSampleRate);
        ASSERT_TRUE(ticks && kTicksPerSecond % c.mSampleRate == 0);
        EXPECT_EQ(tc.mFrame, *ticks / labels.mTicksPerFrame);
        EXPECT_EQ(reference.mOnFrameBoundary, *ticks % labels.mTicksPerFrame == 0);
    }
}

}  // namespace
}  // namespace vemtari::media
