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
    // Parses the lines of [p, end), which ends after a line feed or at the
    // end of the data, into particles first, first + 1, ... below limit;
    // returns the lines parsed and adds those too short to shortLines.
    int64_t ParseLines(const char* p, const char* end, int64_t first, int64_t limit, const int32_t* codes,
                       size_t codeCount, int64_t& shortLines);
    // The horizontal layout of a text held whole in memory, parsed in parts
    // at once; returns the particles read.
    int32_t ReadHorizontalInMemory(const char* begin, const char* end, const int32_t* codes,
                                   size_t codeCount);
    void ReadVertical(ReadFileStream_cls& in);
    // Lines that held fewer values than the format lists.
    int64_t mShortLines = 0;
};
