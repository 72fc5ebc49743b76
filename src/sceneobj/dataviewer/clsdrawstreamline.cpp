/*
 * Mirrors one streamline render set into five GL buffers and draws it as a single strip. SetVBO
 * decides by address and version whether the mirror is stale, and if so replaces the buffers and
 * the vertex count. Draw reads only that state, so SetVBO must have run first. Deletion, upload
 * and drawing all need the GL context current.
 */
#include "sceneobj/dataviewer/clsdrawstreamline.h"

#include "core/clsrequire.h"
#include <numeric>
#include <vector>

#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "mygl/clsglextention.h"
#include "simdata/clsstreamlineforrender.h"

DrawStreamline::DrawStreamline() = default;

DrawStreamline::~DrawStreamline() {
    DeleteBuffers();
}

// The function pointer is tested because GL entry points may not be loaded; an id is zeroed only
// once it was really deleted. Unused slots hold 0, so repeated calls do no harm.
void DrawStreamline::DeleteBuffers() {
    for (unsigned int& b : mBuffers)
        if (b != 0 && glDeleteBuffers) {
            glDeleteBuffers(1, &b);
            b = 0;
        }
    mCharge.Reset();
}

// No set has a null address, so the next comparison in SetVBO must fail. The present buffers stay
// drawable until then.
void DrawStreamline::Forget() {
    mLastSet = nullptr;
}

bool DrawStreamline::SetVBO(const StreamlineForRender_cls& set) {
    // Contents are not compared: a change made in place is noticed only through a new version, and
    // another set at the same address with an equal version needs Forget first.
    if (&set == mLastSet && set.version == mLastVersion) return false;
    mLastSet = &set;
    mLastVersion = set.version;
    DeleteBuffers();
    mCount = set.xyz ? set.vertexCount : 0;
    mRefusedBytes = 0;
    ++mUploads;
    // An empty set still counts as an upload and returns true, because the old buffers are gone.
    if (mCount <= 0) return true;
    const size_t n = static_cast<size_t>(mCount);
    // The driver keeps the buffers beside the line set, and the element list
    // is made for them: both are charged like the set.
    const int64_t bytes = static_cast<int64_t>(n) * kBytesPerVertex;
    MemoryAccount::Charge elementCharge;
    // If either charge is refused, the count drops to 0 and Draw issues nothing. The set stays
    // remembered, so it is not tried again until its version changes or Forget is called.
    if (!mCharge.Add(bytes) || !elementCharge.Add(static_cast<int64_t>(n) * 4)) {
        mCharge.Reset();
        mRefusedBytes = bytes + static_cast<int64_t>(n) * 4;
        mCount = 0;
        return true;
    }
    std::vector<uint32_t> elements(n);
    std::iota(elements.begin(), elements.end(), 0u);
    // The order here fixes the slots of mBuffers that Draw binds by number.
    const struct {
        GLenum target;
        size_t bytes;
        const void* data;
    } sources[5] = {{GL_ARRAY_BUFFER, 12 * n, set.xyz.get()},
                    {GL_ARRAY_BUFFER, 4 * n, set.u.get()},
                    {GL_ARRAY_BUFFER, 4 * n, set.lineIndex.get()},
                    {GL_ARRAY_BUFFER, 4 * n, set.alpha.get()},
                    {GL_ELEMENT_ARRAY_BUFFER, 4 * n, elements.data()}};
    for (int i = 0; i < 5; ++i) {
        glGenBuffers(1, &mBuffers[i]);
        glBindBuffer(sources[i].target, mBuffers[i]);
        // glBufferData copies the data, so the local element list may go when this returns.
        glBufferData(sources[i].target, static_cast<GLsizeiptr>(sources[i].bytes), sources[i].data,
                     GL_STATIC_DRAW);
        glBindBuffer(sources[i].target, 0);
    }
    return true;
}

// Line width, lighting and texturing are set before the early returns, and are not restored
// afterwards.
void DrawStreamline::Draw(const StreamlineDrawParams& p) {
    glLineWidth(p.lineWidth);
    GLCheckError_cls::CheckGLError("DrawStreamline");
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Strips need four vertices around each segment, lines two plus the ghosts.
    if (mCount < 3 || mBuffers[0] == 0 || !gShaderLibrary) return;
    if (p.shaderKind == 0) {
        StreamlineParams sp{p.ensembleSample, p.dissolveMode,   1,         p.clipMin, p.clipMax, p.clipMatrix,
                            p.smoothWidth,    p.thinningFactor, p.clipKind};
        REQUIRE_GLOBAL(gShaderLibrary).UseStreamlineBasic(&sp);
    } else if (p.shaderKind == 1) {
        StreamlineTrianglesParams sp;
        static_cast<StreamlineParams&>(sp) = StreamlineParams{
            p.ensembleSample, p.dissolveMode,   1,         p.clipMin, p.clipMax, p.clipMatrix,
            p.smoothWidth,    p.thinningFactor, p.clipKind};
        sp.lineWidth = p.lineWidth;
        sp.mappingType = p.mappingType;
        glGetIntegerv(GL_VIEWPORT, sp.viewport);
        REQUIRE_GLOBAL(gShaderLibrary).UseStreamlineTriangles(&sp);
        GLCheckError_cls::CheckGLError("!!");
    } else {
        return;
    }
    GLint program = 0;
    // The program is read back from GL because the attribute locations below must come from the
    // one now in use.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) return;

    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffers[0]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffers[1]);
    glTexCoordPointer(1, GL_FLOAT, 0, nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // The location is -1 when the linked program has no such active attribute; its array is then
    // neither enabled nor disabled.
    const GLint lineAttrib = glGetAttribLocation(static_cast<GLuint>(program), "lineIndexAttrib");
    const GLint alphaAttrib = glGetAttribLocation(static_cast<GLuint>(program), "filterAlphaAttrib");
    if (lineAttrib >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(lineAttrib));
        glBindBuffer(GL_ARRAY_BUFFER, mBuffers[2]);
        glVertexAttribIPointer(static_cast<GLuint>(lineAttrib), 1, GL_INT, 0, nullptr);
    }
    if (alphaAttrib >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(alphaAttrib));
        glBindBuffer(GL_ARRAY_BUFFER, mBuffers[3]);
        glVertexAttribPointer(static_cast<GLuint>(alphaAttrib), 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBuffers[4]);
    // The offset is in bytes, so 4 skips one index. With 6 vertices the plain strip draws elements
    // 1 to 4, leaving out the ghost at each end; the adjacency strip takes all 6, its ends serving
    // only as neighbours.
    if (p.shaderKind == 0)
        glDrawElements(GL_LINE_STRIP, mCount - 2, GL_UNSIGNED_INT, reinterpret_cast<const void*>(4));
    else
        glDrawElements(GL_LINE_STRIP_ADJACENCY, mCount, GL_UNSIGNED_INT, nullptr);
    GLCheckError_cls::CheckGLError("DrawStreamLine!!");
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (lineAttrib >= 0) glDisableVertexAttribArray(static_cast<GLuint>(lineAttrib));
    if (alphaAttrib >= 0) glDisableVertexAttribArray(static_cast<GLuint>(alphaAttrib));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    REQUIRE_GLOBAL(gShaderLibrary).Unbind();
    GLCheckError_cls::CheckGLError("DrawStreamLine!!");
}
