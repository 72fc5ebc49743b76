#pragma once
#include <wx/string.h>

class Camera_cls;
class FilterCtrl;
class GLFrameBuffer;
struct ViewState;

// The frame's filter passes over the filter list: render targets and GL
// programs. The list itself (FilterCtrl) knows nothing of GL; the work targets
// kept between frames hang in its frame cache.
class FilterPassRunner {
public:
    // The filtered image of one eye (slot 0 or 1): each valid filter, in list
    // order, draws the current image into a new target. With no pass the
    // result is the source, or with `copy` a copy in the slot's work target
    // named "mpCFBOforNavigatorLayer". The caller deletes a returned target
    // whose name is none of the reserved ones (IsReservedTargetName).
    // `shownAspect` is the width over the height of the centred part of the
    // square source that the frame shows (0: all of it); without a camera
    // frame the legend is laid into that part.
    static GLFrameBuffer* RenderFilters(FilterCtrl& filters, GLFrameBuffer* source,
                                        const float frustumInfo[3], const ViewState& view, Camera_cls* camera,
                                        GLFrameBuffer* depthTarget, bool copy, int eye,
                                        float shownAspect = 0.0f);
    static bool IsReservedTargetName(const wxString& name);
    // The focus distance and blur size of a view camera at a time. The
    // camera lives in a higher layer, so the program installs the reader;
    // without one, or without a camera, focal blur takes its own defaults.
    using CameraFocusReader = void (*)(Camera_cls* camera, const ViewState& view, double t, float& distance,
                                       float& size);
    static void SetCameraFocusReader(CameraFocusReader reader);
    static bool HasCameraFocusReader();
    // The work target of a slot, or null.
    static GLFrameBuffer* GetWorkTarget(const FilterCtrl& filters, int slot);
};
