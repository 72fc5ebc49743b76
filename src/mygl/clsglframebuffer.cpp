/*
 * Creates off-screen render targets and redirects drawing into them. A target is constructed with
 * a size only; MakeFBO allocates its GL objects or reuses them when the request is unchanged, and
 * Begin and End enclose the drawing. Targets begun on one canvas slot form a chain: the slot holds
 * the innermost, each target remembers the one before it, and End makes that one current again.
 * Slot and targets point at each other without owning, and whichever is destroyed first clears the
 * other's pointer. Where framebuffers are not supported, drawing goes on into whatever is bound.
 */
#include "mygl/clsglframebuffer.h"

#include <algorithm>
#include <cmath>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "mygl/clsensemblectrl.h"
#include "platform/clsplatform.h"

// Starts as true and is lowered by the support test, so before the test has run it is an
// assumption, not a finding. The code here never raises it again.
bool FramebuffersSupported = true;

namespace {
// Set once the test has really been made, so its outcome holds for the rest of the program.
bool gSupportTested = false;

// Called by the constructor and again by MakeFBO, so a target constructed before the context
// existed still gets an answer before its first GL object is made.
void TestFramebufferSupport() {
    // The test needs the entry points and a context; a target made before
    // both exist leaves it to the next one.
    if (gSupportTested || !GLBufferEntryPointsLoaded || !Platform::HasCurrentGLContext()) return;
    // Set before the checks, so a negative answer is final as well.
    gSupportTested = true;
    // The pointer is null when the context has neither version 3.0 nor the ARB framebuffer
    // extension; the status call below would then go through null.
    if (!glCheckFramebufferStatus) {
        FramebuffersSupported = false;
        return;
    }
    // No target has been made by this point, so the status asked for is that of the framebuffer
    // bound at this moment.
    if (FramebuffersSupported && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        FramebuffersSupported = false;
}

// Read afresh at each MakeFBO and compared with the value used before, so a changed preference
// rebuilds a target the next time it is requested. The value 1 selects 32-bit float depth, any
// other value 24-bit depth.
int DepthFormatPreference() {
    return static_cast<int>(AppHooks::PreferenceInt("GLDepthIndex=", 0));
}

// Wording for the warning in MakeFBO only. Statuses without a case share the general word.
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

// Gives the place of sample i inside a pixel, in pixels from 0 up to but not including 1. Below 16
// samples the places form a 2 x 2 grid, from 16 on a 4 x 4 grid. Beyond the grid the index wraps,
// so with 8 samples each of the four places is used twice.
void JitterOffset(int n, int i, float& jx, float& jy) {
    if (n < 16) {
        // Column first, then row: i = 0, 1, 2, 3 give (0, 0), (0.5, 0), (0, 0.5), (0.5, 0.5).
        jx = (i % 2) * 0.5f;
        jy = ((i / 2) % 2) * 0.5f;
    } else {
        // With 16 samples, i = 6 is column 2 of row 1 and gives (0.5, 0.25).
        jx = (i % 4) * 0.25f;
        jy = ((i / 4) % 4) * 0.25f;
    }
}

// The targets outlive the slot and are not deleted here. They lose their pointer to it, so their
// own destructors later find no canvas and leave the freed slot alone.
GLTargetSlot::~GLTargetSlot() {
    // The links are cut by hand, because Detach would remove entries from the very list this loop
    // walks over.
    for (GLFrameBuffer* target : mAttached) {
        target->mCanvas = nullptr;
        // A target begun on this canvas ends its chain here.
        target->mPrevious = nullptr;
    }
    mAttached.clear();
    currentTarget = nullptr;
}

// Records the request and registers with the slot, which may be null. No GL object is made, so a
// target can be constructed without a context; it is not drawable until MakeFBO has succeeded.
GLFrameBuffer::GLFrameBuffer(int w, int h, GLTargetSlot* owner, const wxString& tname)
    : mTargetName(tname), mRequestedWidth(w), mRequestedHeight(h) {
    Attach(owner);
    TestFramebufferSupport();
}

// Leaves the slot first, so that it never points at a target whose GL objects are already gone.
GLFrameBuffer::~GLFrameBuffer() {
    Detach();
    // Also reached after a failed attempt; the names are then 0 and are skipped.
    if (mMade) DeleteGLObjects();
}

// Expects a target that is in no slot yet, as in the constructor: it adds an entry without looking
// for an existing one.
void GLFrameBuffer::Attach(GLTargetSlot* canvas) {
    mCanvas = canvas;
    if (mCanvas) mCanvas->mAttached.push_back(this);
}

// Can be called repeatedly, since the canvas pointer is null after the first time.
void GLFrameBuffer::Detach() {
    if (!mCanvas) return;
    // A target destroyed while begun must not stay in its canvas's slot.
    if (mCanvas->currentTarget == this) mCanvas->currentTarget = nullptr;
    // The last entry takes the place of the removed one, which avoids shifting the rest. The order
    // of the list changes, so nothing may rely on it.
    std::vector<GLFrameBuffer*>& attached = mCanvas->mAttached;
    const auto it = std::find(attached.begin(), attached.end(), this);
    if (it != attached.end()) {
        *it = attached.back();
        attached.pop_back();
    }
    mCanvas = nullptr;
}

// Changes the request only. The viewport in BindForDrawing and the jittered frustum use these
// values at once, while the existing images keep their old size until MakeFBO runs, so call
// MakeFBO before the next Begin.
void GLFrameBuffer::SetRequestedSize(int32_t w, int32_t h) {
    mRequestedWidth = w;
    mRequestedHeight = h;
}

// Frees the GL objects but leaves mMade and the recorded parameters as they are. MakeFBO depends
// on this after a failure, where the memory goes but the memory of the attempt stays.
void GLFrameBuffer::DeleteGLObjects() {
    // GL names can only be deleted in a current context. The entry points are tested too, as they
    // may be null.
    if (Platform::HasCurrentGLContext()) {
        if (mRenderbuffer && glDeleteRenderbuffers) glDeleteRenderbuffers(1, &mRenderbuffer);
        if (mFramebuffer && glDeleteFramebuffers) glDeleteFramebuffers(1, &mFramebuffer);
    }
    // The names are zeroed in either case, so a second call has nothing left to delete.
    mRenderbuffer = 0;
    mFramebuffer = 0;
    mDepthTexture.reset();
    DeleteTexture();
}

// Makes the target fit the current request and tells whether it can be drawn into. An unchanged
// request returns the earlier result without touching a binding; a changed one frees the old
// objects, and with them the old image. A rebuild ends with framebuffer 0 bound, so doing it
// between the Begin and End of another target would send that target's further drawing elsewhere.
bool GLFrameBuffer::MakeFBO(bool alpha, bool withDepthTexture) {
    TestFramebufferSupport();
    if (!FramebuffersSupported) return false;
    // Takes up an error left pending by earlier GL code, so that it is logged under this label and
    // not counted as a failure of this target.
    GLCheckError_cls::CheckGLError("MakeFBO");
    const int depthIndex = DepthFormatPreference();
    if (mMade) {
        // Everything that shapes the GL objects is compared. A new parameter that affects them
        // must be recorded below and added here, or an outdated target would be returned as
        // fitting.
        if (GetWidth() == mRequestedWidth && GetHeight() == mRequestedHeight && mMadeBits == mRequestedBits &&
            mMadeDepthIndex == depthIndex && mMadeAlpha == alpha &&
            mMadeWithDepthTexture == withDepthTexture && mMadeColourOnly == mColourOnly)
            return mComplete;
        DeleteGLObjects();
    }
    // The attempt is recorded before anything can fail, so each exit below leaves a consistent
    // record with mComplete false.
    mMade = true;
    mComplete = false;
    mMadeBits = mRequestedBits;
    mMadeDepthIndex = depthIndex;
    mMadeAlpha = alpha;
    mMadeWithDepthTexture = withDepthTexture;
    mMadeColourOnly = mColourOnly;
    const GLenum target = GetTarget();
    SetImageInfo(mRequestedWidth, mRequestedHeight, GetBits());

    // A size the context cannot hold is refused before anything is allocated.
    GLint maxTex = 0, maxRb = 0;
    ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    ::glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    // The colour texture and the depth-stencil renderbuffer share one size, so the smaller limit
    // counts: 16384 for textures and 8192 for renderbuffers allow 8192. A renderbuffer limit of 0
    // is ignored, as it would refuse every size.
    const GLint limit = std::min(maxTex, maxRb > 0 ? maxRb : maxTex);
    if (mRequestedWidth <= 0 || mRequestedHeight <= 0 || mRequestedWidth > limit ||
        mRequestedHeight > limit) {
        wxLogWarning("Render target \"%s\" of %d x %d pixels cannot be made (the limit is %d)", mTargetName,
                     mRequestedWidth, mRequestedHeight, static_cast<int>(limit));
        // The target stays marked as made but incomplete, so a later Begin masks all writes
        // instead of drawing into it.
        return false;
    }

    bool ok = true;
    ::glBindTexture(target, MakeName());
    // 8 bits store values from 0 to 1; 16 bits are half floats, which can keep sums above 1 when
    // colour clamping is off.
    if (mRequestedBits == 8) {
        const GLenum fmt = alpha ? GL_RGBA : GL_RGB;
        ::glTexImage2D(target, 0, fmt, mRequestedWidth, mRequestedHeight, 0, fmt, GL_UNSIGNED_BYTE, nullptr);
    } else if (mRequestedBits == 16) {
        ::glTexImage2D(target, 0, alpha ? GL_RGBA16F : GL_RGB16F, mRequestedWidth, mRequestedHeight, 0,
                       alpha ? GL_RGBA : GL_RGB, GL_HALF_FLOAT, nullptr);
    }
    ::glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With any other bit count no image was allocated above, so the recorded depth becomes 0.
    SetImageInfo(mRequestedWidth, mRequestedHeight,
                 (mRequestedBits == 8 || mRequestedBits == 16) ? mRequestedBits : 0);

    // A texture is used where the depth must be readable after drawing. It is filtered with
    // GL_NEAREST because a blend of two depths across an edge would belong to neither surface.
    if (withDepthTexture && !mDepthTexture) {
        mDepthTexture = std::make_unique<GLTextureBase>();
        mDepthTexture->SetImageInfo(mRequestedWidth, mRequestedHeight, 0);
        ::glBindTexture(GL_TEXTURE_2D, mDepthTexture->MakeName());
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, mRequestedWidth, mRequestedHeight, 0,
                       GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The check stands before the && so that it runs even when ok is already false; otherwise the
    // error would stay pending and be reported by a later, unrelated check.
    ok = GLCheckError_cls::CheckGLError("INIT") && ok;

    glGenFramebuffers(1, &mFramebuffer);
    // A target has one of three forms: depth texture without stencil, colour only, or colour with
    // a combined depth-stencil renderbuffer. A requested depth texture takes precedence over the
    // colour-only setting.
    const bool depthStencil = !withDepthTexture && !mColourOnly;
    if (depthStencil) {
        glGenRenderbuffers(1, &mRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        // Both formats include 8 stencil bits and so fit the combined attachment point used below.
        glRenderbufferStorage(GL_RENDERBUFFER, depthIndex == 1 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8,
                              mRequestedWidth, mRequestedHeight);
        ok = GLCheckError_cls::CheckGLError("STORAGE DEPTH STENCIL") && ok;
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // Only the draw binding changes here; the bind to GL_FRAMEBUFFER at the end resets both the
    // draw and the read binding.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, GetName(), 0);
    if (withDepthTexture) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               mDepthTexture->GetName(), 0);
    } else if (depthStencil) {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  mRenderbuffer);
        ok = GLCheckError_cls::CheckGLError("ATTATCH DEPTH STENCIL") && ok;
    }
    // The status judges the attachments, not past GL errors, so both this and ok are required: a
    // failed allocation must not pass as a usable target.
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE && ok) {
        // New storage has undefined contents. Clearing it once makes a first Begin that keeps the
        // colour start from transparent black.
        mComplete = true;
        ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        ::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // When the status itself was complete, one of the earlier error checks failed, so the text
        // says GL error; the log line of that check names the step.
        wxLogWarning("Render target \"%s\" of %d x %d pixels could not be made (%s)", mTargetName,
                     mRequestedWidth, mRequestedHeight,
                     status == GL_FRAMEBUFFER_COMPLETE ? "GL error" : StatusName(status));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!mComplete) {
        // Keep the attempt's parameters (so the same request is not retried
        // every frame) but none of its memory.
        DeleteGLObjects();
    }
    return mComplete;
}

// Shared by Begin and by the End of a nested target, which calls it to resume the outer one. Depth
// and stencil are cleared each time, the colour only on request. Without framebuffer support it
// returns at once and clears nothing.
void GLFrameBuffer::BindForDrawing(bool clearColour) {
    if (!FramebuffersSupported) return;
    if (!IsComplete()) {
        // Nothing of this target can be drawn into; whatever is bound stays
        // untouched until End.
        if (!mWritesSuppressed) {
            ::glGetBooleanv(GL_COLOR_WRITEMASK, mSavedColourMask);
            ::glGetBooleanv(GL_DEPTH_WRITEMASK, &mSavedDepthMask);
            ::glGetIntegerv(GL_STENCIL_WRITEMASK, &mSavedStencilMask);
            // The masks are saved only the first time. A second bind before End would otherwise
            // save the zeroed masks, and RestoreWrites would leave all writing switched off.
            mWritesSuppressed = true;
        }
        ::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        ::glDepthMask(GL_FALSE);
        ::glStencilMask(0);
        return;
    }
    // The size used for the viewport is the requested one, which equals the real one as long as
    // MakeFBO ran after the last size change.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    GLCheckError_cls::CheckGLError("BIND FBO");
    ::glViewport(0, 0, mRequestedWidth, mRequestedHeight);
    ::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ::glClear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)
                          : (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    GLCheckError_cls::CheckGLError("BEGIN END");
}

// Puts back the masks that BindForDrawing zeroed for an incomplete target; for a drawable target
// it does nothing.
void GLFrameBuffer::RestoreWrites() {
    if (!mWritesSuppressed) return;
    ::glColorMask(mSavedColourMask[0], mSavedColourMask[1], mSavedColourMask[2], mSavedColourMask[3]);
    ::glDepthMask(mSavedDepthMask);
    ::glStencilMask(static_cast<GLuint>(mSavedStencilMask));
    mWritesSuppressed = false;
}

// Starts drawing into the target, which MakeFBO must have made before. A matching End is needed
// even when this returns false, because the slot, the attribute stack and the write masks have
// been changed by then. With keepAttributes nothing is pushed, so the caller has to restore the
// viewport and clear colour set here.
bool GLFrameBuffer::Begin(bool clearColour, bool keepAttributes) {
    mClearMode = clearColour;
    if (mCanvas) {
        // If A is current when B begins, B remembers A and becomes current; B's End resumes A, and
        // A's End empties the slot. A target without a canvas takes no part in this chain.
        mPrevious = mCanvas->currentTarget;
        mCanvas->currentTarget = this;
    }
    // Remembered because End takes no argument and must pop exactly when this call pushed.
    mPushedAttributes = !keepAttributes;
    if (mPushedAttributes) {
        // The colour-buffer group holds the draw buffer of the mFramebuffer
        // bound now; End pops it with that mFramebuffer bound again.
        if (FramebuffersSupported) ::glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &mFramebufferAtBegin);
        ::glPushAttrib(0x47CC5);
    }
    BindForDrawing(clearColour);
    // Also true without framebuffer support, where drawing continues in the framebuffer already
    // bound. False means that the target is incomplete and drawing has no effect until End.
    return !FramebuffersSupported || IsComplete();
}

