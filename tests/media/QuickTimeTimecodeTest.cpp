// QuickTime and MP4 timecode tracks: the rates and flags of the sample description, the
// layouts a movie's boxes come in, the edit list, several tracks, reel names, and every
// malformed movie refused with its fault's offset.
#include "FileTimecodeTestSupport.h"

namespace {

using namespace filetest;

// The offset of a movie's first tmcd sample description (the type in stsd, less the size).
std::size_t DescriptionOffset(const Bytes& inMovie) {
    // The search starts at stsd because the type tmcd can also stand earlier in a track, as its
    // handler. The first stsd in the file is the one used, so the malformed cases that call this
    // build their movie without a video track.
    const std::size_t stsd = inMovie.Find("stsd");
    EXPECT_NE(stsd, std::string::npos);
    return inMovie.Find("tmcd", stsd) - 4;
}

// A box's offset: the type's, less the size field.
std::size_t BoxOffset(const Bytes& inMovie, std::string_view inType, std::size_t inFrom = 0) {
    // The search is for the four characters, not a walk of the boxes, so the first match in the
    // file wins. With several tracks that is the first track's box, unless inFrom starts the
    // search later.
    const std::size_t at = inMovie.Find(inType, inFrom);
    EXPECT_NE(at, std::string::npos) << inType;
    return at - 4;
}

// Turns a label into the counter a track would store, by the library's own conversion, so a test
// can write its expectation as a label. The check is an EXPECT because gtest's ASSERT macros only
// work in functions that return void.
std::int64_t FrameOf(const TimecodeFormat& inFormat, TimecodeLabel inLabel) {
    const TimecodeFrameResult frame = TimecodeLabelToFrame(inLabel, inFormat);
    EXPECT_TRUE(frame) << TimecodeErrorText(frame.mError);
    return frame.mFrame;
}

// The sign is compared too: a label of one frame before zero differs from one frame after it only
// in mNegative.
bool SameLabel(const TimecodeLabel& inA, const TimecodeLabel& inB) {
    return inA.mHours == inB.mHours && inA.mMinutes == inB.mMinutes && inA.mSeconds == inB.mSeconds &&
           inA.mFrames == inB.mFrames && inA.mNegative == inB.mNegative;
}

// Checks that a read succeeded with exactly one timecode and hands that one back. Callers bind the
// returned value to a const reference, which keeps it alive to the end of their scope even when
// the result it came from is gone.
FileTimecode Only(const FileTimecodeResult& inResult) {  // a copy: the result may be a temporary
    EXPECT_TRUE(inResult) << Message(inResult);
    EXPECT_EQ(inResult.mCount, 1);
    return inResult.mTimecodes[0];
}

// Each case goes round in full: the label becomes a counter, the counter is written into a movie,
// and the reader must give back the same counter, label, format and raw rate fields.
TEST(QuickTimeTimecode, SampleDescriptionRatesReadAsTheirFormats) {
    struct Case {
        const char* mFormat;
        std::uint32_t mTimeScale, mFrameDuration;
        std::uint8_t mFrames;
        std::uint32_t mFlags;
    };
    // A rate is matched by its value, not by its exact fields: 2500/100 reads as 25 and 600/20 as
    // 30. 2997/100 is 29.97 and still has to read as the format of 30000/1001, which is 29.97003.
    // Where drop and non-drop formats share a rate, flag 1 picks between them.
    const Case cases[] = {
        {"23.976", 24000, 1001, 24, 0},
        {"24", 24, 1, 24, 0},
        {"25", 25, 1, 25, 0},
        {"25", 2500, 100, 25, 0},
        {"29.97df", 30000, 1001, 30, 1},
        {"29.97ndf", 30000, 1001, 30, 0},
        {"29.97df", 2997, 100, 30, 1},
        {"30", 600, 20, 30, 0},  // a legacy scale; a movie's 600
        {"50", 50, 1, 50, 0},
        {"59.94df", 60000, 1001, 60, 1},
        {"59.94ndf", 60000, 1001, 60, 0},
        {"60", 60, 1, 60, 0},
        {"119.88df", 120000, 1001, 120, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mFormat) + " at " + std::to_string(c.mTimeScale) + "/" +
                     std::to_string(c.mFrameDuration));
        const TimecodeFormat& expected = Format(c.mFormat);
        // 01:02:03:07 lies past several minute marks, so drop frame shows in the counter. At 25 it
        // is 3723 * 25 + 7 = 93082. At 29.97df it is 3723 * 30 + 7 = 111697 less two labels for 56
        // of the 62 minutes, the six tenth minutes dropping none: 111585.
        const TimecodeLabel label{1, 2, 3, 7, false};
        const std::int64_t counter = FrameOf(expected, label);
        Movie movie;
        movie.mTracks[0].mTimeScale = c.mTimeScale;
        movie.mTracks[0].mFrameDuration = c.mFrameDuration;
        movie.mTracks[0].mFrames = c.mFrames;
        movie.mTracks[0].mFlags = c.mFlags;
        movie.mTracks[0].mCounters = {static_cast<std::uint32_t>(counter)};
        const FileTimecodeResult result = Read(MakeMovie(movie));
        const FileTimecode& tc = Only(result);
        EXPECT_EQ(result.mContainer, FileContainer::kMov);
        EXPECT_EQ(tc.mFormat.mName, expected.mName);
        EXPECT_EQ(tc.mFormat.mTicksPerFrame, expected.mTicksPerFrame);
        EXPECT_EQ(tc.mFormat.mDroppedLabels, expected.mDroppedLabels);
        EXPECT_EQ(tc.mFrame, counter);
        EXPECT_TRUE(SameLabel(tc.mLabel, label));
        // The time is expected from the matched format's rate, not from the fields in the file, so
        // 2997/100 gives the same time as 30000/1001.
        EXPECT_EQ(tc.mTime, TickTime(counter, expected.GetFrameRate()));
        // The rate fields come back as stored and unreduced: 600 and 20 for the legacy scale, not
        // 30 and 1.
        EXPECT_EQ(tc.mRateNumerator, c.mTimeScale);
        EXPECT_EQ(tc.mRateDenominator, c.mFrameDuration);
        EXPECT_EQ(tc.mFramesPerSecond, c.mFrames);
        EXPECT_EQ(tc.mSource, FileTimecodeSource::kTimecodeTrack);
        // The track's id is left at the support code's default, which is 2.
        EXPECT_EQ(tc.mTrackId, 2u);
    }
}

