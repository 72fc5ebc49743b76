#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "modifier/clsvolumecoordstate.h"
#include "modifier/clsvolumemaskstate.h"
#include "mygl/clsglextention.h"

// One GLSL program: its stage texts as read, the working copies compiled
// next, the GL program and the locations of its uniforms. Built on first use
// on the GL thread; released so that the next use builds it again.
class ShaderItem_cls {
public:
    explicit ShaderItem_cls(const wxString& name);

    // Reads basePath + ".vert", ".geom" and ".frag" beside the executable;
    // a missing file leaves its text empty.
    void LoadSources(const wxString& basePath);
    void MakeShader();
    void Release();
    // Logs the object's info log after the prefix; returns the log's text.
    wxString AppendLog(GLuint object, const wxString& prefix, bool isProgram);

    // Position of a uniform in mUniformNames, -1 when the program has none of that name.
    int UniformIndex(const char* uniform) const;
    // Location of the uniform at that position, -1 when there is none.
    GLint Location(int index) const;
    GLint Location(const char* uniform) const { return Location(UniformIndex(uniform)); }

    wxString mName;
    wxString mBasePath;
    wxString mVertexSource, mGeometrySource, mFragmentSource;
    wxString mWorkVertexSource, mWorkGeometrySource, mWorkFragmentSource;
    GLuint mProgram = 0;
    bool mBuilt = false;
    bool mAttempted = false;
    // The first line of the compiler's or linker's log of a failed build,
    // and whether its user has told the user of it.
    wxString mFirstError;
    bool mFailureTold = false;
    VolumeCoordState_cls mCoordState;
    VolumeMaskState_cls mMaskState;
    std::vector<std::string> mUniformNames;
    std::vector<GLint> mUniformLocations;
    std::vector<std::string> mAttributeNames;
    bool mUsesEnsembleDither = false, mUsesFog = false, mUsesShadowMap = false;
    GLint mEnsembleParamALoc = -1, mEnsembleParamBLoc = -1, mEnsembleParamCLoc = -1;
    GLint mFogModeLoc = -1, mProjInv11Loc = -1, mProjInv15Loc = -1, mFogObjColorLoc = -1;
    GLint mSmLightViewMatrixLoc = -1, mSmOrthoSizeLoc = -1, mSmViewMatrixInvLoc = -1, mSmTextureLoc = -1;
    GLint mSmProjMatrix10Loc = -1, mSmProjMatrix14Loc = -1, mSmPerspectiveLoc = -1, mSmCubicMapLoc = -1;
    int mCachedUniformIndex = -1;
    // Geometry-stage types read from the stage text at the last build.
    GLint mGeometryInputType = GL_TRIANGLES, mGeometryOutputType = GL_TRIANGLES, mGeometryVerticesOut = 6;

private:
    void LookUpUniforms();
};

void UploadShaderSource(GLuint shader, const wxString& text);
// Reads one "SetParameter <name>=<value>" line of a geometry stage.
void ParseGeometryParameter(const wxString& line, GLint& inputType, GLint& outputType, GLint& verticesOut);
GLint PrimitiveTypeFromName(const wxString& text);
