#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"

class Attribute_cls;
class Camera_cls;
class FilterBase_cls;
class GLFrameBuffer;
class LineSource;
class Param;
class ParamGroup;

// The program-wide stack of scene filters run over every rendered frame, in
// list order. Filters are attributes created by class name through the
// attribute kind table; they are addressed by their unique instance names.
class FilterCtrl {
public:
    // Deletes a work render target; lives with the pass runner, where render
    // targets are known.
    struct TargetDeleter {
        void operator()(GLFrameBuffer* target) const;
    };
    using TargetPtr = std::unique_ptr<GLFrameBuffer, TargetDeleter>;

    FilterCtrl();
    ~FilterCtrl();
    FilterCtrl(const FilterCtrl&) = delete;
    FilterCtrl& operator=(const FilterCtrl&) = delete;

    int GetCount() const { return static_cast<int>(mFilters.size()); }
    Attribute_cls* GetFilter(int index) const;
    Attribute_cls* FindByName(const wxString& name) const;
    // Paths "[Scene Filter::][FilterCtrl::]filter::group".
    ParamGroup* FindParamGroup(wxString path) const;
    // Paths "[Scene Filter::|FilterCtrl::]filter::group::channel".
    Param* FindParam(wxString path) const;

    Attribute_cls* GetSelected() const { return mSelected; }
    // An empty name clears the selection; "SelectFilter" is broadcast once
    // per newly selected filter.
    void SelectFilter(const wxString& name, bool refresh);
    // Creates a filter of a registered filter class, appends and selects it.
    bool NewFilter(const wxString& className, const wxString& name);
    // Removes and deletes a filter of the list; others are left alone.
    void DeleteFilter(Attribute_cls* filter);
    // rest: "To::" and the index before which the filter goes (out of range:
    // the end).
    bool MoveFilter(const wxString& name, wxString rest);
    // Deletes every filter, front first, clears the selection and frees the
    // work render targets.
    void Clear();
    // The base name, or its next numbered form while a filter bears it.
    wxString MakeUniqueName(const wxString& baseName) const;

    // ---- undoable commands (a name no filter bears does nothing) ----
    void CommandNew(const wxString& className, const wxString& baseName);
    void CommandDelete(const wxString& name);
    // index: the position before which the filter goes, as in MoveFilter.
    void CommandMove(const wxString& name, int index);
    void CommandSetValidity(const wxString& name, bool on);

    // ---- keys over all filters ----
    bool HasSelectedKeys() const;
    void CopySelectedKeys() const;
    void DeleteSelectedKeys();

    // "FilterCtrl::Begin", the list's settings block, each filter's "New" line
    // and attribute block, "FilterCtrl::End".
    void Write(wxString& out);
    // Owner entry of the line dispatcher.
    bool ReadLine(LineSource& lines, const wxString& first, const wxString& rest);

    ConfListContainer_cls& GetSettings() { return mSettings; }

    // ---- frame filtering ----
    // True when a filter of the class is in the list with "Validity=" on.
    bool HasValidFilter(const wxString& className) const;
    // The filtered image of one eye (slot 0 or 1): each valid filter, in list
    // order, draws the current image into a new target. With no pass the
    // result is the source, or with `copy` a copy in the slot's work target
    // named "mpCFBOforNavigatorLayer". The caller deletes a returned target
    // whose name is none of the reserved ones (IsReservedTargetName).
    GLFrameBuffer* RenderFilters(GLFrameBuffer* source, const float frustumInfo[3],
                                 const struct ViewState& view, Camera_cls* camera, GLFrameBuffer* depthTarget,
                                 bool copy, int eye);
    static bool IsReservedTargetName(const wxString& name);
    // The focus distance and blur size of a view camera at a time. The
    // camera lives in a higher layer, so the program installs the reader;
    // without one, or without a camera, focal blur takes its own defaults.
    using CameraFocusReader = void (*)(Camera_cls* camera, const struct ViewState& view, double t,
                                       float& distance, float& size);
    static void SetCameraFocusReader(CameraFocusReader reader);
    static bool HasCameraFocusReader();
    // The work target of a slot, or null.
    GLFrameBuffer* GetWorkTarget(int slot) const;

private:
    using FilterPtr = std::unique_ptr<FilterBase_cls>;

    bool ExecuteCommand(LineSource& lines, wxString rest);
    int IndexOf(const Attribute_cls* filter) const;

    ConfListContainer_cls mSettings;
    ConfItem mDummy{ConfItemKind_Text}; // name of the filter to select when the block is read
    std::vector<FilterPtr> mFilters;
    // Blocks of filters of classes this build does not have, as they were
    // read; written back unchanged after the known filters.
    std::vector<wxString> mUnknownBlocks;
    Attribute_cls* mSelected = nullptr;
    std::vector<Attribute_cls*> mAnnounced; // "SelectFilter" sent since the selection changed
    TargetPtr mWork[2];                     // per stereo eye; live while copies are kept
};

// The scene filter stack, owned by the program-wide objects.
extern FilterCtrl* gFilterCtrl;
