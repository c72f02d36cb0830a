// MPEG video's GOP time code: arbitrary bytes as an MPEG stream of any form, and an
// elementary stream wrapped in transport and program streams split at the input's choice.
//
// Properties: a refusal carries a context and an offset inside the file (none for an empty
// or unsniffed file); a timecode is one GOP header's, its label the one its frame has in
// its format and a label of the day; reading as any MPEG container reads the same. An
// elementary stream gives the same answer in a transport stream of 188- or 192-byte
// packets and in a program stream, each piece as long as the input's last bytes say,
// its faults at the same bytes of the video; nothing reads outside the input.
#include "FuzzSupport.h"

#include <vemtari/media/FileTimecode.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vemtari;
using namespace vemtari::media;

struct Placed {
    std::vector<std::uint8_t> mFile;
    std::vector<std::uint64_t> mAt;  // the file offset of each byte of the video
};

void Put(std::vector<std::uint8_t>& ioFile, std::initializer_list<std::uint8_t> inBytes) {
    ioFile.insert(ioFile.end(), inBytes.begin(), inBytes.end());
}

// A piece size from 1 to 184, as the settings say, the k-th of the stream.
std::size_t PieceSize(std::uint32_t inSettings, std::size_t inK) {
    const std::uint32_t mode = inSettings & 3;
    if (mode == 0) return 184;
    if (mode == 1) return 1 + (inSettings >> 2) % 184;
    return 1 + (((inSettings >> 2) + 7 * inK) * 2654435761u >> 8) % (mode == 2 ? 13 : 184);
}

// The association table, program 1's map naming MPEG-2 video on PID 0x101, and the video
// in one unbounded PES packet over packets whose payloads the settings size.
Placed Transport(const std::uint8_t* inEs, std::size_t inSize, std::size_t inPacket, std::uint32_t inSettings) {
    Placed out;
    std::uint8_t counters[3] = {};  // PIDs 0, 0x100 and 0x101
    const auto packet = [&](std::uint16_t inPid, bool inStart, const std::uint8_t* inPayload, std::size_t inN) {
        if (inPacket == 192) Put(out.mFile, {0, 0, 0, 0});
        const bool adaptation = inN < 184;
        std::uint8_t& counter = counters[inPid == 0 ? 0 : inPid == 0x100 ? 1 : 2];
        Put(out.mFile,
            {0x47, static_cast<std::uint8_t>((inStart ? 0x40 : 0) | (inPid >> 8)), static_cast<std::uint8_t>(inPid),
             static_cast<std::uint8_t>((adaptation ? 0x30 : 0x10) | (counter++ & 0x0F))});
        if (adaptation) {
            const std::size_t length = 183 - inN;
            out.mFile.push_back(static_cast<std::uint8_t>(length));
            if (length != 0) out.mFile.push_back(0x00);
            for (std::size_t i = 1; i < length; ++i) out.mFile.push_back(0xFF);
        }
        const std::size_t first = out.mFile.size();
        out.mFile.insert(out.mFile.end(), inPayload, inPayload + inN);
        return first;
    };
    const std::uint8_t pat[] = {0x00, 0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00,
                                0x00, 0x01, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x00};
    packet(0x0000, true, pat, sizeof pat);
    const std::uint8_t pmt[] = {0x00, 0x02, 0xB0, 0x12, 0x00, 0x01, 0xC1, 0x00, 0x00, 0xE1, 0x01,
                                0xF0, 0x00, 0x02, 0xE1, 0x01, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00};
    packet(0x0100, true, pmt, sizeof pmt);
    std::vector<std::uint8_t> pes = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00};
    const std::size_t header = pes.size();
    pes.insert(pes.end(), inEs, inEs + inSize);
    for (std::size_t done = 0, k = 0; done < pes.size(); ++k) {
        const std::size_t n = std::min(PieceSize(inSettings, k), pes.size() - done);
        const std::size_t first = packet(0x0101, k == 0, pes.data() + done, n);
        for (std::size_t i = 0; i < n; ++i) {
            if (done + i >= header) out.mAt.push_back(first + i);
        }
        done += n;
    }
    return out;
}

