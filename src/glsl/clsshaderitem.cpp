#include "glsl/clsshaderitem.h"

#include <cstdlib>

#include <wx/log.h>
#include <wx/tokenzr.h>

#include "core/clsfileloader.h"

namespace {
void Log(const wxString& text) {
    wxLogMessage("%s", text);
}
} // namespace

ShaderItem_cls::ShaderItem_cls(const wxString& n) : name(n) {}

void ShaderItem_cls::LoadSources(const wxString& base) {
    basePath = base;
    // Stage files live in GL/ beside the executable.
    ReadTextFile(base + ".vert", vertexSource, true);
    ReadTextFile(base + ".geom", geometrySource, true);
    ReadTextFile(base + ".frag", fragmentSource, true);
}

int ShaderItem_cls::UniformIndex(const char* uniform) const {
    for (size_t i = 0; i < uniformNames.size(); ++i)
        if (uniformNames[i] == uniform) return static_cast<int>(i);
    return -1;
}

GLint ShaderItem_cls::Location(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= uniformLocations.size()) return -1;
    return uniformLocations[static_cast<size_t>(index)];
}

void UploadShaderSource(GLuint shader, const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const GLchar* src = utf8.data();
    const GLint len = static_cast<GLint>(utf8.length());
    glShaderSource(shader, 1, &src, &len);
}

GLint PrimitiveTypeFromName(const wxString& t) {
    if (t == "GL_LINES_ADJACENCY_EXT") return GL_LINES_ADJACENCY;
    if (t == "GL_LINE_STRIP") return GL_LINE_STRIP;
    if (t == "GL_TRIANGLES_ADJACENCY_EXT") return GL_TRIANGLES_ADJACENCY;
    if (t == "GL_TRIANGLES") return GL_TRIANGLES;
    if (t == "GL_TRIANGLE_STRIP") return GL_TRIANGLE_STRIP;
    if (t == "GL_POINTS") return GL_POINTS;
    if (t == "GL_LINES") return GL_LINES;
    return GL_TRIANGLES;
}

void ParseGeometryParameter(const wxString& line, GLint& inputType, GLint& outputType, GLint& verticesOut) {
    const int at = line.Find("SetParameter");
    if (at == wxNOT_FOUND || line.Find('=') == wxNOT_FOUND) return;
    const size_t start = static_cast<size_t>(at) + 13;
    if (start > line.length()) return;
    const size_t eq = line.find('=', start);
    if (eq == wxString::npos) return;
    const wxString key = line.Mid(start, eq - start);
    wxString value = line.Mid(eq + 1);
    value.Trim(true); // a stray carriage return or blank is no part of the value
    if (key == "GL_GEOMETRY_INPUT_TYPE_EXT")
        inputType = PrimitiveTypeFromName(value);
    else if (key == "GL_GEOMETRY_OUTPUT_TYPE_EXT")
        outputType = PrimitiveTypeFromName(value);
    else if (key == "GL_GEOMETRY_VERTICES_OUT_EXT")
        verticesOut = static_cast<GLint>(std::atol(value.utf8_str().data()));
}

void ShaderItem_cls::AppendLog(GLuint object, const wxString& prefix, bool isProgram) {
    GLint len = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    if (len <= 0) return;
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    GLsizei got = 0;
    if (isProgram)
        glGetProgramInfoLog(object, len, &got, &buf[0]);
    else
        glGetShaderInfoLog(object, len, &got, &buf[0]);
    buf.resize(static_cast<size_t>(got));
    if (buf.empty()) return;
    Log(prefix + wxString(buf.c_str(), wxConvLocal));
}

void ShaderItem_cls::Release() {
    if (program != 0 && glDeleteProgram) glDeleteProgram(program);
    program = 0;
    built = attempted = false;
    coordState.Reset();
    maskState.Reset();
    workVertexSource.clear();
    workGeometrySource.clear();
    workFragmentSource.clear();
    // Locations belong to the deleted program.
    uniformLocations.clear();
}

