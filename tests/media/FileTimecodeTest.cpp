// What every container shares: sniffing and dispatch, the byte sources, container names,
// the messages of refusals, and readers given files of another container.
#include "FileTimecodeTestSupport.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace filetest;

// Builds an input from its leading byte values. inSize is the least total length, not the amount
// of padding: Starting({0x47}, 400) is one 0x47 and 399 zeros, while the default of 0 adds
// nothing.
Bytes Starting(std::initializer_list<int> inBytes, std::size_t inSize = 0) {
    Bytes bytes;
    for (const int b : inBytes) bytes.U8(static_cast<std::uint64_t>(b));
    // The comparison comes first because the sizes are unsigned: four bytes with inSize 0 would
    // make the difference wrap to a huge count.
    if (bytes.size() < inSize) bytes.Zeros(inSize - bytes.size());
    return bytes;
}

TEST(FileTimecode, SniffingNamesTheContainer) {
    // Transport streams: a sync byte at every packet start of the bytes looked at.
    Bytes ts = Starting({0x47}, 400);
    // With packets of 188 bytes, the starts inside the 400 bytes fall at 0, 188 and 376, so the
    // third one is covered too.
    ts.mData[188] = ts.mData[376] = 0x47;
    Bytes m2ts = Starting({0, 0, 0, 0, 0x47}, 400);
    // Here four bytes precede each sync byte, making packets of 192 bytes: the sync bytes stand at
    // 4, 196 and 388.
    m2ts.mData[196] = m2ts.mData[388] = 0x47;
    Bytes lostSync = ts;
    // Offsets 0 and 188 still match; the one missing byte at 376 must be enough to turn the answer
    // into kUnknown.
    lostSync.mData[376] = 0;
    Bytes runIn = Starting({}, 300);  // an MXF run-in before the header partition
    // The key begins at offset 300, so it is found only by searching beyond the opening bytes.
    runIn.Append(Starting({0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x04}));
    struct Case {
        const char* mWhat;
        Bytes mBytes;
        FileContainer mContainer;
    };
    // Several rows announce more bytes than they hold, such as a first size of 20 in a 12-byte
    // input: sniffing judges the bytes at hand and does not ask for a whole structure. The two
    // RIFF rows differ only in the form name at offset 8, so "RIFF" alone does not decide.
    const Case cases[] = {
        {"qt brand", Bytes{}.U32BE(20).Text("ftypqt  "), FileContainer::kMov},
        {"isom brand", Bytes{}.U32BE(20).Text("ftypisom"), FileContainer::kMp4},
        {"movie without ftyp", Bytes{}.U32BE(8).Text("wide"), FileContainer::kMov},
        {"movie opening with mdat", Bytes{}.U32BE(8).Text("mdat"), FileContainer::kMov},
        {"WAVE", Bytes{}.Text("RIFF").U32LE(4).Text("WAVE"), FileContainer::kWav},
        {"RIFF of another form", Bytes{}.Text("RIFF").U32LE(4).Text("AVI "), FileContainer::kUnknown},
        {"RF64", Bytes{}.Text("RF64").U32LE(0xFFFFFFFFu).Text("WAVE"), FileContainer::kRf64},
        {"BW64", Bytes{}.Text("BW64").U32LE(0xFFFFFFFFu).Text("WAVE"), FileContainer::kRf64},
        {"DPX big-endian", Bytes{}.Text("SDPX"), FileContainer::kDpx},
        {"DPX little-endian", Bytes{}.Text("XPDS"), FileContainer::kDpx},
        {"OpenEXR", Starting({0x76, 0x2F, 0x31, 0x01}), FileContainer::kExr},
        {"MPEG video", Starting({0, 0, 1, 0xB3}), FileContainer::kMpegVideo},
        {"MPEG program", Starting({0, 0, 1, 0xBA}), FileContainer::kMpegProgram},
        {"MPEG transport", ts, FileContainer::kMpegTransport},
        {"MPEG transport with time stamps", m2ts, FileContainer::kMpegTransport},
        {"one sync byte", Starting({0x47}, 100), FileContainer::kUnknown},
        {"a packet start without its sync byte", lostSync, FileContainer::kUnknown},
        {"MXF after a run-in", runIn, FileContainer::kMxf},
        {"nothing", Bytes{}, FileContainer::kUnknown},
        {"text", Bytes{}.Text("hello, world"), FileContainer::kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(SniffFileContainer(c.mBytes.mData.data(), c.mBytes.size()), c.mContainer);
        // Any prefix is a valid input, and a null pointer is none.
        for (std::size_t n = 0; n < c.mBytes.size(); ++n) SniffFileContainer(c.mBytes.mData.data(), n);
    }
    // The length claims 100 bytes, so the pointer has to be tested by itself; a check for length
    // zero would not catch this.
    EXPECT_EQ(SniffFileContainer(nullptr, 100), FileContainer::kUnknown);
    const FileTimecodeResult unknown = Read(Bytes{}.Text("hello, world"));
    EXPECT_EQ(unknown.mError, FileTimecodeError::kUnknownContainer);
    EXPECT_EQ(Message(unknown), "the first bytes announce no container read here");
}

TEST(FileTimecode, ContainerNamesReadBack) {
    // Starts at 1 to leave out kUnknown, whose name is empty. The loop relies on kMpegTransport
    // being the highest value; an enumerator added after it is not covered until this bound moves.
    for (int i = 1; i <= static_cast<int>(FileContainer::kMpegTransport); ++i) {
        const auto container = static_cast<FileContainer>(i);
        const std::string name = FileContainerName(container);
        EXPECT_FALSE(name.empty()) << i;
        // The round trip also shows that the names are distinct: if two containers shared one, the
        // lookup could return just one of them and the other would fail here.
        EXPECT_EQ(FindFileContainer(name), std::optional<FileContainer>(container)) << name;
    }
    EXPECT_STREQ(FileContainerName(FileContainer::kUnknown), "");
    EXPECT_STREQ(FileContainerName(static_cast<FileContainer>(200)), "");
    // Lookup is case-sensitive, and the empty string finds nothing even though it is the name
    // given for kUnknown.
    EXPECT_EQ(FindFileContainer("MOV"), std::nullopt);
    EXPECT_EQ(FindFileContainer(""), std::nullopt);
    for (int i = 0; i <= 20; ++i) EXPECT_NE(FileTimecodeErrorText(static_cast<FileTimecodeError>(i)), nullptr);
}

// Each reader refuses another container's file; the dispatch reads any container as its reader.
TEST(FileTimecode, ReadersRefuseOtherContainers) {
    const Bytes movie = MakeMovie(Movie{});
    const Bytes wave = MakeWave(Wave{});
    ExactSource movieBytes(movie), waveBytes(wave);
    MemorySource movieSource = movieBytes.Source(), waveSource = waveBytes.Source();
    EXPECT_EQ(ReadWaveTimecode(movieSource).mError, FileTimecodeError::kWrongContainer);
    EXPECT_EQ(ReadQuickTimeTimecode(waveSource).mError, FileTimecodeError::kWrongContainer);
    EXPECT_EQ(ReadFileTimecodeAs(waveSource, FileContainer::kMov).mError, FileTimecodeError::kWrongContainer);
    // Asking for kUnknown selects no reader, so the error differs from that of a reader handed the
    // wrong file.
    EXPECT_EQ(ReadFileTimecodeAs(waveSource, FileContainer::kUnknown).mError, FileTimecodeError::kUnknownContainer);
    EXPECT_TRUE(ReadFileTimecodeAs(waveSource, FileContainer::kRf64));  // the WAVE reader reads every form
    // The result names the container found in the bytes, not the one asked for: a kMp4 request on
    // this movie still reports kMov.
    EXPECT_EQ(ReadFileTimecodeAs(movieSource, FileContainer::kMp4).mContainer, FileContainer::kMov);
}

TEST(FileTimecode, MemorySourceReadsInsideItsBytes) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    MemorySource source(bytes, sizeof bytes);
    unsigned char out[8] = {};
    EXPECT_EQ(source.Size(), 5u);
    // Three bytes precede the offset and five exist, so a request for eight yields the last two. A
    // short count is how the end shows.
    EXPECT_EQ(source.Read(3, out, 8).mSize, 2u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(source.Read(5, out, 8).mSize, 0u);
    // Adding the length to this offset would wrap around to 7, so a bound computed from that sum
    // would be wrong.
    EXPECT_EQ(source.Read(UINT64_MAX, out, 8).mSize, 0u);
    // A null pointer makes the source empty whatever length is given, and the dispatch then
    // reports an unknown container rather than a failed read.
    MemorySource null(nullptr, 100);
    EXPECT_EQ(null.Size(), 0u);
    EXPECT_EQ(ReadFileTimecode(null).mError, FileTimecodeError::kUnknownContainer);
}

TEST(FileTimecode, ReadErrorsCarryTheSystemError) {
    const Bytes wave = MakeWave(Wave{});
    // With a limit of 0 the very first read fails, so the dispatch must report the read error
    // instead of taking the absent bytes for an unknown container.
    FailingSource first(wave, 0);
    const FileTimecodeResult atStart = ReadFileTimecode(first);
    EXPECT_EQ(atStart.mError, FileTimecodeError::kRead);
    EXPECT_EQ(atStart.mSystemError, EIO);
    EXPECT_EQ(Message(atStart), "a read failed: input/output error at byte 0");
    // The movie's tracks are past the first window, the counter past them.
    Movie movie;
    const Bytes bytes = MakeMovie(movie);
    // Failing only in the last 100 bytes lets the reader recognise the movie first, so the error
    // has to come up from deeper in the parsing.
    FailingSource late(bytes, bytes.size() - 100);
    const FileTimecodeResult inside = ReadQuickTimeTimecode(late);
    EXPECT_EQ(inside.mError, FileTimecodeError::kRead);
    EXPECT_GT(inside.mErrorOffset, 0u);
    EXPECT_LT(inside.mErrorOffset, bytes.size());
}

// Gives each test its own directory. Files must be made through Write, which records them for
// TearDown: rmdir removes only an empty directory, so a file made otherwise would leave it behind.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/vemtari-file-timecode-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
    }
    void TearDown() override {
        for (const std::string& path : mFiles) std::remove(path.c_str());
        rmdir(mDir.c_str());
    }
    // Returns the path even when writing fails: gtest's ASSERT macros need a void function, so
    // failures are recorded with EXPECT and the caller goes on.
    std::string Write(const std::string& inName, const Bytes& inBytes) {
        const std::string path = mDir + "/" + inName;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return path;
        EXPECT_EQ(std::fwrite(inBytes.mData.data(), 1, inBytes.size(), file), inBytes.size());
        std::fclose(file);
        mFiles.push_back(path);
        return path;
    }
    std::string mDir;
    std::vector<std::string> mFiles;
};

