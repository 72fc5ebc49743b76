#pragma once
#include <cstdint>
#include <string>

class wxString;

// What the current GL context offers: versions and limits, filled once at the
// first paint.
struct GLInfo {
    std::string versionText;
    std::string extensionsText;
    std::string glslVersionText;
    std::string rendererText;
    int glMajor = 0, glMinor = 0;
    int glslMajor = 0, glslMinor = 0;
    int32_t maxElementsVertices = 0;
    int32_t maxElementsIndices = 0;
    int32_t maxTextureUnits = 0;
    int32_t maxTextureSize = 0;
    int32_t maxLights = 0;
    int32_t maxGeometryOutputVertices = 0;
    int32_t stencilBits = 0;
    int32_t depthBits = 0;
};

// Reads the record from the current context.
void FillGLInfo(GLInfo& info);
// Appends the "OpenGL Info" text of the record.
void FormatGLInfo(const GLInfo& info, wxString& text);

// Owned by the program-wide objects; filled at the first paint.
inline GLInfo* gGLInfo = nullptr;
