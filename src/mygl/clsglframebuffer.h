#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "mygl/clsgltexturebase.h"

class GLFrameBuffer;

// The current-target slot a canvas carries: the target most recently begun on
// it and not yet ended. Canvases derive from it so targets can nest per canvas.
class GLTargetSlot {
public:
    GLFrameBuffer* currentTarget = nullptr;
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
    bool IsComplete() const { return made && complete; }

    GLTargetSlot* canvas = nullptr;
    GLFrameBuffer* previous = nullptr;
    std::unique_ptr<GLTextureBase> depthTexture;
    wxString targetName;
    int32_t requestedWidth = 0, requestedHeight = 0;
    bool clearMode = false;
    bool made = false;
    int32_t requestedBits = 16;
    int32_t madeBits = 0;
    int32_t madeDepthIndex = -1;
    bool madeAlpha = false, madeWithDepthTexture = false;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    // Creation result and the state of one Begin.
    bool complete = false;
    bool pushedAttributes = false;
    GLint framebufferAtBegin = 0;
    bool writesSuppressed = false;
    GLboolean savedColourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean savedDepthMask = GL_TRUE;
    GLint savedStencilMask = -1;

private:
    void DeleteGLObjects();
    void BindForDrawing(bool clearColour);
    void RestoreWrites();
};

// Pixel offset (jx, jy) of ensemble sample i of n.
void JitterOffset(int sampleCount, int sampleIndex, float& jx, float& jy);
