#pragma once
// The GL side of a streamline object: the render set's arrays in buffers,
// uploaded only when the set was rebuilt, and drawn as one line strip through
// the streamline programs.
#include <cstdint>

#include "core/clsmemoryaccount.h"

class StreamlineForRender_cls;

struct StreamlineDrawParams {
    int shaderKind = 0; // 0 plain lines, 1 screen-facing strips
    float lineWidth = 1.0f;
    int mappingType = 0;
    int ensembleSample = 0;
    int dissolveMode = 0;
    double clipMin[3] = {-9999, -9999, -9999};
    double clipMax[3] = {9999, 9999, 9999};
    double clipMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float smoothWidth = 0.0f;
    float thinningFactor = 0.0f;
    int clipKind = 0;
};

class DrawStreamline {
public:
    DrawStreamline();
    // Needs the context current when buffers exist.
    ~DrawStreamline();
    DrawStreamline(const DrawStreamline&) = delete;
    DrawStreamline& operator=(const DrawStreamline&) = delete;

    // Uploads the set when it or its revision changed; true when it did.
    // Buffers that do not fit beside what is held are not made (nothing is
    // drawn; RefusedBytes tells what they needed).
    bool SetVBO(const StreamlineForRender_cls& set);
    int64_t RefusedBytes() const { return mRefusedBytes; }
    // The next SetVBO uploads whatever it is given.
    void Forget();
    // Bytes of the buffers of one vertex: position, u, line index, alpha and
    // its element.
    static constexpr int64_t kBytesPerVertex = 24;
    void Draw(const StreamlineDrawParams& p);
    int32_t GetVertexCount() const { return mCount; }
    // Uploads so far, for the checks that a paused frame uploads nothing.
    int32_t GetUploadCount() const { return mUploads; }

private:
    void DeleteBuffers();

    const StreamlineForRender_cls* mLastSet = nullptr;
    int32_t mLastVersion = -1;
    int32_t mCount = 0;
    unsigned int mBuffers[5] = {0, 0, 0, 0, 0}; // xyz, u, line index, alpha, elements
    int32_t mUploads = 0;
    MemoryAccount::Charge mCharge;
    int64_t mRefusedBytes = 0;
};
