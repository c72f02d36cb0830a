// Media files' start timecode.
//
// One large file at a time, by path (open, reads, close), at most 50 us a file on a warm
// cache: a 1-hour movie whose movie box is at its end (after 20 GB of media, a sparse
// file), a 1-hour Broadcast WAV (a GB of 24-bit stereo at 48 kHz), and a 1-hour MXF whose
// header partition was left open, its final metadata in the footer after 20 GB of essence
// (built from the header FFmpeg writes for a short file: its metadata given an hour's
// durations; left out without ffmpeg).
//
// Many small files: 1,000 of them (copies of a movie, an MP4, an MXF, MPEG-2 elementary
// and transport streams and a Broadcast WAV that FFmpeg writes, or of a movie and a WAV
// of the tests' writer without ffmpeg) read through the library, at most 50 us a file;
// and `vemtari probe` over the 1,000 paths (one process, the paths on its standard input)
// beside one ffprobe process a file (`ffprobe -v error -show_entries format_tags=timecode`,
// timed over 20 of the files and counted per file): the tool at least 20 times faster a
// file, in the best of the repetitions of each. Without ffprobe the tool is timed alone.
//
// The files are written once into a temporary directory and removed at exit; before the
// benchmarks are registered each must read its timecode.
#include "Bench.h"

#include <vemtari/media/FileTimecode.h>

