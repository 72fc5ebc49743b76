/*
 * Turns stage texts into a linked GL program and keeps the uniform locations that drawing code
 * asks for. LoadSources fills the pristine texts; MakeShader copies them into empty working texts,
 * compiles the stages in turn, links them and then looks up the locations. Two flags carry the
 * result: mAttempted says that a compile was tried, mBuilt that the build went through to the end.
 * Release returns the item to its unbuilt state but keeps the pristine texts, so that MakeShader
 * can start afresh.
 */
#include "glsl/clsshaderitem.h"

#include <cstdlib>

#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "core/clsfileloader.h"

namespace {
// The text goes in as an argument, not as the format, so a percent sign in a compiler message
// prints as it stands.
void Log(const wxString& text) {
    wxLogMessage("%s", text);
}
} // namespace

ShaderItem_cls::ShaderItem_cls(const wxString& n) : mName(n) {}

// A base of "GL/Blur" gives GL/Blur.vert, GL/Blur.geom and GL/Blur.frag. Working texts that are
// already filled are not touched and stay in use until Release empties them.
void ShaderItem_cls::LoadSources(const wxString& base) {
    mBasePath = base;
    // Stage files live in GL/ beside the executable.
    ReadTextFile(base + ".vert", mVertexSource, true);
    // The geometry stage is optional: MakeShader builds without it when this text is empty, but
    // gives up when either of the other two is.
    ReadTextFile(base + ".geom", mGeometrySource, true);
    ReadTextFile(base + ".frag", mFragmentSource, true);
}

// Linear search with an exact, case-sensitive match; of two equal names the first wins.
int ShaderItem_cls::UniformIndex(const char* uniform) const {
    for (size_t i = 0; i < mUniformNames.size(); ++i)
        if (mUniformNames[i] == uniform) return static_cast<int>(i);
    return -1;
}

GLint ShaderItem_cls::Location(int index) const {
    // The bound is the number of locations, not of names: before a successful build the list is
    // empty and each index gives -1, which the glUniform calls ignore.
    if (index < 0 || static_cast<size_t>(index) >= mUniformLocations.size()) return -1;
    return mUniformLocations[static_cast<size_t>(index)];
}

void UploadShaderSource(GLuint shader, const wxString& text) {
    // The converted text needs a named owner, because src points into it until glShaderSource has
    // made its own copy.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const GLchar* src = utf8.data();
    // The length counts UTF-8 bytes, not characters; given explicitly, it spares GL the search for
    // a terminator.
    const GLint len = static_cast<GLint>(utf8.length());
    glShaderSource(shader, 1, &src, &len);
}

// An unknown name falls back to GL_TRIANGLES. The match is exact, so the caller has to trim the
// text first.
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
    // "SetParameter" has 12 characters; 13 also skips the one separator after it. In "SetParameter
    // GL_GEOMETRY_VERTICES_OUT_EXT=6" the key starts at 13 and runs up to the equals sign, and the
    // value is "6".
    const size_t start = static_cast<size_t>(at) + 13;
    if (start > line.length()) return;
    const size_t eq = line.find('=', start);
    if (eq == wxString::npos) return;
    // The key is not trimmed, so a blank before the equals sign makes it match none of the names
    // below, and the three outputs keep what the caller put in.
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

namespace {
// The first line of a compiler's log that says something.
wxString FirstLine(const wxString& log) {
    // The '\0' turns off wxSplit's escape character; otherwise a backslash in the log, as in a
    // path, would be taken as an escape.
    for (wxString line : wxSplit(log, '\n', '\0')) {
        line.Trim(true).Trim(false);
        if (!line.empty()) return line;
    }
    return wxString();
}
} // namespace

