#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"

class Attribute_cls;
class Camera_cls;
class GLFrameBuffer;
class LineSource;
class Param;
class ParamGroup;

// The program-wide stack of scene filters run over every rendered frame, in
// list order. Filters are attributes created by class name through the
// attribute kind table; they are addressed by their unique instance names.
class FilterCtrl {
public:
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
    // Deletes every filter, front first, and clears the selection.
    void Clear();

    // "FilterCtrl::Begin", the list's settings block, each filter's "New" line
    // and attribute block, "FilterCtrl::End".
    void Write(wxString& out);
    // Owner entry of the line dispatcher.
    bool ReadLine(LineSource& lines, const wxString& first, const wxString& rest);

    ConfListContainer_cls& GetSettings() { return mSettings; }

    // ---- frame filtering ----
    // True when a filter of the class is in the list with "Validity=" on.
    bool HasValidFilter(const wxString& className) const;
    // The filtered image of one eye. No filter class draws a pass yet, so the
    // source itself is the result; the caller keeps owning it.
    GLFrameBuffer* RenderFilters(GLFrameBuffer* source, const float frustumInfo[3],
                                 const struct ViewState& view, Camera_cls* camera, GLFrameBuffer* depthTarget,
                                 bool copy, int eye);

private:
    using FilterPtr = std::unique_ptr<Attribute_cls>;

    bool ExecuteCommand(LineSource& lines, wxString rest);
    int IndexOf(const Attribute_cls* filter) const;

    ConfListContainer_cls mSettings;
    ConfItem mDummy{ConfItemKind_Text}; // name of the filter to select when the block is read
    std::vector<FilterPtr> mFilters;
    Attribute_cls* mSelected = nullptr;
    std::vector<Attribute_cls*> mAnnounced; // "SelectFilter" sent since the selection changed
};

// The scene filter stack, owned by the program-wide objects.
extern FilterCtrl* gFilterCtrl;
