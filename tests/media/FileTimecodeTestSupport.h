// Helpers of the file timecode tests: formats by name; the files of MediaFileWriter.h and
// others read through sources that hold the bytes in an allocation of their exact size (so
// that AddressSanitizer sees any read past them), stand for a large file without holding
// it, or fail at an offset; the checks of one timecode's start; a small deterministic
// generator of frames and user bits; and a runner of the programs the tests compare with.
#pragma once

#include <vemtari/media/FileTimecode.h>

#include "MediaFileWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace filetest {

using namespace vemtari;
using namespace vemtari::media;

// The format of that name; a failure and the "25" row for a name of none.
inline const TimecodeFormat& Format(std::string_view inName) {
    const TimecodeFormat* format = FindTimecodeFormat(inName);
    EXPECT_NE(format, nullptr) << inName;
    return format != nullptr ? *format : *FindTimecodeFormat(std::string_view("25"));
}

// ---------------------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------------------

// The bytes (the first inSize of them) in an allocation of their exact size, read
// through MemorySource, counting the reads and how far they reach.
class ExactSource final : public ByteSource {
public:
    ExactSource(const std::uint8_t* inData, std::size_t inSize)
        : mSize(inSize), mData(new std::uint8_t[mSize == 0 ? 1 : mSize]) {
        if (mSize != 0) std::memcpy(mData.get(), inData, mSize);
    }
    explicit ExactSource(const std::vector<std::uint8_t>& inBytes, std::size_t inSize = SIZE_MAX)
        : ExactSource(inBytes.data(), std::min(inSize, inBytes.size())) {}
    explicit ExactSource(const Bytes& inBytes, std::size_t inSize = SIZE_MAX) : ExactSource(inBytes.mData, inSize) {}
    // The bytes as a MemorySource, which counts nothing.
    MemorySource Source() const { return MemorySource(mSize == 0 ? nullptr : mData.get(), mSize); }
    std::uint64_t Size() const noexcept override { return mSize; }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        ++mReads;
        if (inOffset < mSize)
            mEnd = std::max<std::uint64_t>(mEnd, inOffset + std::min<std::uint64_t>(inSize, mSize - inOffset));
        return Source().Read(inOffset, outBuffer, inSize);
    }
    std::uint32_t Reads() const { return mReads; }
    std::uint64_t End() const { return mEnd; }  // the end of the furthest byte read

private:
    std::size_t mSize;
    std::unique_ptr<std::uint8_t[]> mData;
    std::uint32_t mReads = 0;
    std::uint64_t mEnd = 0;
};

inline FileTimecodeResult Read(const Bytes& inBytes, std::size_t inSize = SIZE_MAX,
                               const FileTimecodeOptions& inOptions = {}) {
    ExactSource exact(inBytes, inSize);
    MemorySource source = exact.Source();
    return ReadFileTimecode(source, inOptions);
}

// A large file of zeros (or of inPattern repeated from offset 0) but for the bytes placed
// in it, that counts what is read from it.
class SparseSource final : public ByteSource {
public:
    explicit SparseSource(std::uint64_t inSize, std::vector<std::uint8_t> inPattern = {})
        : mSize(inSize), mPattern(std::move(inPattern)) {}
    explicit SparseSource(const LargeFile& inFile) : mSize(inFile.mSize) {
        for (const auto& [offset, bytes] : inFile.mPieces) Place(offset, bytes);
    }
    void Place(std::uint64_t inOffset, const std::vector<std::uint8_t>& inBytes) {
        mPieces.push_back({inOffset, inBytes});
    }
    void Place(std::uint64_t inOffset, const Bytes& inBytes) { Place(inOffset, inBytes.mData); }
    std::uint64_t Size() const noexcept override { return mSize; }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        ++mReads;
        if (inOffset >= mSize) return {};
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize, mSize - inOffset));
        auto* out = static_cast<std::uint8_t*>(outBuffer);
        if (mPattern.empty()) {
            std::memset(out, 0, n);
        } else {
            for (std::size_t i = 0; i < n; ++i) out[i] = mPattern[(inOffset + i) % mPattern.size()];
        }
        for (const Piece& piece : mPieces) {
            const std::uint64_t begin = std::max(inOffset, piece.mOffset);
            const std::uint64_t end = std::min(inOffset + n, piece.mOffset + piece.mBytes.size());
            if (begin < end) {
                std::memcpy(out + (begin - inOffset), piece.mBytes.data() + (begin - piece.mOffset), end - begin);
            }
        }
        mBytesRead += n;
        return ByteSourceRead{n, 0};
    }
    std::uint64_t mReads = 0, mBytesRead = 0;

private:
    struct Piece {
        std::uint64_t mOffset;
        std::vector<std::uint8_t> mBytes;
    };
    std::uint64_t mSize;
    std::vector<std::uint8_t> mPattern;
    std::vector<Piece> mPieces;
};

// A source whose reads of any byte at or past inFailAt fail with EIO.
class FailingSource final : public ByteSource {
public:
    FailingSource(const std::vector<std::uint8_t>& inBytes, std::uint64_t inFailAt)
        : mBytes(inBytes), mFailAt(inFailAt) {}
    FailingSource(const Bytes& inBytes, std::uint64_t inFailAt) : FailingSource(inBytes.mData, inFailAt) {}
    std::uint64_t Size() const noexcept override { return mBytes.size(); }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        if (inOffset + inSize > mFailAt) return ByteSourceRead{0, EIO};
        MemorySource source(mBytes.data(), mBytes.size());
        return source.Read(inOffset, outBuffer, inSize);
    }

