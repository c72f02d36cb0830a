// Helpers of the file timecode tests: a writer of bytes, boxes and chunks, movies and WAVE
// files built from a description of their timecode, and sources that hold the bytes in an
// allocation of their exact size (so that AddressSanitizer sees any read past them) or
// stand for a large file without holding it.
#pragma once

#include <vemtari/media/FileTimecode.h>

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
// Bytes
// ---------------------------------------------------------------------------------------

struct Bytes {
    std::vector<std::uint8_t> mData;

    std::size_t size() const { return mData.size(); }
    // Every write goes through here: out of line, so that gcc's bounds warnings do not
    // follow the vector's growth into each caller (where they see sizes that cannot be).
    [[gnu::noinline]] Bytes& Put(const void* inBytes, std::size_t inSize) {
        const std::size_t at = mData.size();
        mData.resize(at + inSize);
        if (inSize != 0) std::memcpy(mData.data() + at, inBytes, inSize);
        return *this;
    }
    Bytes& U8(std::uint64_t inValue) {
        const auto byte = static_cast<std::uint8_t>(inValue);
        return Put(&byte, 1);
    }
    Bytes& BE(std::uint64_t inValue, int inBytes) {
        for (int i = inBytes - 1; i >= 0; --i) U8(inValue >> (8 * i));
        return *this;
    }
    Bytes& LE(std::uint64_t inValue, int inBytes) {
        for (int i = 0; i < inBytes; ++i) U8(inValue >> (8 * i));
        return *this;
    }
    Bytes& U16BE(std::uint64_t inValue) { return BE(inValue, 2); }
    Bytes& U32BE(std::uint64_t inValue) { return BE(inValue, 4); }
    Bytes& U64BE(std::uint64_t inValue) { return BE(inValue, 8); }
    Bytes& U16LE(std::uint64_t inValue) { return LE(inValue, 2); }
    Bytes& U32LE(std::uint64_t inValue) { return LE(inValue, 4); }
    Bytes& U64LE(std::uint64_t inValue) { return LE(inValue, 8); }
    Bytes& Text(std::string_view inText) { return Put(inText.data(), inText.size()); }
    Bytes& Fixed(std::string_view inText, std::size_t inSize) {  // NUL-padded or cut to inSize
        for (std::size_t i = 0; i < inSize; ++i) U8(i < inText.size() ? static_cast<unsigned char>(inText[i]) : 0);
        return *this;
    }
    Bytes& Zeros(std::size_t inCount) {
        mData.resize(mData.size() + inCount);
        return *this;
    }
    Bytes& Append(const Bytes& inBytes) { return Put(inBytes.mData.data(), inBytes.size()); }
    // The offset of the first inText at or after inFrom; npos when none.
    std::size_t Find(std::string_view inText, std::size_t inFrom = 0) const {
        const auto it = std::search(mData.begin() + static_cast<std::ptrdiff_t>(std::min(inFrom, mData.size())),
                                    mData.end(), inText.begin(), inText.end());
        return it == mData.end() ? std::string::npos : static_cast<std::size_t>(it - mData.begin());
    }
    void PutBE32(std::size_t inAt, std::uint32_t inValue) {
        for (std::size_t i = 0; i < 4; ++i) mData.at(inAt + i) = static_cast<std::uint8_t>(inValue >> (8 * (3 - i)));
    }
    void PutLE32(std::size_t inAt, std::uint32_t inValue) {
        for (std::size_t i = 0; i < 4; ++i) mData.at(inAt + i) = static_cast<std::uint8_t>(inValue >> (8 * i));
    }
};

// A box: 32-bit size, type, payload.
inline Bytes Box(std::string_view inType, const Bytes& inPayload) {
    Bytes box;
    box.U32BE(8 + inPayload.size()).Text(inType).Append(inPayload);
    return box;
}
// A box with a 64-bit size.
inline Bytes LargeBox(std::string_view inType, const Bytes& inPayload) {
    Bytes box;
    box.U32BE(1).Text(inType).U64BE(16 + inPayload.size()).Append(inPayload);
    return box;
}
// A full box: version and flags before the payload.
inline Bytes FullBox(std::string_view inType, std::uint8_t inVersion, const Bytes& inPayload) {
    Bytes payload;
    payload.U8(inVersion).BE(0, 3).Append(inPayload);
    return Box(inType, payload);
}
// A RIFF chunk, padded to an even length.
inline Bytes Chunk(std::string_view inId, const Bytes& inPayload) {
    Bytes chunk;
    chunk.Text(inId).U32LE(inPayload.size()).Append(inPayload);
    if (inPayload.size() % 2 != 0) chunk.U8(0);
    return chunk;
}