// Flag 2 bounds the labels to a day and flag 4 makes the counter signed. The two are independent,
// so 6 sets both.
TEST(QuickTimeTimecode, FlagsSetDaysAndSign) {
    const TimecodeFormat& pal = Format("25");
    // 25 * 86400 = 2160000 labels, so the counter day + 5 is five frames into the second day.
    const std::int64_t day = pal.LabelsPerDay();
    struct Case {
        const char* mWhat;
        std::uint32_t mFlags;
        std::uint32_t mCounter;
        std::int64_t mFrame;
        TimecodeLabel mLabel;
        TimecodeDays mDays;
    };
    // Wrapping changes the label only, and mFrame keeps the whole count: day + 5 shows as
    // 00:00:00:05 but stays 2160005. Read as signed, 0xFFFFFFFF is -1, which is minus one frame on
    // a linear scale and the last label of the day, 23:59:59:24, on a wrapped one.
    const Case cases[] = {
        {"past a day, linear",
         0,
         static_cast<std::uint32_t>(day + 5),
         day + 5,
         {24, 0, 0, 5, false},
         TimecodeDays::kLinear},
        {"past a day, 24-hour max",
         2,
         static_cast<std::uint32_t>(day + 5),
         day + 5,
         {0, 0, 0, 5, false},
         TimecodeDays::kWrap},
        {"all ones, negative times", 4, 0xFFFFFFFFu, -1, {0, 0, 0, 1, true}, TimecodeDays::kLinear},
        {"all ones, negative times in a day", 6, 0xFFFFFFFFu, -1, {23, 59, 59, 24, false}, TimecodeDays::kWrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Movie movie;
        movie.mTracks[0].mFlags = c.mFlags;
        movie.mTracks[0].mCounters = {c.mCounter};
        const FileTimecode& tc = Only(Read(MakeMovie(movie)));
        EXPECT_EQ(tc.mFrame, c.mFrame);
        EXPECT_TRUE(SameLabel(tc.mLabel, c.mLabel));
        EXPECT_EQ(tc.mFormat.mDays, c.mDays);
        EXPECT_EQ(tc.mMax24Hours, (c.mFlags & 2) != 0);
        EXPECT_EQ(tc.mNegativeTimes, (c.mFlags & 4) != 0);
        EXPECT_EQ(tc.mTime, TickTime(c.mFrame, pal.GetFrameRate()));
    }
    // Unsigned, all ones is 4294967295 frames: 4.4e19 ticks at 25 fps, past 64 bits.
    Movie movie;
    // The flags stay at their default here, without flag 4, so the same bits that read as -1 above
    // are now a huge positive count.
    movie.mTracks[0].mCounters = {0xFFFFFFFFu};
    const Bytes bytes = MakeMovie(movie);
    const FileTimecodeResult result = Read(bytes);
    EXPECT_EQ(result.mError, FileTimecodeError::kBadValue);
    // By default the movie box comes last, right behind the samples. Taking its size and 4 bytes a
    // counter from the file's size therefore gives the first counter's offset. The chunk offset
    // passed to MovieBox is 0 because only the size of the box matters here.
    EXPECT_EQ(result.mErrorOffset, bytes.size() - movie.mTracks[0].mCounters.size() * 4 - MovieBox(movie, 0).size());
    EXPECT_STREQ(result.mErrorContext, "tmcd sample");
}

// One counter and one reel name are written in every layout, and only the container may differ
// between the results.
TEST(QuickTimeTimecode, EveryLayoutReadsTheSame) {
    struct Case {
        const char* mWhat;
        // A plain function pointer is enough, since the lambdas capture nothing. Each changes one
        // thing in an otherwise equal movie.
        void (*mChange)(Movie&);
        FileContainer mContainer;
    };
    // The brand decides the container: isom gives kMp4, while a file with no ftyp at all still
    // reads as kMov.
    const Case cases[] = {
        {"movie after the media", [](Movie&) {}, FileContainer::kMov},
        {"movie first", [](Movie& m) { m.mMoovLast = false; }, FileContainer::kMov},
        {"64-bit media size", [](Movie& m) { m.mLargeMdat = true; }, FileContainer::kMov},
        {"media to the end", [](Movie& m) { m.mMdatToEnd = true; }, FileContainer::kMov},
        {"no ftyp", [](Movie& m) { m.mBrand.clear(); }, FileContainer::kMov},
        {"mp4", [](Movie& m) { m.mBrand = "isom"; }, FileContainer::kMp4},
        {"64-bit chunk offsets", [](Movie& m) { m.mTracks[0].mWideOffsets = true; }, FileContainer::kMov},
        {"version 1 headers", [](Movie& m) { m.mTracks[0].mWideHeaders = true; }, FileContainer::kMov},
        {"no video track", [](Movie& m) { m.mVideoTrack = false; }, FileContainer::kMov},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Movie movie;
        movie.mTracks[0].mCounters = {1234567};
        movie.mTracks[0].mName = "A001";
        c.mChange(movie);
        const FileTimecodeResult result = Read(MakeMovie(movie));
        const FileTimecode& tc = Only(result);
        EXPECT_EQ(result.mContainer, c.mContainer);
        EXPECT_EQ(tc.mFrame, 1234567);
        EXPECT_EQ(tc.mName.View(), "A001");
        EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(25 * 3600));  // the media's duration
    }
}

