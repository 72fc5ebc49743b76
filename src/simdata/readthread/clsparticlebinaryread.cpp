#include "simdata/readthread/clsparticlebinaryread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <wx/log.h>
#include <wx/utils.h>

#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clsthreadreadbuffer.h"

namespace {

struct FieldOp {
    int32_t code;
    int32_t offset; // within the record
};

void WaitFlag(const std::atomic<unsigned char>& flag) {
    while (!flag.load(std::memory_order_acquire)) wxMilliSleep(2);
}

inline int32_t LoadInt32(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

ThreadParticleBinaryRead::~ThreadParticleBinaryRead() = default;

void ThreadParticleBinaryRead::ReadBody() {
    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult r = in.Open(path, true);
    if (r != ReadFileStream_cls::Open_Ok) {
        if (r != ReadFileStream_cls::Open_GzipFailed) std::fputs("Read Header Fails!!\n", stdout);
        FailToDefault("Particle file cannot be read");
        format.reset();
        return;
    }
    if (!in.Seek(format->GetBinaryHeaderSize())) {
        FailToDefault("Particle file is shorter than its header");
        format.reset();
        return;
    }
    if (format->GetArrayDirection() == 1) ReadVertical(in);
    else ReadHorizontal(in);
    FinishBody();
}

void ThreadParticleBinaryRead::ReadHorizontal(ReadFileStream_cls& in) {
    const int64_t recordSize = format->GetBinaryRecordSize();
    const int64_t total = count;
    if (recordSize <= 0 || total <= 0) return;

    std::vector<FieldOp> plan;
    int32_t offset = 0;
    for (int32_t code : format->GetBodyCodes(kParticleDataBinary)) {
        if (HasDestination(code)) plan.push_back({code, offset});
        offset += BodyFieldBytes(code);
    }

    const int64_t chunkRecords = std::max<int64_t>(1, std::min(kChunkRecords, kMaxChunkBytes / recordSize));
    const size_t chunkBytes = static_cast<size_t>(chunkRecords * recordSize);
    std::unique_ptr<char[]> buffers[2] = {std::unique_ptr<char[]>(new (std::nothrow) char[chunkBytes]),
                                          std::unique_ptr<char[]>(new (std::nothrow) char[chunkBytes])};
    if (!buffers[0] || !buffers[1]) {
        FailToDefault("Not enough memory to read the particle file");
        return;
    }
    std::atomic<unsigned char> done[2];
    int64_t got[2] = {0, 0};
    done[0].store(0);
    done[1].store(0);

    auto startRead = [&](int which, int64_t records) {
        done[which].store(0, std::memory_order_relaxed);
        got[which] = 0;
        (new ThreadReadBuffer_cls(&done[which], &in, buffers[which].get(), records * recordSize, &got[which]))
            ->Launch();
    };

    startRead(0, std::min(chunkRecords, total));
    WaitFlag(done[0]);
    int cur = 0;
    int64_t start = 0;
    while (start < total) {
        const int64_t n = std::min(chunkRecords, total - start);
        const int64_t nextStart = start + n;
        const int other = 1 - cur;
        if (nextStart < total) {
            startRead(other, std::min(chunkRecords, total - nextStart));
        } else {
            got[other] = 0;
            done[other].store(1, std::memory_order_relaxed);
        }
        // Only whole records that were really read become particles.
        const int64_t have = std::min(n, got[cur] / recordSize);
        const char* base = buffers[cur].get();
        for (int64_t i = 0; i < have; ++i) {
            const char* rec = base + i * recordSize;
            const size_t p = static_cast<size_t>(start + i);
            for (const FieldOp& op : plan) {
                const char* src = rec + op.offset;
                switch (op.code) {
                case ParticleBodyField_XYZ: std::memcpy(xyz + 3 * p, src, 12); break;
                case ParticleBodyField_VXVYVZ: std::memcpy(velocity + 3 * p, src, 12); break;
                case ParticleBodyField_Type: type[p] = static_cast<unsigned char>(LoadInt32(src) & 0xFF); break;
                case ParticleBodyField_Size: std::memcpy(size + p, src, 4); break;
                case ParticleBodyField_ID: std::memcpy(id + p, src, 4); break;
                case ParticleBodyField_IDLongLong: std::memcpy(id64 + p, src, 8); break;
                case ParticleBodyField_Value0: std::memcpy(value0 + p, src, 4); break;
                case ParticleBodyField_Value1: std::memcpy(value1 + p, src, 4); break;
                case ParticleBodyField_Value2: std::memcpy(value2 + p, src, 4); break;
                default: break;
                }
            }
        }
        // The buffers go only after the last read into them has finished.
        WaitFlag(done[other]);
        if (have < n) {
            LowerCount(static_cast<int32_t>(start + have), "short read");
            return;
        }
        cur = other;
        start = nextStart;
    }
}

void ThreadParticleBinaryRead::ReadVertical(ReadFileStream_cls& in) {
    const int64_t n = count;
    const int64_t extra = static_cast<int64_t>(trueCount) - count;
    int64_t complete = n;
    bool ended = false;
    for (int32_t code : format->GetBodyCodes(kParticleDataBinary)) {
        const int64_t width = BodyFieldBytes(code);
        if (ended) break;
        if (!HasDestination(code)) {
            if (!in.Skip(n * width)) {
                complete = 0;
                ended = true;
            }
        } else if (code == ParticleBodyField_Type) {
            // Only the low byte of each 32-bit type is kept; read in pieces.
            const int64_t piece = 1 << 20;
            std::vector<int32_t> wide(static_cast<size_t>(std::min(n, piece)));
            int64_t done = 0;
            while (done < n) {
                const int64_t want = std::min(piece, n - done);
                const int64_t got = in.Read(wide.data(), want * 4) / 4;
                for (int64_t i = 0; i < got; ++i) type[done + i] = static_cast<unsigned char>(wide[i] & 0xFF);
                done += got;
                if (got < want) break;
            }
            complete = std::min(complete, done);
            if (done < n) ended = true;
        } else {
            void* dst = nullptr;
            switch (code) {
            case ParticleBodyField_XYZ: dst = xyz; break;
            case ParticleBodyField_VXVYVZ: dst = velocity; break;
            case ParticleBodyField_Size: dst = size; break;
            case ParticleBodyField_ID: dst = id; break;
            case ParticleBodyField_IDLongLong: dst = id64; break;
            case ParticleBodyField_Value0: dst = value0; break;
            case ParticleBodyField_Value1: dst = value1; break;
            case ParticleBodyField_Value2: dst = value2; break;
            default: break;
            }
            const int64_t got = in.Read(dst, n * width) / width;
            complete = std::min(complete, got);
            if (got < n) ended = true;
        }
        // Particles beyond the limit are passed over field by field.
        if (!ended && extra > 0 && !in.Skip(extra * width)) ended = true;
    }
    if (complete < n) LowerCount(static_cast<int32_t>(complete), "short field array");
}
