#pragma once
#include <cstdint>

#include "mygl/clsglextention.h"

// An indexed line mesh: a vertex buffer and an index buffer drawn as lines.
class LineMesh {
public:
    LineMesh() = default;
    ~LineMesh();
    LineMesh(const LineMesh&) = delete;
    LineMesh& operator=(const LineMesh&) = delete;

    void Draw();
    void ReleaseBuffers();
    // Replaces the buffers with these vertices (three floats each) and indices.
    void Upload(const float* vertices, int vertexCount, const uint32_t* indices, int count);

    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    int32_t indexCount = 0;
};
