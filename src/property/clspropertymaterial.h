#pragma once
// The material page of the property panel: how the linked object looks, in
// the page's own link row, "Coloring" and "Shader" sections and in the
// material sections its kind gives (a particle object's common rows, one
// section per material, its colour curves and interpolation; a streamline's
// line, material, shader, texture and option rows; a surface's texture,
// option and grid material sections; a volume box's texture, shader, curve
// and option rows). Buttons that several materials or curves share one
// command id; the page finds the material or curve from the button that was
// pressed, however many there are.
#include <memory>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clshookitem.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class ColorCurve_cls;
class ConfItem;
class Material_cls;
class MultiInputPanel_cls;
class ObjectPage;

class PropertyMaterial_cls : public wxPanelEX, public PropertyBase_cls, public HookItem_cls {
public:
    explicit PropertyMaterial_cls(Property_cls* host);
    ~PropertyMaterial_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void ClearPage();

    // Shows and hides rows by the object's current settings.
    void UpdateRowVisibility();
    // The object's colours at the current time into the page's items and the
    // materials' text fields.
    void PullValues();
    // The page's items and the materials' text fields into the object's
    // groups as keys at the current time, only where they changed; with
    // `asBlock` every key is one undo step.
    void ApplyValues(bool asBlock);
    void UpdateSwatches();

    // Change hooks of the sections: rows shown by settings, and values typed
    // into page-owned rows.
    void OnHook1(wxCommandEvent& event) override { OnRowsChanged(event); }
    void OnHook2(wxCommandEvent& event) override { OnValuesEntered(event); }
    void OnRowsChanged(wxCommandEvent& event);
    void OnValuesEntered(wxCommandEvent& event);

    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    void OnClearLink(wxCommandEvent& event);
    void OnClearLinkedVolume(wxCommandEvent& event);
    void OnColouringColour(wxCommandEvent& event);
    void OnMaterialColour(wxCommandEvent& event);
    void OnSelectTexture(wxCommandEvent& event);
    void OnClearTexture(wxCommandEvent& event);
    void OnSelectParticleTexture(wxCommandEvent& event);
    void OnAddTextureSlot(wxCommandEvent& event);
    void OnRemoveTextureSlot(wxCommandEvent& event);
    void OnEditDependScript(wxCommandEvent& event);
    void OnSendCurveToEditor(wxCommandEvent& event);
    void OnNewColorCurve(wxCommandEvent& event);
    void OnDeleteColorCurve(wxCommandEvent& event);
    void OnNewMaterial(wxCommandEvent& event);
    void OnDeleteMaterial(wxCommandEvent& event);
    // The clipboard menu of a colour or colour-curve button; the event
    // object is the button the menu was opened on.
    void OnCopyColour(wxCommandEvent& event);
    void OnPasteColour(wxCommandEvent& event);
    void OnCopyColorCurve(wxCommandEvent& event);
    void OnPasteColorCurve(wxCommandEvent& event);
    // Takes a clipboard text for the curve drawn on the button: only a whole
    // curve block changes it; false (the curve and history kept) otherwise.
    bool PasteCurveText(wxObject* button, const wxString& text);

    // The index of the particle or streamline material whose section holds
    // the window, or -1.
    int MaterialIndexOfButton(wxObject* button) const;
    // The colour item a colour button edits (the page's own, a particle or
    // streamline material's or the grid material's), or null.
    ConfItem* ColourItemOfButton(wxObject* button, int id) const;

    MultiInputPanel_cls* GetLinkPanel() const { return mLinkPanel; }
    // Rows of the last build (-1 when the section is not shown).
    struct Rows {
        int colourButton[3] = {-1, -1, -1};
        int alphaShine = -1;
        int strength = -1;
        int flat = -1;
        int toon = -1;
        int volume = -1;
        int volumeInput = -1;
        int ignoreAlpha = -1;
    };
    const Rows& GetRows() const { return mRows; }

    ConfListContainer_cls mSettings;
    // Page-owned items of "Coloring".
    ConfItem mAmbient{wxString("Ambient="), wxString("0.2 0.2 0.2")};
    ConfItem mDiffuse{wxString("Diffuse="), wxString("0.8 0.8 0.8")};
    ConfItem mSpecular{wxString("Specular="), wxString("0.2 0.2 0.2")};
    ConfItem mShininess{ConfItemKind_Real};
    ConfItem mAlpha{ConfItemKind_Real};
    ConfItem mStrength{ConfItemKind_Real};
    // The link input's binding while no material is shown.
    ConfItem mNoLink{ConfItemKind_Text};

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    ObjectPage* CurrentPage() const;
    ColorCurve_cls* CurveOfButton(wxObject* button) const;
    void BuildLinkPanel();
    MultiInputPanel_cls* BuildColoringSection(bool light);
    MultiInputPanel_cls* BuildShaderSection(Material_cls& material, bool heightField);
    // The "Link=" the link row edits for the object, or null (row hidden).
    ConfItem* LinkItemOf() const;
    // A material section's add, delete or script button, run by the kind's
    // page; the page is built again when it changed something.
    void RunMaterialCommand(wxCommandEvent& event);
    // Writes the changed colours of the page and the materials as keys in
    // one undo step and shows them.
    void ApplyColours();
    // Whether the built sections still fit the object (materials, curves,
    // texture slots).
    bool SectionsMatch() const;
    // Lets a click's handler return before its button is rebuilt away.
    void RebuildSoon();

    std::unique_ptr<ObjectPage> mPage;
    MultiInputPanel_cls* mLinkPanel = nullptr;
    int mLinkInputRow = -1;
    int mLinkClearRow = -1;
    Rows mRows;
    int mBuiltMaterials = -1;
    int mBuiltCurves = -1;
    int mBuiltTextureSlots = -1;
    bool mRebuildPending = false;
    wxDECLARE_EVENT_TABLE();
};
