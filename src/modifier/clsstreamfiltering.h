#pragma once
// Shows, hides or forces whole streamlines of a streamline object by their
// line index. The work is done per frame by StreamFilteringExe_cls.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class StreamFiltering_cls : public ModifierBase_cls {
public:
    StreamFiltering_cls(const wxString& name, const wxString& objectName);
    ~StreamFiltering_cls() override;

    ConfItem mFilteringType{ConfItemKind_Choice};
    ConfItem mFilteringString{ConfItemKind_Text};
};

// The property page's copy of a streamline filter: its settings alone.
class StreamFilteringPanel_cls : public ModifierBase_cls {
public:
    explicit StreamFilteringPanel_cls(StreamFiltering_cls& entry);
    ~StreamFilteringPanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mFilteringType{ConfItemKind_Choice};
    ConfItem mFilteringString{ConfItemKind_Text};

private:
    StreamFiltering_cls& mEntry;
};