// ---------------------------------------------------------------------------------------
// Movies
// ---------------------------------------------------------------------------------------

struct TmcdTrack {
    std::uint32_t mTrackId = 2;
    std::uint32_t mFlags = 0;
    std::uint32_t mTimeScale = 25;
    std::uint32_t mFrameDuration = 1;
    std::uint8_t mFrames = 25;
    std::uint32_t mMediaScale = 0;  // 0: mTimeScale
    // One sample a counter, each in its own chunk, each lasting mSampleDuration of media time.
    std::vector<std::uint32_t> mCounters = {90000};
    std::uint32_t mSampleDuration = 25 * 3600;
    std::optional<std::string> mName;  // the reel name box
    bool mEmptyEditFirst = false;
    std::optional<std::int64_t> mEditMediaTime;  // an edit list whose edit starts there
    std::uint64_t mEditDuration = 600;           // in the movie's time scale
    bool mWideOffsets = false;                   // co64
    bool mWideHeaders = false;                   // version 1 mdhd, tkhd and elst
};

struct Movie {
    std::string mBrand = "qt  ";  // "": no ftyp
    std::vector<TmcdTrack> mTracks = {TmcdTrack{}};
    bool mVideoTrack = true;  // a video track first, whose tables are never read
    bool mMoovLast = true;
    bool mLargeMdat = false;         // the mdat's size in 64 bits
    bool mMdatToEnd = false;         // the mdat's size 0: to the end (the movie then comes first)
    std::size_t mMediaPadding = 64;  // bytes of the mdat before the counters
    std::uint32_t mMovieScale = 600;
};

inline Bytes TimecodeTrak(const TmcdTrack& inTrack, std::uint64_t inCounterOffset) {
    const std::uint32_t mediaScale = inTrack.mMediaScale != 0 ? inTrack.mMediaScale : inTrack.mTimeScale;
    const bool wide = inTrack.mWideHeaders;
    Bytes tkhd;
    if (wide) {
        tkhd.U64BE(0).U64BE(0).U32BE(inTrack.mTrackId).U32BE(0).U64BE(600);
    } else {
        tkhd.U32BE(0).U32BE(0).U32BE(inTrack.mTrackId).U32BE(0).U32BE(600);
    }
    tkhd.Zeros(60);
    Bytes trak = FullBox("tkhd", wide ? 1 : 0, tkhd);
    if (inTrack.mEditMediaTime || inTrack.mEmptyEditFirst) {
        Bytes elst;
        const std::uint32_t count = (inTrack.mEmptyEditFirst ? 1u : 0u) + (inTrack.mEditMediaTime ? 1u : 0u);
        elst.U32BE(count);
        const auto entry = [&](std::uint64_t inDuration, std::int64_t inTime) {
            if (wide) {
                elst.U64BE(inDuration).U64BE(static_cast<std::uint64_t>(inTime)).U32BE(0x00010000);
            } else {
                elst.U32BE(inDuration).U32BE(static_cast<std::uint32_t>(inTime)).U32BE(0x00010000);
            }
        };
        if (inTrack.mEmptyEditFirst) entry(300, -1);
        if (inTrack.mEditMediaTime) entry(inTrack.mEditDuration, *inTrack.mEditMediaTime);
        trak.Append(Box("edts", FullBox("elst", wide ? 1 : 0, elst)));
    }
    const std::uint64_t duration = std::uint64_t{inTrack.mSampleDuration} * inTrack.mCounters.size();
    Bytes mdhd;
    if (wide) {
        mdhd.U64BE(0).U64BE(0).U32BE(mediaScale).U64BE(duration);
    } else {
        mdhd.U32BE(0).U32BE(0).U32BE(mediaScale).U32BE(duration);
    }
    mdhd.U32BE(0);
    Bytes hdlr;
    hdlr.Text("mhlr").Text("tmcd").Zeros(12).U8(0);
    Bytes entry;
    entry.Zeros(6).U16BE(1).U32BE(0).U32BE(inTrack.mFlags).U32BE(inTrack.mTimeScale).U32BE(inTrack.mFrameDuration);
    entry.U8(inTrack.mFrames).U8(0);
    if (inTrack.mName) {
        Bytes name;
        name.U16BE(inTrack.mName->size()).U16BE(0).Text(*inTrack.mName);
        entry.Append(Box("name", name));
    }
    Bytes stsd;
    stsd.U32BE(1).Append(Box("tmcd", entry));
    Bytes stts;
    stts.U32BE(1).U32BE(inTrack.mCounters.size()).U32BE(inTrack.mSampleDuration);
    Bytes stsc;
    stsc.U32BE(1).U32BE(1).U32BE(1).U32BE(1);
    Bytes stsz;
    stsz.U32BE(4).U32BE(inTrack.mCounters.size());
    Bytes stco;
    stco.U32BE(inTrack.mCounters.size());
    for (std::size_t i = 0; i < inTrack.mCounters.size(); ++i) {
        if (inTrack.mWideOffsets) {
            stco.U64BE(inCounterOffset + 4 * i);
        } else {
            stco.U32BE(inCounterOffset + 4 * i);
        }
    }
    Bytes stbl;
    stbl.Append(FullBox("stsd", 0, stsd)).Append(FullBox("stts", 0, stts)).Append(FullBox("stsc", 0, stsc));
    stbl.Append(FullBox("stsz", 0, stsz)).Append(FullBox(inTrack.mWideOffsets ? "co64" : "stco", 0, stco));
    Bytes minf;
    minf.Append(Box("gmhd", Bytes{})).Append(Box("stbl", stbl));
    Bytes mdia;
    mdia.Append(FullBox("mdhd", wide ? 1 : 0, mdhd)).Append(FullBox("hdlr", 0, hdlr)).Append(Box("minf", minf));
    trak.Append(Box("mdia", mdia));
    return Box("trak", trak);
}