void ShaderItem_cls::MakeShader() {
    Log(name + "::Try\n");
    if (workVertexSource.empty()) workVertexSource = vertexSource;
    if (workGeometrySource.empty()) workGeometrySource = geometrySource;
    if (workFragmentSource.empty()) workFragmentSource = fragmentSource;
    if (workVertexSource.empty() || workFragmentSource.empty()) return;
    if (!glCreateShader || !glCreateProgram) return; // the GL 2.0 entry points are not loaded
    coordState.CommitBuild();
    maskState.CommitBuild();
    attempted = true;
    built = false;
    uniformLocations.clear();

    const bool hasGeom = !workGeometrySource.empty();
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const GLuint gs = hasGeom ? glCreateShader(GL_GEOMETRY_SHADER) : 0;
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    UploadShaderSource(vs, workVertexSource);
    if (gs) UploadShaderSource(gs, workGeometrySource);
    UploadShaderSource(fs, workFragmentSource);
    auto dropShaders = [&]() {
        glDeleteShader(vs);
        if (gs) glDeleteShader(gs);
        glDeleteShader(fs);
    };
    auto compile = [&](GLuint sh, const char* stage, bool successFirst) {
        glCompileShader(sh);
        GLint ok = GL_FALSE;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        const wxString prefix = name + "::" + stage + "\n";
        if (ok != GL_TRUE) {
            AppendLog(sh, prefix, false);
            return false;
        }
        if (successFirst) {
            Log(name + "::" + stage + "::Success\n");
            AppendLog(sh, prefix, false);
        } else {
            AppendLog(sh, prefix, false);
            Log(name + "::" + stage + "::Success\n");
        }
        return true;
    };
    if (!compile(vs, "vertex", false) || (gs && !compile(gs, "geom", true)) ||
        !compile(fs, "fragment", true)) {
        dropShaders();
        return;
    }

    program = glCreateProgram();
    glAttachShader(program, vs);
    if (gs) {
        geometryInputType = GL_TRIANGLES;
        geometryOutputType = GL_TRIANGLES;
        geometryVerticesOut = 6;
        wxStringTokenizer lines(workGeometrySource, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens())
            ParseGeometryParameter(lines.GetNextToken(), geometryInputType, geometryOutputType,
                                   geometryVerticesOut);
        glAttachShader(program, gs);
        // Only contexts with the geometry-shader extension take the types
        // here; elsewhere the stage declares them with layout qualifiers.
        if (glProgramParameteri) {
            glProgramParameteri(program, GL_GEOMETRY_VERTICES_OUT_ARB, geometryVerticesOut);
            glProgramParameteri(program, GL_GEOMETRY_INPUT_TYPE_ARB, geometryInputType);
            glProgramParameteri(program, GL_GEOMETRY_OUTPUT_TYPE_ARB, geometryOutputType);
        }
    }
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        AppendLog(program, name + "::Link\n", true);
        dropShaders();
        return;
    }
    Log(name + "::Link::Success\n");
    dropShaders();
    LookUpUniforms();
    Log(name + "::FullSuccess\n");
    built = true;
}

void ShaderItem_cls::LookUpUniforms() {
    // Whatever program the caller had current stays current afterwards.
    GLint previous = 0;
    ::glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    auto loc = [this](const char* u) { return glGetUniformLocation(program, u); };
    uniformLocations.clear();
    for (const std::string& u : uniformNames)
        uniformLocations.push_back(loc(u.c_str()));
    ensembleParamALoc = ensembleParamBLoc = ensembleParamCLoc = -1;
    fogModeLoc = fogObjColorLoc = projInv11Loc = projInv15Loc = -1;
    smTextureLoc = smLightViewMatrixLoc = smOrthoSizeLoc = smViewMatrixInvLoc = -1;
    smProjMatrix10Loc = smProjMatrix14Loc = smPerspectiveLoc = smCubicMapLoc = -1;
    if (usesEnsembleDither) {
        ensembleParamALoc = loc("ensembleParamA");
        ensembleParamBLoc = loc("ensembleParamB");
        ensembleParamCLoc = loc("ensembleParamC");
    }
    if (usesFog) {
        fogModeLoc = loc("fogMode");
        fogObjColorLoc = loc("fogObjColor");
        projInv11Loc = loc("projInv11");
        projInv15Loc = loc("projInv15");
    }
    if (usesShadowMap) {
        smTextureLoc = loc("SM_Texture");
        smLightViewMatrixLoc = loc("SM_LightViewMatrix");
        smOrthoSizeLoc = loc("SM_OrthoSize");
        smViewMatrixInvLoc = loc("SM_ViewMatrixInv");
        smProjMatrix10Loc = loc("SM_ProjMatrix10");
        smProjMatrix14Loc = loc("SM_ProjMatrix14");
        smPerspectiveLoc = loc("SM_Perspective");
        smCubicMapLoc = loc("SM_CubicMap");
    }
    glUseProgram(static_cast<GLuint>(previous));
}
