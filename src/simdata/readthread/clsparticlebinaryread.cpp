#include "simdata/readthread/clsparticlebinaryread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"

namespace {
// Copies one field of n records, record stride r, into dst at element first;
// width bytes per record, elements of elementBytes. The common widths get a
// copy of fixed size, which the compiler turns into plain moves.
template <size_t Width> void CopyFixed(char* out, const char* src, size_t n, size_t r) {
    for (size_t i = 0; i < n; ++i)
        std::memcpy(out + i * Width, src + i * r, Width);
}

void CopyStrided(void* dst, size_t elementBytes, size_t first, const char* src, size_t n, size_t r,
                 size_t width) {
    char* out = static_cast<char*>(dst) + first * elementBytes;
    switch (width) {
    case 4:
        CopyFixed<4>(out, src, n, r);
        return;
    case 8:
        CopyFixed<8>(out, src, n, r);
        return;
    case 12:
        CopyFixed<12>(out, src, n, r);
        return;
    default:
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + i * width, src + i * r, width);
    }
}
} // namespace

ThreadParticleBinaryRead::~ThreadParticleBinaryRead() = default;

// One field at a time over all records of the chunk: each inner loop is a
// plain strided copy the compiler can keep tight.
void ThreadParticleBinaryRead::DecodeRecords(const char* base, int64_t records, size_t first,
                                             int64_t recordSize, const std::vector<FieldOp>& plan) {
    const size_t r = static_cast<size_t>(recordSize);
    const size_t n = static_cast<size_t>(records);
    for (const FieldOp& op : plan) {
        const char* src = base + op.offset;
        switch (op.code) {
        case ParticleBodyField_XYZ:
            CopyStrided(xyz, 12, first, src, n, r, 12);
            break;
        case ParticleBodyField_VXVYVZ:
            CopyStrided(velocity, 12, first, src, n, r, 12);
            break;
        case ParticleBodyField_Type: {
            // Little-endian: the low byte of the 32-bit type comes first. The
            // destination is held in a local: a byte store may alias the
            // member, which would be loaded again for every record.
            unsigned char* out = type + first;
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<unsigned char>(src[i * r]);
            break;
        }
        case ParticleBodyField_Size:
            CopyStrided(size, 4, first, src, n, r, 4);
            break;
        case ParticleBodyField_ID:
            CopyStrided(id, 4, first, src, n, r, 4);
            break;
        case ParticleBodyField_IDLongLong:
            CopyStrided(id64, 8, first, src, n, r, 8);
            break;
        case ParticleBodyField_Value0:
            CopyStrided(value0, 4, first, src, n, r, 4);
            break;
        case ParticleBodyField_Value1:
            CopyStrided(value1, 4, first, src, n, r, 4);
            break;
        case ParticleBodyField_Value2:
            CopyStrided(value2, 4, first, src, n, r, 4);
            break;
        default:
            break;
        }
    }
}

void ThreadParticleBinaryRead::ReadBody() {
    ReadFileStream_cls in;
    if (!OpenForBody(in, ReadFileStream_cls::Content::Binary)) return;
    if (!in.Seek(format->GetBinaryHeaderSize())) {
        FailToDefault("Particle file is shorter than its header");
        format.reset();
        return;
    }
    if (format->GetArrayDirection() == 1)
        ReadVertical(in);
    else
        ReadHorizontal(in, format->GetBinaryHeaderSize());
    FinishBody();
}