#include "../tests/media/MediaFileWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemtari::bench {
namespace {

// The temporary directory and its files, removed when the program ends.
struct TempFiles {
    std::string mDir;
    std::vector<std::string> mFiles;
    std::vector<std::string> mDirs;  // inside mDir, removed before it
    ~TempFiles() {
        for (const std::string& file : mFiles) std::remove(file.c_str());
        for (const std::string& dir : mDirs) rmdir(dir.c_str());
        if (!mDir.empty()) rmdir(mDir.c_str());
    }
};

TempFiles& Files() {
    static TempFiles files;
    return files;
}

// The path of a file in the temporary directory, removed at exit.
std::string TempPath(const std::string& inName) {
    Files().mFiles.push_back(Files().mDir + "/" + inName);
    return Files().mFiles.back();
}

// Writes a large file's pieces at their offsets and sets its size: the rest is a hole.
bool WriteLargeFile(const std::string& inPath, const filetest::LargeFile& inFile) {
    const int descriptor = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    bool ok = ::ftruncate(descriptor, static_cast<off_t>(inFile.mSize)) == 0;
    for (const auto& [offset, bytes] : inFile.mPieces) {
        ok = ok && ::pwrite(descriptor, bytes.mData.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
    }
    return ::close(descriptor) == 0 && ok;
}

bool WriteFile(const std::string& inPath, const std::vector<std::uint8_t>& inBytes) {
    std::ofstream out(inPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
    return static_cast<bool>(out.flush());
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& inPath) {
    std::ifstream in(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Message(const media::FileTimecodeResult& inResult) {
    char text[media::kFileTimecodeMessageCapacity];
    return std::string(text, media::WriteFileTimecodeMessage(inResult, text, sizeof text));
}

// A program the build found, when it is still there.
[[maybe_unused]] const char* Program(const char* inPath) {
    if (inPath == nullptr || ::access(inPath, X_OK) != 0) return nullptr;
    return inPath;
}

const char* FFmpeg() {
#if defined(VEMTARI_BENCH_FFMPEG_PROGRAM)
    return Program(VEMTARI_BENCH_FFMPEG_PROGRAM);
#else
    return nullptr;
#endif
}

const char* FFprobe() {
#if defined(VEMTARI_BENCH_FFPROBE_PROGRAM)
    return Program(VEMTARI_BENCH_FFPROBE_PROGRAM);
#else
    return nullptr;
#endif
}

// One large file read by path, as many times as the benchmark runs.
void RegisterLargeFile(const char* inWork, const char* inName, const std::string& inPath, std::uint8_t inCount,
                       std::int64_t inExpectedFrame) {
    const media::FileTimecodeResult check = media::ReadFileTimecode(inPath.c_str());
    if (!check || check.mCount != inCount || check.mTimecodes[0].mFrame != inExpectedFrame) {
        FailRun(std::string("the bench file ") + inName + " does not read its timecode: " + Message(check));
        return;
    }
    Comparison comparison;
    comparison.work = inWork;
    comparison.vemtariBenchmark = std::string("FileTimecode/") + inName + "/vemtari";
    comparison.maxNanoseconds = 50000;
    benchmark::RegisterBenchmark(comparison.vemtariBenchmark.c_str(), [inPath](benchmark::State& ioState) {
        for (auto _ : ioState) {
            const media::FileTimecodeResult result = media::ReadFileTimecode(inPath.c_str());
            benchmark::DoNotOptimize(result.mTimecodes[0].mFrame);
        }
    });
    AddComparison(std::move(comparison));
}

// ---------------------------------------------------------------------------------------
// An hour of MXF
// ---------------------------------------------------------------------------------------

constexpr std::uint8_t kPartitionPrefix[13] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                               0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
constexpr std::uint8_t kHeaderPartition = 0x02, kBodyPartition = 0x03, kFooterPartition = 0x04, kPrimer = 0x05,
                       kRandomIndex = 0x11;
constexpr std::uint8_t kOpenIncomplete = 0x01, kClosedComplete = 0x04;
// A partition pack's fields, from the start of its value.
constexpr std::size_t kThisPartition = 8, kPreviousPartition = 16, kFooterOffset = 24, kHeaderByteCount = 32,
                      kIndexByteCount = 40, kIndexSid = 48, kBodySid = 60;
constexpr std::uint16_t kDurationTag = 0x0202;

std::uint64_t LoadBE(const std::uint8_t* inBytes, std::size_t inSize) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < inSize; ++i) value = (value << 8) | inBytes[i];
    return value;
}
void StoreBE(std::uint8_t* outBytes, std::uint64_t inValue, std::size_t inSize) {
    for (std::size_t i = 0; i < inSize; ++i) outBytes[i] = static_cast<std::uint8_t>(inValue >> (8 * (inSize - 1 - i)));
}

// A KLV of the file: its offset, the bytes of its key and length, the length of its value.
struct Klv {
    std::uint64_t mOffset = 0;
    std::uint64_t mHeader = 0;
    std::uint64_t mLength = 0;
    std::uint64_t End() const { return mOffset + mHeader + mLength; }
};

// The KLV at inOffset into outKlv; false when none fits in the file there.
bool KlvAt(const std::vector<std::uint8_t>& inFile, std::uint64_t inOffset, Klv& outKlv) {
    if (inOffset + 17 > inFile.size()) return false;
    const std::uint8_t first = inFile[inOffset + 16];
    outKlv = Klv{inOffset, 17, first};
    if (first & 0x80) {
        const std::size_t bytes = first & 0x7F;
        if (bytes == 0 || bytes > 8 || inOffset + 17 + bytes > inFile.size()) return false;
        outKlv.mHeader = 17 + bytes;
        outKlv.mLength = LoadBE(&inFile[inOffset + 17], bytes);
    }
    return outKlv.mLength <= inFile.size() && outKlv.End() <= inFile.size();
}

// The partition kind of a KLV (kHeaderPartition, kPrimer, ...), 0 for any other.
std::uint8_t PartitionKind(const std::vector<std::uint8_t>& inFile, const Klv& inKlv) {
    return std::memcmp(&inFile[inKlv.mOffset], kPartitionPrefix, sizeof kPartitionPrefix) == 0
               ? inFile[inKlv.mOffset + 13]
               : 0;
}

// Sets every Duration property of the local sets in the metadata to inFrames.
void SetDurations(std::vector<std::uint8_t>& ioMetadata, std::uint64_t inFrames) {
    Klv klv;
    for (std::uint64_t at = 0; KlvAt(ioMetadata, at, klv); at = klv.End()) {
        if (ioMetadata[at + 4] != 0x02 || ioMetadata[at + 5] != 0x53) continue;  // not a local set of 2-byte tags
        for (std::uint64_t item = at + klv.mHeader; item + 4 <= klv.End();) {
            const std::uint64_t tag = LoadBE(&ioMetadata[item], 2);
            const std::uint64_t size = LoadBE(&ioMetadata[item + 2], 2);
            if (item + 4 + size > klv.End()) break;
            if (tag == kDurationTag && size == 8) StoreBE(&ioMetadata[item + 4], inFrames, 8);
            item += 4 + size;
        }
    }
}

// FFmpeg's short OP1a file made an hour long: its header partition left open, its body
// (the short file's essence) followed by inEssenceBytes of essence (a hole), then a footer
// closed and complete holding the header metadata with an hour's durations, and a random
// index pack. Nothing when the short file is not laid out as FFmpeg lays it out (a header
// partition that counts its metadata from the primer, a footer after the essence).
std::optional<filetest::LargeFile> HourOfMxf(const std::vector<std::uint8_t>& inShort, std::uint64_t inEssenceBytes,
                                             std::uint64_t inFrames) {
    Klv header;
    if (!KlvAt(inShort, 0, header) || PartitionKind(inShort, header) != kHeaderPartition || header.mLength < 88)
        return std::nullopt;
    const std::uint8_t* pack = &inShort[header.mHeader];
    const std::uint64_t headerBytes = LoadBE(pack + kHeaderByteCount, 8);
    const std::uint64_t footer = LoadBE(pack + kFooterOffset, 8);
    Klv primer;
    bool found = KlvAt(inShort, header.End(), primer);
    while (found && PartitionKind(inShort, primer) != kPrimer) found = KlvAt(inShort, primer.End(), primer);  // fill
    if (!found || primer.mOffset + headerBytes > footer || footer >= inShort.size()) return std::nullopt;
    std::vector<std::uint8_t> metadata(inShort.begin() + static_cast<std::ptrdiff_t>(primer.mOffset),
                                       inShort.begin() + static_cast<std::ptrdiff_t>(primer.mOffset + headerBytes));
    SetDurations(metadata, inFrames);

    // The header, its metadata and the body, their footer offsets moved; the partitions'
    // offsets for the random index pack.
    const std::uint64_t newFooter = footer + inEssenceBytes;
    filetest::Bytes head;
    head.mData.assign(inShort.begin(), inShort.begin() + static_cast<std::ptrdiff_t>(footer));
    head.mData[13 + 1] = kOpenIncomplete;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> partitions = {{0, 0}};
    std::uint64_t lastPartition = 0;
    Klv klv;
    for (std::uint64_t at = 0; KlvAt(head.mData, at, klv); at = klv.End()) {
        const std::uint8_t kind = PartitionKind(head.mData, klv);
        if (kind != kHeaderPartition && kind != kBodyPartition) continue;
        StoreBE(&head.mData[at + klv.mHeader + kFooterOffset], newFooter, 8);
        if (kind == kBodyPartition) {
            partitions.emplace_back(static_cast<std::uint32_t>(LoadBE(&head.mData[at + klv.mHeader + kBodySid], 4)),
                                    at);
        }
        lastPartition = at;
    }

    // The footer: FFmpeg's partition pack closed and complete, holding the metadata.
    Klv shortFooter;
    if (!KlvAt(inShort, footer, shortFooter) || PartitionKind(inShort, shortFooter) != kFooterPartition ||
        shortFooter.mLength < 88)
        return std::nullopt;
    filetest::Bytes tail;
    tail.mData.assign(inShort.begin() + static_cast<std::ptrdiff_t>(footer),
                      inShort.begin() + static_cast<std::ptrdiff_t>(shortFooter.End()));
    tail.mData[13 + 1] = kClosedComplete;
    std::uint8_t* footerPack = &tail.mData[shortFooter.mHeader];
    StoreBE(footerPack + kThisPartition, newFooter, 8);
    StoreBE(footerPack + kPreviousPartition, lastPartition, 8);
    StoreBE(footerPack + kFooterOffset, newFooter, 8);
    StoreBE(footerPack + kHeaderByteCount, metadata.size(), 8);
    StoreBE(footerPack + kIndexByteCount, 0, 8);
    StoreBE(footerPack + kIndexSid, 0, 4);
    tail.Put(metadata.data(), metadata.size());
    partitions.emplace_back(0, newFooter);
    filetest::Bytes rip;
    rip.Put(kPartitionPrefix, sizeof kPartitionPrefix).U8(kRandomIndex).U8(0x01).U8(0x00);
    const std::uint64_t ripValue = partitions.size() * 12 + 4;
    rip.U8(0x83).BE(ripValue, 3);
    for (const auto& [sid, offset] : partitions) rip.U32BE(sid).U64BE(offset);
    rip.U32BE(rip.size() + 4);
    tail.Append(rip);

    filetest::LargeFile file;
    file.mSize = newFooter + tail.size();
    file.mPieces = {{0, head}, {newFooter, tail}};
    return file;
}

void RegisterMxf(const char* inFFmpeg) {
    const std::string small = TempPath("short.mxf");
    const bool made = RunProgram({inFFmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=64x64:rate=25", "-frames:v", "2", "-c:v", "mpeg2video", "-timecode",
                                  "01:00:00:00", "-metadata", "material_package_name=A001C003", small},
                                 "/dev/null", "/dev/null");
    const std::optional<filetest::LargeFile> hour =
        made ? HourOfMxf(ReadWholeFile(small), std::uint64_t{20} << 30, 25 * 3600) : std::nullopt;
    const std::string path = TempPath("hour.mxf");
    if (!hour || !WriteLargeFile(path, *hour)) {
        FailRun("the bench MXF could not be written from FFmpeg's");
        return;
    }
    const media::FileTimecodeResult check = media::ReadFileTimecode(path.c_str());
    if (!check || check.mCount != 2 || check.mTimecodes[0].mDurationFrames != 25 * 3600) {
        FailRun("the bench MXF does not read its hour: " + Message(check));
        return;
    }
    RegisterLargeFile("start timecode, 1 h MXF, footer", "Mxf", path, 2, 90000);
}

// ---------------------------------------------------------------------------------------
// A thousand small files
// ---------------------------------------------------------------------------------------

constexpr std::size_t kProbeFiles = 1000;
constexpr std::size_t kFFprobeRuns = 20;
constexpr std::size_t kFFprobeStride = 49;  // between the files ffprobe reads: every kind comes in turn
constexpr int kProbeRepetitions = 5;
constexpr double kProbeTargetRatio = 20.0;

// The small files of each kind: FFmpeg's, or the tests' writer's without ffmpeg.
std::vector<std::string> SmallFiles(const char* inFFmpeg) {
    std::vector<std::string> kinds;
    if (inFFmpeg != nullptr) {
        const std::vector<std::string> pictures = {".mov", ".mp4", ".mxf", ".m2v", ".ts"};
        std::vector<std::string> arguments = {inFFmpeg, "-nostdin", "-v",
                                              "error",  "-y",       "-f",
                                              "lavfi",  "-i",       "testsrc=size=64x64:rate=30000/1001"};
        for (const std::string& extension : pictures) {
            kinds.push_back(TempPath("kind" + extension));
            arguments.insert(arguments.end(), {"-frames:v", "2", "-c:v", "mpeg2video", "-timecode", "01:02:03;04"});
            if (extension == ".m2v") arguments.insert(arguments.end(), {"-f", "mpeg2video"});
            arguments.push_back(kinds.back());
        }
        kinds.push_back(TempPath("kind.wav"));
        const bool made = RunProgram(arguments, "/dev/null", "/dev/null") &&
                          RunProgram({inFFmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "sine=sample_rate=48000", "-t", "0.1", "-c:a", "pcm_s24le", "-write_bext", "1",
                                      "-metadata", "time_reference=178725600", kinds.back()},
                                     "/dev/null", "/dev/null");
        if (!made) return {};
    } else {
        kinds.push_back(TempPath("kind.mov"));
        kinds.push_back(TempPath("kind.wav"));
        filetest::Movie movie;
        movie.mVideoSamples = 50;
        if (!WriteFile(kinds[0], filetest::MakeMovie(movie).mData) ||
            !WriteFile(kinds[1], filetest::MakeWave(filetest::Wave{}).mData))
            return {};
    }
    for (const std::string& kind : kinds) {
        const media::FileTimecodeResult check = media::ReadFileTimecode(kind.c_str());
        if (!check || !check.HasTimecode()) {
            FailRun("the bench file " + kind + " does not read its timecode: " + Message(check));
            return {};
        }
    }
    return kinds;
}

// kProbeFiles copies of the kinds, in turn, in their own directory; the list of their
// paths, one a line, in inList.
std::vector<std::string> ProbeFiles(const std::vector<std::string>& inKinds, const std::string& inList) {
    const std::string dir = Files().mDir + "/probe";
    if (::mkdir(dir.c_str(), 0700) != 0) return {};
    Files().mDirs.push_back(dir);
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const std::string& kind : inKinds) bytes.push_back(ReadWholeFile(kind));
    std::vector<std::string> paths;
    std::string list;
    for (std::size_t i = 0; i < kProbeFiles; ++i) {
        const std::size_t kind = i % inKinds.size();
        char name[32];
        std::snprintf(name, sizeof name, "/%04zu", i);
        paths.push_back(dir + name + inKinds[kind].substr(inKinds[kind].rfind('.')));
        Files().mFiles.push_back(paths.back());
        if (!WriteFile(paths.back(), bytes[kind])) return {};
        list += paths.back() + "\n";
    }
    if (!WriteFile(inList, std::vector<std::uint8_t>(list.begin(), list.end()))) return {};
    return paths;
}

double Seconds(std::chrono::steady_clock::time_point inStart) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

#if defined(VEMTARI_CLI_PATH)
// `vemtari probe` over the list, beside ffprobe over kFFprobeRuns of the files: the time
// reported is the tool's per file; the ratio is checked after the last repetition.
void RegisterProbeTool(const std::vector<std::string>& inPaths, const std::string& inList, const char* inFFprobe) {
    const std::string rows = TempPath("probe-rows.csv");
    if (!RunProgram({VEMTARI_CLI_PATH, "probe", "--csv"}, inList, rows)) {
        FailRun("vemtari probe failed over the bench files");
        return;
    }
    const std::vector<std::uint8_t> csv = ReadWholeFile(rows);
    if (static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) < kProbeFiles + 1) {
        FailRun("vemtari probe wrote fewer rows than the bench files");
        return;
    }
    struct Best {
        double mTool = 0.0;     // seconds a file
        double mFFprobe = 0.0;  // seconds a file
        int mRuns = 0;
    };
    auto best = std::make_shared<Best>();
    const std::string ffprobe = inFFprobe != nullptr ? inFFprobe : "";
    benchmark::RegisterBenchmark(
        "tool_probe_1000_files",
        [inPaths, inList, ffprobe, best](benchmark::State& ioState) {
            for (auto _ : ioState) {
                const auto start = std::chrono::steady_clock::now();
                if (!RunProgram({VEMTARI_CLI_PATH, "probe"}, inList, "/dev/null")) {
                    ioState.SkipWithError("vemtari probe failed");
                    FailRun("vemtari probe failed over the bench files");
                    return;
                }
                const double tool = Seconds(start) / static_cast<double>(kProbeFiles);
                ioState.SetIterationTime(tool);
                best->mTool = best->mRuns == 0 ? tool : std::min(best->mTool, tool);
                if (!ffprobe.empty()) {
                    const auto probeStart = std::chrono::steady_clock::now();
                    for (std::size_t i = 0; i < kFFprobeRuns; ++i) {
                        const std::string& path = inPaths[i * kFFprobeStride % inPaths.size()];
                        if (!RunProgram({ffprobe, "-v", "error", "-show_entries", "format_tags=timecode", path},
                                        "/dev/null", "/dev/null")) {
                            ioState.SkipWithError("ffprobe failed");
                            FailRun("ffprobe failed on " + path);
                            return;
                        }
                    }
                    const double perFile = Seconds(probeStart) / static_cast<double>(kFFprobeRuns);
                    best->mFFprobe = best->mRuns == 0 ? perFile : std::min(best->mFFprobe, perFile);
                    ioState.counters["ffprobe_us_per_file"] = perFile * 1e6;
                }
                ioState.counters["tool_us_per_file"] = tool * 1e6;
            }
            if (++best->mRuns != kProbeRepetitions) return;
            if (ffprobe.empty()) {
                std::printf("vemtari probe over %zu files: %.1f us a file (ffprobe not found: no ratio)\n", kProbeFiles,
                            best->mTool * 1e6);
                return;
            }
            const double ratio = best->mFFprobe / best->mTool;
            std::printf("vemtari probe over %zu files: %.1f us a file; ffprobe: %.1f us a file; %.0fx (target %.0fx)\n",
                        kProbeFiles, best->mTool * 1e6, best->mFFprobe * 1e6, ratio, kProbeTargetRatio);
            if (!(ratio >= kProbeTargetRatio))
                FailRun("vemtari probe is only " + std::to_string(ratio) + " times faster a file than ffprobe");
        })
        ->Iterations(1)
        ->Repetitions(kProbeRepetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}
#endif

void RegisterSmallFiles(const char* inFFmpeg, [[maybe_unused]] const char* inFFprobe) {
    const std::vector<std::string> kinds = SmallFiles(inFFmpeg);
    if (kinds.empty()) {
        FailRun("the bench's small files could not be written");
        return;
    }
    const std::string list = TempPath("probe-paths.txt");
    const std::vector<std::string> paths = ProbeFiles(kinds, list);
    if (paths.empty()) {
        FailRun("the bench's 1,000 files could not be written");
        return;
    }
    Comparison comparison;
    comparison.work = "start timecode, 1000 small files";
    comparison.vemtariBenchmark = "FileTimecode/SmallFiles/vemtari";
    comparison.maxNanoseconds = 50000;
    comparison.itemsPerCall = static_cast<double>(kProbeFiles);
    benchmark::RegisterBenchmark(comparison.vemtariBenchmark.c_str(), [paths](benchmark::State& ioState) {
        for (auto _ : ioState) {
            for (const std::string& path : paths) {
                const media::FileTimecodeResult result = media::ReadFileTimecode(path.c_str());
                benchmark::DoNotOptimize(result.mTimecodes[0].mFrame);
            }
        }
    });
    AddComparison(std::move(comparison));
#if defined(VEMTARI_CLI_PATH)
    RegisterProbeTool(paths, list, inFFprobe);
#endif
}

}  // namespace

void RegisterFileTimecodeBenchmarks() {
    char pattern[] = "/tmp/vemtari-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        FailRun("no temporary directory for the file timecode benchmarks");
        return;
    }
    Files().mDir = pattern;