// A video track whose sample table is large: only its handler is read.
inline Bytes VideoTrak() {
    Bytes tkhd;
    tkhd.U32BE(0).U32BE(0).U32BE(1).U32BE(0).U32BE(600).Zeros(60);
    Bytes mdhd;
    mdhd.U32BE(0).U32BE(0).U32BE(25).U32BE(90000).U32BE(0);
    Bytes hdlr;
    hdlr.Text("mhlr").Text("vide").Zeros(12).U8(0);
    Bytes stsz;
    stsz.U32BE(0).U32BE(20000);
    for (std::uint32_t i = 0; i < 20000; ++i) stsz.U32BE(100000 + i);
    Bytes stbl = FullBox("stsz", 0, stsz);
    Bytes mdia;
    mdia.Append(FullBox("mdhd", 0, mdhd)).Append(FullBox("hdlr", 0, hdlr)).Append(Box("minf", Box("stbl", stbl)));
    Bytes trak = FullBox("tkhd", 0, tkhd);
    trak.Append(Box("mdia", mdia));
    return Box("trak", trak);
}

inline Bytes MovieBox(const Movie& inMovie, std::uint64_t inCountersOffset) {
    Bytes mvhd;
    mvhd.U32BE(0).U32BE(0).U32BE(inMovie.mMovieScale).U32BE(600).Zeros(80);
    Bytes moov = FullBox("mvhd", 0, mvhd);
    if (inMovie.mVideoTrack) moov.Append(VideoTrak());
    std::uint64_t at = inCountersOffset;
    for (const TmcdTrack& track : inMovie.mTracks) {
        moov.Append(TimecodeTrak(track, at));
        at += 4 * track.mCounters.size();
    }
    return Box("moov", moov);
}

