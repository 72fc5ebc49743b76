#pragma once
#include "filter/clsglare.h"
#include "panel/clshookitem.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a glare filter: its settings, and its animated
// values at the current time as plain values.
class GlareBuffer_cls : public HookItem_cls, public FilterBase_cls, public GlareSettings {
public:
    explicit GlareBuffer_cls(Glare_cls& source);
    ~GlareBuffer_cls() override;

    // Settings values from the source, then its groups now.
    void SyncFromFilter();
    // Settings edits as undoable changes of the source, the plain values as
    // keys of its groups at the current time.
    void ApplyPanelValues();
    // What the page calls to write the copy back.
    void ApplyToFilter() { ApplyPanelValues(); }
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    Glare_cls& GetSource() const { return mSource; }

    // The panel's change hook: the "Number/Offset" line is for streaks only.
    void OnHook1(wxCommandEvent& event) override;
    void OnRowChanged();

    // Not settings items: written back as keys.
    ConfItem mWidth{ConfItemKind_Real};
    ConfItem mOffset{ConfItemKind_Real};
    ConfItem mCrit{ConfItemKind_Real};
    ConfItem mEnhance{ConfItemKind_Real};
    ConfItem mFade{ConfItemKind_Real};
    int mNumberRow = -1; // the "Number/Offset" line

private:
    Glare_cls& mSource;
    MultiInputPanel_cls* mPanel = nullptr; // owned by the window tree
};
