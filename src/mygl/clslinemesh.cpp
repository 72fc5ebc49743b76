/*
 * Keeps an indexed set of lines in two GL buffers and draws them through the fixed-function vertex
 * array. Upload frees the former buffers before it makes new ones, and the destructor frees the
 * last pair.
 */
#include "mygl/clslinemesh.h"

#include "platform/clsplatform.h"

LineMesh::~LineMesh() {
    ReleaseBuffers();
}

void LineMesh::ReleaseBuffers() {
    // Without a current context the names are only zeroed, so a mesh destroyed after its context
    // makes no GL call.
    const bool canDelete = Platform::HasCurrentGLContext() && glDeleteBuffers;
    if (canDelete && vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (canDelete && indexBuffer) glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = indexBuffer = 0;
}

void LineMesh::Upload(const float* vertices, int vertexCount, const uint32_t* indices, int count) {
    ReleaseBuffers();
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Three 4-byte floats make 12 bytes per vertex; an index below takes 4.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * 12, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, indices, GL_STATIC_DRAW);
    indexCount = count;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Both buffers stay bound on return, so code that passes client memory pointers has to unbind them
// first.
void LineMesh::Draw() {
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    ::glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    ::glDrawElements(GL_LINES, indexCount, GL_UNSIGNED_INT, nullptr);
}
