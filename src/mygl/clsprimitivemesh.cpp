/*
 * Holds a mesh in GL buffer objects and draws it through the fixed-function vertex arrays. The
 * order of calls matters: GenerateBuffers comes before UploadVertexData, and the two index counts
 * are set before CreateIndexBuffers, which sizes the chunks that the index uploads and the draws
 * then walk. Draw issues its own draw calls, while BindArrays only sets the arrays up for a caller
 * that draws. BuildTriangleAdjacency stands apart from the class and works on plain arrays in
 * memory, without GL.
 */
#include "mygl/clsprimitivemesh.h"

#include <algorithm>

#include "core/clsparallelsort.h"
#include "platform/clsplatform.h"

PrimitiveMesh::~PrimitiveMesh() {
    ReleaseBuffers();
}

// Names go back to 0 even when they cannot be deleted, so a second call deletes nothing twice. The
// chunk counts stay behind, but the draw loops run over the buffer lists, which are empty by then.
void PrimitiveMesh::ReleaseBuffers() {
    // Without a current context the names die with the context that made them.
    const bool canDelete = Platform::HasCurrentGLContext() && glDeleteBuffers;
    auto del = [canDelete](GLuint& b) {
        if (b != 0 && canDelete) glDeleteBuffers(1, &b);
        b = 0;
    };
    del(vertexBuffer);
    del(normalBuffer);
    for (GLuint& b : texCoordBuffers)
        del(b);
    for (GLuint& b : triangleIndexBuffers)
        del(b);
    for (GLuint& b : adjacencyIndexBuffers)
        del(b);
    triangleIndexBuffers.clear();
    adjacencyIndexBuffers.clear();
    hasNormals = false;
}

// At most four sets get a buffer, so the fifth entry of texCoordBuffers stays 0 here. Names
// already held are overwritten, so a mesh that is filled again needs ReleaseBuffers first.
void PrimitiveMesh::GenerateBuffers(int textureSets) {
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &normalBuffer);
    for (int i = 0; i < textureSets && i < 4; ++i)
        glGenBuffers(1, &texCoordBuffers[i]);
}

// A position or normal takes 12 bytes (three floats), a texture coordinate 8 (two floats). texSets
// itself or single entries of it may be null; those sets are skipped.
void PrimitiveMesh::UploadVertexData(const float* positions, const float* normals,
                                     const float* const texSets[4], int n) {
    vertexCount = n;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * 12, positions, GL_STATIC_DRAW);
    if (normals) {
        hasNormals = true;
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * 12, normals, GL_STATIC_DRAW);
    }
    for (int s = 0; s < 4; ++s) {
        if (!texSets || !texSets[s]) continue;
        glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffers[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * 8, texSets[s], GL_STATIC_DRAW);
    }
}

namespace {
// The chunk size is a multiple of both 3 and 6, so no triangle, with or without adjacency, is cut
// in two. For example, 400002 indices give 400002 / 393216 + 1 = 2 chunks of 393216 and 6786.
// Exactly 393216 indices give a second chunk of 0 indices, which draws nothing.
void MakeChunks(int32_t count, std::vector<GLuint>& buffers, std::vector<int32_t>& counts) {
    const int32_t chunks = count > 0 ? count / kMeshChunkIndices + 1 : 0;
    buffers.assign(static_cast<size_t>(chunks), 0);
    counts.assign(static_cast<size_t>(chunks), 0);
    for (int32_t i = 0; i < chunks; ++i) {
        glGenBuffers(1, &buffers[static_cast<size_t>(i)]);
        counts[static_cast<size_t>(i)] = std::min(count - i * kMeshChunkIndices, kMeshChunkIndices);
    }
}

void UploadChunks(const std::vector<GLuint>& buffers, const std::vector<int32_t>& counts,
                  const uint32_t* idx) {
    for (size_t i = 0; i < buffers.size(); ++i) {
        // The indices go up unchanged, still counted from the start of the whole mesh, because the
        // chunks share one vertex buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(counts[i]) * 4,
                     idx + i * static_cast<size_t>(kMeshChunkIndices), GL_STATIC_DRAW);
    }
}
} // namespace

void PrimitiveMesh::CreateIndexBuffers() {
    MakeChunks(triangleIndexCount, triangleIndexBuffers, triangleChunkCounts);
    MakeChunks(adjacencyIndexCount, adjacencyIndexBuffers, adjacencyChunkCounts);
}

void PrimitiveMesh::UploadTriangleIndices(const uint32_t* indices) {
    UploadChunks(triangleIndexBuffers, triangleChunkCounts, indices);
}

void PrimitiveMesh::UploadAdjacencyIndices(const uint32_t* indices) {
    UploadChunks(adjacencyIndexBuffers, adjacencyChunkCounts, indices);
}

