// Media files' start timecode: reading it from a 1-hour movie whose movie box is at its
// end (after 20 GB of media, a sparse file), and from a 1-hour Broadcast WAV (a GB of
// 24-bit stereo at 48 kHz), by path: open, reads, close. Target: at most 50 us a file on
// a warm cache. The files are written once into a temporary directory and removed at exit;
// before the benchmarks are registered each must read its timecode.
#include "Bench.h"

#include <vemtari/media/FileTimecode.h>

#include "../tests/media/MediaFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vemtari::bench {
namespace {

// The temporary directory and its files, removed when the program ends.
struct TempFiles {
    std::string mDir;
    std::vector<std::string> mFiles;
    ~TempFiles() {
        for (const std::string& file : mFiles) std::remove(file.c_str());
        if (!mDir.empty()) rmdir(mDir.c_str());
    }
};

TempFiles& Files() {
    static TempFiles files;
    return files;
}

// Writes a large file's pieces at their offsets and sets its size: the rest is a hole.
bool WriteLargeFile(const std::string& inPath, const filetest::LargeFile& inFile) {
    const int descriptor = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    Files().mFiles.push_back(inPath);
    bool ok = ::ftruncate(descriptor, static_cast<off_t>(inFile.mSize)) == 0;
    for (const auto& [offset, bytes] : inFile.mPieces) {
        ok = ok && ::pwrite(descriptor, bytes.mData.data(), bytes.size(), static_cast<off_t>(offset)) ==
                       static_cast<ssize_t>(bytes.size());
    }
    return ::close(descriptor) == 0 && ok;
}

void Register(const char* inWork, const char* inName, const std::string& inPath, std::int64_t inExpectedFrame) {
    const media::FileTimecodeResult check = media::ReadFileTimecode(inPath.c_str());
    if (!check || check.mCount != 1 || check.mTimecodes[0].mFrame != inExpectedFrame) {
        char text[media::kFileTimecodeMessageCapacity];
        FailRun(std::string("the bench file ") + inName + " does not read its timecode: " +
                std::string(text, media::WriteFileTimecodeMessage(check, text, sizeof text)));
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
    const std::string mov = Files().mDir + "/hour.mov";
    if (!WriteLargeFile(mov, filetest::MakeLargeMovie(movie, std::uint64_t{20} << 30))) {
        FailRun("the bench movie could not be written");
        return;
    }
    filetest::Wave wave;
    const std::string wav = Files().mDir + "/hour.wav";
    if (!WriteLargeFile(wav, filetest::MakeLargeWave(wave, std::uint64_t{6} * 48000 * 3600))) {
        FailRun("the bench WAV could not be written");
        return;
    }
    Register("start timecode, 1 h MOV, moov last", "Mov", mov, 90000);
    Register("start timecode, 1 h Broadcast WAV", "Wav", wav, 90000);
}

}  // namespace vemtari::bench
