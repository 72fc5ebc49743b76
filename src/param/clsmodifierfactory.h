#pragma once
#include <cstdint>
#include <set>

#include <wx/string.h>

#include "core/clsclassfactory.h"

class Attribute_cls;
class ParticleForRender_cls;
struct AttributeSnapshot;
struct ParticleModifierRun;
struct StreamlineVertexPass;

// What a particle frame's preparation does with an entry of a kind besides
// running it in the modifier pass.
enum class ParticleFrameRole {
    None,
    Thin,    // downsizing: read while the snapshot is interpolated
    Merge,   // appends the frame of the object named by "Target="
    Exclude, // hides the particles whose IDs the target's frame holds
};

// What a volume box's draw and data preparation read an entry of a kind for.
enum class VolumeRole {
    None,
    Nest,     // names a volume box drawn nested inside the owner
    Trim,     // narrows the drawn part to ranges per axis
    Boolean,  // masks voxels by a shape
    Downsize, // divides the voxel counts before upload
    Coord,    // the volume's coordinate system
    Mask,     // masks the volume by another one
};

// What a streamline object's frame preparation and drawing read an entry of a
// kind for. The frame runs every filter, then every transparency by value,
// each in entry order, then the transforms; trimming acts while drawing.
enum class StreamlineRole {
    None,
    Filter,    // hides or shows whole lines by their index: a per-vertex pass
    Alpha,     // hides vertices by their value: a per-vertex pass
    Transform, // moves the frame's vertices once the passes ran
    Trim,      // narrows the drawn part of the lines
};

struct ModifierFlags {
    // Data processors live in the object's data-processor list, modifiers in
    // its attribute list.
    bool dataProc = false;

    // ---- particle frames; the entries are the state copy's snapshots ----
    ParticleFrameRole particleRole = ParticleFrameRole::None;
    // The entry's part of the frame signature at a time (empty while off);
    // kinds without one never make a frame be rebuilt.
    wxString (*particleSignature)(const AttributeSnapshot& entry, double time) = nullptr;
    // Runs the entry in walk 0 (before the sort keys) or 1 (after them) of the
    // modifier pass; the kind decides in which walk it acts.
    void (*particleWalk)(const AttributeSnapshot& entry, ParticleModifierRun& run) = nullptr;
    // Merge and exclusion: applies the entry with the target's current frame.
    void (*particleWithTarget)(ParticleForRender_cls& frame, const ParticleForRender_cls& target) = nullptr;
    // May act in walk 0, so the interpolation cannot write the final weights
    // and sort entries itself.
    bool particleBeforeKeys = false;
    // Scales particle sizes: frames carry the size-factor array.
    bool particleSizeFactor = false;
    // Reads the colour curve its "ColorCurveIndex=" names, so that editing
    // that curve rebuilds the frame.
    bool particleCurve = false;
    // Reads the scene object named by "BooleanObject=": the state copy
    // carries it resolved.
    bool shapeTarget = false;

    // ---- volume boxes ----
    VolumeRole volumeRole = VolumeRole::None;

    // ---- streamline frames; the entries are the state copy's snapshots ----
    StreamlineRole streamlineRole = StreamlineRole::None;
    // Filter and alpha: makes the entry's per-vertex pass; false while the
    // entry is off or its settings give none. A refusal is logged once per
    // entry and setting into `told`.
    bool (*streamlinePass)(const AttributeSnapshot& entry, StreamlineVertexPass& pass,
                           std::set<wxString>* told) = nullptr;
    // Transform: moves the frame's vertices (x, y, z floats) at the time.
    void (*streamlineMove)(const AttributeSnapshot& entry, double time, float* xyz, int32_t count) = nullptr;
};

// The flags of a kind that only a volume box reads.
ModifierFlags VolumeRoleFlags(VolumeRole role);

// Modifiers and data processors by class name: (attribute name, object name)
// -> the new attribute, its settings list named after both.
using ModifierFactory = ClassFactory<Attribute_cls, ModifierFlags, const wxString&, const wxString&>;

// The registration flags of an attribute's class; the defaults for classes
// registered elsewhere (materials, curves) or not at all.
const ModifierFlags& ModifierFlagsOf(const wxString& className);
// The particle-frame role of a live entry while its "Validity=" is on; None
// while it is off.
ParticleFrameRole EnabledParticleRole(const Attribute_cls& entry);
// The streamline role of an entry's kind whether it is on or off.
StreamlineRole StreamlineRoleOf(const Attribute_cls& entry);
StreamlineRole StreamlineRoleOf(const AttributeSnapshot& entry);
// The volume role of an entry's kind whether it is on or off.
VolumeRole VolumeRoleOf(const Attribute_cls& entry);
VolumeRole VolumeRoleOf(const AttributeSnapshot& entry);
// The same while the entry's "Validity=" is on; None while it is off.
VolumeRole EnabledVolumeRole(const Attribute_cls& entry);
VolumeRole EnabledVolumeRole(const AttributeSnapshot& entry);
