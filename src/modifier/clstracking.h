#pragma once
// Turns a scene object so that one of its axes points at another object, or
// at one particle of a particle object, with a chosen up direction, a blend
// weight towards the object's own orientation and an extra roll. It replaces
// the rotation part of the object's local matrix while the world matrix is
// computed.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class Matrix44d_cls;
class SceneObj_cls;
class TrackingPanel_cls;

class Tracking_cls : public ModifierBase_cls {
public:
    Tracking_cls(const wxString& name, const wxString& objectName);
    ~Tracking_cls() override;

    // Replaces the rotation rows of the local matrix; leaves it unchanged
    // while off, without a target, while already computing (mutual
    // tracking), or when the blended direction has no length.
    void ComputeRotation(Matrix44d_cls& local, const Matrix44d_cls& parent);
    void TransformRotation(Matrix44d_cls& local, const Matrix44d_cls& parent) override {
        ComputeRotation(local, parent);
    }
    // The object picker's choice, as one undo step.
    void SetTargetName(const wxString& target) { mTarget.SetValueUndoable(target); }
    void ApplyPanelValues(TrackingPanel_cls& panel, SceneObj_cls& object);

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mBaseDirection{ConfItemKind_Choice};
    ConfItem mBaseTopDirection{ConfItemKind_Choice};
    ConfItem mParticleTarget{ConfItemKind_Int};
    ConfItem mParticleTargetType{ConfItemKind_Choice};
};
