#pragma once
// Moves, scales and rotates the vertices of a streamline object by the animated
// groups "Offset", "Rotate" and "Scale". The work is done per frame by
// StreamTransformExe_cls.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class StreamTransformPanel_cls;

class StreamTransform_cls : public ModifierBase_cls {
public:
    StreamTransform_cls(const wxString& name, const wxString& objectName);
    ~StreamTransform_cls() override;

    // Writes the page copy's edits back: changed items as undoable settings
    // blocks, then its three vectors into the groups at the current time.
    void ApplyPanelValues(StreamTransformPanel_cls& panel, SceneObj_cls& object);

    ConfItem mOffset{ConfItemKind_RealVector};
    ConfItem mRotate{ConfItemKind_RealVector};
    ConfItem mRotateOrder{ConfItemKind_Choice};
    ConfItem mScale{ConfItemKind_RealVector};
};

// The property page's copy of a transform: the groups at the current time as
// vectors.
class StreamTransformPanel_cls : public ModifierBase_cls {
public:
    explicit StreamTransformPanel_cls(StreamTransform_cls& entry);
    ~StreamTransformPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mOffset{ConfItemKind_RealVector};
    ConfItem mRotate{ConfItemKind_RealVector};
    ConfItem mRotateOrder{ConfItemKind_Choice};
    ConfItem mScale{ConfItemKind_RealVector};

private:
    StreamTransform_cls& mEntry;
};