// The start frame is the counter of the sample the edit's media time falls in, plus the frames
// from that sample's start to the edit. The duration comes from the edit as well, not from the
// media.
TEST(QuickTimeTimecode, TheEditListMovesTheStart) {
    struct Case {
        const char* mWhat;
        void (*mChange)(TmcdTrack&);
        // mEditFrames counts from the start of the sample, not of the media: a media time of 130
        // with samples of 100 gives 30.
        std::int64_t mFrame, mEditFrames, mDuration;
    };
    const Case cases[] = {
        {"ten frames in", [](TmcdTrack& t) { t.mEditMediaTime = 10; }, 1010, 10, 25},
        {"after an empty edit",
         [](TmcdTrack& t) {
             // An empty edit only delays the track and names no media, so the start must come from
             // the edit after it. The frame and duration are those of the case above.
             t.mEmptyEditFirst = true;
             t.mEditMediaTime = 10;
         },
         1010, 10, 25},
        {"inside a frame: the frame it falls in",
         [](TmcdTrack& t) {
             // 100 units a second at 25 frames a second are 4 units a frame, and 43 / 4 = 10.75 is
             // rounded down to frame 10.
             t.mMediaScale = 100;  // 4 media units a frame
             t.mEditMediaTime = 43;
         },
         1010, 10, 25},
        {"into the second sample",
         [](TmcdTrack& t) {
             // Each sample covers 100 frames, so media time 130 is 30 frames into the second,
             // whose counter is 5000: 5030. The edit's duration is in the movie's own scale, 600 a
             // second, so 1200 units are two seconds, or 50 frames.
             t.mCounters = {1000, 5000};
             t.mSampleDuration = 100;
             t.mEditMediaTime = 130;
             t.mEditDuration = 1200;
         },
         5030, 30, 50},
        {"into the third sample, two a chunk, sizes in a table",
         [](TmcdTrack& t) {
             // Media time 250 falls in the third sample, which covers 200 to 299, giving 3000 +
             // 50. With two samples a chunk it is the first of the second chunk, so the reader
             // needs the second chunk offset.
             t.mCounters = {1000, 2000, 3000, 4000};
             t.mSamplesPerChunk = 2;
             // Sample sizes are then listed one by one instead of as a single size for all.
             t.mSizeTable = true;
             t.mSampleDuration = 100;
             t.mEditMediaTime = 250;
             t.mEditDuration = 1200;
         },
         3050, 50, 50},
        {"into the fourth sample, two a chunk",
         [](TmcdTrack& t) {
             // 399 is the last frame of the fourth sample, giving 4000 + 99. That sample is second
             // in its chunk, so its place is the chunk's offset plus the size of the third sample.
             t.mCounters = {1000, 2000, 3000, 4000};
             t.mSamplesPerChunk = 2;
             t.mSampleDuration = 100;
             t.mEditMediaTime = 399;
             t.mEditDuration = 1200;
         },
         4099, 99, 50},
        {"version 1",
         [](TmcdTrack& t) {
             // Version 1 boxes hold wider times, which moves the fields behind them. The result
             // must match the first case.
             t.mWideHeaders = true;
             t.mEditMediaTime = 10;
         },
         1010, 10, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Movie movie;
        // Set before the change runs, so that a case with several samples can replace the list.
        movie.mTracks[0].mCounters = {1000};
        c.mChange(movie.mTracks[0]);
        const FileTimecode& tc = Only(Read(MakeMovie(movie)));
        EXPECT_EQ(tc.mFrame, c.mFrame);
        EXPECT_EQ(tc.mEditFrames, c.mEditFrames);
        EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(c.mDuration));
    }
}