using FileSourceTest = TempDir;

TEST_F(FileSourceTest, FilesReadAsTheirBytes) {
    Movie movie;
    movie.mTracks[0].mCounters = {31337};
    movie.mTracks[0].mName = "B002";
    const Bytes bytes = MakeMovie(movie);
    const std::string path = Write("a.mov", bytes);
    const FileTimecodeResult fromFile = ReadFileTimecode(path.c_str());
    const FileTimecodeResult fromMemory = Read(bytes);
    ASSERT_TRUE(fromFile) << Message(fromFile);
    ASSERT_EQ(fromFile.mCount, 1);
    EXPECT_EQ(fromFile.mTimecodes[0].mFrame, fromMemory.mTimecodes[0].mFrame);
    EXPECT_EQ(fromFile.mTimecodes[0].mName.View(), "B002");

    FileSourceResult opened = FileSource::Open(path.c_str());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.mSource.Size(), bytes.size());
    // Moving hands over the open file; the source moved from must then read as closed and of size
    // 0.
    FileSource moved = std::move(opened.mSource);
    EXPECT_FALSE(opened.mSource.IsOpen());
    EXPECT_EQ(opened.mSource.Size(), 0u);
    // Ten bytes more than the file holds, so the read below must stop at the end and report the
    // shorter count with no system error.
    std::vector<unsigned char> all(bytes.size() + 10);
    const ByteSourceRead read = moved.Read(0, all.data(), all.size());
    EXPECT_EQ(read.mSize, bytes.size());
    EXPECT_EQ(read.mSystemError, 0);
    EXPECT_TRUE(std::equal(bytes.mData.begin(), bytes.mData.end(), all.begin()));
    EXPECT_EQ(moved.Read(bytes.size(), all.data(), 4).mSize, 0u);

    // A file that does not start as any container.
    const std::string text = Write("notes.txt", Bytes{}.Text("not media"));
    EXPECT_EQ(ReadFileTimecode(text.c_str()).mError, FileTimecodeError::kUnknownContainer);
}

