#include "simdata/readthread/clsparticleasciiread.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <wx/log.h>

#include "core/clsrecordtext.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clstextnumber.h"
#include "simdata/readthread/clstextparts.h"

namespace {

// Bytes of text kept ahead of the parser: a line shorter than this is parsed
// straight from the stream's window, a longer one through the line reader.
constexpr size_t kTextAhead = 64 * 1024;

inline bool IsInlineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// A value that the parser reads exactly as the general number reader does:
// no blanks and no plus sign before it.
inline bool StartsPlainNumber(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A cursor over one line that behaves as if one space were appended to it:
// each value is converted at the cursor, then the cursor moves one character
// past the next space or line end, so values stand one space apart. Values
// asked for past the end of the line read 0 and mark the line short.
//
// The line ends at its first line feed or at `end`. When `end` is only the
// end of a window of the data (`endIsLineEnd` false) and the line reaches it,
// the cursor reports an overrun and the caller reads the line again whole.
class LineCursor {
public:
    LineCursor(const char* begin, const char* end, bool endIsLineEnd)
        : mP(begin), mEnd(end), mEndIsLineEnd(endIsLineEnd) {}

    double Real() {
        if (AtLineEnd()) return Missing();
        const char* stop = mP;
        double v;
        if (const char* q = TextNumber::ScanPlainReal(mP, mEnd, v)) {
            AdvanceFrom(q);
            return v;
        }
        if (StartsPlainNumber(*mP)) {
            // Exponents and long mantissas straight through the parser,
            // whose stop pointer is where the value ends; anything it does
            // not take goes the general way below.
            const std::from_chars_result r = std::from_chars(mP, mEnd, v, std::chars_format::general);
            if (r.ec == std::errc()) {
                AdvanceFrom(r.ptr);
                return v;
            }
        }
        if (IsInlineBlank(*mP)) {
            // Blanks before the value: the cursor still moves on from where
            // it stood, so a space here is the separator itself.
            const char* s = SkipInlineBlanks(mP);
            v = IsLineEndAt(s) ? 0.0 : TextNumber::ParseReal(s, mEnd);
        } else {
            v = TextNumber::ParseReal(mP, mEnd, &stop);
        }
        AdvanceFrom(stop);
        return v;
    }
    int64_t Int() {
        if (AtLineEnd()) {
            Missing();
            return 0;
        }
        const char* stop = mP;
        int64_t v;
        if (const char* q = TextNumber::ScanPlainInt(mP, mEnd, v)) {
            AdvanceFrom(q);
            return v;
        }
        if (StartsPlainNumber(*mP)) {
            const std::from_chars_result r = std::from_chars(mP, mEnd, v, 10);
            if (r.ec == std::errc()) {
                AdvanceFrom(r.ptr);
                return v;
            }
        }
        if (IsInlineBlank(*mP)) {
            const char* s = SkipInlineBlanks(mP);
            v = IsLineEndAt(s) ? 0 : TextNumber::ParseInt64(s, mEnd);
        } else {
            v = TextNumber::ParseInt64(mP, mEnd, &stop);
        }
        AdvanceFrom(stop);
        return v;
    }
    void Skip(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (AtLineEnd()) {
                Missing();
                return;
            }
            AdvanceFrom(mP);
        }
    }
    // After the line's values: the start of the next line, or null when the
    // line runs past the window (overrun).
    const char* NextLine() {
        if (mOverrun) return nullptr;
        if (mPassedEnd) return mP;
        const void* nl = std::memchr(mP, '\n', static_cast<size_t>(mEnd - mP));
        if (nl) return static_cast<const char*>(nl) + 1;
        return mEndIsLineEnd ? mEnd : nullptr;
    }
    bool shortLine = false;

private:
    bool IsLineEndAt(const char* q) const { return q >= mEnd || *q == '\n'; }
    bool AtLineEnd() const { return mPassedEnd || IsLineEndAt(mP); }
    const char* SkipInlineBlanks(const char* q) const {
        while (q < mEnd && IsInlineBlank(*q))
            ++q;
        return q;
    }
    double Missing() {
        shortLine = true;
        return 0.0;
    }
    // From a value's end (or the cursor, when no value was read there): past
    // the next space, or past the line end.
    void AdvanceFrom(const char* q) {
        while (q < mEnd && *q != ' ' && *q != '\n')
            ++q;
        if (q >= mEnd) {
            mOverrun = !mEndIsLineEnd;
            mPassedEnd = true;
            mP = mEnd;
            return;
        }
        if (*q == '\n') mPassedEnd = true;
        mP = q + 1;
    }
    const char* mP;
    const char* mEnd;
    bool mEndIsLineEnd;
    bool mPassedEnd = false; // the cursor has passed the line end
    bool mOverrun = false;
};

} // namespace

