#pragma once
#include <cstdint>

#include "mygl/clsglextention.h"

// The plain texture record shared by render targets and texture objects,
// with the quad drawing every pass uses.
class GLTextureBase {
public:
    GLTextureBase() = default;
    virtual ~GLTextureBase();
    GLTextureBase(const GLTextureBase&) = delete;
    GLTextureBase& operator=(const GLTextureBase&) = delete;

    // Deletes the GL texture (when a context is current) and forgets the name.
    void DeleteTexture();

    // Draws the texture as a rectangle in pixel units; a view size of -1 means
    // the texture's own size.
    void DrawQuad(int viewWidth, int viewHeight, int quadWidth, int quadHeight, int x, int y,
                  bool noBlendSetup, float u, float v, GLenum envMode);
    // Draws into a view of another aspect: 0 fills the width, 1 the height,
    // any other mode stretches to the view.
    void DrawFitted(int viewWidth, int viewHeight, int mode, int offset);
    // Stores a float depth image as the texture.
    void SetDepthImage(const float* data, int w, int h);

    GLenum target = GL_TEXTURE_2D;
    int32_t stamp = 0;
    int32_t bits = 0;
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    GLint loadedMinFilter = GL_LINEAR, loadedMagFilter = GL_LINEAR;
    GLuint name = 0;
    GLint wrap = GL_CLAMP_TO_EDGE;
    GLint loadedWrap = GL_CLAMP_TO_EDGE;
    int32_t width = 0, height = 0;
};
