// Records of a stream and the fields of a record that a command converts.
#include <vemtari/conform/Columns.h>

#include <algorithm>
#include <cstring>

namespace vemtari::conform {
namespace {

// The buffer's first size, 65536 bytes, and the measure for its growth in Fill.
constexpr std::size_t kChunk = 1 << 16;

// The carriage return counts as blank, so a line ending in CR LF does not leave a CR on its last
// field.
bool IsBlank(char inByte) { return inByte == ' ' || inByte == '\t' || inByte == '\r'; }

// inRecord[inBegin, inEnd) without blanks around it.
FieldSpan Trimmed(std::string_view inRecord, std::size_t inBegin, std::size_t inEnd, std::size_t inNumber) {
    while (inBegin < inEnd && IsBlank(inRecord[inBegin])) ++inBegin;
    while (inEnd > inBegin && IsBlank(inRecord[inEnd - 1])) --inEnd;
    // A field of blanks alone becomes an empty span at inEnd.
    return FieldSpan{inBegin, inEnd - inBegin, inNumber};
}

}  // namespace

// inContext must point to a TextChunks. Once the text is used up this returns 0, which
// RecordReader::Fill takes as the end of the stream.
std::size_t TextChunks::Read(void* inContext, char* outBuffer, std::size_t inCapacity) {
    auto& text = *static_cast<TextChunks*>(inContext);
    const std::size_t size = std::min({text.mChunk, inCapacity, text.mRest.size()});
    std::memcpy(outBuffer, text.mRest.data(), size);
    text.mRest.remove_prefix(size);
    return size;
}

RecordReader::RecordReader(ReadFunction inRead, void* inContext, bool inCsv)
    : mRead(inRead), mContext(inContext), mCsv(inCsv), mBuffer(kChunk) {}

// Unread bytes lie in [mBegin, mEnd). Moving or resizing them invalidates record views handed out
// earlier; mScanned stays right because it counts from mBegin.
bool RecordReader::Fill() {
    if (mEnded) return false;
    // Move the unfinished record to the front, and make room for a chunk behind it.
    if (mBegin != 0) {
        std::memmove(mBuffer.data(), mBuffer.data() + mBegin, mEnd - mBegin);
        mEnd -= mBegin;
        mBegin = 0;
    }
    // At least half a chunk is free for each read, however long the record grows. With 40000 of
    // 65536 bytes used, 25536 are free, less than 32768, so the buffer doubles to 131072.
    if (mBuffer.size() - mEnd < kChunk / 2) mBuffer.resize(std::max(mBuffer.size() * 2, mEnd + kChunk));
    const std::size_t read = mRead(mContext, mBuffer.data() + mEnd, mBuffer.size() - mEnd);
    if (read == 0) {
        // Remembered so that the source is not read again after its end.
        mEnded = true;
        return false;
    }
    mEnd += read;
    return true;
}

// The record excludes its newline and is a view into the buffer, good only until the next call.
// outTerminated is false just for a last record without a newline, which lets the caller tell the
// two endings apart.
bool RecordReader::Next(std::string_view& outRecord, bool& outTerminated) {
    for (;;) {
        const char* data = mBuffer.data();
        // Resumes behind the bytes already searched. For CSV this is more than speed: passing a
        // quote a second time would flip mInQuotes wrongly.
        std::size_t at = mBegin + mScanned;
        while (at < mEnd) {
            if (!mCsv) {
                const void* feed = std::memchr(data + at, '\n', mEnd - at);
                at = feed == nullptr ? mEnd : static_cast<std::size_t>(static_cast<const char*>(feed) - data);
                if (at < mEnd) break;
                continue;
            }
            const char byte = data[at];
            if (byte == '"') {
                mInQuotes = !mInQuotes;  // a doubled quote toggles twice
            } else if (byte == '\n' && !mInQuotes) {
                // A newline inside quotes belongs to the record, so a quote never closed runs the
                // record on to the end of the stream.
                break;
            }
            ++at;
        }
        if (at < mEnd) {
            outRecord = std::string_view(data + mBegin, at - mBegin);
            outTerminated = true;
            mBegin = at + 1;
            mScanned = 0;
            mInQuotes = false;
            return true;
        }
        mScanned = mEnd - mBegin;
        if (!Fill()) {
            // Nothing after the last newline means no further record: "a\n" holds one, not two.
            if (mBegin == mEnd) return false;
            outRecord = std::string_view(mBuffer.data() + mBegin, mEnd - mBegin);
            outTerminated = false;
            mBegin = mEnd;
            mScanned = 0;
            return true;
        }
    }
}

ColumnSelection ColumnSelection::WholeLine() { return ColumnSelection(); }

ColumnSelection ColumnSelection::Fields(std::vector<std::size_t> inNumbers) {
    ColumnSelection selection;
    selection.mKind = Kind::kFields;
    // Sorted and without repeats: 3, 1, 3 becomes 1, 3.
    std::sort(inNumbers.begin(), inNumbers.end());
    inNumbers.erase(std::unique(inNumbers.begin(), inNumbers.end()), inNumbers.end());
    selection.mNumbers = std::move(inNumbers);
    return selection;
}

ColumnSelection ColumnSelection::Csv(std::size_t inColumn) {
    ColumnSelection selection;
    selection.mKind = Kind::kCsv;
    selection.mNumbers = {inColumn};
    return selection;
}

// Steps through the record's fields one by one, selected or not; mNumbers is not consulted, so the
// caller compares outField's number. A cursor serves one record, as its position is an offset into
// it.
bool ColumnSelection::NextField(std::string_view inRecord, Cursor& ioCursor, FieldSpan& outField) const {
    const std::size_t size = inRecord.size();
    std::size_t at = ioCursor.mPosition;
    if (mKind == Kind::kFields) {
        while (at < size && IsBlank(inRecord[at])) ++at;
        // Trailing blanks make no field, and a run of blanks separates just once, so fields of
        // this kind are never empty.
        if (at == size) return false;
        const std::size_t begin = at;
        while (at < size && !IsBlank(inRecord[at])) ++at;
        ioCursor.mPosition = at;
        outField = FieldSpan{begin, at - begin, ++ioCursor.mNumber};
        return true;
    }
    // CSV: a field runs to the next comma; a field that begins with a quote (after blanks)
    // runs to its closing quote, a doubled quote inside standing for one. Text after the
    // closing quote, or a quote never closed, makes the field plain text to the comma.
    if (!ioCursor.mMore) return false;
    const std::size_t begin = at;
    std::size_t open = at;
    while (open < size && (inRecord[open] == ' ' || inRecord[open] == '\t')) ++open;
    if (open < size && inRecord[open] == '"') {
        std::size_t close = open + 1;
        for (;;) {
            const std::size_t quote = inRecord.find('"', close);
            if (quote == std::string_view::npos) {
                close = std::string_view::npos;
                break;
            }
            // In "a""b" the quote at 2 is followed by another, so the search goes on from 4 and
            // closes at 5.
            if (quote + 1 < size && inRecord[quote + 1] == '"') {
                close = quote + 2;
                continue;
            }
            close = quote;
            break;
        }
        if (close != std::string_view::npos) {
            std::size_t after = close + 1;
            while (after < size && IsBlank(inRecord[after])) ++after;
            if (after == size || inRecord[after] == ',') {
                // A comma promises another field even at the record's end, so a trailing comma
                // yields a last empty field.
                ioCursor.mMore = after < size;
                ioCursor.mPosition = after < size ? after + 1 : size;
                // The span leaves out the enclosing quotes, but doubled quotes inside stay
                // doubled, since it only points into the record. CsvFields undoubles them.
                outField = Trimmed(inRecord, open + 1, close, ++ioCursor.mNumber);
                return true;
            }
        }
    }
    // Searching from the field's start means that commas inside a rejected quote separate after
    // all.
    const std::size_t comma = inRecord.find(',', begin);
    const std::size_t end = comma == std::string_view::npos ? size : comma;
    ioCursor.mMore = comma != std::string_view::npos;
    ioCursor.mPosition = ioCursor.mMore ? comma + 1 : size;
    outField = Trimmed(inRecord, begin, end, ++ioCursor.mNumber);
    return true;
}

std::vector<std::string> ColumnSelection::CsvFields(std::string_view inRecord) {
    // The column number is arbitrary here; only the CSV kind matters to NextField.
    const ColumnSelection csv = Csv(1);
    std::vector<std::string> fields;
    Cursor cursor;
    FieldSpan field{};
    // start holds where the current field began, before NextField moved the cursor past it.
    for (std::size_t start = 0; csv.NextField(inRecord, cursor, field); start = cursor.mPosition) {
        const std::string_view text = inRecord.substr(field.mBegin, field.mSize);
        // A quoted field's text begins after its opening quote; plain text that begins
        // with a quote holds that quote.
        const std::size_t open = inRecord.find_first_not_of(" \t", start);
        // When no text follows, open is npos and the first test fails before the record is
        // indexed.
        const bool quoted = open < field.mBegin && inRecord[open] == '"';
        std::string& name = fields.emplace_back();
        for (std::size_t i = 0; i < text.size(); ++i) {
            name += text[i];
            if (quoted && text[i] == '"') ++i;  // a quote inside quotes is doubled
        }
    }
    return fields;
}

}  // namespace vemtari::conform
