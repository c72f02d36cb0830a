// WAV, Broadcast WAV and RF64: the bext time reference labelled in the caller's format,
// the forms and chunk orders, and every malformed file refused with its fault's offset.
#include "FileTimecodeTestSupport.h"

namespace {

using namespace filetest;

using I128 = vemtari::detail::Int128;

// EXPECT, not ASSERT, since gtest's ASSERT macros need a function returning void; after a failed
// check the first slot is still returned. Callers bind the returned copy to a const reference,
// which keeps it alive to the end of their scope.
FileTimecode Only(const FileTimecodeResult& inResult) {  // a copy: the result may be a temporary
    EXPECT_TRUE(inResult) << Message(inResult);
    EXPECT_EQ(inResult.mCount, 1);
    return inResult.mTimecodes[0];
}

// Only the address of the format is kept, so the caller's format has to outlive the read that uses
// these options.
FileTimecodeOptions In(const TimecodeFormat& inFormat) {
    FileTimecodeOptions options;
    options.mFormat = &inFormat;
    return options;
}

// The first sample at or after the start of frame inFrame of inFormat at inRate samples a
// second, and whether the frame starts on that sample.
std::pair<std::uint64_t, bool> FirstSampleOf(std::int64_t inFrame, const TimecodeFormat& inFormat,
                                             std::uint32_t inRate) {
    // The cast on the first factor makes the whole product 128-bit, and multiplying before
    // dividing keeps the remainder that decides exactness.
    const I128 scaled = static_cast<I128>(inFrame) * inFormat.mTicksPerFrame * inRate;
    const I128 whole = scaled / kTicksPerSecond;
    const bool exact = scaled % kTicksPerSecond == 0;
    // Rounds up, because the sample below a fractional start still belongs to the frame before.
    // Frame 1 of 25 fps at 48000 starts on sample 1920 and gives {1920, true}; frame 1 of 24 fps
    // at 44100 starts at 1837.5 and gives {1838, false}.
    return {static_cast<std::uint64_t>(exact ? whole : whole + 1), exact};
}

// A time reference is the label of the frame it falls in: the first sample of a frame
// reads as that frame, the sample before it as the frame before; on a boundary only
// where the frame starts on a sample.
TEST(WaveTimecode, TheTimeReferenceIsLabelledByTheFrameItFallsIn) {
    for (const char* name : {"23.976", "24", "25", "29.97df", "29.97ndf", "50", "59.94df", "60"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : {44100u, 48000u, 96000u}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
            // The frame number comes from the label, not from 3600 seconds times the rate: at
            // 29.97 non-drop, 01:00:00:00 is frame 108000, which starts 3603.6 seconds in.
            const TimecodeFrameResult hour = TimecodeLabelToFrame(TimecodeLabel{1, 0, 0, 0, false}, format);
            ASSERT_TRUE(hour);
            for (const std::int64_t frame : {hour.mFrame, hour.mFrame + 1, hour.mFrame + 17}) {
                const auto [sample, onBoundary] = FirstSampleOf(frame, format, rate);
                // The two samples straddle the frame's start. Starting an hour in keeps sample - 1
                // from wrapping below zero.
                for (const std::uint64_t at : {sample, sample - 1}) {
                    Wave wave;
                    wave.mSampleRate = rate;
                    wave.mTimeReference = at;
                    const FileTimecodeResult result = Read(MakeWave(wave), SIZE_MAX, In(format));
                    const FileTimecode& tc = Only(result);
                    EXPECT_EQ(result.mContainer, FileContainer::kBwf);
                    EXPECT_EQ(tc.mSource, FileTimecodeSource::kTimeReference);
                    EXPECT_EQ(tc.mFrame, at == sample ? frame : frame - 1);
                    EXPECT_EQ(tc.mFormat.mName, format.mName);
                    ASSERT_TRUE(tc.mTimeReference);
                    EXPECT_EQ(tc.mTimeReference->mSamples, at);
                    EXPECT_EQ(tc.mTimeReference->mSampleRate, rate);
                    // The sample before is never a boundary: even the shortest frame here, 60 fps
                    // at 44100, lasts 735 samples. The first sample is one only when FirstSampleOf
                    // found no remainder.
                    EXPECT_EQ(tc.mTimeReference->mOnFrameBoundary, at == sample && onBoundary);
                    EXPECT_TRUE(tc.mTimeReference->mExact);
                    // Each sample is treated as a frame of kTicksPerSecond / rate ticks. This
                    // expectation holds only for rates that divide the tick rate evenly, so a rate
                    // added to the list must do so too; InexactSampleRates takes the other kind.
                    EXPECT_EQ(tc.mTime,
                              TickTime(static_cast<std::int64_t>(at), FrameRate::Create(kTicksPerSecond / rate)));
                    if (frame == hour.mFrame && at == sample) {
                        EXPECT_EQ(tc.mLabel.mHours, 1u);
                        EXPECT_EQ(tc.mLabel.mMinutes + tc.mLabel.mSeconds + tc.mLabel.mFrames, 0u);
                    }
                }
            }
        }
    }
}

TEST(WaveTimecode, TheCallersFormat) {
    Wave wave;
    wave.mTimeReference = 48000 * 3600 + 48000 / 2;  // 01:00:00 and half a second
    const Bytes bytes = MakeWave(wave);
    // No format named: 25 fps.
    const FileTimecode& pal = Only(Read(bytes));
    EXPECT_EQ(pal.mFormat.mName, "25");
    // Half a second is 24000 samples, and 24000 / 1920 samples a frame is 12.5: the label takes
    // frame 12 and the reference is off the boundary.
    EXPECT_EQ(pal.mLabel.mFrames, 12u);
    EXPECT_TRUE(pal.mTimeReference->mOnFrameBoundary == false);
    // A format that counts no timecode at a rate cannot label it.
    for (const char* name : {"frames", "feet35", "samples"}) {
        const FileTimecodeResult refused = Read(bytes, SIZE_MAX, In(Format(name)));
        EXPECT_EQ(refused.mError, FileTimecodeError::kBadOption) << name;
        // The refusal concerns the option and not the file, so the container is still reported.
        EXPECT_EQ(refused.mContainer, FileContainer::kBwf);
    }
    // A format with its days: a reference past a day wraps or runs on.
    wave.mTimeReference = std::uint64_t{48000} * (86400 + 2);
    // The reference set above, 48000 * 86402 = 4147296000, does not fit a 32-bit int, hence its
    // 64-bit first factor. It stands for 24:00:02, which reads as hour 24 with linear days and as
    // hour 0 with the table's own 25 fps row.
    const TimecodeFormat linear = Format("25").WithDays(TimecodeDays::kLinear);
    EXPECT_EQ(Only(Read(MakeWave(wave), SIZE_MAX, In(linear))).mLabel.mHours, 24u);
    EXPECT_EQ(Only(Read(MakeWave(wave), SIZE_MAX, In(Format("25")))).mLabel.mHours, 0u);
}

TEST(WaveTimecode, FormsAndChunkOrders) {
    struct Case {
        const char* mWhat;
        void (*mChange)(Wave&);
        FileContainer mContainer;
        bool mTimecode;
        std::optional<std::uint64_t> mSamples;
    };
    // The expected sample counts follow from the 288000 data bytes set in the loop: 6 bytes per
    // stereo sample at 24 bits give 48000, and 8 bytes at 32 bits give 36000. Compressed bytes do
    // not translate into a sample count, so that row expects an empty duration but still a
    // timecode.
    const Case cases[] = {
        {"Broadcast WAV", [](Wave&) {}, FileContainer::kBwf, true, 48000},
        {"bext after the data", [](Wave& w) { w.mBextAfterData = true; }, FileContainer::kBwf, true, 48000},
        {"a short bext", [](Wave& w) { w.mBextSize = 346; }, FileContainer::kBwf, true, 48000},
        {"no bext", [](Wave& w) { w.mTimeReference.reset(); }, FileContainer::kWav, false, std::nullopt},
        {"RF64", [](Wave& w) { w.mForm = "RF64"; }, FileContainer::kRf64, true, 48000},
        {"BW64", [](Wave& w) { w.mForm = "BW64"; }, FileContainer::kRf64, true, 48000},
        {"RF64 without bext",
         [](Wave& w) {
             w.mForm = "RF64";
             w.mTimeReference.reset();
         },
         FileContainer::kRf64, false, std::nullopt},
        {"float samples", [](Wave& w) { w.mFormatTag = 3, w.mBitsPerSample = 32; }, FileContainer::kBwf, true, 36000},
        {"compressed data: no duration", [](Wave& w) { w.mFormatTag = 0x55; }, FileContainer::kBwf, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Wave wave;
        wave.mDataBytes = 6 * 48000;  // one second of 24-bit stereo
        c.mChange(wave);
        const FileTimecodeResult result = Read(MakeWave(wave));
        // A file without bext is read successfully and just holds no timecode; absence is not an
        // error.
        ASSERT_TRUE(result) << Message(result);
        EXPECT_EQ(result.mContainer, c.mContainer);
        // ASSERT, because the lines after the skip index the first timecode and dereference its
        // time reference.
        ASSERT_EQ(result.HasTimecode(), c.mTimecode);
        if (!c.mTimecode) continue;
        const FileTimecode& tc = result.mTimecodes[0];
        // An hour at the default 25 fps: 3600 * 25.
        EXPECT_EQ(tc.mFrame, 90000);
        EXPECT_EQ(tc.mName.View(), "sTAKE=3");
        EXPECT_EQ(tc.mTimeReference->mOriginator.View(), "Recorder");
        EXPECT_EQ(tc.mTimeReference->mDurationSamples, c.mSamples);
        if (c.mSamples) {
            // Whole frames only, with the remainder dropped: 48000 samples give 25 frames, and
            // 36000 give 18.75, so 18.
            EXPECT_EQ(tc.mDurationFrames,
                      std::optional<std::int64_t>(static_cast<std::int64_t>(*c.mSamples * 25 / 48000)));
        }
    }
}

// A rate that is no whole number of ticks a sample: the time is the tick before.
TEST(WaveTimecode, InexactSampleRates) {
    Wave wave;
    wave.mSampleRate = 47952;
    // Ten seconds and one sample. The odd sample leaves a fraction of a tick to round down, yet
    // stays inside frame 250, which starts at ten seconds.
    wave.mTimeReference = 47952 * 10 + 1;
    const FileTimecode& tc = Only(Read(MakeWave(wave)));
    EXPECT_FALSE(tc.mTimeReference->mExact);
    EXPECT_EQ(tc.mTime.GetTicks(),
              static_cast<std::int64_t>(static_cast<I128>(47952 * 10 + 1) * kTicksPerSecond / 47952));
    EXPECT_EQ(tc.mFrame, 250);
}

TEST(WaveTimecode, MalformedFilesAreRefusedAtTheirFault) {
    struct Case {
        const char* mWhat;
        void (*mChangeWave)(Wave&);
        // Runs on the finished bytes and returns the offset where the fault must be reported; some
        // rows change nothing here and only locate the field.
        std::size_t (*mChangeBytes)(Bytes&);
        FileTimecodeError mError;
        const char* mContext;
    };
    const auto none = [](Wave&) {};
    const auto rf64 = [](Wave& w) { w.mForm = "RF64"; };
    // Offsets count from the file's start: the RIFF header takes 12 bytes, so the first chunk is
    // at 12, and a chunk's body begins 8 bytes after its id. The sample rate is 4 bytes into the
    // fmt body, hence +12. The time reference is 8 bytes at 338 in the bext body, so a bext of 346
    // bytes is just long enough and one of 345 is refused.
    const Case cases[] = {
        {"no fmt chunk", [](Wave& w) { w.mFmt = false; }, [](Bytes&) { return std::size_t{12}; },
         FileTimecodeError::kMissing, "fmt chunk"},
        {"a sample rate of 0", [](Wave& w) { w.mSampleRate = 0; }, [](Bytes& b) { return b.Find("fmt ") + 12; },
         FileTimecodeError::kBadValue, "fmt chunk"},
        {"a bext too short for its time reference", [](Wave& w) { w.mBextSize = 345; },
         [](Bytes& b) { return b.Find("bext") + 4; }, FileTimecodeError::kBadSize, "bext chunk"},
        {"a fmt chunk of 14 bytes", none,
         [](Bytes& b) {
             // The size field follows the four-character id. Only the number changes; the bytes of
             // the chunk stay where they were.
             const std::size_t at = b.Find("fmt ") + 4;
             b.PutLE32(at, 14);
             return at;
         },
         FileTimecodeError::kBadSize, "fmt chunk"},
        {"a chunk past the form", none,
         [](Bytes& b) {
             const std::size_t at = b.Find("data") + 4;
             // Close to the 32-bit maximum but not equal to it, since 0xFFFFFFFF is the value that
             // refers an RF64 reader to the ds64 chunk.
             b.PutLE32(at, 0xFFFFFF00u);
             return at;
         },
         FileTimecodeError::kPastEnd, "data chunk"},
        {"a form of 4 GiB in a small file", none,
         [](Bytes& b) {
             b.PutLE32(4, 0xFFFFFFF0u);
             return std::size_t{4};
         },
         FileTimecodeError::kPastEnd, "RIFF header"},
        {"a form too small for its type", none,
         [](Bytes& b) {
             // The form's size counts its four-character type, so 3 cannot even hold "WAVE".
             b.PutLE32(4, 3);
             return std::size_t{4};
         },
         FileTimecodeError::kBadSize, "RIFF header"},
        {"a time reference past 64-bit ticks", [](Wave& w) { w.mTimeReference = std::uint64_t{1} << 63; },
         [](Bytes& b) { return b.Find("bext") + 8 + 338; }, FileTimecodeError::kBadValue, "bext chunk"},
        {"RF64 without ds64", rf64,
         [](Bytes& b) {
             // Spoils the id of the first chunk, leaving the form id RF64 with no ds64 chunk to be
             // found.
             b.mData[12] = 'x';
             return std::size_t{12};
         },
         FileTimecodeError::kMissing, "ds64 chunk"},
        {"an RF64 form past the file", rf64,
         [](Bytes& b) {
             // The ds64 body starts at 20 with the form size's low word, so 24 adds 4 GiB. The
             // fault is still expected at 4, the form's own size field, and not at the word
             // changed here.
             b.PutLE32(24, 1);  // the 64-bit form size's high word
             return std::size_t{4};
         },
         FileTimecodeError::kPastEnd, "RIFF header"},
        {"a ds64 table longer than its chunk", rf64,
         [](Bytes& b) {
             // The table's entry count follows three 64-bit values in the ds64 body: 20 + 24 = 44.
             // It now promises one entry that the chunk has no room for.
             b.PutLE32(44, 1);
             return std::size_t{44};
         },
         FileTimecodeError::kPastEnd, "ds64 chunk"},
        {"a 64-bit chunk size the table lacks", rf64,
         [](Bytes& b) {
             const std::size_t at = b.Find("bext") + 4;
             // This value sends the reader to the ds64 table, which has no entry for bext. The
             // context names ds64, while the offset points at the size that needed it.
             b.PutLE32(at, 0xFFFFFFFFu);
             return at;
         },
         FileTimecodeError::kMissing, "ds64 chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Wave wave;
        c.mChangeWave(wave);
        Bytes bytes = MakeWave(wave);
        // Must follow MakeWave, because the offsets are found in the bytes as built.
        const std::size_t offset = c.mChangeBytes(bytes);
        const FileTimecodeResult result = Read(bytes);
        EXPECT_EQ(result.mError, c.mError) << Message(result);
        EXPECT_EQ(result.mErrorOffset, offset) << Message(result);
        EXPECT_STREQ(result.mErrorContext, c.mContext);
        EXPECT_FALSE(result.HasTimecode());
        EXPECT_LT(result.mErrorOffset, bytes.size());
    }
}

TEST(WaveTimecode, ManyChunksAreBounded) {
    Bytes body;
    body.Text("WAVE");
    // The <= writes one chunk more than the limit. Each is an empty 8-byte header, and none is a
    // fmt chunk, so a reader that walked to the end would report kMissing instead.
    for (std::uint32_t i = 0; i <= kFileTimecodeMaxStructures; ++i) body.Text("JUNK").U32LE(0);
    Bytes file;
    file.Text("RIFF").U32LE(body.size()).Append(body);
    const FileTimecodeResult result = Read(file);
    EXPECT_EQ(result.mError, FileTimecodeError::kTooMany) << Message(result);
    EXPECT_LT(result.mErrorOffset, file.size());
}

// Every prefix is refused inside the file: the form's size says how long the file is.
TEST(WaveTimecode, EveryTruncationIsRefusedInsideTheFile) {
    for (const char* form : {"RIFF", "RF64"}) {
        Wave wave;
        wave.mForm = form;
        // With bext last, cuts within the samples also remove the timecode, and later ones split
        // the bext itself.
        wave.mBextAfterData = true;
        wave.mDataBytes = 30;
        const Bytes bytes = MakeWave(wave);
        // The whole file has to read first, or the refusals below would prove nothing about the
        // cuts.
        ASSERT_TRUE(Read(bytes));
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const FileTimecodeResult cut = Read(bytes, n);
            ASSERT_FALSE(cut) << form << " " << n;
            // The offset must lie within the n bytes kept. An empty prefix has no such offset, so
            // max lets 0 pass for it.
            ASSERT_LT(cut.mErrorOffset, std::max<std::size_t>(n, 1)) << n << ": " << Message(cut);
        }
    }
}

// An hour of 24-bit stereo at 48 kHz (a GiB): one read past the sniff.
TEST(WaveTimecode, ReadingIsBounded) {
    for (const char* form : {"RIFF", "RF64"}) {
        SCOPED_TRACE(form);
        Wave wave;
        wave.mForm = form;
        // The 1036800000 data bytes are described to a sparse source that counts reads, so the
        // limits below can be checked.
        SparseSource source(MakeLargeWave(wave, std::uint64_t{6} * 48000 * 3600));
        const FileTimecodeResult result = ReadFileTimecode(source);
        const FileTimecode& tc = Only(result);
        // The duration has to come from the sizes in the headers: 90000 frames, though at most
        // 8192 bytes may be read.
        EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(25 * 3600));
        EXPECT_LE(source.mReads, 2u);
        EXPECT_LE(source.mBytesRead, 2u * 4096);
    }
}

}  // namespace
