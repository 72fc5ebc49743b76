#pragma once
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "core/clsmatrix44d.h"
#include "param/clsdrawitem.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobjkind.h"

class Attribute_cls;
class DataSequence_cls;
class ExporterBase_cls;
class InsideTest_cls;
class LineSource;
class ParamGroup;
struct DrawPass;
struct ViewState;

// The base of every scene object: name and common settings, the transform
// groups "Position", "RotationEuler", "Quaternion" and "Scale", the world
// matrix, the attribute and data-processor lists, the object's command
// language and its properties block. What a class adds it adds by overriding
// the virtual members below; by default a class adds nothing.
class SceneObj_cls : public ParentObj_cls, public ConfListContainer_cls {
public:
    explicit SceneObj_cls(ParentObj_cls* parent);
    ~SceneObj_cls() override;

    // ---- identity, settings and paths ----
    void InitCommonSettings(wxString name);
    const wxString& GetName() const { return mName.mValue; }
    void SetName(const wxString& name);
    void SetPropertyPaths();
    // Settings lists of the class that follow the object's name.
    virtual void SetClassPropertyPaths() {}
    wxArrayString GetAttributeNames() const;
    void CollectParamPaths(wxArrayString& out) const;
    ParamGroup* FindParamGroup(wxString name, wxString subPath);
    // The registered row of the object's kind (an empty row for a class that
    // is not registered), and whether the kind has a role.
    const SceneObjKind& GetKind() const;
    bool HasRole(SceneObjRole role) const { return (GetKind().roles & role) != 0; }
    // The material shown on the material page and written in the class block.
    virtual Attribute_cls* GetMaterial() { return nullptr; }
    // Boolean targets (main thread): an inside test in the object's own
    // coordinates that stays valid while the object changes, and the text
    // that changes with it (file path or shape); null and empty for objects
    // that are no boolean targets.
    virtual std::shared_ptr<const InsideTest_cls> MakeInsideTest() { return nullptr; }
    virtual wxString GetInsideTestSignature() const { return wxString(); }
    // Whether the log told that this object, as a boolean target, cannot be
    // inverted; cleared once it can again.
    bool mSingularTargetTold = false;
    int GetGroupCount() const { return static_cast<int>(mGroups.size()); }
    ParamGroup* GetGroup(int i) const { return mGroups[static_cast<size_t>(i)].get(); }

    // ---- transforms ----
    Matrix44d_cls GetWorldMatrix(double t, const double* offset = nullptr);
    void GetWorldPosition(double t, double out[3], const double* offset = nullptr);
    void ApplyPosition(Matrix44d_cls& m, double t);
    void ApplyRotation(Matrix44d_cls& m, double t);
    void ApplyQuaternion(Matrix44d_cls& m, double t);
    void ApplyTransformModifiers(const wxString& kind, Matrix44d_cls& local, Matrix44d_cls& parent);
    void MultWorldMatrix();
    void LoadTextureMatrix();
    std::vector<DrawItem> BuildDrawItems();
    // The copy transform of a draw item holds only while that item is drawn:
    // the scene draw begins it before the object's draw and ends it after.
    void BeginCopyDraw(const DrawItem& item);
    void EndCopyDraw();

    // ---- drawing (clssceneobjdraw.cpp) ----
    // The normal draw of one object (depth test on) and its X-ray draw (depth
    // test off, after every normal draw): the base places the object and
    // calls the class's part below.
    void Draw(const DrawPass& pass);
    void DrawXRay(const DrawPass& pass);

    // The class's normal draw, with the light argument and whether data is
    // shown worked out by the base.
    virtual void DrawOwn(const DrawPass& pass, int lightArg, bool showData);
    // Its X-ray draw, called while the object's "XRay=" is on, for classes
    // whose HasXRayDraw is true.
    virtual bool HasXRayDraw() const { return false; }
    virtual void DrawOwnXRay(const DrawPass& pass, int lightArg);
    // Run by the X-ray draw whatever "XRay=" says, without placing the object.
    virtual void DrawXRayAlways() {}
    // Objects whose normal draw leaves them to the X-ray draw while "XRay=" is on.
    virtual bool IsDrawnByXRayOnly() const { return false; }
    // Lights take GL light names; every other object keeps GL_LIGHT0 for the
    // default light when no light was set up before it.
    virtual bool IsLight() const { return false; }
    // A guide drawn in the guide box while the gizmo flag is on (cameras):
    // whether it shows now, and the shape drawn after the box.
    virtual bool ShowsGuide() const { return false; }
    virtual void DrawGuideShape() {}
    // Takes copies of the view states of the pass before the scene draws it.
    virtual void TakeViews(const ViewState& pass, const ViewState& next);

    // ---- per-frame draw flags and simulation data at idle ----
    virtual void ResetOwnDrawFlags() {}
    virtual void FlagOwnLinkedTargets() {}
    // The object's one figure of its loaded data: what they hold in the
    // memory account. The status bar, the idle release and the read-ahead
    // all use it. By default that of its data sequence, if it has one.
    virtual int64_t DataBytes();
    // The largest step of loaded data the object holds, in bytes.
    virtual int64_t DataStepBytes();
    virtual void PrefetchOwnData() {}
    virtual void ReleaseOwnData() {}
    // Loaded data of the object that no frame shows now (steps read ahead,
    // steps of another time, everything of an object out of view): the
    // bytes it holds, and its release until `bytes` fit beside what is held.
    // A step another object's frame shows may take their room.
    virtual int64_t UnshownOwnDataBytes() { return 0; }
    virtual void ReleaseUnshownOwnData(int64_t bytes) { (void)bytes; }
    // The file sequence whose load state the timeline shows, or null.
    virtual DataSequence_cls* GetDataSequence() { return nullptr; }
    // The part that writes the object's data during the export playback, or
    // null for a kind that exports nothing.
    virtual ExporterBase_cls* GetExporter() { return nullptr; }