// Tracks past the cap are counted in mOmitted and are no error. Those reported are the first ones,
// in the order of the file.
TEST(QuickTimeTimecode, EveryTrackIsReportedUpToTheCap) {
    Movie movie;
    movie.mTracks.clear();
    // Id, counter and name all derive from i, and the odd tracks use another rate, so a value
    // taken from a neighbouring track would show.
    for (std::uint32_t i = 0; i < kFileTimecodeMaxTimecodes + 2; ++i) {
        TmcdTrack track;
        track.mTrackId = 10 + i;
        track.mCounters = {100 * i};
        track.mName = "reel " + std::to_string(i);
        if (i % 2 == 1) track.mTimeScale = 30000, track.mFrameDuration = 1001, track.mFrames = 30, track.mFlags = 1;
        movie.mTracks.push_back(track);
    }
    const FileTimecodeResult result = Read(MakeMovie(movie));
    ASSERT_TRUE(result) << Message(result);
    // An ASSERT, since the loop below walks exactly these entries and derives each expected value
    // from its position.
    ASSERT_EQ(result.mCount, kFileTimecodeMaxTimecodes);
    EXPECT_EQ(result.mOmitted, 2u);
    std::uint32_t i = 0;
    for (const FileTimecode& tc : result.Timecodes()) {
        EXPECT_EQ(tc.mTrackId, 10 + i);
        EXPECT_EQ(tc.mFrame, 100 * i);
        EXPECT_EQ(tc.mName.View(), "reel " + std::to_string(i));
        EXPECT_EQ(tc.mFormat.mName, i % 2 == 1 ? "29.97df" : "25");
        char text[48];
        EXPECT_EQ(std::string(text, WriteFileTimecodeSource(tc, text, sizeof text)),
                  "tmcd track " + std::to_string(10 + i));
        ++i;
    }
}