wxString ShaderItem_cls::AppendLog(GLuint object, const wxString& prefix, bool isProgram) {
    GLint len = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // A length of 0 means that GL has no log for the object, so nothing is logged either.
    if (len <= 0) return wxString();
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    GLsizei got = 0;
    if (isProgram)
        glGetProgramInfoLog(object, len, &got, &buf[0]);
    else
        glGetShaderInfoLog(object, len, &got, &buf[0]);
    // GL's length includes the terminating null, while got does not; cutting to got keeps the null
    // out of the text.
    buf.resize(static_cast<size_t>(got));
    if (buf.empty()) return wxString();
    // Drivers write ASCII, some UTF-8; never let a conversion drop the text.
    wxString text = wxString::FromUTF8(buf.data(), buf.size());
    if (text.empty()) text = wxString::From8BitData(buf.data(), buf.size());
    Log(prefix + text);
    return text;
}

// Emptying the working texts also drops lines injected into them: the next MakeShader starts from
// the pristine texts again.
void ShaderItem_cls::Release() {
    if (mProgram != 0 && glDeleteProgram) glDeleteProgram(mProgram);
    mProgram = 0;
    mBuilt = mAttempted = false;
    mFirstError.clear();
    mFailureTold = false;
    mCoordState.Reset();
    mMaskState.Reset();
    mWorkVertexSource.clear();
    mWorkGeometrySource.clear();
    mWorkFragmentSource.clear();
    // Locations belong to the deleted program.
    mUniformLocations.clear();
}

void ShaderItem_cls::MakeShader() {
    Log(mName + "::Try\n");
    // Only empty working texts are filled, so a caller can put an edited stage there before the
    // first build.
    if (mWorkVertexSource.empty()) mWorkVertexSource = mVertexSource;
    if (mWorkGeometrySource.empty()) mWorkGeometrySource = mGeometrySource;
    if (mWorkFragmentSource.empty()) mWorkFragmentSource = mFragmentSource;
    // Both early returns come before mAttempted is set, so the next Bind tries again; a compile
    // error further down is final until Release.
    if (mWorkVertexSource.empty() || mWorkFragmentSource.empty()) return;
    if (!glCreateShader || !glCreateProgram) return; // the GL 2.0 entry points are not loaded
    mCoordState.CommitBuild();
    mMaskState.CommitBuild();
    mAttempted = true;
    mBuilt = false;
    mFirstError.clear();
    mFailureTold = false;
    mUniformLocations.clear();

    const bool hasGeom = !mWorkGeometrySource.empty();
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const GLuint gs = hasGeom ? glCreateShader(GL_GEOMETRY_SHADER) : 0;
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    UploadShaderSource(vs, mWorkVertexSource);
    if (gs) UploadShaderSource(gs, mWorkGeometrySource);
    UploadShaderSource(fs, mWorkFragmentSource);
    // Deleting an attached shader only marks it; GL frees it together with the program. That is
    // why this can run right after a successful link.
    auto dropShaders = [&]() {
        glDeleteShader(vs);
        if (gs) glDeleteShader(gs);
        glDeleteShader(fs);
    };
    // Compiles one stage and keeps the first useful log line as the error. The last argument only
    // decides whether the success line is logged before or after the compiler's own messages.
    auto compile = [&](GLuint sh, const char* stage, bool successFirst) {
        glCompileShader(sh);
        GLint ok = GL_FALSE;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        const wxString prefix = mName + "::" + stage + "\n";
        if (ok != GL_TRUE) {
            mFirstError = FirstLine(AppendLog(sh, prefix, false));
            if (mFirstError.empty()) mFirstError = wxString(stage) + " stage: the compiler gave no reason";
            return false;
        }
        if (successFirst) {
            Log(mName + "::" + stage + "::Success\n");
            AppendLog(sh, prefix, false);
        } else {
            AppendLog(sh, prefix, false);
            Log(mName + "::" + stage + "::Success\n");
        }
        return true;
    };
    // The chain stops at the first stage that fails, so mFirstError names that stage and no
    // program object is created.
    if (!compile(vs, "vertex", false) || (gs && !compile(gs, "geom", true)) ||
        !compile(fs, "fragment", true)) {
        dropShaders();
        return;
    }

    mProgram = glCreateProgram();
    glAttachShader(mProgram, vs);
    if (gs) {
        // These values hold for parameters that the stage text does not set.
        mGeometryInputType = GL_TRIANGLES;
        mGeometryOutputType = GL_TRIANGLES;
        mGeometryVerticesOut = 6;
        wxStringTokenizer lines(mWorkGeometrySource, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens())
            ParseGeometryParameter(lines.GetNextToken(), mGeometryInputType, mGeometryOutputType,
                                   mGeometryVerticesOut);
        glAttachShader(mProgram, gs);
        // Only contexts with the geometry-shader extension take the types
        // here; elsewhere the stage declares them with layout qualifiers.
        if (glProgramParameteri) {
            // Program parameters take effect at the next link, so they must be set before
            // glLinkProgram.
            glProgramParameteri(mProgram, GL_GEOMETRY_VERTICES_OUT_ARB, mGeometryVerticesOut);
            glProgramParameteri(mProgram, GL_GEOMETRY_INPUT_TYPE_ARB, mGeometryInputType);
            glProgramParameteri(mProgram, GL_GEOMETRY_OUTPUT_TYPE_ARB, mGeometryOutputType);
        }
    }
    glAttachShader(mProgram, fs);
    glLinkProgram(mProgram);
    GLint linked = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        mFirstError = FirstLine(AppendLog(mProgram, mName + "::Link\n", true));
        if (mFirstError.empty()) mFirstError = "the program does not link; the linker gave no reason";
        dropShaders();
        return;
    }
    Log(mName + "::Link::Success\n");
    dropShaders();
    // Locations exist only once the link has succeeded. mBuilt is set last, after they are in
    // place.
    LookUpUniforms();
    Log(mName + "::FullSuccess\n");
    mBuilt = true;
}

