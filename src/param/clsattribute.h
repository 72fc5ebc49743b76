#pragma once
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "core/clsstrname.h"
#include "param/clsparamgroup.h"

class LineSource;
class Matrix44d_cls;
class SceneObj_cls;
struct AttributeSnapshot;
struct DrawItem;

// Families of attributes. Materials, parameter sets and colour curves are
// created by their object for itself; scene filters live in the program-wide
// filter list, never on an object; every other class is a modifier or data
// processor.
enum class AttributeFamily {
    Modifier,
    Material,
    ParamSet,
    ColorCurve,
    Filter,
};

// Materials whose users need the members of their own class.
enum class MaterialKind {
    Other,
    Surface,    // the surface material of shapes, meshes and texts
    Particle,   // a material of a particle object
    Streamline, // a material of a streamline object
};

// The common base of everything an object, the scene's filter list or a colour
// curve carries besides its own settings: materials, parameter sets, colour
// curves, modifiers, data processors and filters. Files and commands name its
// class by the class-name text; what a class does differently it does by
// overriding the virtual members below. It is deleted through its virtual
// destructor.
//
// A colour curve is also a ParamGroup (its colour channels) sharing this
// attribute's settings list and name; that group is treated here as one more
// group where the operations say so.
class Attribute_cls : public virtual ConfListContainer_cls, public virtual StrName_cls {
public:
    Attribute_cls(const wxString& className, const wxString& name);
    // Copies class name, name and "Shy="; the group vector starts empty.
    Attribute_cls(const Attribute_cls& other);
    Attribute_cls& operator=(const Attribute_cls&) = delete;
    ~Attribute_cls() override;

    // ---- identity and look-ups ----
    const wxString& GetClassName() const { return mClassNameItem.mValue; }
    bool IsClass(const wxString& className) const { return GetClassName() == className; }
    // Only for classes that register "Validity=".
    bool IsValidClass(const wxString& className) const;
    // Whether the entry's "Validity=" is on (false for classes without one).
    bool IsSwitchedOn() const;
    // The scene object named by "Target=", or null.
    SceneObj_cls* GetTargetObject() const;
    // How attributes find a scene object by name and read an object's name:
    // the scene installs both when it is built (main thread); without them no
    // object is found and names are empty.
    struct SceneNaming {
        SceneObj_cls* (*find)(const wxString& name) = nullptr;
        wxString (*nameOf)(const SceneObj_cls& object) = nullptr;
    };
    static void SetSceneNaming(SceneNaming naming);
    static bool HasSceneNaming();
    ParamGroup* FindParamGroup(const wxString& groupName);
    // The colour channels of a colour curve, which is built on a ParamGroup
    // sharing this attribute's settings list and name; null for other attributes.
    virtual ParamGroup* GetOwnChannelGroup() { return nullptr; }
    void CollectDimPaths(const wxString& prefix, wxArrayString& out) const;
    void SetPropPath(const wxString& attributeName, const wxString& objectName);

    // ---- groups ----
    // Takes the group with its initial values a, b and c.
    void AddParamGroup(std::unique_ptr<ParamGroup> group, double a, double b, double c);
    void AddScalarParamGroup(const wxString& groupName, const wxString& dimName, double value);
    void StoreGroupText(double t, const wxString& groupName, ConfItem& item);
    int GetGroupCount() const { return static_cast<int>(mGroups.size()); }
    ParamGroup* GetGroup(int i) const { return mGroups[static_cast<size_t>(i)].get(); }
    bool HasTimeDependentGroup() const;

    // ---- class behaviour (the defaults are those of a plain modifier) ----
    virtual AttributeFamily GetFamily() const { return AttributeFamily::Modifier; }
    virtual MaterialKind GetMaterialKind() const { return MaterialKind::Other; }
    // The owning object's class block writes this attribute, so the
    // properties block gives it no line of its own.
    virtual bool IsWrittenByObject() const { return false; }
    // The block the owning object's properties block holds for this
    // attribute, and its reader (first field, rest) -> taken. Colour curves
    // keep a block form of their own here.
    virtual void WriteInObjectBlock(wxString& out);
    virtual bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest);
    // Property-panel copies of a modifier: copy the source modifier into the
    // copy and show its animated values at the current time, and write the
    // copy's edits back to the source as undoable commands.
    virtual void RefreshPanelCopy() {}
    virtual void ApplyPanelCopy(SceneObj_cls& object);
    // Array copies: append one draw item per copy (copy index = position).
    virtual void AppendCopyItems(SceneObj_cls& object, std::vector<DrawItem>& items, int position);
    // Rotation modifiers: replace the rotation of the local matrix, with the
    // parent matrix bringing targets into the parent's frame.
    virtual void TransformRotation(Matrix44d_cls& local, const Matrix44d_cls& parent);
    // Texture-space changes: apply to the current texture matrix, given the
    // object's scale.
    virtual void ApplyTextureTransform(const std::vector<double>& scale);

    // ---- snapshot and text ----
    void MakeSnapshot(AttributeSnapshot& snapshot);
    void WriteBlock(wxString& out);
    bool ReadBlock(LineSource& lines, const wxString& first, const wxString& rest);
    // Takes the block of an attribute that cannot be made ("ReadAttribute::"
    // class, name, "::Begin" up to its "ReadAttribute::End") from the source
    // when it is the next line, appending its lines to raw and counting them.
    // It stops early, before a line that cannot be inside such a block. False
    // (nothing taken) when the next line is not that block's first.
    static bool TakeUnreadableBlock(LineSource& lines, const wxString& className, const wxString& name,
                                    wxString& raw, int& count);

    // ---- panel edit paths ----
    void SetValuesFromFilterPanel(const wxString& groupName, const std::vector<float>& values);
    void SetValuesFromObjectPanel(const wxString& groupName, const std::vector<float>& values,
                                  const SceneObj_cls& object);
    void SetVector3FromPanel(const wxString& objectName, const wxString& groupName, const ConfItem& item);
    void SetPairFromPanel(const wxString& objectName, const wxString& groupName, const ConfItem& first,
                          const ConfItem& second);
    void SetScalarFromPanel(const wxString& objectName, const wxString& groupName, const ConfItem& item);

    // ---- key operations over all groups ----
    void DeselectKeysExcept(wxString path);
    bool HasSelectedKey();
    ParamGroup* FindGroupWithSelectedKey();
    double CopySelectedKeys(wxString& out, const wxString& prefix) const;
    void DeleteSelectedKeys(const wxString& prefix);
    void SetSelectedKeysType(const wxString& prefix, int type, double ease);
    void MoveSelectedKeys(const wxString& prefix, double dt, double dv);
    void ScaleKeyTimes(const wxString& prefix, double factor);

    ConfItem mClassNameItem{ConfItemKind_Text}; // "AttributeName="; not in the settings list
    ConfItem mShy{ConfItemKind_Bool};
    std::vector<std::unique_ptr<ParamGroup>> mGroups;

private:
    // The list variants round the time to single precision and compare with
    // 5e-7; the item variants compare in single precision.
    void WriteDims(const wxString& groupPath, ParamGroup* group, const std::vector<float>& values,
                   bool listVariant);
};

// A group named `groupName` with the dims d1 (always), d2 and d3 (when not
// empty).
std::unique_ptr<ParamGroup> CreateParamGroup(const wxString& groupName, const wxString& d1,
                                             const wxString& d2 = wxString(),
                                             const wxString& d3 = wxString());
