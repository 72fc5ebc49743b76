#pragma once
// The streamline object: a time series of streamline files shown as one line
// strip per frame, interpolated between steps, passed through the streamline
// processors, coloured by a colour curve or white, modulated by the first
// streamline material and trimmed by "Trimming_cls" entries.
#include <memory>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"

class DrawStreamline;
class MaterialStreamline_cls;
class StreamlineFormat_cls;
class StreamlineForRender_cls;
class StreamlineSequence_cls;
class StreamlineSnap_cls;
struct StreamlineDrawParams;

class Streamline_cls : public DataViewerBase_cls {
public:
    Streamline_cls(ParentObj_cls* parent, const wxString& name);
    ~Streamline_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Streamline materials of the object, in list order.
    int CountMaterials() const;
    MaterialStreamline_cls* GetStreamlineMaterial(int n) const;
    bool AddMaterialStreamline(const wxString& name);
    void CommandNewMaterial();
    // Deletes material n as one undo step; the last one is never deleted.
    void CommandDeleteMaterial(int n);
    bool NewOwnAttribute(const wxString& kind, const wxString& name) override;
    void WriteClassBlock(wxString& out) override;
    bool ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) override;
    void SetClassPropertyPaths() override;

    void PrepareDraw(int sample, int composite);
    void DrawLines(int sample);
    void PrefetchSnapshots();
    // While playing forward: makes the records of the steps the next sample
    // time shows, so the read-ahead and the release see them coming.
    void RequestNextSnapshots();
    wxString GetInfoText();
    // The trimming values at time t from the object's "Trimming_cls" entries.
    void GetTrimming(double t, StreamlineDrawParams& p);
    // Writes the material and line-width panel fields into their groups.
    void LinkParamFields();

    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    // With "XRay=" on the lines are drawn in the scene's second pass, over
    // what the first pass drew, and not in the first.
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }
    void PrefetchOwnData() override;
    void ReleaseOwnData() override;
    int64_t UnshownOwnDataBytes() override;
    void ReleaseUnshownOwnData(int64_t bytes) override;
    DataSequence_cls* GetDataSequence() override;
    void ReloadOwnData();

    StreamlineSequence_cls& GetSequence() { return *mSequence; }
    StreamlineFormat_cls& GetFormat() { return *mFormat; }
    StreamlineForRender_cls& GetRenderSet() { return *mRenderSet; }
    DrawStreamline* GetDrawer() { return mDrawer.get(); }

    ConfItem mDissolve{ConfItemKind_Choice};
    ConfItem mUseColorCurve{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};
    ConfItem mRepeatCC{ConfItemKind_Bool};
    ConfItem mStreamlineShader{ConfItemKind_Choice};

private:
    void ApplyPathChange();
    // Points the step's record at its file and reads it on this thread;
    // true when a read ran.
    bool ReadStep(StreamlineSnap_cls& snap, int step);
    int CurrentStep(double t, double& fraction, int& next);

    std::unique_ptr<StreamlineSequence_cls> mSequence;
    std::unique_ptr<StreamlineFormat_cls> mFormat;
    std::unique_ptr<StreamlineForRender_cls> mRenderSet;
    std::unique_ptr<DrawStreamline> mDrawer;
    // Drawn with when the object has no streamline material (a project may
    // hold none): the material's defaults.
    std::unique_ptr<MaterialStreamline_cls> mDefaultMaterial;
    // The material the draw uses: the first one, else the defaults.
    MaterialStreamline_cls& DrawMaterial();
};
