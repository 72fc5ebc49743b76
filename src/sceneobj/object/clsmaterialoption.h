#pragma once
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsclassprovider.h"

class ConfListContainer_cls;

// The blending, culling, depth-mask and wireframe options that several
// materials embed; its items live in the owning material's settings list.
class MaterialOption_cls : public ClassProvider_cls {
public:
    MaterialOption_cls();
    ~MaterialOption_cls();
    MaterialOption_cls(const MaterialOption_cls&) = delete;
    MaterialOption_cls& operator=(const MaterialOption_cls&) = delete;

    // "Additive=", "CullBack=", "DepthMask=", "Wireframe=", "BlendType=".
    void AddKeys(ConfListContainer_cls& list, const wxString& refreshTag);
    // The blend function for the material; the caller enables GL_BLEND.
    void SetBlendFunc() const;

    // Set by volume boxes on their material: the colours arrive premultiplied.
    bool mPremultiplied = false;
    ConfItem mBlendType{ConfItemKind_Choice};
    ConfItem mAdditive{ConfItemKind_Bool};
    ConfItem mCullBack{ConfItemKind_Bool};
    ConfItem mDepthMask{ConfItemKind_Bool};
    ConfItem mWireframe{ConfItemKind_Bool};
    // Registered only by the surface material, as "IgnoreAlphaForCR=".
    ConfItem mIgnoreAlphaForCR{ConfItemKind_Bool};
};