private:
    std::vector<std::uint8_t> mBytes;
    std::uint64_t mFailAt;
};

inline FileTimecodeResult ReadAs(FileContainer inContainer, const std::vector<std::uint8_t>& inBytes,
                                 const FileTimecodeOptions& inOptions = {}) {
    ExactSource source(inBytes);
    return ReadFileTimecodeAs(source, inContainer, inOptions);
}

// A refusal as its message, for failure output.
inline std::string Message(const FileTimecodeResult& inResult) {
    char text[kFileTimecodeMessageCapacity];
    return std::string(text, WriteFileTimecodeMessage(inResult, text, sizeof text));
}

// A refusal: its error, the offset and context of the fault, no timecodes.
inline void ExpectRefused(const FileTimecodeResult& inResult, FileTimecodeError inError, std::uint64_t inOffset,
                          std::string_view inContext) {
    EXPECT_EQ(inResult.mError, inError) << Message(inResult);
    EXPECT_EQ(inResult.mErrorOffset, inOffset) << Message(inResult);
    EXPECT_EQ(std::string_view(inResult.mErrorContext), inContext) << Message(inResult);
    EXPECT_EQ(inResult.mCount, 0);
}

// The start a timecode of frame inFrame in inFormat has: the format's rate, labels a
// second, drop-frame counting and days, the label of the frame and the time of its start.
inline void ExpectStart(const FileTimecode& inTimecode, const TimecodeFormat& inFormat, std::int64_t inFrame) {
    EXPECT_EQ(inTimecode.mFormat.mTicksPerFrame, inFormat.mTicksPerFrame);
    EXPECT_EQ(inTimecode.mFormat.mLabelsPerSecond, inFormat.mLabelsPerSecond);
    EXPECT_EQ(inTimecode.mFormat.mDroppedLabels, inFormat.mDroppedLabels);
    EXPECT_EQ(inTimecode.mFormat.mDays, TimecodeDays::kWrap);
    EXPECT_EQ(inTimecode.mFrame, inFrame);
    const TimecodeLabel label = FrameToTimecodeLabel(inFrame, inFormat);
    EXPECT_EQ(inTimecode.mLabel.mHours, label.mHours);
    EXPECT_EQ(inTimecode.mLabel.mMinutes, label.mMinutes);
    EXPECT_EQ(inTimecode.mLabel.mSeconds, label.mSeconds);
    EXPECT_EQ(inTimecode.mLabel.mFrames, label.mFrames);
    EXPECT_EQ(inTimecode.mTime, TickTime::TicksToTime(inFrame * inFormat.mTicksPerFrame));
}

// A linear congruential generator: the same frames and user bits on every run.
struct Generator {
    std::uint64_t mState;
    std::uint32_t Next() {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(mState >> 33);
    }
    std::int64_t Frame(const TimecodeFormat& inFormat) {
        return static_cast<std::int64_t>(Next()) % inFormat.LabelsPerDay();
    }
};

// A label as FFmpeg writes and reads it, and MediaInfo writes it: ':' between the fields,
// ';' before the frames of drop-frame timecode.
inline std::string FFmpegLabel(const TimecodeLabel& inLabel, bool inDropFrame) {
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02u:%02u%c%02llu", static_cast<unsigned long long>(inLabel.mHours),
                  inLabel.mMinutes, inLabel.mSeconds, inDropFrame ? ';' : ':',
                  static_cast<unsigned long long>(inLabel.mFrames));
    return text;
}

// ---------------------------------------------------------------------------------------
// Other programs
// ---------------------------------------------------------------------------------------

struct ProgramOutput {
    int mStatus = -1;  // the exit status; -1 when the program did not start or did not exit
    std::string mOut;
    std::string mError;
};

// The environment of the programs: ours, in the C locale (MediaInfo writes its decimals
// as the locale says).
inline std::vector<std::string> ProgramEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, 3) != "LC_" && text.substr(0, 5) != "LANG=" && text.substr(0, 9) != "LANGUAGE=")
            environment.emplace_back(text);
    }
    environment.emplace_back("LC_ALL=C");
    return environment;
}

// Runs a program (the first argument: a path, or a name looked for on the path) with no
// standard input, and keeps both of its outputs.
inline ProgramOutput RunProgram(const std::vector<std::string>& inArguments) {
    ProgramOutput output;
    if (inArguments.empty()) return output;
    std::vector<char*> argv;
    for (const std::string& argument : inArguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = ProgramEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    int error[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return output;
    if (::pipe2(error, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]);
        return output;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error[1], 2);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(error[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {error[0], POLLIN, 0}};
    std::string* texts[2] = {&output.mOut, &output.mError};
    int open = spawned == 0 ? 2 : 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(error[0]);
    if (spawned != 0) return output;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) output.mStatus = WEXITSTATUS(status);
    return output;
}

// Whether each program (a name on the path) runs: "-version" exits 0.
inline bool HavePrograms(std::initializer_list<const char*> inNames) {
    return std::all_of(inNames.begin(), inNames.end(), [](const char* inName) {
        return RunProgram({inName, "-version"}).mStatus == 0;
    });
}

}  // namespace filetest
