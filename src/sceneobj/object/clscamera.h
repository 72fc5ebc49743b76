#pragma once
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

// The object through which a view can look and frames are rendered.
class Camera_cls : public SceneObj_cls {
public:
    Camera_cls(ParentObj_cls* parent, const wxString& name);
    ~Camera_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    bool ShowsGuide() const override { return mViewThrough == 0; }
    void DrawGuideShape() override;

    // Width over height of the camera's image.
    float GetAspectRatio() const;
    // Drawn in the object's frame (+X the viewing direction, Y along the
    // image width, Z up) in the current colour.
    void DrawPerspectiveGizmo();
    void DrawWideAngleGizmo();

    ConfItem mType{ConfItemKind_Choice};
    // Set by a view while it draws a frame through this camera: a camera
    // never draws its own gizmo into its own view.
    unsigned char mViewThrough = 0;

private:
    double FieldAngleAt(double t);
};
