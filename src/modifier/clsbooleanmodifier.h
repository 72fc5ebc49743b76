#pragma once
// Hides or adds the data inside or outside a shape: an axis-aligned box, a
// sphere, or another scene object (a primitive or a mesh). One class serves
// the particle modifier ("ParticleBoolean_cls", which changes filter alphas)
// and the volume data processor ("VolumeBoolean_cls", which masks voxels).
// The target is held by name; a state copy carries it resolved (see
// BooleanTarget_cls), so the executors and mask workers read only copies.
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsmatrix44d.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class BooleanModifierPanel_cls;
class InsideTest_cls;
class SceneObj_cls;
struct AttributeSnapshot;
struct ObjectStateCopy_cls;

enum BooleanType { BooleanType_Intersect = 0, BooleanType_Difference = 1, BooleanType_Add = 2 };
enum BooleanShape { BooleanShape_Box = 0, BooleanShape_Sphere = 1, BooleanShape_Object = 2 };

class BooleanModifier_cls : public ModifierBase_cls {
public:
    BooleanModifier_cls(const wxString& className, const wxString& name, const wxString& objectName);
    ~BooleanModifier_cls() override;

    static ModifierFlags ParticleFlags();
    static ModifierFlags VolumeFlags();
    // The factory's creators of the two forms: (attribute name, object name).
    static std::unique_ptr<Attribute_cls> CreateParticle(const wxString& name, const wxString& objectName);
    static std::unique_ptr<Attribute_cls> CreateVolume(const wxString& name, const wxString& objectName);

    // ---- on entry copies (any thread) ----
    // The inverse world matrix of the resolved target; the identity without
    // one (also for a target that cannot be inverted).
    static Matrix44d_cls FindTargetObject(const AttributeSnapshot& entry);
    // The resolved target's signature (the identity's values without one).
    static wxString GetTargetSignature(const AttributeSnapshot& entry);
    // Empty while off; else the settings' change stamp and the shape part.
    static wxString GetSignature(const ObjectStateCopy_cls& state, const AttributeSnapshot& entry,
                                 double time);
    static wxString SignatureWithOwner(const AttributeSnapshot& entry, double time,
                                       const Matrix44d_cls& owner);

    // ---- live (main thread) ----
    // The shape part of the signature with the owner's world matrix now.
    wxString GetShapeSignature(SceneObj_cls& owner, double time);
    void SetTargetName(const wxString& name);
    void ApplyPanelValues(BooleanModifierPanel_cls& panel, SceneObj_cls& owner);

    // ---- volume masks over nx * ny * nz bytes; each returns when its workers are done ----
    static void MaskBox(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx, int32_t ny,
                        int32_t nz, double time);
    static void MaskSphere(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx, int32_t ny,
                           int32_t nz, double time);
    // a: the volume's world matrix; b: the target's inverse world matrix.
    static void MaskObject(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx, int32_t ny,
                           int32_t nz, const Matrix44d_cls& a, const Matrix44d_cls& b);
    static void MaskInside(const AttributeSnapshot& entry, unsigned char* mask, int32_t nx, int32_t ny,
                           int32_t nz, const Matrix44d_cls& a, const Matrix44d_cls& b,
                           const InsideTest_cls& inside);
    // The mask thread's work for one entry of a state copy.
    static void ApplyVolumeMask(const AttributeSnapshot& entry, const ObjectStateCopy_cls& state,
                                unsigned char* mask, int32_t nx, int32_t ny, int32_t nz, double time);

    ConfItem mBooleanType{ConfItemKind_Choice};
    ConfItem mBooleanShape{ConfItemKind_Choice};
    ConfItem mBooleanObject{ConfItemKind_Text};
};

// Multiplies every voxel by its mask byte (0 or 1) with gather workers over
// slabs of z slices; either voxel array may be null.
void GatherVolumeBoolean(uint8_t* voxels8, uint16_t* voxels16, const unsigned char* mask, int32_t nx,
                         int32_t ny, int32_t nz);
// Shape workers for a grid of `voxels` voxels and nz slices: 1 to 6, more
// from 8 * factor * 2^20 voxels on.
int32_t VolumeBooleanWorkerCount(int64_t voxels, int32_t nz, float factor);
// Gather workers: 1 to 4.
int32_t VolumeBooleanGatherCount(int64_t voxels, int32_t nz);
