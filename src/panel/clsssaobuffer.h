#pragma once
#include "filter/clsssao.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of an ambient-occlusion filter: its settings, and
// its base colour at the current time as a plain value.
class SSAOBuffer_cls : public FilterBase_cls, public SSAOSettings {
public:
    explicit SSAOBuffer_cls(SSAO_cls& source);
    ~SSAOBuffer_cls() override;

    // Settings values from the source, then its base colour now.
    void SyncFromFilter();
    // Settings edits as undoable changes of the source, the panel's base
    // colour as keys of "BaseColor" at the current time.
    void ApplyPanelValues();
    // What the page calls to write the copy back.
    void ApplyToFilter() { ApplyPanelValues(); }
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    SSAO_cls& GetSource() const { return mSource; }

    // A colour picked for the filter (components 0 to 1): keys at the current
    // time for the channels that differ, all in one undo step.
    static void ApplyBaseColor(SSAO_cls& source, float red, float green, float blue);

    ConfItem mBaseColor{ConfItemKind_RealVector}; // not a settings item: written back as keys
    int mColourRow = -1;                          // the colour button

private:
    SSAO_cls& mSource;
};
