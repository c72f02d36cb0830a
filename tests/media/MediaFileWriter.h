// A writer of the files the start-timecode tests, fuzz seeds and benchmarks read: bytes,
// boxes and chunks, movies and WAVE files built from a description of their timecode, and
// the same laid out as files too large to hold (the bytes at their offsets, the rest
// zeros). No test framework: the benchmark program uses it too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace filetest {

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
    void PutLE64(std::size_t inAt, std::uint64_t inValue) {
        for (std::size_t i = 0; i < 8; ++i) mData.at(inAt + i) = static_cast<std::uint8_t>(inValue >> (8 * i));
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
    // One sample a counter, mSamplesPerChunk to a chunk, each lasting mSampleDuration of media time.
    std::vector<std::uint32_t> mCounters = {90000};
    std::uint32_t mSampleDuration = 25 * 3600;
    std::optional<std::string> mName;  // the reel name box
    bool mEmptyEditFirst = false;
    std::optional<std::int64_t> mEditMediaTime;  // an edit list whose edit starts there
    std::uint64_t mEditDuration = 600;           // in the movie's time scale
    bool mWideOffsets = false;                   // co64
    std::uint32_t mSamplesPerChunk = 1;
    bool mSizeTable = false;    // each sample's size in stsz, not one size for all
    bool mWideHeaders = false;  // version 1 mdhd, tkhd and elst
};

struct Movie {
    std::string mBrand = "qt  ";  // "": no ftyp
    std::vector<TmcdTrack> mTracks = {TmcdTrack{}};
    bool mVideoTrack = true;              // a video track first, whose tables are never read
    std::uint32_t mVideoSamples = 20000;  // its sample sizes (4 bytes each)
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
    stsc.U32BE(1).U32BE(1).U32BE(inTrack.mSamplesPerChunk).U32BE(1);
    Bytes stsz;
    stsz.U32BE(inTrack.mSizeTable ? 0 : 4).U32BE(inTrack.mCounters.size());
    if (inTrack.mSizeTable) {
        for (std::size_t i = 0; i < inTrack.mCounters.size(); ++i) stsz.U32BE(4);
    }
    const std::size_t chunks = (inTrack.mCounters.size() + inTrack.mSamplesPerChunk - 1) / inTrack.mSamplesPerChunk;
    Bytes stco;
    stco.U32BE(chunks);
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::uint64_t offset = inCounterOffset + 4 * inTrack.mSamplesPerChunk * i;
        if (inTrack.mWideOffsets) {
            stco.U64BE(offset);
        } else {
            stco.U32BE(offset);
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
inline Bytes VideoTrak(std::uint32_t inSamples) {
    Bytes tkhd;
    tkhd.U32BE(0).U32BE(0).U32BE(1).U32BE(0).U32BE(600).Zeros(60);
    Bytes mdhd;
    mdhd.U32BE(0).U32BE(0).U32BE(25).U32BE(90000).U32BE(0);
    Bytes hdlr;
    hdlr.Text("mhlr").Text("vide").Zeros(12).U8(0);
    Bytes stsz;
    stsz.U32BE(0).U32BE(inSamples);
    for (std::uint32_t i = 0; i < inSamples; ++i) stsz.U32BE(100000 + i % 1000);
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
    if (inMovie.mVideoTrack) moov.Append(VideoTrak(inMovie.mVideoSamples));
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

// A file too large to hold: its size and the bytes at their offsets, zeros between.
struct LargeFile {
    std::uint64_t mSize = 0;
    std::vector<std::pair<std::uint64_t, Bytes>> mPieces;
};

// The movie with inMediaBytes of media, the movie box last: ftyp, a 64-bit mdat holding
// the counters in its middle, then moov.
inline LargeFile MakeLargeMovie(const Movie& inMovie, std::uint64_t inMediaBytes) {
    Bytes ftyp;
    ftyp.Text("qt  ").U32BE(0).Text("qt  ");
    Bytes head = Box("ftyp", ftyp);
    const std::uint64_t mdatEnd = head.size() + 16 + inMediaBytes;
    head.U32BE(1).Text("mdat").U64BE(16 + inMediaBytes);
    const std::uint64_t countersAt = head.size() + inMediaBytes / 2;
    Bytes counters;
    for (const TmcdTrack& track : inMovie.mTracks) {
        for (const std::uint32_t counter : track.mCounters) counters.U32BE(counter);
    }
    LargeFile file;
    Movie movie = inMovie;  // offsets past 32 bits need 64-bit chunk offsets
    if (countersAt + counters.size() > UINT32_MAX) {
        for (TmcdTrack& track : movie.mTracks) track.mWideOffsets = true;
    }
    const Bytes moov = MovieBox(movie, countersAt);
    file.mSize = mdatEnd + moov.size();
    file.mPieces = {{0, head}, {countersAt, counters}, {mdatEnd, moov}};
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
        file.PutLE64(20, body.size());
        file.PutLE64(28, inWave.mDataBytes);
        file.PutLE64(36, inWave.mDataBytes / blockAlign);
    }
    return file;
}

// The WAVE file with inDataBytes of samples (its data chunk last) in place of mDataBytes.
inline LargeFile MakeLargeWave(Wave inWave, std::uint64_t inDataBytes) {
    inWave.mDataBytes = 0;
    inWave.mBextAfterData = false;
    Bytes head = MakeWave(inWave);
    LargeFile file;
    file.mSize = head.size() + inDataBytes;
    const std::size_t data = head.Find("data");
    if (inWave.mForm == "RIFF") {
        head.PutLE32(4, static_cast<std::uint32_t>(file.mSize - 8));
        head.PutLE32(data + 4, static_cast<std::uint32_t>(inDataBytes));
    } else {  // the ds64 sizes
        head.PutLE64(20, file.mSize - 8);
        head.PutLE64(28, inDataBytes);
    }
    file.mPieces = {{0, head}};
    return file;
}

}  // namespace filetest