    // ---- attributes and data processors ----
    int GetAttributeCount() const { return static_cast<int>(mAttributes.size()); }
    Attribute_cls* GetAttributeAt(int n) const { return mAttributes[static_cast<size_t>(n)].get(); }
    int GetDataProcCount() const { return static_cast<int>(mDataProcs.size()); }
    Attribute_cls* GetDataProcAt(int n) const { return mDataProcs[static_cast<size_t>(n)].get(); }
    // For the constructors of the classes: an attribute of the object's own
    // (material, parameter set, colour curve) at a position (-1 appends),
    // without notifications; returns the attribute.
    template <class T> T* AttachAttribute(std::unique_ptr<T> attribute, int position = -1) {
        T* attached = attribute.get();
        InsertOwnAttribute(std::move(attribute), position);
        return attached;
    }
    Attribute_cls* FindAttributeByClass(const wxString& className, int n) const;
    Attribute_cls* FindAttributeByName(const wxString& name, int n) const;
    Attribute_cls* FindEnabledAttribute(const wxString& name) const;
    Attribute_cls* FindDataProcByName(const wxString& name) const;
    int GetFirstModifierIndex() const;
    int IndexOfAttribute(const Attribute_cls* attribute) const;
    int IndexOfDataProc(const Attribute_cls* dataProc) const;
    int CountAttributesOfClass(const wxString& className) const;
    bool HasAnimatedAttributes() const;
    bool HasAttributeNamed(const wxString& name) const;
    bool HasDataProcNamed(const wxString& name) const;
    wxString MakeUniqueAttributeName(wxString name) const;
    bool AppendModifier(std::unique_ptr<Attribute_cls> attribute);
    bool AppendDataProc(std::unique_ptr<Attribute_cls> dataProc);
    bool NewAttribute(wxString kind, wxString rest);
    // "New" with kind "ColorCurve", "MaterialParticle_cls" or
    // "MaterialStreamline_cls" and a name -> created.
    virtual bool NewOwnAttribute(const wxString& kind, const wxString& name);
    bool RemoveAttribute(const wxString& kind, wxString rest);
    bool MoveAttribute(const wxString& kind, wxString rest);

    // ---- undoable edits ----
    wxString GetCommandPath() const;
    wxString GetParamGroupPath(const ParamGroup& group) const;
    void AddModifier(const wxString& className, const wxString& name);
    void DeleteModifier(const wxString& name);
    void MoveModifierTo(const wxString& name, int k);
    void SetModifierEnabled(const wxString& name, bool on);
    void AddDataProc(const wxString& className, const wxString& name);
    void DeleteDataProc(const wxString& name);
    void MoveDataProcTo(const wxString& name, int k);
    void SetDataProcEnabled(const wxString& name, bool on);
    void SetGroupValuesNow(const wxString& groupName, const std::vector<double>& values, bool force,
                           int count);
    void OffsetGroupValuesNow(const wxString& groupName, const double offsets[3]);

    // ---- per-object parts of the scene-wide key operations ----
    void DeselectKeysExcept(const wxString& path);
    bool HasSelectedKeys();
    ParamGroup* FindGroupWithSelectedKeys();
    double CopySelectedKeys(wxString& out);
    void DeleteSelectedKeys();
    void SetSelectedKeysType(int type, double ease);
    void MoveSelectedKeys(double dt, double dv);

    // ---- command language and blocks ----
    bool ExecuteCommand(LineSource& lines, wxString word, wxString rest);
    void WriteProperties(wxString& out);
    // Extra block written in the properties block after the settings list,
    // and its reader (first field and rest of a line) -> taken.
    virtual void WriteClassBlock(wxString& out);
    virtual bool ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest);
    void WriteProject(wxString& out);
    void ScaleKeyTimes(double factor);

    int mDrawPriority = 2;
    ParentObj_cls* mParent = nullptr; // not owned
    Matrix44d_cls mCopyTransform;
    int mCopyIndex = 0;
    ConfItem mName{ConfItemKind_Text}; // not in the settings list
    ConfItem mVisible{ConfItemKind_Bool};
    ConfItem mShy{ConfItemKind_Bool};
    ConfItem mUseImageInterp{ConfItemKind_Bool};
    ConfItem mUseQuaternion{ConfItemKind_Bool};
    std::vector<std::unique_ptr<ParamGroup>> mGroups;
    std::vector<std::unique_ptr<Attribute_cls>> mAttributes;
    std::vector<std::unique_ptr<Attribute_cls>> mDataProcs;
    // Blocks of modifiers and data processors of classes this build does not
    // have, as they were read, written back unchanged in the properties block.
    std::vector<wxString> mUnknownBlocks;

private:
    friend class ParentObj_cls;
    // Set while the object is in the name index of the root above it.
    bool mInNameIndex = false;

    // After a "New" line whose modifier or data-processor class is unknown:
    // keeps the block that follows it and reports both. False when no block follows.
    bool KeepUnknownAttribute(LineSource& lines, const wxString& kind, wxString rest);
    void InsertOwnAttribute(std::unique_ptr<Attribute_cls> attribute, int position);
    void DeleteListEntry(Attribute_cls* entry, int position, int count, const wxString& kindWord,
                         const wxString& blockName);
    void MoveListEntry(int from, int to, const wxString& kindWord, const wxString& name);
    void SetListEntryEnabled(Attribute_cls* attribute, bool on);
};
