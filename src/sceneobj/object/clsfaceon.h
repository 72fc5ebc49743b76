#pragma once

// Turns a drawing frame towards the camera: the matrices captured at the
// object's origin, and the transpose of their rotation applied on demand,
// optionally scaled so that the size on the screen stays constant.
class FaceOn_cls {
public:
    // Captures the current projection and modelview and the view scale at
    // the current origin.
    void CaptureFaceOn();
    // Cancels the captured modelview rotation on the current matrix; with
    // `scale` also scales by the view scale.
    void ApplyFaceOnMatrix(bool scale) const;

    float mProjection[16] = {};
    float mModelviewT[16] = {}; // row-major
    double mViewScale = 1.0;

protected:
    ~FaceOn_cls() = default;
};
