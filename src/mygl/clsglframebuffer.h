#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "mygl/clsgltexturebase.h"

class GLFrameBuffer;

// The current-target slot a canvas carries: the target most recently begun on
// it and not yet ended. Canvases derive from it so targets can nest per canvas.
// Targets made on a canvas may be held by objects that outlive it (the filter
// list's work targets, legend images): the slot knows every target made on it
// and detaches them when the canvas goes, so they live on as targets without
// a canvas instead of pointing at freed memory.
class GLTargetSlot {
public:
    GLTargetSlot() = default;
    ~GLTargetSlot();
    GLTargetSlot(const GLTargetSlot&) = delete;
    GLTargetSlot& operator=(const GLTargetSlot&) = delete;

    // The targets made on this canvas that still exist.
    size_t GetAttachedCount() const { return mAttached.size(); }

    GLFrameBuffer* currentTarget = nullptr;

private:
    friend class GLFrameBuffer;
    std::vector<GLFrameBuffer*> mAttached;
};

// False for good once the context shows that framebuffers cannot be used.
extern bool FramebuffersSupported;

// An offscreen drawing surface: colour texture, optional depth texture, a
// depth-stencil renderbuffer and the framebuffer joining them.
class GLFrameBuffer : public GLTextureBase {
public:
    GLFrameBuffer(int width, int height, GLTargetSlot* canvas, const wxString& targetName);
    ~GLFrameBuffer() override;

    // Creates or re-creates the GL objects when size, bits, alpha, depth
    // choice or depth format changed; false when the target cannot be drawn into.
    bool MakeFBO(bool alpha, bool depthTexture);
    // Makes the target the drawing surface; false when it is not usable (its
    // creation failed), in which case nothing is drawn until End.
    bool Begin(bool clearColour, bool keepAttributes = false);
    // Ends drawing and brings back the target this one interrupted.
    void End();
    // Projection of ensemble sample i: the view window moved by a sub-pixel step.
    void SetJitteredFrustum(double angle, double nearDist, double farDist, int sampleIndex);

    // True after a creation that produced a complete framebuffer.
    bool IsComplete() const { return mMade && mComplete; }

    GLTargetSlot* GetCanvas() const { return mCanvas; }
    // The target this one interrupted while it is begun, else null.
    GLFrameBuffer* GetPrevious() const { return mPrevious; }
    // The depth texture of a target made with one, else null.
    GLTextureBase* GetDepthTexture() const { return mDepthTexture.get(); }
    const wxString& GetTargetName() const { return mTargetName; }
    int32_t GetRequestedWidth() const { return mRequestedWidth; }
    int32_t GetRequestedHeight() const { return mRequestedHeight; }
    // The size and bits the next MakeFBO makes the target with.
    void SetRequestedSize(int32_t width, int32_t height);
    int32_t GetRequestedBits() const { return mRequestedBits; }
    void SetRequestedBits(int32_t bits) { mRequestedBits = bits; }
    // A target that is only copied into needs no depth and stencil: the next
    // MakeFBO makes it without the renderbuffer, which a fresh target would
    // otherwise clear page by page.
    void SetColourOnly(bool colourOnly) { mColourOnly = colourOnly; }
    bool GetClearMode() const { return mClearMode; }
    int32_t GetMadeDepthIndex() const { return mMadeDepthIndex; }
    GLuint GetFramebuffer() const { return mFramebuffer; }
    GLuint GetRenderbuffer() const { return mRenderbuffer; }

private:
    friend class GLTargetSlot; // detaches the targets of a canvas that goes
    void Attach(GLTargetSlot* canvas);
    void Detach();
    void DeleteGLObjects();
    void BindForDrawing(bool clearColour);
    void RestoreWrites();

    GLTargetSlot* mCanvas = nullptr;
    GLFrameBuffer* mPrevious = nullptr;
    std::unique_ptr<GLTextureBase> mDepthTexture;
    wxString mTargetName;
    int32_t mRequestedWidth = 0, mRequestedHeight = 0;
    bool mClearMode = false;
    bool mMade = false;
    int32_t mRequestedBits = 16;
    int32_t mMadeBits = 0;
    int32_t mMadeDepthIndex = -1;
    bool mMadeAlpha = false, mMadeWithDepthTexture = false;
    bool mColourOnly = false, mMadeColourOnly = false;
    GLuint mRenderbuffer = 0;
    GLuint mFramebuffer = 0;
    // Creation result and the state of one Begin.
    bool mComplete = false;
    bool mPushedAttributes = false;
    GLint mFramebufferAtBegin = 0;
    bool mWritesSuppressed = false;
    GLboolean mSavedColourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean mSavedDepthMask = GL_TRUE;
    GLint mSavedStencilMask = -1;
};

// Pixel offset (jx, jy) of ensemble sample i of n.
void JitterOffset(int sampleCount, int sampleIndex, float& jx, float& jy);

// Side in pixels of the square targets of a "BufferSize" index; 256 for an
// index outside the table, so a damaged setting still gives a usable target.
int BufferSideOfIndex(long index);
