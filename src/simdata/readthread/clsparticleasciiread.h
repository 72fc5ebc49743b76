#pragma once
// Reads a particle text file laid out as the user describes it: one particle
// per line (horizontal) or one block of lines per field (vertical).
#include <vector>

#include "simdata/readthread/clsparticlereadbase.h"

class ReadFileStream_cls;

class ThreadParticleAsciiRead : public ParticleReadBase_cls {
public:
    using ParticleReadBase_cls::ParticleReadBase_cls;
    ~ThreadParticleAsciiRead() override;

    void ReadBody() override;

private:
    // The body codes, with fields the record has no array for turned into
    // skips of the same width.
    std::vector<int32_t> ReadableCodes() const;
    // Parses the next line into particle p, one field per code; false at the
    // end of the data.
    bool ReadParticleLine(ReadFileStream_cls& in, const int32_t* codes, size_t codeCount, size_t p);
    void ReadHorizontal(ReadFileStream_cls& in);
    void ReadVertical(ReadFileStream_cls& in);
    // Lines that held fewer values than the format lists.
    int64_t mShortLines = 0;
};
