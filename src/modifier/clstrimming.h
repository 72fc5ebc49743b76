#pragma once
// Limits the drawn part of a streamline object or a volume box to coordinate
// ranges per axis (animated groups "X Min/Max", "Y Min/Max", "Z Min/Max").
// For streamlines it also holds the trimming shape, object or world
// coordinates, and a smoothing width and thinning factor ("Thinning"). It
// computes nothing itself: the draws ask it for its values.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class TrimmingPanel_cls;

class Trimming_cls : public ModifierBase_cls {
public:
    // The kind's registration flags: a modifier that narrows volume boxes and
    // streamlines alike.
    static ModifierFlags Flags();

    // Trimming shapes of "TrimType=".
    enum TrimType { Trim_Box = 0, Trim_Sphere = 1, Trim_Cylinder = 2 };

    Trimming_cls(const wxString& name, const wxString& objectName);
    ~Trimming_cls() override;

    // While the entry is on, writes the three ranges at the current time into
    // min and max; while it is off both stay as they are.
    void GetRange(double min[3], double max[3]);
    // The same at time t.
    void GetRangeAt(double t, double min[3], double max[3]);
    // "W" and "F" of "Thinning" at time t; the width is 0 while "Smooth=" is
    // off. Nothing is written while the entry is off.
    void GetThinningAt(double t, float& width, float& factor);

    // Writes the page copy's edits back: changed items as undoable settings
    // blocks, then the ranges and the thinning pair into the groups at the
    // current time.
    void ApplyPanelValues(TrimmingPanel_cls& panel, SceneObj_cls& object);

    ConfItem mGlobal{ConfItemKind_Bool};
    ConfItem mSmooth{ConfItemKind_Bool};
    ConfItem mTrimType{ConfItemKind_Choice};
    ConfItem mSmoothWidth{ConfItemKind_Real};
    ConfItem mThinningFactor{ConfItemKind_Real};
};

// The property page's copy of a trimming entry: its settings, the three
// ranges and the thinning pair at the current time.
class TrimmingPanel_cls : public ModifierBase_cls {
public:
    explicit TrimmingPanel_cls(Trimming_cls& entry);
    ~TrimmingPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mGlobal{ConfItemKind_Bool};
    ConfItem mSmooth{ConfItemKind_Bool};
    ConfItem mTrimType{ConfItemKind_Choice};
    ConfItem mSmoothWidth{ConfItemKind_Real};
    ConfItem mThinningFactor{ConfItemKind_Real};
    ConfItem mXRange{ConfItemKind_RealVector};
    ConfItem mYRange{ConfItemKind_RealVector};
    ConfItem mZRange{ConfItemKind_RealVector};

private:
    Trimming_cls& mEntry;
};
