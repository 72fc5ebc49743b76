#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clstextitemctrl.h"

class MaterialCustomGrid_cls;

// A reference grid in the object's frame: a square grid on two axes,
// concentric circles, or the faces of a cube, with optional labels at the
// axis ends and the corners.
class CustomGrid_cls : public SceneObj_cls, public TextItemCtrl_cls {
    friend class CustomGridPage;

public:
    CustomGrid_cls(ParentObj_cls* parent, const wxString& name);
    ~CustomGrid_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    void Draw();
    void DrawLabelAt(float x, float y, float z, float size, int index);
    // The label text of the current settings: axis ends, then corners.
    wxString MakeLabelText(int* coordinateStart = nullptr) const;

    MaterialCustomGrid_cls& GetGridMaterial() { return *mMaterial; }
    Attribute_cls* GetMaterial() override;
    void WriteClassBlock(wxString& out) override;
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }

    ConfItem mGridType{ConfItemKind_Choice};
    ConfItem mGridMin{ConfItemKind_Real};
    ConfItem mGridMax{ConfItemKind_Real};
    ConfItem mGridNum{ConfItemKind_Int};
    ConfItem mGridLineWidth{ConfItemKind_Real};
    ConfItem mGridAxis{ConfItemKind_Bool};
    ConfItem mGridCoord{ConfItemKind_Bool};
    ConfItem mScale3D{ConfItemKind_Bool};
    ConfItem mGridTextScale{ConfItemKind_Real};
    ConfItem mFontDesc{ConfItemKind_Text};
    ConfItem mXRay{ConfItemKind_Bool};
    ConfItem mDepthTest{ConfItemKind_Bool};

private:
    void DrawLines(float lo, float hi, int n);

    MaterialCustomGrid_cls* mMaterial = nullptr; // owned by the attribute list
};
