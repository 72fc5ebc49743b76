/*
 * Keeps one GL texture name together with the size, bit count, filters and wrap recorded for it,
 * and draws it as a textured quad. The name is made on demand by MakeName or SetDepthImage and
 * lives until DeleteTexture, which the destructor also calls. The filter setters only record
 * values; SetDepthImage passes them to GL, and MarkSettingsLoaded keeps a copy that
 * LoadedSettingsCurrent compares against. DrawFitted works out a rectangle and leaves the drawing
 * to DrawQuad.
 */
#include "mygl/clsgltexturebase.h"

#include "platform/clsplatform.h"

GLTextureBase::~GLTextureBase() {
    DeleteTexture();
}

void GLTextureBase::DeleteTexture() {
    // Without a current context the name belongs to no one any more: the
    // context that made it frees it when it goes.
    if (mName != 0 && Platform::HasCurrentGLContext()) ::glDeleteTextures(1, &mName);
    // Cleared in either case, so a second call deletes nothing and the next MakeName generates a
    // new name.
    mName = 0;
}

GLuint GLTextureBase::MakeName() {
    if (mName == 0) ::glGenTextures(1, &mName);
    return mName;
}

void GLTextureBase::SetImageInfo(int32_t w, int32_t h, int32_t b) {
    mWidth = w;
    mHeight = h;
    mBits = b;
}

void GLTextureBase::SetFilters(GLint minFilter, GLint magFilter) {
    mMinFilter = minFilter;
    mMagFilter = magFilter;
}

// A new object compares equal, because both sets start with the same defaults; true alone does not
// mean that an image was loaded.
bool GLTextureBase::LoadedSettingsCurrent() const {
    return mMinFilter == mLoadedMinFilter && mMagFilter == mLoadedMagFilter && mWrap == mLoadedWrap;
}

void GLTextureBase::MarkSettingsLoaded() {
    mLoadedMinFilter = mMinFilter;
    mLoadedMagFilter = mMagFilter;
    mLoadedWrap = mWrap;
}

void GLTextureBase::DrawQuad(int vw, int vh, int qw, int qh, int x, int y, bool noBlendSetup, float u,
                             float v, GLenum envMode) {
    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    ::glDisable(GL_DEPTH_TEST);
    ::glEnable(GL_TEXTURE_2D);
    // With noBlendSetup the caller's current colour and blend state apply to the quad.
    if (!noBlendSetup) {
        ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        ::glEnable(GL_BLEND);
        ::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ::glBindTexture(mTarget, mName);
    if (vw == -1) vw = mWidth;
    if (vh == -1) vh = mHeight;
    // The two glPopMatrix calls at the end undo this push, so a return in between would leave the
    // matrix stacks unbalanced.
    PushPixelOrtho(vw, vh);
    ::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode));
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ::glDisable(GL_CULL_FACE);
    ::glBegin(GL_QUADS);
    ::glTexCoord2f(u, v);
    ::glVertex2i(x, y);
    ::glTexCoord2f(u + 1.0f, v);
    ::glVertex2i(x + qw, y);
    ::glTexCoord2f(u + 1.0f, v + 1.0f);
    ::glVertex2i(x + qw, y + qh);
    ::glTexCoord2f(u, v + 1.0f);
    ::glVertex2i(x, y + qh);
    ::glEnd();
    ::glPopMatrix();
    ::glMatrixMode(GL_PROJECTION);
    ::glPopMatrix();
    ::glMatrixMode(GL_MODELVIEW);
    ::glPopAttrib();
}

// Modes 0 and 1 draw a centred square. For a 1920 x 1080 view half is 420: mode 0 draws a 1920
// square from y = -420 - d, cutting 420 pixels off top and bottom when d is 0, and mode 1 draws a
// 1080 square from x = 420, leaving 420 pixels free on each side.
void GLTextureBase::DrawFitted(int w, int h, int mode, int d) {
    const int half = (w - h) / 2;
    if (mode == 0)
        DrawQuad(w, h, w, w, 0, -half - d, false, 0.0f, 0.0f, GL_DECAL);
    else if (mode == 1)
        DrawQuad(w, h, h, h, half, -d, false, 0.0f, 0.0f, GL_DECAL);
    else
        DrawQuad(w, h, w, h, 0, -d, false, 0.0f, 0.0f, GL_DECAL);
}

void GLTextureBase::SetDepthImage(const float* data, int w, int h) {
    if (mName == 0) ::glGenTextures(1, &mName);
    ::glBindTexture(GL_TEXTURE_2D, mName);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mWrap);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mWrap);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mMagFilter);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mMinFilter);
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, data);
    mWidth = w;
    mHeight = h;
    mBits = 16;
    ::glBindTexture(GL_TEXTURE_2D, 0);
}
