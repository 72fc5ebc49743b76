/*
 * Reads the version, limits and renderer of the current GL context into a GLInfo record and turns
 * such a record into readable text. FillGLInfo does all the GL calls and so needs a current
 * context, while FormatGLInfo works from the record alone. Version numbers are parsed from GL's
 * own strings, and a major GLSL version of 0 marks a context without shaders.
 */
#include "mygl/clsglinfo.h"

#include <cstdio>

#include <wx/string.h>

#include "mygl/clsglextention.h"

namespace {
std::string GLText(GLenum which) {
    // glGetString returns null for a name the context rejects, and building a std::string from
    // null is undefined, so null becomes an empty text.
    const char* s = reinterpret_cast<const char*>(::glGetString(which));
    return s ? std::string(s) : std::string();
}
} // namespace

void FillGLInfo(GLInfo& info) {
    info.versionText = GLText(GL_VERSION);
    info.extensionsText = GLText(GL_EXTENSIONS);
    info.rendererText = GLText(GL_RENDERER);
    info.glMajor = info.glMinor = 0;
    // Only the leading numbers are read: "4.6.0" gives 4 and 6. Text that does not start with a
    // number leaves both at the 0 set above.
    std::sscanf(info.versionText.c_str(), "%d.%d", &info.glMajor, &info.glMinor);
    // The GLSL version query exists from GL 2.0 on; the "0.0" used below that parses to major 0.
    info.glslVersionText = info.glMajor < 2 ? std::string("0.0") : GLText(GL_SHADING_LANGUAGE_VERSION);
    info.glslMajor = info.glslMinor = 0;
    std::sscanf(info.glslVersionText.c_str(), "%d.%d", &info.glslMajor, &info.glslMinor);
    info.maxElementsVertices = 0;
    info.maxElementsIndices = 0;
    info.stencilBits = 0;
    GLint v = 0;
    // A rejected query writes nothing, so v starts as the field's present value and the field then
    // keeps it.
    auto query = [&v](GLenum pname, int32_t& out) {
        v = out;
        ::glGetIntegerv(pname, &v);
        out = v;
    };
    query(GL_MAX_ELEMENTS_VERTICES, info.maxElementsVertices);
    query(GL_MAX_ELEMENTS_INDICES, info.maxElementsIndices);
    query(GL_MAX_TEXTURE_UNITS, info.maxTextureUnits);
    query(GL_MAX_TEXTURE_SIZE, info.maxTextureSize);
    query(GL_MAX_LIGHTS, info.maxLights);
    query(GL_MAX_GEOMETRY_OUTPUT_VERTICES, info.maxGeometryOutputVertices);
    query(GL_STENCIL_BITS, info.stencilBits);
    query(GL_DEPTH_BITS, info.depthBits);
    // Queries a context does not know leave an error behind; it is not ours to report later.
    while (::glGetError() != GL_NO_ERROR) {
    }
}

void FormatGLInfo(const GLInfo& info, wxString& text) {
    text << wxString::Format("OpenGL ver. %d.%d\n", info.glMajor, info.glMinor);
    if (info.glslMajor != 0)
        text << wxString::Format("GLSL ver. %d.%d\n", info.glslMajor, info.glslMinor);
    else
        text << "GLSL Not Implemented\n";
    text << "Max Elements Vertices: " << info.maxElementsVertices << "\n";
    text << "Max Elements Indices: " << info.maxElementsIndices << "\n";
    text << "Max Texture Unit: " << info.maxTextureUnits << "\n";
    text << "Max Texture Size: " << info.maxTextureSize << "\n";
    text << "Max Light Num: " << info.maxLights << "\n";
    text << "Stencil Bit: " << info.stencilBits << "\n";
    text << "Depth Bit: " << info.depthBits << "\n";
    text << "Max Geometry Output Vertices: " << info.maxGeometryOutputVertices << "\n";
    // The renderer line is left out when GL gave no name.
    if (!info.rendererText.empty()) text << "Renderer: " << wxString::FromUTF8(info.rendererText) << "\n";
}
