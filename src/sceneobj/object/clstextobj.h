#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clstextitemctrl.h"

class Material_cls;
class TextProp_cls;

// A text in the scene: each line of a typed text, or the whole of a text
// file joined into one line, becomes a label at the object's origin, scaled
// by a key-framed size and shaded by the surface material.
class TextObj_cls : public SceneObj_cls, public TextItemCtrl_cls {
    friend class TextObjPage;

public:
    TextObj_cls(ParentObj_cls* parent, const wxString& name);
    ~TextObj_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Texts taken from files are refused beyond this size.
    static constexpr uint64_t kMaxFileBytes = 1u << 20;

    void Draw(int lightCount, int sampleIndex);
    // The text to show now; false when a file cannot be read (nothing is
    // drawn, and the next draw tries again).
    bool ChooseText(wxString& text);

    TextProp_cls& GetTextProp() { return *mTextProp; }
    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    Attribute_cls* GetMaterial() override;
    void WriteClassBlock(wxString& out) override;
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }

    ConfItem mXRay{ConfItemKind_Bool};
    ConfItem mDepthTest{ConfItemKind_Bool};

private:
    wxString mCachedPath;
    wxString mCachedFileText;
    // A file refused as too large or not text is reported once per path.
    wxString mRefusedPath;
    TextProp_cls* mTextProp = nullptr; // owned by the attribute list
    Material_cls* mMaterial = nullptr; // owned by the attribute list
};
