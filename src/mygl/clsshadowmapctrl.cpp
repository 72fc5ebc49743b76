/*
 * Registers the shadow-map settings and fills slot textures with depth images.
 * CopyDepthToShadowSlot copies on the GPU where glCopyImageSubData is available; otherwise a
 * single map goes through main memory. It takes an existing texture object, so a slot emptied by
 * ClearShadowTextures needs a new one first.
 */
#include "mygl/clsshadowmapctrl.h"

#include <vector>

#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsgltexture.h"

ShadowMapCtrl_cls::ShadowMapCtrl_cls() {
    SetListName("ShadowMapCtrl_cls");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseShadowMap, "UseShadowMap=", "0", tag);
    AddItem(&mFixShadowMap, "FixShadowMap=", "0", tag);
    AddItem(&mBufferSizeIdx, "BufferSizeIdx=", "2", tag);
    AddItem(&mOrthoMapSize, "OrthoMapSize=", "15", tag);
    AddItem(&mClipMin, "ClipMin=", "0.01", tag);
    AddItem(&mClipMax, "ClipMax=", "100", tag);
}

// Defined here because the unique_ptr members need the full types, which the header only
// forward-declares.
ShadowMapCtrl_cls::~ShadowMapCtrl_cls() {
    shadowTarget.reset();
    ClearShadowTextures();
}

void ShadowMapCtrl_cls::ClearShadowTextures() {
    for (auto& light : slots)
        for (auto& slot : light)
            slot.reset();
}

namespace {
// A new name for the slot, with depth storage of the size and nothing in it.
void AllocateDepthSlot(GLTexture_cls& slot, int w, int h) {
    slot.DeleteTexture();
    // Nearest filtering needs no mipmaps. Under GL's default minifying filter a texture with one
    // level is incomplete, and glCopyImageSubData rejects it.
    slot.SetFilters(GL_NEAREST, GL_NEAREST);
    slot.SetWrap(GL_CLAMP_TO_EDGE);
    ::glBindTexture(GL_TEXTURE_2D, slot.MakeName());
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ::glBindTexture(GL_TEXTURE_2D, 0);
    slot.SetImageInfo(w, h, 16);
}

// Raw texels of level 0 are copied without conversion, so both textures need compatible formats.
void CopyDepth(GLuint from, GLuint to, int x, int y, int w, int h) {
    glCopyImageSubData(from, GL_TEXTURE_2D, 0, 0, 0, 0, to, GL_TEXTURE_2D, 0, x, y, 0, w, h, 1);
    GLCheckError_cls::CheckGLError("CopyDepthToShadowSlot");
}
} // namespace

void CopyDepthToShadowSlot(GLTexture_cls& slot, GLFrameBuffer& source, bool cubeMap, int face) {
    const int a = source.GetRequestedWidth(), b = source.GetRequestedHeight();
    const GLTextureBase* depth = source.GetDepthTexture();
    if (cubeMap) {
        // Face 0 has to come first, and a repeated face 0 discards the faces gathered so far. With
        // faces of 1024 x 1024, face 4 has cell (1, 1) and lands at (1024, 1024).
        if (face == 0) AllocateDepthSlot(slot, 3 * a, 3 * b);
        // Face cells (column, row) of the 3 x 3 atlas.
        static const int kCell[6][2] = {{1, 0}, {0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
        if (!glCopyImageSubData || !depth || face < 0 || face > 5) return;
        CopyDepth(depth->GetName(), slot.GetName(), kCell[face][0] * a, kCell[face][1] * b, a, b);
        return;
    }
    if (!depth) return;
    if (glCopyImageSubData) {
        AllocateDepthSlot(slot, a, b);
        CopyDepth(depth->GetName(), slot.GetName(), 0, 0, a, b);
        return;
    }
    // glGetTexImage writes the whole level, so the depth texture must not be larger than the
    // requested size used here.
    std::vector<float> pixels(static_cast<size_t>(a) * static_cast<size_t>(b));
    ::glBindTexture(GL_TEXTURE_2D, depth->GetName());
    ::glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ::glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, pixels.data());
    ::glBindTexture(GL_TEXTURE_2D, 0);
    slot.SetDepthImage(pixels.data(), a, b);
}
