#pragma once
// The rows of each modifier and data-processor kind's section: how the rows
// are built over the kind's panel copy, which rows follow the settings or
// the page object, and how a picked object becomes the entry's target. The
// copies hold data only; what belongs to the controls (row indices) lives
// here, one object per section.
#include <wx/string.h>

#include "core/clsconfitem.h"

class ArrayCopyPanel_cls;
class BooleanModifier_cls;
class BooleanModifierPanel_cls;
class ModifyApparentSizePanel_cls;
class ModifyParticleSizePanel_cls;
class MultiInputPanel_cls;
class NestedVolumePanel_cls;
class ParticleDownsizingPanel_cls;
class ParticleExcludePanel_cls;
class ParticleFilteringPanel_cls;
class ParticleMerge_cls;
class ParticleTweakPanel_cls;
class SceneObj_cls;
class SequenceRemapPanel_cls;
class StreamFilteringPanel_cls;
class StreamSetAlphaPanel_cls;
class StreamTransformPanel_cls;
class TexSpaceModPanel_cls;
class TrackingPanel_cls;
class TrimmingPanel_cls;
class VolumeCoordPanel_cls;
class VolumeDownsizePanel_cls;
class VolumeMaskPanel_cls;
class wxWindow;

// What a kind without rules of its own does: no row depends on anything,
// and a pick sets the entry's "Target=" as one undo step where it has one.
struct ModifierRows {
    template <class Copy> bool Update(Copy&, MultiInputPanel_cls&, const SceneObj_cls&) { return false; }
    template <class Entry> bool Pick(Entry& entry, const wxString& path) {
        ConfItem* target = entry.FindItem("Target=");
        if (!target) return false;
        target->SetValueUndoable(path);
        return true;
    }
};

struct SequenceRemapRows : ModifierRows {
    MultiInputPanel_cls* Build(SequenceRemapPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct ParticleTweakRows : ModifierRows {
    MultiInputPanel_cls* Build(ParticleTweakPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct ParticleFilteringRows : ModifierRows {
    MultiInputPanel_cls* Build(ParticleFilteringPanel_cls& copy, wxWindow* parent,
                               const SceneObj_cls& object);
    // The sort warning and the distance line for a distance filter, the
    // particle list otherwise; true when a row changed.
    bool Update(ParticleFilteringPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    int mWarningRow = -1;
    int mDistanceRow = -1;
    int mListRow = -1;
};

struct ParticleDownsizingRows : ModifierRows {
    MultiInputPanel_cls* Build(ParticleDownsizingPanel_cls& copy, wxWindow* parent,
                               const SceneObj_cls& object);
};

// The exclusion and the merge share a copy; the merge's target has a picker.
struct ParticleExcludeRows : ModifierRows {
    MultiInputPanel_cls* Build(ParticleExcludePanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
    using ModifierRows::Pick;
    bool Pick(ParticleMerge_cls& entry, const wxString& path);
};

struct ModifyApparentSizeRows : ModifierRows {
    MultiInputPanel_cls* Build(ModifyApparentSizePanel_cls& copy, wxWindow* parent,
                               const SceneObj_cls& object);
    // The warning while the page object does not sort.
    bool Update(ModifyApparentSizePanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    int mWarningRow = -1;
};

struct ModifyParticleSizeRows : ModifierRows {
    MultiInputPanel_cls* Build(ModifyParticleSizePanel_cls& copy, wxWindow* parent,
                               const SceneObj_cls& object);
    // The warning while the size depends on a stored value.
    bool Update(ModifyParticleSizePanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    int mWarningRow = -1;
};

struct ArrayCopyRows : ModifierRows {
    MultiInputPanel_cls* Build(ArrayCopyPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct TrackingRows : ModifierRows {
    MultiInputPanel_cls* Build(TrackingPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
    // The "Particle" line only while the target is a particle object.
    bool Update(TrackingPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    int mParticleRow = -1;
};

struct TexSpaceModRows : ModifierRows {
    MultiInputPanel_cls* Build(TexSpaceModPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct NestedVolumeRows : ModifierRows {
    MultiInputPanel_cls* Build(NestedVolumePanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct VolumeDownsizeRows : ModifierRows {
    MultiInputPanel_cls* Build(VolumeDownsizePanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

// The streamline rows only for a streamline object, whose ranges are also
// unlimited; a volume box is trimmed by fractions of its size.
struct TrimmingRows : ModifierRows {
    MultiInputPanel_cls* Build(TrimmingPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct StreamFilteringRows : ModifierRows {
    MultiInputPanel_cls* Build(StreamFilteringPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct StreamSetAlphaRows : ModifierRows {
    MultiInputPanel_cls* Build(StreamSetAlphaPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct StreamTransformRows : ModifierRows {
    MultiInputPanel_cls* Build(StreamTransformPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

struct VolumeCoordRows : ModifierRows {
    MultiInputPanel_cls* Build(VolumeCoordPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
    // "Edit" and "Parameters" for custom coordinates, the radius line for
    // spherical ones.
    bool Update(VolumeCoordPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    int mEditRow = -1;
    int mRadiusRow = -1;
    int mParamRow = -1;
};

struct VolumeMaskRows : ModifierRows {
    MultiInputPanel_cls* Build(VolumeMaskPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
};

// The particle and the volume boolean.
struct BooleanRows : ModifierRows {
    MultiInputPanel_cls* Build(BooleanModifierPanel_cls& copy, wxWindow* parent, const SceneObj_cls& object);
    // The range lines only for a box, the radius only for a sphere, the
    // object line for a sphere and an object; true when a row changed.
    bool Update(BooleanModifierPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object);
    // The picked object becomes "BooleanObject=".
    bool Pick(BooleanModifier_cls& entry, const wxString& path);
    int mObjectRow = -1;
    int mRangeRow = -1;
    int mRadiusRow = -1;
};
