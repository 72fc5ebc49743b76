/*
 * Registers the drawing options in the list of the material that embeds them and derives the
 * OpenGL blend function from them.
 */
#include "sceneobj/object/clsmaterialoption.h"

#include "core/clsconflistcontainer.h"
#include "mygl/clsglextention.h"

MaterialOption_cls::MaterialOption_cls() {
    SetClassName("MaterialOption_cls");
}

MaterialOption_cls::~MaterialOption_cls() = default;

void MaterialOption_cls::AddKeys(ConfListContainer_cls& list, const wxString& refreshTag) {
    list.AddItem(&mAdditive, "Additive=", "0", refreshTag);
    list.AddItem(&mCullBack, "CullBack=", "1", refreshTag);
    list.AddItem(&mDepthMask, "DepthMask=", "1", refreshTag);
    list.AddItem(&mWireframe, "Wireframe=", "0", refreshTag);
    list.AddItem(&mBlendType, "BlendType=", "0", refreshTag);
}

void MaterialOption_cls::SetBlendFunc() const {
    GLenum src = GL_SRC_ALPHA;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    if (mPremultiplied) {
        // Premultiplied colours already contain their alpha, so multiplying by it again would
        // darken them. This case is tested first, so "Additive=" has no effect on such a material.
        src = GL_ONE;
    } else if (mAdditive.GetInt() != 0) {
        dst = GL_ONE;
    }
    // With the separate form the alpha channel always accumulates coverage.
    if (glBlendFuncSeparate)
        glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(src, dst);
}
