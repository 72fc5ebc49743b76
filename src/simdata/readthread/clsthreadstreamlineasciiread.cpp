#include "simdata/readthread/clsthreadstreamlineasciiread.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "core/clsrecordtext.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clstextnumber.h"
#include "simdata/readthread/clstextparts.h"

namespace {

inline bool StartsPlainNumber(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A cursor over one line read as if one space were appended to it: a value is
// converted at the cursor, then the cursor moves just past the next space, so
// values stand one space apart. Past the line's end values read 0.
class FieldCursor {
public:
    FieldCursor(const char* begin, const char* end) : mP(begin), mEnd(end) {}

    double Real() {
        if (mP >= mEnd) return 0.0;
        double v = 0.0;
        if (const char* q = TextNumber::ScanPlainReal(mP, mEnd, v)) {
            Advance(q);
            return v;
        }
        if (StartsPlainNumber(*mP)) {
            const std::from_chars_result r = std::from_chars(mP, mEnd, v, std::chars_format::general);
            if (r.ec == std::errc()) {
                Advance(r.ptr);
                return v;
            }
        }
        const char* stop = mP;
        v = TextNumber::ParseReal(mP, mEnd, &stop);
        NoteIfNotNumber(stop);
        Advance(mP);
        return v;
    }
    int64_t Int() {
        if (mP >= mEnd) return 0;
        int64_t v = 0;
        if (const char* q = TextNumber::ScanPlainInt(mP, mEnd, v)) {
            Advance(q);
            return v;
        }
        if (StartsPlainNumber(*mP)) {
            const std::from_chars_result r = std::from_chars(mP, mEnd, v, 10);
            if (r.ec == std::errc()) {
                Advance(r.ptr);
                return v;
            }
        }
        const char* stop = mP;
        v = TextNumber::ParseInt64(mP, mEnd, &stop);
        NoteIfNotNumber(stop);
        Advance(mP);
        return v;
    }
    // A value that holds no number at all (text, or a number too large).
    bool malformed = false;

private:
    void NoteIfNotNumber(const char* stop) {
        // A blank at the cursor is the separator of an empty field, which
        // reads 0 as a missing column does.
        if (stop == mP && *mP != ' ' && *mP != '\r') malformed = true;
    }
    // The separator is nearly always the very next character: a plain loop
    // finds it sooner than a search call would.
    void Advance(const char* q) {
        while (q < mEnd && *q != ' ')
            ++q;
        mP = q < mEnd ? q + 1 : mEnd;
    }
    const char* mP;
    const char* mEnd;
};

} // namespace

ThreadStreamlineAsciiRead::ThreadStreamlineAsciiRead(StreamlineSnap_cls& record,
                                                     std::unique_ptr<ConfListContainer_cls> formatCopy)
    : ReadThreadBase_cls(&record.loaded, record.owner, record.path), format(std::move(formatCopy)),
      vertexCount(record.vertexCount), xyz(record.xyz.get()), u(record.u.get()), value(record.value.get()),
      lineIndex(record.lineIndex.get()), maxIndex(&record.maxIndex) {}

ThreadStreamlineAsciiRead::~ThreadStreamlineAsciiRead() = default;

void ThreadStreamlineAsciiRead::ReadBody() {
    const ConfItem* versionItem = format ? format->FindItem("Version=") : nullptr;
    const long long version = versionItem ? versionItem->GetInt() : 0;
    format.reset();
    const int64_t n = vertexCount;
    if (n < 3 || !xyz || !u || !value || !lineIndex) return;
    const int64_t last = n - 2; // the last vertex read from the file

    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult opened = in.Open(path, true, ReadFileStream_cls::Content::Text);
    int64_t done = 0; // vertices 1 ... done hold a line of the file
    int64_t malformedLines = 0;
    int64_t firstMalformed = 0;
    if (opened != ReadFileStream_cls::Open_Ok) {
        if (!ReadFileStream_cls::IsTold(opened)) std::fputs("Read Header Fails!!\n", stdout);
    } else if (version == 0 || version == 1) {
        const bool withValue = version == 1;
        // Each line's vertex takes the index column as it stands; the
        // running line numbers follow in one pass once all lines are read.
        auto parse = [&](const char* line, const char* end, int64_t i) {
            FieldCursor c(line, end);
            float* p = xyz + 3 * i;
            p[0] = static_cast<float>(c.Real());
            p[1] = static_cast<float>(c.Real());
            p[2] = static_cast<float>(c.Real());
            u[i] = static_cast<float>(c.Real());
            value[i] = withValue ? static_cast<float>(c.Real()) : 0.0f;
            int64_t k = c.Int();
            if (k < -1 || k > INT32_MAX) {
                c.malformed = true;
                k = 0;
            }
            lineIndex[i] = static_cast<int32_t>(k);
            return c.malformed;
        };
        if (in.IsInMemory()) {
            // A text in memory is parsed in parts at once. A blank line holds
            // no vertex and was not counted as one, so each part's first
            // vertex follows the filled lines before it.
            const char* begin = nullptr;
            const char* end = nullptr;
            bool atEnd = false;
            in.Peek(0, begin, end, atEnd);
            const std::vector<const char*> bound = TextParts::Split(begin, end);
            const int parts = static_cast<int>(bound.size()) - 1;
            std::vector<int64_t> first(static_cast<size_t>(parts) + 1, 0);
            std::vector<int64_t> malformed(static_cast<size_t>(parts), 0),
                firstBad(static_cast<size_t>(parts), 0);
            TextParts::Run(parts, [&](int k) {
                int64_t filled = 0;
                TextParts::ForEachLine(bound[k], bound[k + 1], [&](const char* line, const char* stop) {
                    filled += !ReadFileStream_cls::IsBlankLine(line, static_cast<size_t>(stop - line));
                    return true;
                });
                first[k + 1] = filled;
            });
            first[0] = 1;
            for (int k = 0; k < parts; ++k)
                first[k + 1] += first[k];
            TextParts::Run(parts, [&](int k) {
                int64_t i = first[k];
                TextParts::ForEachLine(bound[k], bound[k + 1], [&](const char* line, const char* stop) {
                    if (i > last) return false;
                    if (ReadFileStream_cls::IsBlankLine(line, static_cast<size_t>(stop - line))) return true;
                    if (parse(line, stop, i) && malformed[k]++ == 0) firstBad[k] = i;
                    ++i;
                    return true;
                });
            });
            in.Consume(static_cast<size_t>(end - begin));
            done = std::min(first[parts] - 1, last);
            for (int k = 0; k < parts; ++k) {
                if (malformed[k] > 0 && malformedLines == 0) firstMalformed = firstBad[k];
                malformedLines += malformed[k];
            }
        } else {
            const char* line = nullptr;
            size_t length = 0;
            for (int64_t i = 1; i <= last && in.ReadLine(line, length); ++i) {
                // A blank line holds no vertex and was not counted as one.
                if (ReadFileStream_cls::IsBlankLine(line, length)) {
                    --i;
                    continue;
                }
                if (parse(line, line + length, i) && malformedLines++ == 0) firstMalformed = i;
                done = i;
            }
        }
        // The line-index rule in file order: -1 is a break that moves the
        // running number on, 0 continues it, anything else sets it.
        int64_t running = 0;
        for (int64_t i = 1; i <= done; ++i) {
            const int32_t k = lineIndex[i];
            if (k == -1) {
                ++running;
            } else {
                if (k != 0) running = k;
                lineIndex[i] = static_cast<int32_t>(std::min<int64_t>(running, INT32_MAX));
            }
        }
    } else {
        wxLogWarning("Streamline file %s: format version %lld is not known; no line is read",
                     RecordText::Path(path), version);
    }

    if (malformedLines > 0)
        wxLogWarning("Streamline file %s: %lld lines hold values that are not numbers (first: line %lld); "
                     "they read as 0",
                     RecordText::Path(path), static_cast<long long>(malformedLines),
                     static_cast<long long>(firstMalformed));
    if (done < last) {
        if (opened == ReadFileStream_cls::Open_Ok && (version == 0 || version == 1))
            wxLogWarning(
                "Streamline file %s ends after %lld of %lld lines (it changed since it was counted); "
                "the rest repeat the last vertex",
                RecordText::Path(path), static_cast<long long>(done), static_cast<long long>(last));
        // Nothing is left unwritten: the missing vertices repeat the last one
        // read, or lie at the origin when none was.
        for (int64_t i = done + 1; i <= last; ++i) {
            if (done >= 1) {
                std::memcpy(xyz + 3 * i, xyz + 3 * done, 3 * sizeof(float));
                u[i] = u[done];
                value[i] = value[done];
                lineIndex[i] = lineIndex[done];
            } else {
                xyz[3 * i] = xyz[3 * i + 1] = xyz[3 * i + 2] = 0.0f;
                u[i] = value[i] = 0.0f;
                lineIndex[i] = -1;
            }
        }
    }

    // Ghost vertices continue the first and last segment; they belong to no
    // line.
    for (int a = 0; a < 3; ++a) {
        xyz[a] = 2.0f * xyz[3 + a] - xyz[6 + a];
        xyz[3 * (n - 1) + a] = 2.0f * xyz[3 * (n - 2) + a] - xyz[3 * (n - 3) + a];
    }
    u[0] = u[1];
    value[0] = value[1];
    u[n - 1] = u[n - 2];
    value[n - 1] = value[n - 2];
    lineIndex[0] = -1;
    lineIndex[n - 1] = -1;

    int32_t m = *maxIndex;
    for (int64_t i = 1; i <= last; ++i)
        m = std::max(m, lineIndex[i]);
    *maxIndex = m;
}