std::vector<int32_t> ThreadParticleAsciiRead::ReadableCodes() const {
    std::vector<int32_t> codes = format->GetBodyCodes(kParticleDataText);
    for (int32_t& c : codes) {
        const bool skip =
            c == ParticleBodyField_Dummy || c == ParticleBodyField_Dummyx3 || c == ParticleBodyField_Dummyx10;
        if (!skip && !HasDestination(c))
            c = BodyFieldTokens(c) == 3 ? ParticleBodyField_Dummyx3 : ParticleBodyField_Dummy;
    }
    return codes;
}

ThreadParticleAsciiRead::~ThreadParticleAsciiRead() = default;

void ThreadParticleAsciiRead::ReadBody() {
    ReadFileStream_cls in;
    if (!OpenForBody(in, ReadFileStream_cls::Content::Text)) return;
    in.SkipLines(format->GetTextHeaderLines());
    if (format->GetArrayDirection() == 1)
        ReadVertical(in);
    else
        ReadHorizontal(in);
    if (mShortLines > 0)
        wxLogWarning(
            "Particle file %s: %lld lines hold fewer values than the format lists; missing values read 0",
            RecordText::Path(path), static_cast<long long>(mShortLines));
    FinishBody();
}

namespace {
// Stores the values of one field of particle p from the line.
void StoreField(ParticleReadBase_cls& r, LineCursor& c, int32_t code, size_t p) {
    switch (code) {
    case ParticleBodyField_XYZ:
        r.xyz[3 * p] = static_cast<float>(c.Real());
        r.xyz[3 * p + 1] = static_cast<float>(c.Real());
        r.xyz[3 * p + 2] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_VXVYVZ:
        r.velocity[3 * p] = static_cast<float>(c.Real());
        r.velocity[3 * p + 1] = static_cast<float>(c.Real());
        r.velocity[3 * p + 2] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Type:
        r.type[p] = static_cast<unsigned char>(c.Int() & 0xFF);
        break;
    case ParticleBodyField_Size:
        r.size[p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_ID:
        r.id[p] = static_cast<int32_t>(c.Int());
        break;
    case ParticleBodyField_IDLongLong:
        r.id64[p] = c.Int();
        break;
    case ParticleBodyField_Value0:
        r.value0[p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Value1:
        r.value1[p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Value2:
        r.value2[p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Dummy:
        c.Skip(1);
        break;
    case ParticleBodyField_Dummyx3:
        c.Skip(3);
        break;
    case ParticleBodyField_Dummyx10:
        c.Skip(10);
        break;
    case ParticleBodyField_X:
        r.xyz[3 * p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Y:
        r.xyz[3 * p + 1] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_Z:
        r.xyz[3 * p + 2] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_VX:
        r.velocity[3 * p] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_VY:
        r.velocity[3 * p + 1] = static_cast<float>(c.Real());
        break;
    case ParticleBodyField_VZ:
        r.velocity[3 * p + 2] = static_cast<float>(c.Real());
        break;
    default:
        break;
    }
}
} // namespace

bool ThreadParticleAsciiRead::ReadParticleLine(ReadFileStream_cls& in, const int32_t* codes, size_t codeCount,
                                               size_t p) {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool atEnd = false;
    in.Peek(kTextAhead, begin, end, atEnd);
    if (begin == end) return false;
    {
        // Values and the line end are found in one pass over the window.
        LineCursor c(begin, end, atEnd);
        for (size_t i = 0; i < codeCount; ++i)
            StoreField(*this, c, codes[i], p);
        if (const char* next = c.NextLine()) {
            in.Consume(static_cast<size_t>(next - begin));
            if (c.shortLine) ++mShortLines;
            return true;
        }
    }
    // A line longer than the window: read whole, then parsed again.
    const char* line = nullptr;
    size_t length = 0;
    if (!in.ReadLine(line, length)) return false;
    LineCursor c(line, line + length, true);
    for (size_t i = 0; i < codeCount; ++i)
        StoreField(*this, c, codes[i], p);
    if (c.shortLine) ++mShortLines;
    return true;
}

int64_t ThreadParticleAsciiRead::ParseLines(const char* p, const char* end, int64_t first, int64_t limit,
                                            const int32_t* codes, size_t codeCount, int64_t& shortLines) {
    int64_t j = first;
    while (j < limit && p < end) {
        LineCursor c(p, end, true);
        for (size_t i = 0; i < codeCount; ++i)
            StoreField(*this, c, codes[i], static_cast<size_t>(j));
        if (c.shortLine) ++shortLines;
        p = c.NextLine();
        ++j;
    }
    return j - first;
}

int32_t ThreadParticleAsciiRead::ReadHorizontalInMemory(const char* begin, const char* end,
                                                        const int32_t* codes, size_t codeCount) {
    // Each part's first particle is the number of lines before it, so every
    // line becomes the particle one pass would make of it.
    const std::vector<const char*> bound = TextParts::Split(begin, end);
    const int parts = static_cast<int>(bound.size()) - 1;
    std::vector<int64_t> first(static_cast<size_t>(parts) + 1, 0);
    std::vector<int64_t> shortLines(static_cast<size_t>(parts), 0);
    TextParts::Run(parts, [&](int k) {
        int64_t lines = 0;
        TextParts::ForEachLine(bound[k], bound[k + 1], [&](const char*, const char*) {
            ++lines;
            return true;
        });
        first[k + 1] = lines;
    });
    for (int k = 0; k < parts; ++k)
        first[k + 1] += first[k];
    const int64_t limit = count;
    TextParts::Run(parts, [&](int k) {
        if (first[k] < limit)
            ParseLines(bound[k], bound[k + 1], first[k], limit, codes, codeCount, shortLines[k]);
    });
    for (int64_t n : shortLines)
        mShortLines += n;
    return static_cast<int32_t>(std::min(first[parts], limit));
}

void ThreadParticleAsciiRead::ReadHorizontal(ReadFileStream_cls& in) {
    const std::vector<int32_t> codes = ReadableCodes();
    const int32_t* code = codes.data();
    const size_t codeCount = codes.size();
    int32_t j = 0;
    bool lineMissing = false;
    if (in.IsInMemory() && count > 0) {
        const char* begin = nullptr;
        const char* end = nullptr;
        bool atEnd = false;
        in.Peek(0, begin, end, atEnd);
        j = ReadHorizontalInMemory(begin, end, code, codeCount);
        in.Consume(static_cast<size_t>(end - begin));
        lineMissing = true; // nothing is left to read
    }
    while (j < count && !lineMissing) {
        const char* begin = nullptr;
        const char* end = nullptr;
        bool atEnd = false;
        in.Peek(kTextAhead, begin, end, atEnd);
        if (begin == end) break;
        // Every line of the window that starts with the look-ahead a single
        // line read would get is parsed straight from it, without asking the
        // stream again for each line.
        const char* p = begin;
        bool overrun = false;
        while (j < count && p < end && (atEnd || static_cast<size_t>(end - p) >= kTextAhead)) {
            LineCursor c(p, end, atEnd);
            for (size_t i = 0; i < codeCount; ++i)
                StoreField(*this, c, code[i], static_cast<size_t>(j));
            const char* next = c.NextLine();
            if (!next) {
                overrun = true;
                break;
            }
            if (c.shortLine) ++mShortLines;
            p = next;
            ++j;
        }
        in.Consume(static_cast<size_t>(p - begin));
        if (!overrun) {
            // The stream always offers the look-ahead or its end; a window
            // that gives no line ends the read instead of asking for ever.
            if (p == begin) break;
            continue;
        }
        // A line longer than the window: read whole, then parsed again.
        const char* line = nullptr;
        size_t length = 0;
        if (!in.ReadLine(line, length)) {
            lineMissing = true;
            break;
        }
        LineCursor c(line, line + length, true);
        for (size_t i = 0; i < codeCount; ++i)
            StoreField(*this, c, code[i], static_cast<size_t>(j));
        if (c.shortLine) ++mShortLines;
        ++j;
    }
    // Only lines that are there become particles.
    if (j < count) LowerCount(j, "fewer lines than particles");
    for (int32_t c : codes)
        NoteWritten(c, j);
}

void ThreadParticleAsciiRead::ReadVertical(ReadFileStream_cls& in) {
    const std::vector<int32_t> codes = format->GetBodyCodes(kParticleDataText);
    const int64_t extra = static_cast<int64_t>(trueCount) - count;
    bool ended = false;
    for (int32_t code : codes) {
        const int32_t lines = BodyFieldLines(code);
        const bool skipOnly = !HasDestination(code);
        if (skipOnly) {
            if (in.SkipLines(static_cast<int64_t>(count) * lines) < static_cast<int64_t>(count) * lines)
                ended = true;
        } else {
            int32_t j = 0;
            for (; j < count; ++j) {
                if (!ReadParticleLine(in, &code, 1, static_cast<size_t>(j))) {
                    // The rest keeps its initial values.
                    ended = true;
                    break;
                }
            }
            NoteWritten(code, j);
        }
        if (ended) break;
        // Particles beyond the limit are passed over block by block.
        if (extra > 0) in.SkipLines(extra * lines);
    }
    if (ended)
        wxLogWarning("Particle file %s ended inside its field blocks; the rest keeps its initial values",
                     RecordText::Path(path));
}
