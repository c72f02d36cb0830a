// Helpers of the file timecode tests: the files of MediaFileWriter.h read through sources
// that hold the bytes in an allocation of their exact size (so that AddressSanitizer sees
// any read past them) or stand for a large file without holding it.
#pragma once

#include <vemtari/media/FileTimecode.h>

#include "MediaFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace filetest {

using namespace vemtari;
using namespace vemtari::media;

inline const TimecodeFormat& Format(const char* inName) {
    const TimecodeFormat* format = FindTimecodeFormat(std::string_view(inName));
    EXPECT_NE(format, nullptr) << inName;
    return *format;
}

// ---------------------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------------------

// The bytes in an allocation of their exact size.
class ExactSource {
public:
    explicit ExactSource(const Bytes& inBytes, std::size_t inSize = SIZE_MAX)
        : mSize(std::min(inSize, inBytes.size())), mData(new std::uint8_t[mSize == 0 ? 1 : mSize]) {
        if (mSize != 0) std::memcpy(mData.get(), inBytes.mData.data(), mSize);
    }
    MemorySource Source() const { return MemorySource(mSize == 0 ? nullptr : mData.get(), mSize); }

private:
    std::size_t mSize;
    std::unique_ptr<std::uint8_t[]> mData;
};

inline FileTimecodeResult Read(const Bytes& inBytes, std::size_t inSize = SIZE_MAX,
                               const FileTimecodeOptions& inOptions = {}) {
    ExactSource exact(inBytes, inSize);
    MemorySource source = exact.Source();
    return ReadFileTimecode(source, inOptions);
}

// A large file of zeros but for the bytes placed in it, that counts what is read from it.
class SparseSource final : public ByteSource {
public:
    explicit SparseSource(std::uint64_t inSize) : mSize(inSize) {}
    explicit SparseSource(const LargeFile& inFile) : mSize(inFile.mSize) {
        for (const auto& [offset, bytes] : inFile.mPieces) Place(offset, bytes);
    }
    void Place(std::uint64_t inOffset, const Bytes& inBytes) { mPieces.push_back({inOffset, inBytes}); }
    std::uint64_t Size() const noexcept override { return mSize; }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        ++mReads;
        if (inOffset >= mSize) return {};
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize, mSize - inOffset));
        auto* out = static_cast<std::uint8_t*>(outBuffer);
        std::memset(out, 0, n);
        for (const Piece& piece : mPieces) {
            const std::uint64_t begin = std::max(inOffset, piece.mOffset);
            const std::uint64_t end = std::min(inOffset + n, piece.mOffset + piece.mBytes.size());
            if (begin < end) {
                std::memcpy(out + (begin - inOffset), piece.mBytes.mData.data() + (begin - piece.mOffset), end - begin);
            }
        }
        mBytesRead += n;
        return ByteSourceRead{n, 0};
    }
    std::uint64_t mReads = 0, mBytesRead = 0;

private:
    struct Piece {
        std::uint64_t mOffset;
        Bytes mBytes;
    };
    std::uint64_t mSize;
    std::vector<Piece> mPieces;
};

// A refusal as its message, for failure output.
inline std::string Message(const FileTimecodeResult& inResult) {
    char text[kFileTimecodeMessageCapacity];
    return std::string(text, WriteFileTimecodeMessage(inResult, text, sizeof text));
}

}  // namespace filetest
