#include "sceneobj/object/clsfaceon.h"

#include "mygl/clsglextention.h"

void FaceOn_cls::CaptureFaceOn() {
    mViewScale = GetViewScaleAtOrigin(mProjection, mModelviewT);
}

void FaceOn_cls::ApplyFaceOnMatrix(bool scale) const {
    const float* m = mModelviewT;
    // Column-major: the columns are the rows of the captured rotation.
    const double undo[16] = {m[0], m[1], m[2], 0, m[4], m[5], m[6], 0, m[8], m[9], m[10], 0, 0, 0, 0, 1};
    glMultMatrixd(undo);
    if (scale) glScaled(mViewScale, mViewScale, mViewScale);
}
