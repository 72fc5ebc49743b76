#pragma once
// Reads one streamline text file (plain or gzip) into a step's arrays: one
// vertex per line, "x y z u index" (version 0) or "x y z u value index"
// (version 1), then the two ghost vertices at the ends.
#include <cstdint>
#include <memory>

#include "simdata/readthread/clsreadthreadbase.h"

class ConfListContainer_cls;
class StreamlineSnap_cls;

class ThreadStreamlineAsciiRead : public ReadThreadBase_cls {
public:
    ThreadStreamlineAsciiRead(StreamlineSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);
    ~ThreadStreamlineAsciiRead() override;

    void ReadBody() override;

    // The destinations, copied from the record when the read was made.
    std::unique_ptr<ConfListContainer_cls> format;
    int32_t vertexCount;
    float* xyz;
    float* u;
    float* value;
    int32_t* lineIndex;
    int32_t* maxIndex;
};
