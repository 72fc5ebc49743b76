#pragma once
#include <array>
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

class CameraProp_cls;
struct ViewState;
class FocalBlurProp_cls;
class StereoProp_cls;

// The object through which a view can look and frames are rendered.
class Camera_cls : public SceneObj_cls {
    friend class CameraPage;

public:
    Camera_cls(ParentObj_cls* parent, const wxString& name);
    ~Camera_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    bool ShowsGuide() const override { return mViewThrough == 0; }
    void DrawGuideShape() override;
    void WriteClassBlock(wxString& out) override;

    // ---- what views and renderers read ----
    // "Type=": 0 Perspective, 1 Orthographic, 2 to 6 the wide-angle kinds.
    int GetCameraType() const;
    // The vertical field angle in degrees at t ("AngleV" with expression).
    double GetFieldAngle(double t);
    // The turn about the view's right axis in degrees at t.
    double GetTiltAngle(double t);
    // Near and far clipping distances at t.
    std::array<double, 2> GetClipRange(double t);
    // Half height of the orthographic view.
    double GetOrthoSize();
    // Edge length of the square sub-views of the wide-angle kinds.
    int GetBufferSide() const;
    // Width over height of the camera's image.
    float GetAspectRatio();
    // Half width and half height of the perspective view at distance 1;
    // (-1, -1) for every other type.
    std::array<float, 2> GetFrustumHalfSize();

    // ---- drawing ----
    // Drawn in the object's frame (+X the viewing direction, Y along the
    // image width, Z up) in the current colour.
    void DrawPerspectiveGizmo();
    void DrawWideAngleGizmo();
    // The camera frame with its darkened surround, in eye space at z = -1:
    // a, b the frame's half width and height, c the view's half extent.
    void DrawViewFrame(float a, float b, float c);

    CameraProp_cls& GetCameraProp() const { return *mCameraProp; }
    FocalBlurProp_cls& GetFocalBlurProp() const { return *mFocalBlurProp; }
    // The focus distance and blur size the focal blur filter reads for a view
    // through this camera at time t.
    static void ReadFocus(Camera_cls* camera, const ViewState& view, double t, float& distance, float& size);
    StereoProp_cls& GetStereoProp() const { return *mStereoProp; }

    ConfItem mType{ConfItemKind_Choice};
    // Set by a view while it draws a frame through this camera: a camera
    // never draws its own gizmo into its own view.
    unsigned char mViewThrough = 0;

private:
    // Owned through the attribute list.
    CameraProp_cls* mCameraProp = nullptr;
    StereoProp_cls* mStereoProp = nullptr;
    FocalBlurProp_cls* mFocalBlurProp = nullptr;
};