// MPEG-2 packs, each with one video PES packet of the settings' size, of either syntax.
Placed Program(const std::uint8_t* inEs, std::size_t inSize, std::uint32_t inSettings) {
    Placed out;
    const bool mpeg1 = (inSettings & 0x100) != 0;
    for (std::size_t done = 0, k = 0; done < inSize; ++k) {
        const std::size_t n = std::min(PieceSize(inSettings, k), inSize - done);
        if (mpeg1) {
            Put(out.mFile, {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91});
        } else {
            Put(out.mFile, {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
        }
        const std::size_t length = n + (mpeg1 ? 1 : 3);
        Put(out.mFile,
            {0x00, 0x00, 0x01, 0xE0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        if (mpeg1) {
            Put(out.mFile, {0x0F});
        } else {
            Put(out.mFile, {0x80, 0x00, 0x00});
        }
        for (std::size_t i = 0; i < n; ++i) {
            out.mAt.push_back(out.mFile.size());
            out.mFile.push_back(inEs[done + i]);
        }
        done += n;
    }
    return out;
}

FileTimecodeResult ReadBytes(const std::vector<std::uint8_t>& inFile) {
    MemorySource source(inFile.data(), inFile.size());
    return ReadFileTimecode(source);
}

void CheckResult(const FileTimecodeResult& inResult, std::size_t inSize) {
    if (!inResult) {
        FUZZ_CHECK(inResult.mCount == 0 && inResult.mErrorContext != nullptr);
        if (inResult.mError != FileTimecodeError::kUnknownContainer &&
            inResult.mError != FileTimecodeError::kWrongContainer) {
            FUZZ_CHECK(*inResult.mErrorContext != '\0');
            FUZZ_CHECK(inResult.mErrorOffset < inSize);
        }
        return;
    }
    FUZZ_CHECK(inResult.mCount <= 1 && inResult.mOmitted == 0);
    for (const FileTimecode& tc : inResult.Timecodes()) {
        FUZZ_CHECK(tc.mSource == FileTimecodeSource::kGopHeader);
        FUZZ_CHECK(tc.mRateNumerator != 0 && tc.mRateDenominator != 0);
        FUZZ_CHECK(tc.mFormat.mDays == TimecodeDays::kWrap);
        FUZZ_CHECK(tc.mFrame >= 0 && tc.mFrame < tc.mFormat.LabelsPerDay());
        const TimecodeLabel label = FrameToTimecodeLabel(tc.mFrame, tc.mFormat);
        FUZZ_CHECK(label.mHours == tc.mLabel.mHours && label.mMinutes == tc.mLabel.mMinutes &&
                   label.mSeconds == tc.mLabel.mSeconds && label.mFrames == tc.mLabel.mFrames);
        FUZZ_CHECK(tc.mLabel.mFrames < 64);  // six bits of pictures
    }
}

// The wrapped stream answers as the elementary stream did, at the same video bytes.
void CheckSame(const FileTimecodeResult& inEs, const Placed& inPlaced) {
    const FileTimecodeResult wrapped = ReadBytes(inPlaced.mFile);
    CheckResult(wrapped, inPlaced.mFile.size());
    FUZZ_CHECK(wrapped.mError == inEs.mError && wrapped.mCount == inEs.mCount);
    if (inEs.mCount == 1) {
        FUZZ_CHECK(wrapped.mTimecodes[0].mFrame == inEs.mTimecodes[0].mFrame);
        FUZZ_CHECK(wrapped.mTimecodes[0].mRateNumerator == inEs.mTimecodes[0].mRateNumerator &&
                   wrapped.mTimecodes[0].mRateDenominator == inEs.mTimecodes[0].mRateDenominator);
    }
    if (!inEs) {
        FUZZ_CHECK(inEs.mErrorOffset < inPlaced.mAt.size());
        FUZZ_CHECK(wrapped.mErrorOffset == inPlaced.mAt[inEs.mErrorOffset]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    const std::vector<std::uint8_t> file(inData, inData + inSize);
    MemorySource source(file.data(), file.size());
    const FileTimecodeResult result = ReadFileTimecode(source);
    CheckResult(result, inSize);
    const FileTimecodeResult again = ReadFileTimecodeAs(source, FileContainer::kMpegTransport);
    if (result.mContainer == FileContainer::kMpegVideo || result.mContainer == FileContainer::kMpegProgram ||
        result.mContainer == FileContainer::kMpegTransport) {
        FUZZ_CHECK(again.mError == result.mError && again.mErrorOffset == result.mErrorOffset &&
                   again.mCount == result.mCount);
    }
    if (result.mContainer != FileContainer::kMpegVideo || inSize < 8) return 0;
    // The elementary stream in the other forms, sized by its last four bytes.
    const std::uint32_t settings = (std::uint32_t{inData[inSize - 1]} << 24) |
                                   (std::uint32_t{inData[inSize - 2]} << 16) |
                                   (std::uint32_t{inData[inSize - 3]} << 8) | inData[inSize - 4];
    CheckSame(result, Transport(inData, inSize, 188, settings));
    CheckSame(result, Transport(inData, inSize, 192, settings >> 8));
    CheckSame(result, Program(inData, inSize, settings >> 16));
    return 0;
}