void ThreadParticleBinaryRead::ReadHorizontal(const ReadFileStream_cls& in, int64_t bodyStart) {
    const int64_t recordSize = format->GetBinaryRecordSize();
    const int64_t total = count;
    if (recordSize <= 0 || total <= 0) return;

    std::vector<FieldOp> plan;
    int32_t offset = 0;
    for (int32_t code : format->GetBodyCodes(kParticleDataBinary)) {
        if (HasDestination(code)) plan.push_back({code, offset});
        offset += BodyFieldBytes(code);
    }

    // Each chunk is decoded right after it is read, while its bytes are still
    // in the cache. A large body is read by several threads at once, so
    // copying out of the system and decoding run on several cores instead of
    // one after the other on one. The threads take the chunks in turn as each
    // finishes one, so a thread that waits for a core delays only its chunk.
    const int64_t chunkRecords = std::max<int64_t>(1, std::min(kChunkRecords, kChunkBytes / recordSize));
    const size_t chunkBytes = static_cast<size_t>(chunkRecords * recordSize);
    const int64_t bodyBytes = total > INT64_MAX / recordSize ? INT64_MAX : total * recordSize;
    const int parts = static_cast<int>(std::clamp<int64_t>(bodyBytes / kMinPartBytes, 1, kMaxReadParts));
    const int64_t chunks = (total + chunkRecords - 1) / chunkRecords;
    std::atomic<int64_t> nextChunk{0};
    // The end of the records read without a gap from the start: lowered by
    // each chunk that came back short.
    std::atomic<int64_t> readEnd{total};
    std::atomic<bool> noMemory{false};
    auto readChunks = [&] {
        std::unique_ptr<char[]> buffer;
        for (;;) {
            const int64_t c = nextChunk.fetch_add(1, std::memory_order_relaxed);
            const int64_t at = c * chunkRecords;
            // Past the end, or past a gap that makes the rest worthless.
            if (c >= chunks || at > readEnd.load(std::memory_order_relaxed)) return;
            if (!buffer) buffer.reset(new (std::nothrow) char[chunkBytes]);
            if (!buffer) {
                noMemory.store(true, std::memory_order_relaxed);
                return;
            }
            const int64_t n = std::min(chunkRecords, total - at);
            // Only whole records that were really read become particles.
            const int64_t have =
                in.ReadAt(buffer.get(), n * recordSize, bodyStart + at * recordSize) / recordSize;
            DecodeRecords(buffer.get(), have, static_cast<size_t>(at), recordSize, plan);
            if (have < n) {
                int64_t end = readEnd.load(std::memory_order_relaxed);
                while (at + have < end &&
                       !readEnd.compare_exchange_weak(end, at + have, std::memory_order_relaxed)) {
                }
            }
        }
    };
    std::vector<std::thread> workers;
    try {
        for (int k = 1; k < parts; ++k)
            workers.emplace_back(readChunks);
    } catch (const std::system_error&) {
        // No thread to spare: the others and this one read the rest.
    }
    readChunks();
    for (std::thread& w : workers)
        w.join();
    if (noMemory.load()) {
        FailToDefault("Not enough memory to read the particle file");
        return;
    }
    // The particles are those read without a gap from the start.
    const int64_t start = readEnd.load();
    if (start < total) LowerCount(static_cast<int32_t>(start), "short read");
    for (const FieldOp& op : plan)
        NoteWritten(op.code, start);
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
                for (int64_t i = 0; i < got; ++i)
                    type[done + i] = static_cast<unsigned char>(wide[i] & 0xFF);
                done += got;
                if (got < want) break;
            }
            complete = std::min(complete, done);
            NoteWritten(code, done);
            if (done < n) ended = true;
        } else {
            void* dst = nullptr;
            switch (code) {
            case ParticleBodyField_XYZ:
                dst = xyz;
                break;
            case ParticleBodyField_VXVYVZ:
                dst = velocity;
                break;
            case ParticleBodyField_Size:
                dst = size;
                break;
            case ParticleBodyField_ID:
                dst = id;
                break;
            case ParticleBodyField_IDLongLong:
                dst = id64;
                break;
            case ParticleBodyField_Value0:
                dst = value0;
                break;
            case ParticleBodyField_Value1:
                dst = value1;
                break;
            case ParticleBodyField_Value2:
                dst = value2;
                break;
            default:
                break;
            }
            const int64_t got = in.Read(dst, n * width) / width;
            complete = std::min(complete, got);
            NoteWritten(code, got);
            if (got < n) ended = true;
        }
        // Particles beyond the limit are passed over field by field.
        if (!ended && extra > 0 && !in.Skip(extra * width)) ended = true;
    }
    if (complete < n) LowerCount(static_cast<int32_t>(complete), "short field array");
}