TEST_F(FileSourceTest, PathsThatDoNotOpen) {
    const std::string missing = mDir + "/missing.wav";
    const FileTimecodeResult none = ReadFileTimecode(missing.c_str());
    EXPECT_EQ(none.mError, FileTimecodeError::kOpen);
    EXPECT_EQ(none.mSystemError, ENOENT);
    EXPECT_EQ(Message(none), "the file did not open: no such file or directory");

    // A directory can exist and even open for reading, so it is refused by its file type, with an
    // error of its own.
    const FileTimecodeResult directory = ReadFileTimecode(mDir.c_str());
    EXPECT_EQ(directory.mError, FileTimecodeError::kNotAFile);
    EXPECT_EQ(Message(directory), "the path names no regular file");

    // The cast picks the overload that takes a path.
    EXPECT_EQ(ReadFileTimecode(static_cast<const char*>(nullptr)).mError, FileTimecodeError::kOpen);

    if (geteuid() != 0) {  // root reads anything
        const std::string locked = Write("locked.wav", MakeWave(Wave{}));
        // Taking all permissions from the file does not hinder TearDown, since deleting it depends
        // on the directory's permissions.
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        const FileTimecodeResult denied = ReadFileTimecode(locked.c_str());
        EXPECT_EQ(denied.mSystemError, EACCES);
        EXPECT_EQ(Message(denied), "the file did not open: permission denied");
    }
}

