#pragma once
// The object page of the property panel as a scene object's class shows it:
// one page class per kind, registered in the kind's row by class name, built
// for one object and used only while that object lives: the page watches it,
// and its owner calls it only while GetObject() still answers the object.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "core/clswatch.h"

class ColorCurve_cls;
class ConfItem;
class MaterialTexture_cls;
class MNumPainBase_cls;
class MultiInputPanel_cls;
class SceneObj_cls;
class wxWindow;

// One collapsible section of the object page of the property panel.
struct ObjectPageSection {
    MultiInputPanel_cls* panel = nullptr;
    wxString name;
    // Rows whose committed text is written as a key at the current time
    // (-1 stands for every row of the section).
    std::vector<int> keyedRows;
};

// What a file-chooser button on the object page asks the user for, and the
// item whose row receives the chosen path.
struct ObjectPageFileChoice {
    wxString title;
    wxString wildcard;
    wxString startPath;
    ConfItem* target = nullptr;
};

// The page of a kind without a row of its own shows nothing but the name row;
// each member below is what a kind's page overrides.
class ObjectPage {
public:
    explicit ObjectPage(SceneObj_cls& object);
    virtual ~ObjectPage();
    ObjectPage(const ObjectPage&) = delete;
    ObjectPage& operator=(const ObjectPage&) = delete;

    // The page of the object's kind, or this base page.
    static std::unique_ptr<ObjectPage> Create(SceneObj_cls& object);

    // The object while it lives; null once it is deleted.
    SceneObj_cls* GetObject() const { return mObject.get(); }
    // The class name the page was made for.
    const wxString& GetKind() const { return mKind; }

    // The "Use Image Interpolation" row of the format page.
    MultiInputPanel_cls* CreateInterpolatePanel(wxWindow* parent);

    // The sections of the class, in page order; none by default.
    virtual void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out);
    // The sections of the information page; none by default.
    virtual void CreateInfoSections(wxWindow* parent, std::vector<ObjectPageSection>& out);
    // The information page's text about the object's data.
    virtual wxString InfoText();
    // The sections of the material page; none by default.
    virtual void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out);
    // The sections of the format page; none by default.
    virtual void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out);
    // Whether the format sections still fit the object's description; the
    // page builds them again when not.
    virtual bool FormatSectionsMatch() { return true; }
    // Re-reads rows of the format sections that are not bound to settings
    // and shows or hides what depends on them in the side panel.
    virtual void FillFormatRows(MNumPainBase_cls&) {}
    // Copies animated values at normalised time t into the texts the rows show.
    virtual void PullPageValues(double t);
    // Shows the rows that the current settings use; true when any changed.
    virtual bool UpdatePageRows(MNumPainBase_cls& sections);
    // Writes the keyed rows whose text differs from the value at the current
    // time as undoable keys.
    virtual void ApplyPageValues();
    // Runs after the page re-read its rows (swatches, status colours).
    virtual void AfterPageRefresh(MNumPainBase_cls& sections);
    // The chooser of a button id; false when the class has none.
    virtual bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out);
    // Drops loaded data so that the next frame reads it again.
    virtual void ReloadOwnData() {}
    // The item a picker answer for the requester text is stored in, or null.
    virtual ConfItem* PickTargetItem(const wxString& requester);
    // The font description item behind a "Font" button, or null.
    virtual ConfItem* FontItem(int buttonId);
    // The colour item behind a colour button, or null; after it was changed
    // ApplyPageColours writes the colours into their groups as keys.
    virtual ConfItem* PageColourItem(int buttonId);
    virtual void ApplyPageColours() {}
    // A section button that runs something of the class's own (an export,
    // a layout box, a script); false when the class does not know the id.
    virtual bool RunPageCommand(int buttonId);

    // ---- the material page ----
    // What the material page needs to know of a kind it asks the page; the
    // defaults are those of a kind with at most a surface material.
    // The "Link=" the page's link row edits, or null (the row is hidden).
    virtual ConfItem* MaterialLinkItem() { return nullptr; }
    // The picker list the link row offers.
    virtual wxString MaterialLinkList() const { return "SOLID"; }
    // The "Shader" section of a surface material: full rows, the height
    // field's rows, or none.
    enum class ShaderRows { Full, HeightField, None };
    virtual ShaderRows MaterialShaderRows() const { return ShaderRows::Full; }
    // Whether "Coloring" edits a light's colours (strength, no alpha).
    virtual bool ColouringIsLight() const { return false; }
    // Whether a material section's rows are bound to text fields that the
    // page writes into their groups as keys.
    virtual bool MaterialSectionIsMirrored(const wxString& sectionName) const;
    // Materials, colour curves and texture slots the sections were built
    // for; the page builds again when a count changed.
    virtual int CountMaterials() const { return 0; }
    virtual int CountColorCurves() const { return 0; }
    virtual int CountTextureSlots() const { return 0; }
    virtual ColorCurve_cls* ColorCurveAt(int) const { return nullptr; }
    // Whether the page adds and deletes colour curves of the object.
    virtual bool EditsColorCurves() const { return false; }
    // The texture the "Texture" section edits, or null.
    virtual MaterialTexture_cls* MaterialSectionTexture();
    // The path item of a texture slot, or null.
    virtual ConfItem* TextureSlotItem(int) { return nullptr; }
    // Material fields of the kind's own sections from their groups at time
    // t, and back as keys; false when the kind has none and the page's
    // "Coloring" items are used.
    virtual bool PullMaterialFields(double) { return false; }
    virtual bool ApplyMaterialFields() { return false; }
    // Shows the rows of the kind's material sections that its settings use;
    // true when any changed.
    virtual bool UpdateMaterialRows(MNumPainBase_cls& sections);
    // Swatches and status colours of the kind's material sections; false
    // when the page's "Coloring" swatches are to be set as well.
    virtual bool UpdateMaterialSwatches(MNumPainBase_cls&) { return false; }
    // The colour item a colour button of material n (-1: the kind's single
    // material) edits, or null.
    virtual ConfItem* MaterialColourItem(int, int) { return nullptr; }
    // A button of the material sections that adds or removes materials,
    // colour curves or texture slots, or edits a material's script; false
    // when the kind does not know the id.
    virtual bool RunMaterialCommand(int, int) { return false; }

protected:
    // The surface material's texture (with `texture`) and option sections.
    void AddSurfaceMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out, bool texture);
    // The surface material's "Link=", or null.
    ConfItem* SurfaceLinkItem();
    // Shows the "Texture" rows that need an image while one is set.
    bool UpdateTextureRows(MNumPainBase_cls& sections, bool mapping);

private:
    Watch<SceneObj_cls> mObject; // not owned
    wxString mKind;
};

// The page classes of the kinds by class name.
using ObjectPageFactory = ClassFactory<ObjectPage, NoClassFlags, SceneObj_cls&>;

// The page maker of a kind's row. An object whose class name claims a kind
// but whose type is another gets no page of that kind.
template <class Page, class Object> std::unique_ptr<ObjectPage> MakeObjectPage(SceneObj_cls& object) {
    auto* typed = dynamic_cast<Object*>(&object);
    if (!typed) return nullptr;
    return std::make_unique<Page>(*typed);
}
