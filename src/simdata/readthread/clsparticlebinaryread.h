#pragma once
// Reads a binary particle file laid out as the user describes it: records one
// after the other (horizontal, read and decoded chunk by chunk) or one array
// per field (vertical).
#include <cstdint>
#include <vector>

#include "simdata/readthread/clsparticlereadbase.h"

class ReadFileStream_cls;

class ThreadParticleBinaryRead : public ParticleReadBase_cls {
public:
    using ParticleReadBase_cls::ParticleReadBase_cls;
    ~ThreadParticleBinaryRead() override;

    // Records per chunk of the horizontal layout: at most 200,000, and no
    // more than fit about 1 MiB, so a chunk is decoded from the cache it was
    // just read into and wide records never make a large buffer.
    static constexpr int64_t kChunkRecords = 200000;
    static constexpr int64_t kChunkBytes = 1LL << 20;
    // Bodies of records are read by up to kMaxReadParts threads at once, one
    // for each kMinPartBytes, which take the chunks in turn.
    static constexpr int64_t kMinPartBytes = 4LL << 20;
    static constexpr int kMaxReadParts = 4;

    void ReadBody() override;

    // A field of the record layout that has a destination.
    struct FieldOp {
        int32_t code;
        int32_t offset; // within the record
    };

private:
    void DecodeRecords(const char* base, int64_t records, size_t first, int64_t recordSize,
                       const std::vector<FieldOp>& plan);
    void ReadHorizontal(const ReadFileStream_cls& in, int64_t bodyStart);
    void ReadVertical(ReadFileStream_cls& in);
};