// A name comes back as UTF-8 whatever its bytes were, ends at the first NUL and is cut at the
// capacity. mTruncated is set for that cut only, not for text left behind a NUL.
TEST(QuickTimeTimecode, ReelNames) {
    struct Case {
        std::string mName;
        std::string mRead;
        bool mTruncated;
    };
    const std::string longName(300, 'x');
    // The literals are split after the escapes because a hex escape takes every hex digit that
    // follows, and the e of "el" is one. A lone E9 followed by e is not valid UTF-8, so it is read
    // as the ISO 8859-1 letter and becomes C3 A9. The name with a NUL inside needs its length of 5
    // given, or the string would stop at AB.
    const Case cases[] = {
        {"A001C003", "A001C003", false},
        {"R\xC3\xA9"
         "el",
         "R\xC3\xA9"
         "el",
         false},  // UTF-8 kept
        {"R\xE9"
         "el",
         "R\xC3\xA9"
         "el",
         false},                                  // not UTF-8: ISO 8859-1
        {std::string("AB\0CD", 5), "AB", false},  // to the first NUL
        {longName, longName.substr(0, kFileTimecodeNameCapacity), true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Movie movie;
        movie.mTracks[0].mName = c.mName;
        const FileTimecode& tc = Only(Read(MakeMovie(movie)));
        EXPECT_EQ(tc.mName.View(), c.mRead);
        EXPECT_EQ(tc.mName.mTruncated, c.mTruncated);
    }
}

// Having no timecode is a successful read with an empty result, unlike a file without a movie box,
// which is refused as kMissing.
TEST(QuickTimeTimecode, MoviesWithoutTimecode) {
    Movie none;
    none.mTracks.clear();
    Movie empty;
    empty.mTracks[0].mCounters.clear();  // a timecode track without samples
    for (const Movie& movie : {none, empty}) {
        const FileTimecodeResult result = Read(MakeMovie(movie));
        EXPECT_TRUE(result) << Message(result);
        EXPECT_FALSE(result.HasTimecode());
        EXPECT_EQ(result.mContainer, FileContainer::kMov);
    }
}

// Each fault, the error it gives and where (computed from the bytes of the movie).
TEST(QuickTimeTimecode, MalformedMoviesAreRefusedAtTheirFault) {
    // A fault is made in one of two ways: through the movie's settings before it is built, or by
    // patching its bytes afterwards. The second function always runs, since it also reports where
    // the fault is expected.
    struct Case {
        const char* mWhat;
        void (*mChangeMovie)(Movie&);
        // Changes the bytes; returns the offset of the fault.
        std::size_t (*mChangeBytes)(Bytes&);
        FileTimecodeError mError;
        const char* mContext;
    };
    const auto none = [](Movie&) {};
    // In a sample description, counted from its size field, the flags are at 20, the time scale at
    // 24 and the frames a second at 32. In elst the first edit's media time is at 20. An edit at
    // 25 * 3600 = 90000 is one past the last frame of the media, and -2 is refused because -1 is
    // the only negative media time with a meaning, the empty edit.
    const Case cases[] = {
        {"drop frame at 25", [](Movie& m) { m.mTracks[0].mFlags = 1; },
         [](Bytes& b) { return DescriptionOffset(b) + 20; }, FileTimecodeError::kDropFrameUnavailable,
         "tmcd sample description"},
        {"24 frames a second at 25", [](Movie& m) { m.mTracks[0].mFrames = 24; },
         [](Bytes& b) { return DescriptionOffset(b) + 32; }, FileTimecodeError::kUnsupportedRate,
         "tmcd sample description"},
        {"12.5 frames a second", [](Movie& m) { m.mTracks[0].mFrameDuration = 2; },
         [](Bytes& b) { return DescriptionOffset(b) + 24; }, FileTimecodeError::kUnsupportedRate,
         "tmcd sample description"},
        {"a time scale of 0", [](Movie& m) { m.mTracks[0].mTimeScale = 0, m.mTracks[0].mMediaScale = 25; },
         [](Bytes& b) { return DescriptionOffset(b) + 24; }, FileTimecodeError::kBadValue, "tmcd sample description"},
        {"a description too short", none,
         [](Bytes& b) {
             // A size of 30 ends the entry before its frames a second, at 32. The fault is the
             // size field itself, at the start of the entry.
             const std::size_t at = DescriptionOffset(b);
             b.PutBE32(at, 30);  // the rest of the entry is then read as boxes of stsd: never reached
             return at;
         },
         FileTimecodeError::kBadSize, "tmcd sample description"},
        {"a compressed movie", none,
         [](Bytes& b) {
             // Only the type is overwritten. The size stays right, so the box is still well formed
             // and is refused for being a cmov, not for its shape.
             const std::size_t at = BoxOffset(b, "mvhd");
             b.mData[at + 4] = 'c', b.mData[at + 5] = 'm', b.mData[at + 6] = 'o', b.mData[at + 7] = 'v';
             return at;
         },
         FileTimecodeError::kUnsupported, "cmov box"},
        {"no movie", none,
         [](Bytes& b) {
             // The box becomes an unknown type and is passed over. With nothing in the file to
             // point at, the fault is at offset 0.
             b.mData[BoxOffset(b, "moov") + 4] = 'f';
             return std::size_t{0};
         },
         FileTimecodeError::kMissing, "moov box"},
        {"a time-to-sample count past its box", none,
         [](Bytes& b) {
             // The entry count follows the size, type and version, at 12. Entries take 8 bytes, so
             // this count asks for about 34 GB of table in a tiny box.
             const std::size_t at = BoxOffset(b, "stts") + 12;
             b.PutBE32(at, 0xFFFFFFFFu);
             return at;
         },
         FileTimecodeError::kPastEnd, "stts box"},
        {"no samples a chunk", none,
         [](Bytes& b) {
             // The first entry starts at 16 and its samples a chunk are 4 bytes on. The offset
             // expected is the entry's, not the field's.
             const std::size_t at = BoxOffset(b, "stsc") + 16;
             b.PutBE32(at + 4, 0);
             return at;
         },
         FileTimecodeError::kBadValue, "stsc box"},
        {"a second description that is not there", none,
         [](Bytes& b) {
             // The entry's description index is at 24 and counts from 1. It now asks for a second
             // description while stsd holds one, so the fault is placed at the count in stsd, not
             // at the index.
             b.PutBE32(BoxOffset(b, "stsc") + 24, 2);
             return BoxOffset(b, "stsd") + 12;
         },
         FileTimecodeError::kBadValue, "stsd box"},
        {"a chunk offset past the end", none,
         [](Bytes& b) {
             // The first chunk offset is at 16. Pointing it 3 bytes before the end leaves one byte
             // too few for a 4-byte counter, the closest miss there is.
             const std::size_t at = BoxOffset(b, "stco") + 16;
             b.PutBE32(at, static_cast<std::uint32_t>(b.size() - 3));
             return at;
         },
         FileTimecodeError::kPastEnd, "stco box"},
        {"a sample of 2 bytes", none,
         [](Bytes& b) {
             // The field at 12 is the one size shared by all samples. A counter needs 4 bytes.
             const std::size_t at = BoxOffset(b, "stsz") + 12;
             b.PutBE32(at, 2);
             return at;
         },
         FileTimecodeError::kBadSize, "stsz box"},
        {"a sample past the sample count", none,
         [](Bytes& b) {
             // The sample count is at 16. The other tables still describe a sample, so they now
             // disagree with stsz, whereas a track built without samples reads as having no
             // timecode.
             const std::size_t at = BoxOffset(b, "stsz") + 16;
             b.PutBE32(at, 0);
             return at;
         },
         FileTimecodeError::kBadValue, "stsz box"},
        {"an edit past the samples", [](Movie& m) { m.mTracks[0].mEditMediaTime = 25 * 3600; },
         [](Bytes& b) { return BoxOffset(b, "elst") + 20; }, FileTimecodeError::kBadValue, "elst box"},
        {"an edit before the media", [](Movie& m) { m.mTracks[0].mEditMediaTime = -2; },
         [](Bytes& b) { return BoxOffset(b, "elst") + 20; }, FileTimecodeError::kBadValue, "elst box"},
        {"a media time scale of 0", none,
         [](Bytes& b) {
             // In a version 0 mdhd the time scale is at 20, behind two 4-byte dates. The offset
             // expected is that of the whole box.
             const std::size_t at = BoxOffset(b, "mdhd");
             b.PutBE32(at + 20, 0);
             return at;
         },
         FileTimecodeError::kBadValue, "mdhd box"},
        {"a box of 4 bytes", none,
         [](Bytes& b) {
             // A box is at least the 8 bytes of its own size and type, so 4 cannot be a size. The
             // context is plain "box" because the fault is found while stepping over boxes, before
             // the type matters.
             const std::size_t at = BoxOffset(b, "gmhd");
             b.PutBE32(at, 4);
             return at;
         },
         FileTimecodeError::kBadSize, "box"},
        {"a box past what holds it", none,
         [](Bytes& b) {
             // 65536 bytes reach beyond the box that holds this one, and the fault is put at the
             // inner box.
             const std::size_t at = BoxOffset(b, "gmhd");
             b.PutBE32(at, 0x10000);
             return at;
         },
         FileTimecodeError::kPastEnd, "box"},
        {"4 GiB of media in a small file", [](Movie& m) { m.mMoovLast = true; },
         [](Bytes& b) {
             // Sizes 0 and 1 have special meanings, to the end of the file and a 64-bit size, but
             // all ones is an ordinary size one byte under 4 GiB.
             const std::size_t at = BoxOffset(b, "mdat");
             b.PutBE32(at, 0xFFFFFFFFu);
             return at;
         },
         FileTimecodeError::kPastEnd, "mdat box"},
        {"a 64-bit size of 4 GiB", [](Movie& m) { m.mLargeMdat = true; },
         [](Bytes& b) {
             // The 64-bit size follows the type, high half at 8 and low half at 12. A high half of
             // 1 and a low half of 0 make exactly 4 GiB, which would look like 0 if only the low
             // half were used.
             const std::size_t at = BoxOffset(b, "mdat");
             b.PutBE32(at + 8, 1);
             b.PutBE32(at + 12, 0);
             return at;
         },
         FileTimecodeError::kPastEnd, "mdat box"},
        {"a 64-bit size below its header", [](Movie& m) { m.mLargeMdat = true; },
         [](Bytes& b) {
             // A header with a 64-bit size takes 16 bytes, so 15 is the largest size that is too
             // small.
             const std::size_t at = BoxOffset(b, "mdat");
             b.PutBE32(at + 12, 15);
             return at;
         },
         FileTimecodeError::kBadSize, "mdat box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Movie movie;
        // Without a video track the first stsd, stts, stsc, stsz or stco found in the bytes
        // belongs to the timecode track, which the patches rely on.
        movie.mVideoTrack = false;
        movie.mTracks[0].mCounters = {1000};
        c.mChangeMovie(movie);
        Bytes bytes = MakeMovie(movie);
        // This has to run before the read, as it makes the change as well as returning the offset.
        const std::size_t offset = c.mChangeBytes(bytes);
        const FileTimecodeResult result = Read(bytes);
        EXPECT_EQ(result.mError, c.mError) << Message(result);
        EXPECT_EQ(result.mErrorOffset, offset) << Message(result);
        EXPECT_STREQ(result.mErrorContext, c.mContext);
        // A refused movie gives no timecodes at all, yet its container is still reported.
        EXPECT_EQ(result.mCount, 0);
        EXPECT_EQ(result.mContainer, FileContainer::kMov);
    }
}

TEST(QuickTimeTimecode, ManyBoxesAndDeepNestingAreBounded) {
    // Free boxes before the movie, more than are ever visited.
    Bytes many;
    Bytes ftyp;
    ftyp.Text("qt  ").U32BE(0).Text("qt  ");
    many.Append(Box("ftyp", ftyp));
    // Each is an empty box of 8 bytes. Together with the ftyp they are one more than the limit,
    // and as no movie box follows, only the limit can give kTooMany instead of kMissing.
    for (std::uint32_t i = 0; i < kFileTimecodeMaxStructures; ++i) many.U32BE(8).Text("free");
    const FileTimecodeResult tooMany = Read(many);
    EXPECT_EQ(tooMany.mError, FileTimecodeError::kTooMany) << Message(tooMany);
    EXPECT_LT(tooMany.mErrorOffset, many.size());

    // A movie box nested in itself a thousand times: only the outer one is a movie, the
    // rest is skipped unread.
    const Bytes movie = MakeMovie(Movie{});
    Bytes nested = Box("ftyp", ftyp);
    // Each size covers everything inside it: the outermost is 8 * 1000 plus the movie, the
    // innermost 8 plus the movie.
    for (std::size_t i = 0; i < 1000; ++i) nested.U32BE(8 * (1000 - i) + movie.size()).Text("moov");
    nested.Append(movie);
    const FileTimecodeResult inner = Read(nested);
    EXPECT_TRUE(inner) << Message(inner);
    // The real movie with its timecode sits at the bottom, so finding none shows that the reader
    // did not go down to it.
    EXPECT_FALSE(inner.HasTimecode());
}

// Every prefix of a movie is refused at an offset inside it, or reads what the whole
// movie reads (a movie first: the media may be cut after the counters).
TEST(QuickTimeTimecode, EveryTruncationIsRefusedInsideTheFile) {
    for (const bool moovLast : {true, false}) {
        // A reel name, an edit and a second track with two samples put more kinds of box in the
        // file, and so more places for a cut to land.
        Movie movie;
        movie.mVideoTrack = false;
        movie.mMoovLast = moovLast;
        movie.mTracks[0].mName = "A001";
        movie.mTracks[0].mEditMediaTime = 3;
        TmcdTrack second;
        second.mTrackId = 3;
        second.mCounters = {7, 8};
        movie.mTracks.push_back(second);
        const Bytes bytes = MakeMovie(movie);
        const FileTimecodeResult whole = Read(bytes);
        ASSERT_TRUE(whole) << Message(whole);
        ASSERT_EQ(whole.mCount, 2);
        std::size_t readable = 0;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // Reads only the first n bytes, as if the file ended there.
            const FileTimecodeResult cut = Read(bytes, n);
            if (cut) {
                ++readable;
                ASSERT_EQ(cut.mCount, whole.mCount) << n;
                for (std::size_t i = 0; i < cut.mCount; ++i) {
                    ASSERT_EQ(cut.mTimecodes[i].mFrame, whole.mTimecodes[i].mFrame) << n;
                }
            } else {
                // The offset must lie inside the cut file. An empty file has no such offset, so
                // there 0 is allowed.
                ASSERT_LT(cut.mErrorOffset, std::max<std::size_t>(n, 1)) << n << ": " << Message(cut);
                ASSERT_NE(cut.mError, FileTimecodeError::kNone);
            }
        }
        // Only a movie first reads when its media is cut, and only when the cut leaves
        // every counter read: the file's last 4 bytes are the second track's second
        // sample, which its edit-less start never reads.
        EXPECT_EQ(readable, moovLast ? 0u : 4u);
    }
}

// A movie of 2 GiB: the reader reads a few KiB in a few reads, the movie box first or last.
TEST(QuickTimeTimecode, ReadingIsBounded) {
    Movie movie;
    movie.mTracks[0].mCounters = {424242};
    // Just over what a signed 32-bit size can hold. The source is sparse, so only the bytes placed
    // in it need memory.
    const std::uint64_t media = std::uint64_t{2} << 30;
    SparseSource last(MakeLargeMovie(movie, media));
    // The movie first: ftyp, moov, then a 64-bit mdat to the end with the counter in it.
    Bytes ftyp;
    ftyp.Text("qt  ").U32BE(0).Text("qt  ");
    // Measured with a chunk offset of 0, then compared below with the box built for the real one:
    // the offset must not change the size of the box.
    const std::uint64_t moovSize = MovieBox(movie, 0).size();
    // 1 GiB in, far from both ends, so reading the counter takes a seek and cannot come along with
    // a read of the headers.
    const std::uint64_t counterAt = media / 2;
    Bytes head = Box("ftyp", ftyp);
    // A 32-bit size of 1 announces the 64-bit one, which counts its own 16-byte header as well as
    // the media.
    head.Append(MovieBox(movie, counterAt)).U32BE(1).Text("mdat").U64BE(16 + media);
    SparseSource first(head.size() + media);
    first.Place(0, head);
    first.Place(counterAt, Bytes{}.U32BE(424242));
    ASSERT_EQ(head.size(), Box("ftyp", ftyp).size() + moovSize + 16);
    for (SparseSource* source : {&last, &first}) {
        SCOPED_TRACE(source == &last ? "movie last" : "movie first");
        const FileTimecodeResult result = ReadFileTimecode(*source);
        EXPECT_EQ(Only(result).mFrame, 424242);
        // The sniff, the top level, the movie's first tracks, the timecode track past the
        // video's tables, the counter.
        EXPECT_LE(source->mReads, 6u);
        // An average of 4 KiB a read, 24576 bytes in all, whatever the size of the media.
        EXPECT_LE(source->mBytesRead, 6u * 4096);
    }
}

}  // namespace
