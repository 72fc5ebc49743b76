#pragma once
// The material page of the property panel: how the linked object looks, in
// the material sections its kind gives (a particle object's common rows, one
// section per material, its colour curves and interpolation; a surface's
// option, texture and grid material sections). Buttons that several
// materials or curves share one command id; the page finds the material or
// curve from the button that was pressed, however many there are.
#include <memory>

#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class ColorCurve_cls;
class ConfItem;
class MaterialParticle_cls;
class ObjectPage;

class PropertyMaterial_cls : public wxPanelEX, public PropertyBase_cls {
public:
    explicit PropertyMaterial_cls(Property_cls* host);
    ~PropertyMaterial_cls() override;

    void BuildForObject() override;
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void ClearPage();

    void OnPin(wxCommandEvent& event) { OnPinButton(event); }
    void OnPickObject(wxCommandEvent& event);
    void OnObjectPicked(wxCommandEvent& event);
    void OnMaterialColour(wxCommandEvent& event);
    void OnEditDependScript(wxCommandEvent& event);
    void OnSendCurveToEditor(wxCommandEvent& event);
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

    // The particle material whose section holds the window, or null.
    MaterialParticle_cls* MaterialOfButton(wxObject* button, int* index = nullptr) const;
    // The colour item a material colour button edits, or null.
    ConfItem* ColourItemOfButton(wxObject* button, int id) const;

    ConfListContainer_cls mSettings;

protected:
    ConfListContainer_cls* SettingsList() override { return nullptr; }

private:
    ObjectPage* CurrentPage() const;
    ColorCurve_cls* CurveOfButton(wxObject* button) const;
    // Writes a material's changed colours as keys in one undo step.
    void ApplyMaterialColours(MaterialParticle_cls& material);
    // Whether the built sections still fit the object (materials and curves).
    bool SectionsMatch() const;
    std::unique_ptr<ObjectPage> mPage;
    int mBuiltMaterials = -1;
    int mBuiltCurves = -1;
    wxDECLARE_EVENT_TABLE();
};
