#pragma once
// Reads a binary particle file laid out as the user describes it: records one
// after the other (horizontal, read in double-buffered chunks) or one array
// per field (vertical).
#include <cstdint>

#include "simdata/readthread/clsparticlereadbase.h"

class ReadFileStream_cls;

class ThreadParticleBinaryRead : public ParticleReadBase_cls {
public:
    using ParticleReadBase_cls::ParticleReadBase_cls;
    ~ThreadParticleBinaryRead() override;

    // Records per chunk of the horizontal layout; chunks of very wide
    // records are made smaller so that a chunk buffer stays bounded.
    static constexpr int64_t kChunkRecords = 200000;
    static constexpr int64_t kMaxChunkBytes = 64LL << 20;

    void ReadBody() override;

private:
    void ReadHorizontal(ReadFileStream_cls& in);
    void ReadVertical(ReadFileStream_cls& in);
};
