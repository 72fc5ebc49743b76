#include "mygl/clsglframebuffer.h"

#include <algorithm>
#include <cmath>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "mygl/clsensemblectrl.h"
#include "platform/clsplatform.h"

bool FramebuffersSupported = true;

namespace {
bool gSupportTested = false;

void TestFramebufferSupport() {
    // The test needs the entry points and a context; a target made before
    // both exist leaves it to the next one.
    if (gSupportTested || !GLBufferEntryPointsLoaded || !Platform::HasCurrentGLContext()) return;
    gSupportTested = true;
    if (!glCheckFramebufferStatus) {
        FramebuffersSupported = false;
        return;
    }
    if (FramebuffersSupported && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        FramebuffersSupported = false;
}

int DepthFormatPreference() {
    return static_cast<int>(AppHooks::PreferenceInt("GLDepthIndex=", 0));
}

const char* StatusName(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "missing attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "unsupported format";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "incomplete multisample";
    default:
        return "incomplete";
    }
}
} // namespace

void JitterOffset(int n, int i, float& jx, float& jy) {
    if (n < 16) {
        jx = (i % 2) * 0.5f;
        jy = ((i / 2) % 2) * 0.5f;
    } else {
        jx = (i % 4) * 0.25f;
        jy = ((i / 4) % 4) * 0.25f;
    }
}

GLFrameBuffer::GLFrameBuffer(int w, int h, GLTargetSlot* owner, const wxString& tname)
    : canvas(owner), targetName(tname), requestedWidth(w), requestedHeight(h) {
    TestFramebufferSupport();
}

GLFrameBuffer::~GLFrameBuffer() {
    // A target destroyed while begun must not stay in its canvas's slot.
    if (canvas && canvas->currentTarget == this) canvas->currentTarget = nullptr;
    if (made) DeleteGLObjects();
}

void GLFrameBuffer::DeleteGLObjects() {
    if (Platform::HasCurrentGLContext()) {
        if (renderbuffer && glDeleteRenderbuffers) glDeleteRenderbuffers(1, &renderbuffer);
        if (framebuffer && glDeleteFramebuffers) glDeleteFramebuffers(1, &framebuffer);
    }
    renderbuffer = 0;
    framebuffer = 0;
    depthTexture.reset();
    DeleteTexture();
}

bool GLFrameBuffer::MakeFBO(bool alpha, bool withDepthTexture) {
    TestFramebufferSupport();
    if (!FramebuffersSupported) return false;
    GLCheckError_cls::CheckGLError("MakeFBO");
    const int depthIndex = DepthFormatPreference();
    if (made) {
        if (width == requestedWidth && height == requestedHeight && madeBits == requestedBits &&
            madeDepthIndex == depthIndex && madeAlpha == alpha && madeWithDepthTexture == withDepthTexture)
            return complete;
        DeleteGLObjects();
    }
    made = true;
    complete = false;
    madeBits = requestedBits;
    madeDepthIndex = depthIndex;
    madeAlpha = alpha;
    madeWithDepthTexture = withDepthTexture;
    width = requestedWidth;
    height = requestedHeight;

    // A size the context cannot hold is refused before anything is allocated.
    GLint maxTex = 0, maxRb = 0;
    ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    ::glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    const GLint limit = std::min(maxTex, maxRb > 0 ? maxRb : maxTex);
    if (requestedWidth <= 0 || requestedHeight <= 0 || requestedWidth > limit || requestedHeight > limit) {
        wxLogWarning("Render target \"%s\" of %d x %d pixels cannot be made (the limit is %d)", targetName,
                     requestedWidth, requestedHeight, static_cast<int>(limit));
        return false;
    }

    bool ok = true;
    ::glGenTextures(1, &name);
    ::glBindTexture(target, name);
    if (requestedBits == 8) {
        const GLenum fmt = alpha ? GL_RGBA : GL_RGB;
        ::glTexImage2D(target, 0, fmt, requestedWidth, requestedHeight, 0, fmt, GL_UNSIGNED_BYTE, nullptr);
    } else if (requestedBits == 16) {
        ::glTexImage2D(target, 0, alpha ? GL_RGBA16F : GL_RGB16F, requestedWidth, requestedHeight, 0,
                       alpha ? GL_RGBA : GL_RGB, GL_HALF_FLOAT, nullptr);
    }
    ::glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    bits = (requestedBits == 8 || requestedBits == 16) ? requestedBits : 0;

    if (withDepthTexture && !depthTexture) {
        depthTexture = std::make_unique<GLTextureBase>();
        depthTexture->width = requestedWidth;
        depthTexture->height = requestedHeight;
        ::glGenTextures(1, &depthTexture->name);
        ::glBindTexture(GL_TEXTURE_2D, depthTexture->name);
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, requestedWidth, requestedHeight, 0,
                       GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ok = GLCheckError_cls::CheckGLError("INIT") && ok;

    glGenFramebuffers(1, &framebuffer);
    if (!withDepthTexture) {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthIndex == 1 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8,
                              requestedWidth, requestedHeight);
        ok = GLCheckError_cls::CheckGLError("STORAGE DEPTH STENCIL") && ok;
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
    if (withDepthTexture) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture->name,
                               0);
    } else {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffer);
        ok = GLCheckError_cls::CheckGLError("ATTATCH DEPTH STENCIL") && ok;
    }
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE && ok) {
        complete = true;
        ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        ::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        wxLogWarning("Render target \"%s\" of %d x %d pixels could not be made (%s)", targetName,
                     requestedWidth, requestedHeight,
                     status == GL_FRAMEBUFFER_COMPLETE ? "GL error" : StatusName(status));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Keep the attempt's parameters (so the same request is not retried
        // every frame) but none of its memory.
        DeleteGLObjects();
    }
    return complete;
}