// A gl...Pointer call records the array buffer bound at that moment, so each bind has to precede
// its pointer call; the null pointer means offset 0 in that buffer. Texture coordinates must be
// set up before this call.
void PrimitiveMesh::DrawChunk(GLuint buffer, int32_t count, GLenum mode, bool normals) {
    ::glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (normals && hasNormals) {
        ::glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        ::glNormalPointer(GL_FLOAT, 0, nullptr);
    } else {
        ::glDisableClientState(GL_NORMAL_ARRAY);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    ::glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
}

void PrimitiveMesh::Draw(int mode, int s) {
    // Set 4 is decided before the mode: mode 1 draws nothing, and any other mode, 2 included,
    // draws the plain triangles with their positions as three-part texture coordinates.
    if (s == 4) {
        if (mode == 1) return;
        for (size_t i = 0; i < triangleIndexBuffers.size(); ++i) {
            ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
            ::glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
            DrawChunk(triangleIndexBuffers[i], triangleChunkCounts[i], GL_TRIANGLES, true);
        }
        return;
    }
    // A set without a buffer switches the array off; otherwise the draw would read whatever
    // coordinates were last pointed at.
    auto texSet = [this](int set) {
        if (set >= 0 && set < 5 && texCoordBuffers[set] != 0) {
            ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffers[set]);
            ::glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        } else {
            ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    };
    if (mode == 2 || mode == 1) {
        for (size_t i = 0; i < adjacencyIndexBuffers.size(); ++i) {
            if (mode == 2)
                texSet(0);
            else
                ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            DrawChunk(adjacencyIndexBuffers[i], adjacencyChunkCounts[i], GL_TRIANGLES_ADJACENCY, false);
        }
        return;
    }
    for (size_t i = 0; i < triangleIndexBuffers.size(); ++i) {
        texSet(s);
        DrawChunk(triangleIndexBuffers[i], triangleChunkCounts[i], GL_TRIANGLES, true);
    }
}

void PrimitiveMesh::BindArrays(bool useTexCoords, int s, bool adjacency, int chunk,
                               bool positionsAsTexCoords) {
    if (useTexCoords && positionsAsTexCoords) {
        ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        ::glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
    } else if (useTexCoords && s >= 0 && s < 5 && texCoordBuffers[s] != 0) {
        ::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffers[s]);
        ::glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    } else {
        ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ::glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    ::glVertexPointer(3, GL_FLOAT, 0, nullptr);
    const std::vector<GLuint>& list = adjacency ? adjacencyIndexBuffers : triangleIndexBuffers;
    if (!adjacency && hasNormals) {
        ::glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        ::glNormalPointer(GL_FLOAT, 0, nullptr);
    } else {
        ::glDisableClientState(GL_NORMAL_ARRAY);
    }
    // A chunk outside the list leaves the element buffer binding as it was.
    if (chunk >= 0 && static_cast<size_t>(chunk) < list.size())
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list[static_cast<size_t>(chunk)]);
}

namespace {
// Looks for a triangle that runs the edge from y to x and returns its third vertex, or -1.
// Neighbours of the same winding run a shared edge in opposite directions, so a triangle does not
// find itself. The three tests cover the three places the edge can have in p. A candidate whose
// third vertex is z is the same triangle turned over and is passed by. The first match wins.
int32_t FindAdjacentVertex(const SortPair* sorted, const uint32_t* tri, int32_t count, int32_t j, int window,
                           uint32_t x, uint32_t y, uint32_t z) {
    const int32_t from = std::max(0, j - window);
    const int32_t to = std::min(count, j + window);
    for (int32_t k = from; k < to; ++k) {
        const uint32_t* p = tri + static_cast<size_t>(sorted[k].index) * 3;
        if (p[1] == x && p[0] == y && p[2] != z) return static_cast<int32_t>(p[2]);
        if (p[2] == x && p[1] == y && p[0] != z) return static_cast<int32_t>(p[0]);
        if (p[0] == x && p[2] == y && p[1] != z) return static_cast<int32_t>(p[1]);
    }
    return -1;
}
} // namespace

// Sorting brings triangles that share an edge close together, so each search covers a window
// instead of the whole list; a partner outside the window counts as missing. With triangles
// (0,1,2) and (2,1,3) in one window, edge 1-2 of the first finds vertex 3 and its other edges find
// nothing, so its six entries become 0,2,1,3,2,1.
void BuildTriangleAdjacency(const float* pos, const uint32_t* tri, int32_t* adj, int32_t count, int axis,
                            int window) {
    if (count <= 0) return;
    std::vector<SortPair> sorted(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t) {
        const uint32_t* v = tri + static_cast<size_t>(t) * 3;
        const float key = (pos[v[0] * 3 + axis] + pos[v[1] * 3 + axis] + pos[v[2] * 3 + axis]) / 3.0f;
        sorted[static_cast<size_t>(t)] = SortPair{t, key};
    }
    if (count >= kParallelSortThreshold)
        ParallelSort(sorted.data(), count);
    else
        std::sort(sorted.begin(), sorted.end(),
                  [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
    for (int32_t j = 0; j < count; ++j) {
        const int32_t t = sorted[static_cast<size_t>(j)].index;
        int32_t* A = adj + static_cast<size_t>(t) * 6;
        // Six entries that do not start with -1 count as filled already and are kept.
        if (A[0] != -1) continue;
        const uint32_t* v = tri + static_cast<size_t>(t) * 3;
        const uint32_t a = v[0], b = v[1], c = v[2];
        int32_t oab = FindAdjacentVertex(sorted.data(), tri, count, j, window, a, b, c);
        int32_t obc = FindAdjacentVertex(sorted.data(), tri, count, j, window, b, c, a);
        int32_t oca = FindAdjacentVertex(sorted.data(), tri, count, j, window, c, a, b);
        // An edge without a partner points back at the triangle's own opposite
        // vertex, which the shadow-volume program takes as a silhouette.
        if (oab < 0) oab = static_cast<int32_t>(c);
        if (obc < 0) obc = static_cast<int32_t>(a);
        if (oca < 0) oca = static_cast<int32_t>(b);
        // GL_TRIANGLES_ADJACENCY takes the corners at places 0, 2 and 4, each followed by the
        // vertex across the edge that starts there.
        A[0] = static_cast<int32_t>(a);
        A[1] = oab;
        A[2] = static_cast<int32_t>(b);
        A[3] = obc;
        A[4] = static_cast<int32_t>(c);
        A[5] = oca;
    }
}
