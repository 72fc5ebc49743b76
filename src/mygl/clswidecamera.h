#pragma once
#include <array>
#include <memory>

#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"

struct DirFrame;

// The wide-angle camera types: several square perspective renders ("parts"),
// each with the camera turned by a fixed rotation, stitched into a fisheye
// disc or a panorama by drawing each part image on a fine mesh that puts its
// pixels where they land in the output projection. Outside the projected
// area the output shows the theme colour "MaskBG".
class WideCamera {
public:
    static constexpr int kMaxParts = 6;
    // Cells along each side of a face mesh.
    static constexpr int kGrid = 480;

    WideCamera();
    ~WideCamera();
    WideCamera(const WideCamera&) = delete;
    WideCamera& operator=(const WideCamera&) = delete;

    // Parts of a camera type (1 for the plain types) and their field of view.
    static int PartCount(int type);
    static double PartAngle(int type, double viewAngle);

    // Turns a view frame for one part: the tilt first, then the part's rotation.
    static void SetPartCamera(DirFrame& frame, int part, int type, double tilt);

    // Deletes the part targets and the meshes; a context must be current.
    void Release();

    // The part target k at the given side (made or resized, half float).
    GLFrameBuffer& PartTarget(int part, int side);
    GLFrameBuffer* GetPart(int part) const { return mpCFBOParts[part].get(); }

    // Each composition draws into the current target from the part textures.
    void ComposeFisheye(double angle, int width, int height, int partCount);
    void ComposeDualFisheye(int width, int height);
    void ComposeSphericalFisheye(int width, int height);
    void ComposeEquirectangular(int width, int height);

    int partSize = 0;
    int outputHeight = 0;
    // How often the fisheye meshes were built (they are rebuilt only when the
    // angle changes).
    int fisheyeBuilds() const { return mFisheyeBuilds; }

private:
    void PrepareComposition(int width, int height);
    void DrawMaskDisc();
    static void OrientCubePart(DirFrame& frame, int part);
    void BuildFisheye4Meshes(double angle);
    void BuildFisheye3Meshes(double angle);
    void BuildDualFisheyeMeshes();
    void BuildSphericalFisheyeMeshes();
    void BuildEquirectangularMeshes();
    void FillMaskColour();
    void BeginPartDrawing();
    void BindPart(int part);
    void DeleteLists(GLuint* lists, int count);

    double fisheyeAngle = -1.0;
    bool fisheyeBuilt = false;
    int mFisheyeBuilds = 0;
    std::unique_ptr<GLFrameBuffer> mpCFBOParts[kMaxParts];
    bool equirectBuilt = false, dualBuilt = false, sphericalBuilt = false;
    GLuint fisheye4Lists[4] = {};
    GLuint fisheye3Lists[3] = {};
    GLuint equirectLists[6] = {};
    GLuint sphericalLists[6] = {};
    GLuint dualLists[6] = {};
};

// Owned by the program-wide objects.
extern WideCamera* gWideCamera;