void GLFrameBuffer::BindForDrawing(bool clearColour) {
    if (!FramebuffersSupported) return;
    if (!IsComplete()) {
        // Nothing of this target can be drawn into; whatever is bound stays
        // untouched until End.
        if (!writesSuppressed) {
            ::glGetBooleanv(GL_COLOR_WRITEMASK, savedColourMask);
            ::glGetBooleanv(GL_DEPTH_WRITEMASK, &savedDepthMask);
            ::glGetIntegerv(GL_STENCIL_WRITEMASK, &savedStencilMask);
            writesSuppressed = true;
        }
        ::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        ::glDepthMask(GL_FALSE);
        ::glStencilMask(0);
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    GLCheckError_cls::CheckGLError("BIND FBO");
    ::glViewport(0, 0, requestedWidth, requestedHeight);
    ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ::glClear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)
                          : (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    GLCheckError_cls::CheckGLError("BEGIN END");
}

void GLFrameBuffer::RestoreWrites() {
    if (!writesSuppressed) return;
    ::glColorMask(savedColourMask[0], savedColourMask[1], savedColourMask[2], savedColourMask[3]);
    ::glDepthMask(savedDepthMask);
    ::glStencilMask(static_cast<GLuint>(savedStencilMask));
    writesSuppressed = false;
}

bool GLFrameBuffer::Begin(bool clearColour, bool keepAttributes) {
    clearMode = clearColour;
    if (canvas) {
        previous = canvas->currentTarget;
        canvas->currentTarget = this;
    }
    pushedAttributes = !keepAttributes;
    if (pushedAttributes) {
        // The colour-buffer group holds the draw buffer of the framebuffer
        // bound now; End pops it with that framebuffer bound again.
        if (FramebuffersSupported) ::glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferAtBegin);
        ::glPushAttrib(0x47CC5);
    }
    BindForDrawing(clearColour);
    return !FramebuffersSupported || IsComplete();
}

void GLFrameBuffer::End() {
    if (pushedAttributes) {
        if (FramebuffersSupported)
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebufferAtBegin));
        ::glPopAttrib();
    }
    pushedAttributes = false;
    if (FramebuffersSupported) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    RestoreWrites();
    if (previous) {
        GLFrameBuffer* p = previous;
        p->clearMode = false;
        if (p->canvas) p->canvas->currentTarget = p;
        p->BindForDrawing(false);
        previous = nullptr;
    } else if (canvas) {
        canvas->currentTarget = nullptr;
    }
}

void GLFrameBuffer::SetJitteredFrustum(double angle, double nearDist, double farDist, int i) {
    const int n = gEnsembleCtrl ? gEnsembleCtrl->GetSampleCount() : 1;
    float jx, jy;
    JitterOffset(n, i, jx, jy);
    const double top = std::tan(angle * 3.14159 / 180.0 * 0.5) * nearDist;
    const double right = requestedWidth * top / requestedHeight;
    const double ox = static_cast<float>(jx / requestedWidth) * 2.0 * right;
    const double oy = static_cast<float>(jy / requestedHeight) * 2.0 * top;
    ::glFrustum(-right + ox, right + ox, -top + oy, top + oy, nearDist, farDist);
}
