#pragma once
// Side panel of collapsible sections (input-row panels under header rows),
// with optional hide, eye and close buttons and drag-and-drop reordering.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

class BitmapPanel_cls;
class ConfItem;
class HideAndShowButton_cls;
class InsertTarget_cls;
class MultiInputPanel_cls;
class wxSizer;

class MNumPainBase_cls : public wxScrolled<wxPanel> {
public:
    MNumPainBase_cls(wxWindow* parent, const wxSize& size, bool scroll);
    ~MNumPainBase_cls() override;

    void AddSection(MultiInputPanel_cls* section, wxArrayString& closedList, const wxString& name,
                    bool eyeBit, bool relayoutFlag);
    void BuildLayout(wxSizer* sizer);
    MultiInputPanel_cls* FindSection(const wxString& name) const;
    // The section with a row bound to the item, or null.
    MultiInputPanel_cls* SectionHolding(const ConfItem* item) const;
    // Whether a section has a row bound to data that is deleted since: the
    // page that built the sections builds them again.
    bool HoldsDeletedData() const;
    void SyncHeaderToggles();
    void ApplySectionStates(bool relayoutFlag);
    void SetEyeStates(const std::vector<bool>& bits);
    void RefreshValues();
    void HighlightInsertTarget();
    void MoveDroppedItem(const wxString& path, int index);

    uint8_t hideFirstButton = 1;
    uint8_t dragReorder = 0;
    uint8_t eyeAndClose = 0;
    wxString dragPrefix;
    std::vector<MultiInputPanel_cls*> sections;
    std::vector<std::unique_ptr<HideAndShowButton_cls>> headers;
    std::vector<InsertTarget_cls*> insertTargets; // null entries without reordering
    std::vector<bool> eyeBits;
    std::vector<BitmapPanel_cls*> eyeToggles;

    // Headers and sections are laid out at the width the panel is given, or
    // at their minimum width when that is larger; the panel scrolls, if at
    // all, only up and down: the page around it scrolls sideways.
    wxSize GetBestVirtualSize() const override;

private:
    void AppendInsertSlot();
};

// What a dropped section does to the list it came from: the owner named in
// the drag text ("FilterCtrl", "SceneObjCtrl") moves the named item to the
// index as an undoable command. Each owner registers its move when it is made.
using SectionMoveFunction = std::function<void(const wxString& itemPath, int index)>;
void SetSectionMoveHandler(const wxString& owner, SectionMoveFunction move);
bool HasSectionMoveHandler(const wxString& owner);