// The texts are the library's own: the same whatever locale the host set.
TEST(FileTimecode, TextsIgnoreTheLocale) {
    // Kept as a string copy, so the comparison after the locale change is against the earlier
    // characters and not a pointer to the same buffer.
    const std::string before = SystemErrorText(ENOENT);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // setlocale returns null when a locale is not installed. If this one is missing as well, the
    // locale stays as it was and the expectations still hold.
    if (set == nullptr) set = std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(std::string(SystemErrorText(ENOENT)), before);
    EXPECT_EQ(before, "no such file or directory");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(SystemErrorText(123456), "system error");
}

TEST(FileTimecode, MessagesFitTheirCapacityAndCut) {
    Movie movie;
    movie.mTracks[0].mFlags = 1;  // drop frame at 25
    const FileTimecodeResult refused = Read(MakeMovie(movie));
    const std::string message = Message(refused);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // message's beginning.
    EXPECT_EQ(message.rfind("tmcd sample description at byte ", 0), 0u) << message;
    EXPECT_NE(message.find(": drop-frame counting at a rate without it"), std::string::npos) << message;
    EXPECT_LE(message.size(), kFileTimecodeMessageCapacity);
    char small[10];
    // A message that is cut fills the buffer to its last byte, here "tmcd sampl", with no
    // terminator; the string below is therefore built with an explicit length.
    EXPECT_EQ(WriteFileTimecodeMessage(refused, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small, sizeof small), message.substr(0, sizeof small));
    // A successful result has no message, so nothing is written.
    EXPECT_EQ(WriteFileTimecodeMessage(Read(MakeMovie(Movie{})), small, sizeof small), 0u);
    // Every error with the longest context fits.
    FileTimecodeResult longest;
    longest.mErrorContext = "tmcd sample description";
    // The largest offset prints as 20 digits, the widest number a message can carry.
    longest.mErrorOffset = UINT64_MAX;
    for (int i = 1; i <= static_cast<int>(FileTimecodeError::kBadOption); ++i) {
        longest.mError = static_cast<FileTimecodeError>(i);
        longest.mSystemError = ENOTDIR;
        char text[kFileTimecodeMessageCapacity + 1];
        // The buffer has one byte more than the capacity so that a cut shows: a cut message would
        // return the full buffer size, while one of exactly the capacity returns one less.
        EXPECT_LT(WriteFileTimecodeMessage(longest, text, sizeof text), sizeof text) << i;
    }
}

}  // namespace
