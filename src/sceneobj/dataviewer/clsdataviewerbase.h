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

    // ---- room for what a frame shows ----
    // The scene's time as the steps a frame shows are stamped with it.
    static int64_t ShownTimeKey();
    // A frame of the object is prepared in this scene draw: its stamped
    // steps count as shown while it stays in view.
    void NoteShown() { mShownPass = ParentObj_cls::ScenePass(); }
    // Prepared in this scene draw, or in the last one while it is visible
    // (the scene has not reached it yet in this draw). Out of view, nothing
    // it holds is shown.
    bool InView() const;
    // Room for bytes a frame of the object shows: when they do not fit
    // beside what is held, data that no frame shows now (read ahead, steps of
    // another time, objects out of view) is given back for them, but only
    // when that makes them fit. True when they fit.
    bool MakeRoomToShow(int64_t bytes);
    // Whether bytes would fit so, without giving anything back.
    bool RoomToShow(int64_t bytes);
    // What the object's frame does not get for want of room: one record for
    // each kind of refusal (a step, a prepared frame, a texture) until that
    // kind fits again, naming the object, the size, the limit or the room
    // left, that it is not shown, and how to make room. Once the kind fits
    // again, the status bar no longer shows its record.
    enum NoRoomKind { NoRoom_Step = 1, NoRoom_Frame = 2, NoRoom_Texture = 4 };
    void TellNoRoom(NoRoomKind kind, const wxString& what, int64_t bytes);
    void RoomFound(NoRoomKind kind);

    // The value of "Path=" last given to the sequence; empty at first.
    wxString mAppliedPath;
    ConfItem mPath{ConfItemKind_Text};
    ConfItem mSeqOffset{ConfItemKind_Int};
    ConfItem mDataSequence{ConfItemKind_Bool};

private:
    int64_t mShownPass = -1;
    int mNoRoomTold = 0;
    wxString& NoRoomRecord(NoRoomKind kind);
    // The record told for each kind of refusal.
    wxString mNoRoomRecords[3];
};

// The unit box around a data object in the guide colour (green, or the
// theme's colour of a selected or active object). GL state is left as found.
void DrawDataBoxOutline(int selection);

// A colour curve green and transparent at 0, red and opaque at 1: the curve
// every data object starts with and adds.
std::unique_ptr<ColorCurve_cls> MakeDefaultColorCurve(const wxString& name);