// The movie's bytes: ftyp, then mdat (padding, every track's counters) and moov in the
// order asked for.
inline Bytes MakeMovie(const Movie& inMovie) {
    Bytes file;
    if (!inMovie.mBrand.empty()) {
        Bytes ftyp;
        ftyp.Text(inMovie.mBrand).U32BE(0).Text(inMovie.mBrand);
        file = Box("ftyp", ftyp);
    }
    Bytes media;
    media.Zeros(inMovie.mMediaPadding);
    for (const TmcdTrack& track : inMovie.mTracks) {
        for (const std::uint32_t counter : track.mCounters) media.U32BE(counter);
    }
    const std::size_t mdatHeader = inMovie.mLargeMdat ? 16 : 8;
    const auto mdat = [&]() {
        if (inMovie.mLargeMdat) return LargeBox("mdat", media);
        Bytes box = Box("mdat", media);
        if (inMovie.mMdatToEnd) box.PutBE32(0, 0);
        return box;
    };
    if (inMovie.mMoovLast && !inMovie.mMdatToEnd) {
        const std::uint64_t counters = file.size() + mdatHeader + inMovie.mMediaPadding;
        file.Append(mdat()).Append(MovieBox(inMovie, counters));
    } else {
        const std::size_t moovSize = MovieBox(inMovie, 0).size();
        const std::uint64_t counters = file.size() + moovSize + mdatHeader + inMovie.mMediaPadding;
        file.Append(MovieBox(inMovie, counters)).Append(mdat());
    }
    return file;
}

// ---------------------------------------------------------------------------------------
// WAVE files
// ---------------------------------------------------------------------------------------

struct Wave {
    std::string mForm = "RIFF";  // "RF64", "BW64"
    std::uint16_t mFormatTag = 1;
    std::uint16_t mChannels = 2;
    std::uint32_t mSampleRate = 48000;
    std::uint16_t mBitsPerSample = 24;
    std::optional<std::uint64_t> mTimeReference = 172800000;  // 01:00:00:00 at 48 kHz; nothing: no bext
    std::string mDescription = "sTAKE=3";
    std::string mOriginator = "Recorder";
    bool mBextAfterData = false;
    std::size_t mBextSize = 602;
    std::size_t mDataBytes = 600;  // of sample frames
    bool mFmt = true;
};

inline Bytes MakeWave(const Wave& inWave) {
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(inWave.mChannels * inWave.mBitsPerSample / 8);
    Bytes fmt;
    fmt.U16LE(inWave.mFormatTag).U16LE(inWave.mChannels).U32LE(inWave.mSampleRate);
    fmt.U32LE(inWave.mSampleRate * blockAlign).U16LE(blockAlign).U16LE(inWave.mBitsPerSample);
    Bytes bext;
    if (inWave.mTimeReference) {
        bext.Fixed(inWave.mDescription, 256).Fixed(inWave.mOriginator, 32).Fixed("REF", 32);
        bext.Fixed("2024-01-02", 10).Fixed("10:11:12", 8).U64LE(*inWave.mTimeReference).U16LE(1);
        if (inWave.mBextSize > bext.size()) bext.Zeros(inWave.mBextSize - bext.size());
        bext.mData.resize(inWave.mBextSize);
    }
    const bool rf64 = inWave.mForm != "RIFF";
    Bytes data;
    data.Zeros(inWave.mDataBytes);
    Bytes dataChunk = Chunk("data", data);
    if (rf64) dataChunk.PutLE32(4, 0xFFFFFFFFu);
    Bytes body;
    body.Text("WAVE");
    Bytes ds64;
    if (rf64) body.Append(Chunk("ds64", Bytes{}.Zeros(28)));
    if (inWave.mFmt) body.Append(Chunk("fmt ", fmt));
    if (inWave.mTimeReference && !inWave.mBextAfterData) body.Append(Chunk("bext", bext));
    body.Append(dataChunk);
    if (inWave.mTimeReference && inWave.mBextAfterData) body.Append(Chunk("bext", bext));
    Bytes file;
    file.Text(inWave.mForm).U32LE(rf64 ? 0xFFFFFFFFu : body.size()).Append(body);
    if (rf64) {  // the ds64 sizes: the form's, the data's, the sample count; no table
        Bytes sizes;
        sizes.U64LE(body.size()).U64LE(inWave.mDataBytes).U64LE(inWave.mDataBytes / blockAlign).U32LE(0);
        std::copy(sizes.mData.begin(), sizes.mData.end(), file.mData.begin() + 20);
    }
    return file;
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