// Undoes Begin in an order that matters: attributes first, then the write masks, and only then the
// outer target.
void GLFrameBuffer::End() {
    if (mPushedAttributes) {
        if (FramebuffersSupported)
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(mFramebufferAtBegin));
        ::glPopAttrib();
    }
    mPushedAttributes = false;
    if (FramebuffersSupported) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Has to come before the outer target is bound again. If that one is incomplete it masks
    // writes itself, and a later restore would undo that.
    RestoreWrites();
    if (mPrevious) {
        GLFrameBuffer* p = mPrevious;
        // The resumed target keeps the colour it had, so its recorded mode changes to not
        // clearing.
        p->mClearMode = false;
        if (p->mCanvas) p->mCanvas->currentTarget = p;
        // The outer image survives the nested target, but its depth and stencil are cleared here.
        // What is drawn next is no longer depth-tested against what the outer target held before.
        p->BindForDrawing(false);
        // Dropped so that a later End cannot resume a target that may no longer exist.
        mPrevious = nullptr;
    } else if (mCanvas) {
        mCanvas->currentTarget = nullptr;
    }
}

// Multiplies on the same frustum as SetPerspective for this target's size, moved sideways by a
// fraction of a pixel. Passes drawn with different i thus hit different points within each pixel.
// The requested width and height must not be 0.
void GLFrameBuffer::SetJitteredFrustum(double angle, double nearDist, double farDist, int i) {
    // The grid depends on the sample count of the global ensemble controller, so the count must
    // stay the same over one series of passes.
    const int n = REQUIRE_GLOBAL(gEnsembleCtrl).GetSampleCount();
    float jx, jy;
    JitterOffset(n, i, jx, jy);
    const double top = std::tan(angle * 3.14159 / 180.0 * 0.5) * nearDist;
    const double right = mRequestedWidth * top / mRequestedHeight;
    // The frustum is 2 * right wide at the near plane, so dividing by the pixel width turns pixels
    // into world units. With right = 2, 800 pixels and jx = 0.5 the shift is 0.0025, half of the
    // pixel size 4 / 800. Both edges move by it, so the field keeps its size.
    const double ox = static_cast<float>(jx / mRequestedWidth) * 2.0 * right;
    const double oy = static_cast<float>(jy / mRequestedHeight) * 2.0 * top;
    ::glFrustum(-right + ox, right + ox, -top + oy, top + oy, nearDist, farDist);
}

// Turns a list index into a side length in pixels. The position in the table is the meaning of the
// index, so new sizes belong at the end: inserting one would change what existing indices stand
// for.
int BufferSideOfIndex(long index) {
    static const int sides[] = {256, 512, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 16384};
    // The bound follows the table's length, 10 entries now. Index 4 gives 2048, while -1 and 10
    // fall back to 256. The cast keeps the comparison signed.
    if (index < 0 || index >= static_cast<long>(sizeof sides / sizeof sides[0])) return 256;
    return sides[index];
}
