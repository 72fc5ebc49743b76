#pragma once
// Hides the vertices of a streamline object whose value lies above or below a
// threshold. The streamline frame reads its items directly.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class StreamSetAlpha_cls : public ModifierBase_cls {
public:
    StreamSetAlpha_cls(const wxString& name, const wxString& objectName);
    ~StreamSetAlpha_cls() override;

    // The kind's registration flags: a data processor with the streamline
    // transparency role.
    static ModifierFlags Flags();

    ConfItem mSetAlphaType{ConfItemKind_Choice};
    ConfItem mCrit{ConfItemKind_Real};
};

// The property page's copy of a transparency-by-value entry.
class StreamSetAlphaPanel_cls : public ModifierBase_cls {
public:
    explicit StreamSetAlphaPanel_cls(StreamSetAlpha_cls& entry);
    ~StreamSetAlphaPanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mSetAlphaType{ConfItemKind_Choice};
    ConfItem mCrit{ConfItemKind_Real};

private:
    StreamSetAlpha_cls& mEntry;
};
