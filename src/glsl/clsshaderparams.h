/*
 * Plain argument records handed to the Use... binders of ShaderLibrary, which turn one record into
 * the uniforms of one GLSL program. The volume, sphere and streamline records derive from a shared
 * head, so one function can take the common part for the whole family. Nearly all fields have no
 * default, so the caller sets them before the call. Pointer fields refer to the caller's arrays,
 * own nothing and must stay valid while the binder runs.
 */
#pragma once
// Parameter records of the shader binders, filled by the caller for one call.
#include <cstdint>

struct ExposureParams {
    float levelMin, levelMax, gamma;
    int32_t hueOffset, saturation;
};
struct BlurParams {
    int32_t type, kernel, quality;
    float width, gamma;
};
struct FocalBlurParams {
    int32_t quality;
    float focalDistance, widthBase, gamma;
};
struct GlareParams {
    int32_t type, quality, rayNum;
    float width, offset, crit, enhance, fade;
};
struct RemoveAlphaParams {
    int32_t extremeAlpha, convert, backgroundTile;
};
struct OverlayParams {
    float texAlpha, texXScale, texYScale;
};
struct SSAOParams {
    int32_t quality, type;
    float factor, radius;
    float baseColor[3];
};
struct DepthParams {
    float depthMax;
};

// Common head of the ray-marching volume records.
struct VolumeParams {
    // A derived record starts with these fields, so a brace list gives the values of this head
    // first and its own fields after them.
    float intervalGlobal;
    int32_t blend, subQuality;
    float scaleZdash;
    int32_t nestType;
    float nestSize[3], nestRim[3], clipBoxMin[3], clipBoxMax[3];
};
struct VolumeBasicParams : VolumeParams {
    int32_t forceDiscard0, trim;
};
struct VolumePhongParams : VolumeParams {
    int32_t lightNumber, forceDiscard0, trim;
    float ambient[3], diffuse[3], specular[3];
    float shininess, delta;
};
struct VolumePhongShadowParams : VolumeParams {
    int32_t lightNumber, forceDiscard0, trim, shadowQuality;
    float shadowFactor, alpha;
    float ambient[3], diffuse[3], specular[3];
    float shininess, delta;
};
struct VolumeScatterParams : VolumeParams {
    int32_t lightNumber;
    float scatterFactor;
    int32_t forceDiscard0, trim;
    float ambient[3], diffuse[3], specular[3];
    float shininess;
};
struct VolumeScatterShadowParams : VolumeParams {
    int32_t lightNumber, shadowQuality;
    float shadowFactor, alpha, scatterFactor;
    int32_t forceDiscard0, trim;
    float ambient[3], diffuse[3], specular[3];
    float shininess;
};
struct VolumeShadowMapParams : VolumeParams {
    int32_t forceDiscard0, trim, ensembleSample;
};
struct VolumeCrossSectionParams {
    // Does not derive from VolumeParams, as it has no ray-marching settings; it repeats the nest
    // and clip box fields in the same order.
    int32_t ignoreAlpha, nestType;
    float nestSize[3], nestRim[3], clipBoxMin[3], clipBoxMax[3];
};

struct PointBasicParams {
    int32_t lightNumber, ensembleSample, dissolveMode;
    float baseDistance;
    int32_t viewport[4];
};
struct PointBillboardParams {
    int32_t lightNumber, ensembleSample, dissolveMode, twistMode, ortho, atlasSizeX, atlasSizeY;
    // The matrices are borrowed, not copied into the record: an array that goes out of scope
    // before the binder call leaves a dangling pointer here.
    const float* baseInvModelMatrix;
    const float* modelInvBaseMatrix;
    const float* baseInvMatrix;
    const float* modelViewMatrix;
    const float* modelViewProjectionMatrix;
};
struct PointBillboardLODParams {
    int32_t lightNumber, ensembleSample, dissolveMode, twistMode, ortho;
    float lodThreshold, lodCritRadius;
    const float* baseInvModelMatrix;
    const float* modelInvBaseMatrix;
    const float* baseInvMatrix;
    const float* modelViewMatrix;
    const float* modelViewProjectionMatrix;
};
struct SphereParams {
    // These three have no default, while the two flags below start as false, so a caller that
    // leaves the flags alone asks for textures and sphere meshes.
    int32_t lightNumber, ensembleSample, dissolveMode;
    // No particle drawn with the program has an image texture.
    bool untextured = false;
    // The program draws spheres as point sprites, each fragment finding the
    // sphere's surface itself, instead of drawing their meshes.
    bool impostor = false;
};
struct SpherePhongParams : SphereParams {
    bool flat;
};
struct SphereToonParams : SphereParams {
    float edgeThreshold, boldness;
    bool flat;
};
struct StreamlineParams {
    int32_t ensembleSample, dissolveMode, textureMode;
    // Double precision here, unlike the float matrices of the billboard records; borrowed in the
    // same way.
    const double* clipMin;
    const double* clipMax;
    const double* matrix;
    float smoothWidth, thinningFactor;
    int32_t clipMode;
};
struct StreamlineTrianglesParams : StreamlineParams {
    float lineWidth;
    int32_t mappingType;
    int32_t viewport[4];
};