    // An hour at 25 fps: a video track of 90000 samples (its sizes, 360 KB, are skipped),
    // then the timecode track, its counter in the middle of the media.
    filetest::Movie movie;
    movie.mVideoSamples = 25 * 3600;
    movie.mTracks[0].mCounters = {90000};
    movie.mTracks[0].mName = "A001";
    const std::string mov = TempPath("hour.mov");
    if (!WriteLargeFile(mov, filetest::MakeLargeMovie(movie, std::uint64_t{20} << 30))) {
        FailRun("the bench movie could not be written");
        return;
    }
    filetest::Wave wave;
    const std::string wav = TempPath("hour.wav");
    if (!WriteLargeFile(wav, filetest::MakeLargeWave(wave, std::uint64_t{6} * 48000 * 3600))) {
        FailRun("the bench WAV could not be written");
        return;
    }
    RegisterLargeFile("start timecode, 1 h MOV, moov last", "Mov", mov, 1, 90000);
    RegisterLargeFile("start timecode, 1 h Broadcast WAV", "Wav", wav, 1, 90000);
    const char* ffmpeg = FFmpeg();
    if (ffmpeg != nullptr) {
        RegisterMxf(ffmpeg);
    } else {
        std::printf("ffmpeg not found: no MXF file timecode benchmark\n");
    }
    RegisterSmallFiles(ffmpeg, FFprobe());
}

}  // namespace vemtari::bench
