#pragma once
// The base of the scene objects that show simulation data: the settings that
// bind an object to a file sequence ("Path=", "DataSequence=", "SeqOffset="),
// the path last given to that sequence, the lookup of the object's colour
// curves, and the by-value copy of the object's whole state that preparation
// workers read instead of the live object.
#include <wx/string.h>

#include <memory>

#include "core/clsconfitem.h"
#include "sceneobj/clssceneobj.h"

class ColorCurve_cls;
struct ObjectStateCopy_cls;

// Where a sequence stands at a time: the step (not yet fitted to the sequence),
// the fraction towards the next one (0 below 1e-8) and whether the remap repeats.
struct SequenceTime {
    int step = 0;
    int subFrame = 0;
    double fraction = 0.0;
    bool wrap = false;
};

// A step past the ends of n steps: wrapped when the sequence repeats, else
// clamped; 0 when there is no step.
int FitStep(int v, int n, bool wrap);

class DataViewerBase_cls : public SceneObj_cls {
public:
    explicit DataViewerBase_cls(ParentObj_cls* parent);
    ~DataViewerBase_cls() override;

    // Colour curve n (from 0) of the attribute list, or null.
    ColorCurve_cls* GetColorCurve(int n) const;
    // Fills a fresh copy with the object's state at normalised time t: its
    // settings, one copy per attribute (particle materials with their values
    // at t) and per data processor, and its world matrix. Main thread only.
    void TakeSnapshot(ObjectStateCopy_cls& copy, double t);
    // Adds a colour curve with the default keys before the first modifier;
    // false when an attribute or data processor already has the name.
    bool AddColorCurve(const wxString& name);
    // The scene's frame at normalised time t, remapped by an enabled sequence
    // remap over a sequence of stepCount steps.
    SequenceTime StepAtTime(double t, int stepCount) const;

    // The value of "Path=" last given to the sequence; empty at first.
    wxString mAppliedPath;
    ConfItem mPath{ConfItemKind_Text};
    ConfItem mSeqOffset{ConfItemKind_Int};
    ConfItem mDataSequence{ConfItemKind_Bool};
};

// The unit box around a data object in the guide colour (green, or the
// theme's colour of a selected or active object). GL state is left as found.
void DrawDataBoxOutline(int selection);

// A colour curve green and transparent at 0, red and opaque at 1: the curve
// every data object starts with and adds.
std::unique_ptr<ColorCurve_cls> MakeDefaultColorCurve(const wxString& name);
