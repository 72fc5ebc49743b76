#pragma once
// The values of choice settings, as project files store them: a value never
// changes its number, a new one takes the next free number. The display
// names are in the enumeration name table, in the same order.

// "Type=" of a primitive.
enum PrimitiveType : int {
    PrimitiveType_Empty = 0,
    PrimitiveType_Box = 1,
    PrimitiveType_Sphere = 2,
    PrimitiveType_Plane = 3,
    PrimitiveType_Cone = 4,
    PrimitiveType_Cylinder = 5,
};

// "Type=" of a light source.
enum LightType : int {
    LightType_Parallel = 0,
    LightType_Point = 1,
    LightType_Spot = 2,
};

// "Type=" of a camera and "WideCameraType=" of a 3D view; from Fisheye4 on
// the view is drawn in parts and put together.
enum CameraType : int {
    CameraType_Perspective = 0,
    CameraType_Orthographic = 1,
    CameraType_Fisheye4 = 2,
    CameraType_Fisheye3 = 3,
    CameraType_DualFisheye = 4,
    CameraType_SphericalFisheye = 5,
    CameraType_Equirectangular = 6,
};

// "FocusType=" of the focal blur settings.
enum FocalBlurType : int {
    FocalBlurType_Numerical = 0,
    FocalBlurType_Origin = 1,
    FocalBlurType_Object = 2,
    FocalBlurType_StereoFocus = 3,
};

// "StereoType=" of the stereo settings.
enum StereoType : int {
    StereoType_None = 0,
    StereoType_OffAxis = 1,
    StereoType_ToeIn = 2,
};

// "FogType=" of the world's fog.
enum FogType : int {
    FogType_None = 0,
    FogType_Exp = 1,
    FogType_Exp2 = 2,
    FogType_Linear = 3,
};

// "ShaderType=" of an object's material.
enum ObjectShader : int {
    ObjectShader_Classic = 0,
    ObjectShader_Gouraud = 1,
    ObjectShader_Phong = 2,
    ObjectShader_Toon = 3,
    ObjectShader_NormalMap = 4,
    ObjectShader_Custom = 5,
    ObjectShader_CrossSection = 6,
};

// "BaseType=" of a particle material: how its particles are drawn.
enum ParticleBase : int {
    ParticleBase_Point = 0,
    ParticleBase_Billboard = 1,
    ParticleBase_Sphere = 2,
};

// "ShaderTypePoint=" of a particle material.
enum PointShader : int {
    PointShader_Point = 0,
    PointShader_Circle = 1,
    PointShader_PseudoSphere = 2,
    PointShader_NoRendering = 3,
};

// "ShaderTypeSphere=" of a particle material.
enum SphereShader : int {
    SphereShader_Gouraud = 0,
    SphereShader_Phong = 1,
    SphereShader_Toon = 2,
    SphereShader_Normal = 3,
    SphereShader_NoRendering = 4,
};

// "ShaderTypeBillboard=" of a particle material.
enum BillboardShader : int {
    BillboardShader_Billboard = 0,
    BillboardShader_Lod = 1,
    BillboardShader_PseudoSphere = 2,
    BillboardShader_PseudoObject = 3,
    BillboardShader_NoRendering = 4,
};

// "InterpType=" of a particle object: how positions move between steps;
// the Bezier kinds also read the step after next.
enum ParticleInterp : int {
    ParticleInterp_Step = 0,
    ParticleInterp_Linear = 1,
    ParticleInterp_Hermite = 2,
    ParticleInterp_Bezier = 3,
    ParticleInterp_BezierSmooth = 4,
};

// "BlendType=" of a material.
enum BlendType : int {
    BlendType_Alpha = 0,
    BlendType_Additive = 1,
    BlendType_Mix = 2,
};

// "SortType=" of a particle object: the order particles are drawn in.
enum ParticleSort : int {
    ParticleSort_None = 0,
    ParticleSort_ViewZ = 1,
    ParticleSort_ViewZInverse = 2,
    ParticleSort_Distance = 3,
    ParticleSort_DistanceInverse = 4,
    ParticleSort_Type = 5,
    ParticleSort_Object = 6,           // view Z from another object
    ParticleSort_DistanceSkipSort = 7, // distance keys, pairs left unsorted
};

// "EyeType=" of the stereo settings and the stereo mode of a 3D view: which
// eye a camera renders, or how a stereo pair is put together; only the
// composing ones, from LineByLine on, make a frame draw two eyes.
enum EyeType : int {
    EyeType_None = 0,
    EyeType_Left = 1,
    EyeType_Right = 2,
    EyeType_LineByLine = 3,
    EyeType_RedCyan = 4,
    EyeType_YellowBlue = 5,
    EyeType_SideBySide = 6,
    EyeType_QuadBuffering = 7,
};

// "StereoOutput=" of the render output: a stereo pair saved as one image or
// as a file for each eye.
enum StereoOutput : int {
    StereoOutput_Composed = 0,
    StereoOutput_SeparateFiles = 1,
};

// "GLBGAlphaType=" of the theme colours: whether the background is saved
// opaque or transparent.
enum BackgroundAlpha : int {
    BackgroundAlpha_Opaque = 0,
    BackgroundAlpha_Transparent = 1,
};

// "NavigatorCoord=" of a 3D view: the axes the manipulator is drawn along.
enum NavigatorAxes : int {
    NavigatorAxes_Local = 0,
    NavigatorAxes_Global = 1,
    NavigatorAxes_Parent = 2,
};

// The button of a mouse binding ("HITTEST=", "ITEM=", ...).
enum MouseButton : int {
    MouseButton_Left = 0,
    MouseButton_Middle = 1,
    MouseButton_Right = 2,
    MouseButton_None = 3,
};
