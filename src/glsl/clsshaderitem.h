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
    void AppendLog(GLuint object, const wxString& prefix, bool isProgram);

    // Position of a uniform in uniformNames, -1 when the program has none of that name.
    int UniformIndex(const char* uniform) const;
    // Location of the uniform at that position, -1 when there is none.
    GLint Location(int index) const;
    GLint Location(const char* uniform) const { return Location(UniformIndex(uniform)); }

    wxString name;
    wxString basePath;
    wxString vertexSource, geometrySource, fragmentSource;
    wxString workVertexSource, workGeometrySource, workFragmentSource;
    GLuint program = 0;
    bool built = false;
    bool attempted = false;
    VolumeCoordState_cls coordState;
    VolumeMaskState_cls maskState;
    std::vector<std::string> uniformNames;
    std::vector<GLint> uniformLocations;
    std::vector<std::string> attributeNames;
    bool usesEnsembleDither = false, usesFog = false, usesShadowMap = false;
    GLint ensembleParamALoc = -1, ensembleParamBLoc = -1, ensembleParamCLoc = -1;
    GLint fogModeLoc = -1, projInv11Loc = -1, projInv15Loc = -1, fogObjColorLoc = -1;
    GLint smLightViewMatrixLoc = -1, smOrthoSizeLoc = -1, smViewMatrixInvLoc = -1, smTextureLoc = -1;
    GLint smProjMatrix10Loc = -1, smProjMatrix14Loc = -1, smPerspectiveLoc = -1, smCubicMapLoc = -1;
    int cachedUniformIndex = -1;
    // Geometry-stage types read from the stage text at the last build.
    GLint geometryInputType = GL_TRIANGLES, geometryOutputType = GL_TRIANGLES, geometryVerticesOut = 6;

private:
    void LookUpUniforms();
};

void UploadShaderSource(GLuint shader, const wxString& text);
// Reads one "SetParameter <name>=<value>" line of a geometry stage.
void ParseGeometryParameter(const wxString& line, GLint& inputType, GLint& outputType, GLint& verticesOut);
GLint PrimitiveTypeFromName(const wxString& text);