void ShaderItem_cls::LookUpUniforms() {
    // Whatever program the caller had current stays current afterwards.
    GLint previous = 0;
    ::glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(mProgram);
    auto loc = [this](const char* u) { return glGetUniformLocation(mProgram, u); };
    // Filled in the order of mUniformNames, so an index from UniformIndex fits both lists.
    mUniformLocations.clear();
    for (const std::string& u : mUniformNames)
        mUniformLocations.push_back(loc(u.c_str()));
    // Groups that the program does not use stay at -1, and the shared setters then write to them
    // without effect.
    mEnsembleParamALoc = mEnsembleParamBLoc = mEnsembleParamCLoc = -1;
    mFogModeLoc = mFogObjColorLoc = mProjInv11Loc = mProjInv15Loc = -1;
    mSmTextureLoc = mSmLightViewMatrixLoc = mSmOrthoSizeLoc = mSmViewMatrixInvLoc = -1;
    mSmProjMatrix10Loc = mSmProjMatrix14Loc = mSmPerspectiveLoc = mSmCubicMapLoc = -1;
    if (mUsesEnsembleDither) {
        mEnsembleParamALoc = loc("ensembleParamA");
        mEnsembleParamBLoc = loc("ensembleParamB");
        mEnsembleParamCLoc = loc("ensembleParamC");
    }
    if (mUsesFog) {
        mFogModeLoc = loc("fogMode");
        mFogObjColorLoc = loc("fogObjColor");
        mProjInv11Loc = loc("projInv11");
        mProjInv15Loc = loc("projInv15");
    }
    if (mUsesShadowMap) {
        mSmTextureLoc = loc("SM_Texture");
        mSmLightViewMatrixLoc = loc("SM_LightViewMatrix");
        mSmOrthoSizeLoc = loc("SM_OrthoSize");
        mSmViewMatrixInvLoc = loc("SM_ViewMatrixInv");
        mSmProjMatrix10Loc = loc("SM_ProjMatrix10");
        mSmProjMatrix14Loc = loc("SM_ProjMatrix14");
        mSmPerspectiveLoc = loc("SM_Perspective");
        mSmCubicMapLoc = loc("SM_CubicMap");
    }
    glUseProgram(static_cast<GLuint>(previous));
}
