#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"

class Attribute_cls;
class Camera_cls;
class FilterBase_cls;
class LineSource;
class Param;
class ParamGroup;

// The program-wide stack of scene filters run over every rendered frame, in
// list order. Filters are attributes created by class name through the
// attribute kind table; they are addressed by their unique instance names.
class FilterCtrl {
public:
    // What the frame's passes keep between frames (their work render
    // targets); the list drops it when it is cleared or renders no copy.
    struct FrameCache {
        virtual ~FrameCache() = default;
    };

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
    // True when a filter with "Validity=" on reads the scene's depth.
    bool HasValidDepthFilter() const;
    // The filters with "Validity=" on, in list order.
    std::vector<FilterBase_cls*> GetValidFilters() const;
    std::unique_ptr<FrameCache>& GetFrameCache() { return mFrameCache; }
    const FrameCache* GetFrameCache() const { return mFrameCache.get(); }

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
    std::unique_ptr<FrameCache> mFrameCache;
};

// The scene filter stack, owned by the program-wide objects.
inline FilterCtrl* gFilterCtrl = nullptr;
