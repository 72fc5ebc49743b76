#include "simdata/readthread/clsparticleasciiread.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/log.h>

#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clstextnumber.h"

namespace {

// A cursor over one line that behaves as if one space were appended to it:
// each value is converted at the cursor, then the cursor moves one character
// past the next space or line end, so values stand one space apart. Values
// asked for past the end of the line read 0 and mark the line short.
class LineCursor {
public:
    LineCursor(const char* begin, size_t length) : mP(begin), mEnd(begin + length) {}

    double Real() {
        if (mP >= mEnd) return Missing();
        const double v = TextNumber::ParseReal(mP, mEnd);
        Advance();
        return v;
    }
    int64_t Int() {
        if (mP >= mEnd) {
            Missing();
            return 0;
        }
        const int64_t v = TextNumber::ParseInt64(mP, mEnd);
        Advance();
        return v;
    }
    void Skip(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (mP >= mEnd) {
                Missing();
                return;
            }
            Advance();
        }
    }
    bool shortLine = false;

private:
    double Missing() {
        shortLine = true;
        return 0.0;
    }
    void Advance() {
        const char* q = mP;
        while (q < mEnd && *q != ' ' && *q != '\n')
            ++q;
        // Past the space, or past the one appended after the line.
        mP = q + 1;
    }
    const char* mP;
    const char* mEnd;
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
    const ReadFileStream_cls::OpenResult r = in.Open(path, true);
    if (r != ReadFileStream_cls::Open_Ok) {
        if (r != ReadFileStream_cls::Open_GzipFailed) std::fputs("Read Header Fails!!\n", stdout);
        FailToDefault("Particle file cannot be read");
        format.reset();
        return;
    }
    in.SkipLines(format->GetTextHeaderLines());
    if (format->GetArrayDirection() == 1)
        ReadVertical(in);
    else
        ReadHorizontal(in);
    if (mShortLines > 0)
        wxLogWarning(
            "Particle file %s: %lld lines hold fewer values than the format lists; missing values read 0",
            path, static_cast<long long>(mShortLines));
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

void ThreadParticleAsciiRead::ReadHorizontal(ReadFileStream_cls& in) {
    const std::vector<int32_t> codes = ReadableCodes();
    const char* line = nullptr;
    size_t length = 0;
    for (int32_t j = 0; j < count; ++j) {
        if (!in.ReadLine(line, length)) {
            // Only lines that are there become particles.
            LowerCount(j, "fewer lines than particles");
            return;
        }
        LineCursor c(line, length);
        const size_t p = static_cast<size_t>(j);
        for (int32_t code : codes) {
            StoreField(*this, c, code, p);
        }
        if (c.shortLine) ++mShortLines;
    }
}

void ThreadParticleAsciiRead::ReadVertical(ReadFileStream_cls& in) {
    const std::vector<int32_t> codes = format->GetBodyCodes(kParticleDataText);
    const int64_t extra = static_cast<int64_t>(trueCount) - count;
    const char* line = nullptr;
    size_t length = 0;
    bool ended = false;
    for (int32_t code : codes) {
        const int32_t lines = BodyFieldLines(code);
        const bool skipOnly = !HasDestination(code);
        if (skipOnly) {
            if (in.SkipLines(static_cast<int64_t>(count) * lines) < static_cast<int64_t>(count) * lines)
                ended = true;
        } else {
            for (int32_t j = 0; j < count; ++j) {
                if (!in.ReadLine(line, length)) {
                    // The rest keeps its allocation values.
                    ended = true;
                    break;
                }
                LineCursor c(line, length);
                const size_t p = static_cast<size_t>(j);
                StoreField(*this, c, code, p);
                if (c.shortLine) ++mShortLines;
            }
        }
        if (ended) break;
        // Particles beyond the limit are passed over block by block.
        if (extra > 0) in.SkipLines(extra * lines);
    }
    if (ended)
        wxLogWarning("Particle file %s ended inside its field blocks; the rest keeps its initial values",
                     path);
}
