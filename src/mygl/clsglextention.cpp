/*
 * Looks up the GL functions beyond version 1.1 at run time and keeps them in program-wide
 * pointers, next to a few helpers for fixed-function matrices. The version and extension tests
 * decide which functions the current context offers; the two loaders store a looked-up address or
 * null accordingly, and later calls under the GL names go through those pointers. A GL context
 * must therefore be current before a loader, a test or a helper runs. The matrix helpers work on
 * the current GL matrix stacks and return no matrix object, so what they multiply onto depends on
 * what the caller set up before.
 */
#include "mygl/clsglextention.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <wx/log.h>
#include <wx/string.h>

#include <GL/glu.h>

#include "core/clsdirframe.h"
#include "platform/clsplatform.h"

// Defines the storage behind the extern declarations of the header. The name is pasted with ##,
// which keeps the preprocessor from first applying the header's redirect, so the row for
// glUseProgram yields pglUseProgram and not a doubled prefix.
#define MORVALEN_GL_DEFINE(type, name) type p##name = nullptr;
// Each pointer starts as null and stays so until a loader has run, so a call made earlier would
// jump to address zero.
MORVALEN_GL_GROUP_A(MORVALEN_GL_DEFINE)
MORVALEN_GL_GROUP_B(MORVALEN_GL_DEFINE)
#undef MORVALEN_GL_DEFINE

int GLEntryPointsMissing = 0;
// Tells that the lookup has run, not that it found anything. TestFramebufferSupport waits for it
// before it reads a null glCheckFramebufferStatus as missing support.
bool GLBufferEntryPointsLoaded = false;

// Parses the leading "major.minor" of the version string and compares major first. A context
// reporting "4.1" passes for 3.3 because 4 > 3, while "3.1" fails for 3.3 because the majors are
// equal and 1 < 3. A string that starts with no number gives false.
bool GLVersionAtLeast(int major, int minor) {
    // GL returns null here when no context is current, which the check below turns into false.
    const char* v = reinterpret_cast<const char*>(::glGetString(GL_VERSION));
    int ma = 0, mi = 0;
    // One parsed number is enough: the minor version then keeps its initial 0.
    if (!v || std::sscanf(v, "%d.%d", &ma, &mi) < 1) return false;
    return ma > major || (ma == major && mi >= minor);
}

// Searches the space-separated extension string for a whole word. Contexts that no longer offer
// the single string, such as core profiles, return null for it and so get false for every name; a
// function reachable by version as well as by extension must test both, as the loaders do.
bool GLHasExtension(const char* name) {
    const char* ext = reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS));
    // An empty name must be refused here: strstr would match it at once and, with a length of 0,
    // the loop would never advance.
    if (!ext || !name || !*name) return false;
    const size_t len = std::strlen(name);
    // After a partial hit the search resumes behind it, as the full name may still follow later in
    // the list.
    for (const char* p = ext; (p = std::strstr(p, name)) != nullptr; p += len) {
        // Both ends are tested because one name can be part of another. Looking for GL_EXT_texture
        // in "GL_EXT_texture3D GL_EXT_texture" first hits the longer name, where the next
        // character is '3', and accepts only the second hit.
        const bool startOk = (p == ext) || p[-1] == ' ';
        const bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

namespace {
// The address lookup answers for every name, known or not, so a pointer is
// taken only when the context's version or extension list offers the function.
template <class T> void LoadIf(T& ptr, const char* name, bool available) {
    // Stores null when the function is not offered, which also overwrites a pointer from an
    // earlier load. Code that may run on such a context can thus test the pointer before calling.
    ptr = available ? reinterpret_cast<T>(Platform::GetGLProcAddress(name)) : nullptr;
}
} // namespace

// Fills the Group A pointers by expanding the list once more, this time into lookups. The
// parameter is only ORed into and never reset, so the caller passes in 0 to learn about this load
// alone. One absent function and a hundred absent ones give the same bit.
void LoadGLEntryPoints(int& missing) {
    // Asked once for the whole group: below version 2.0 no lookup is made, each pointer becomes
    // null and the bit is set.
    const bool gl20 = GLVersionAtLeast(2, 0);
#define MORVALEN_GL_LOAD_A(type, name)                                                                       \
    LoadIf(p##name, #name, gl20);                                                                            \
    if (!p##name) missing |= 1;
    // The text handed to the lookup comes from #name, which is not macro-expanded, so the driver
    // is asked for glUseProgram although the header redirects that name.
    MORVALEN_GL_GROUP_A(MORVALEN_GL_LOAD_A)
#undef MORVALEN_GL_LOAD_A
}

// Fills the Group B pointers one by one, since each has its own version or extension condition. A
// new row in the Group B list therefore also needs a line here, or its pointer stays null. Nothing
// is reported for absent functions; users test the pointer, as SetColourClamping does.
void LoadGLBufferEntryPoints() {
    // Each flag stands for the core version that introduced a function, so a context of version
    // 1.4 passes the first three and gets glTexImage3D, glActiveTexture and glBlendFuncSeparate.
    const bool gl12 = GLVersionAtLeast(1, 2), gl13 = GLVersionAtLeast(1, 3), gl14 = GLVersionAtLeast(1, 4);
    const bool gl15 = GLVersionAtLeast(1, 5) || GLHasExtension("GL_ARB_vertex_buffer_object");
    const bool gl30 = GLVersionAtLeast(3, 0);
    // The ARB extension uses the same function names without a suffix as version 3.0, so one name
    // serves both cases.
    const bool fbo = gl30 || GLHasExtension("GL_ARB_framebuffer_object");
    LoadIf(pglBindBuffer, "glBindBuffer", gl15);
    LoadIf(pglGenBuffers, "glGenBuffers", gl15);
    LoadIf(pglDeleteBuffers, "glDeleteBuffers", gl15);
    LoadIf(pglBufferData, "glBufferData", gl15);
    LoadIf(pglBufferSubData, "glBufferSubData", gl15);
    LoadIf(pglGenFramebuffers, "glGenFramebuffers", fbo);
    LoadIf(pglDeleteFramebuffers, "glDeleteFramebuffers", fbo);
    LoadIf(pglBindFramebuffer, "glBindFramebuffer", fbo);
    LoadIf(pglFramebufferTexture2D, "glFramebufferTexture2D", fbo);
    LoadIf(pglGenRenderbuffers, "glGenRenderbuffers", fbo);
    LoadIf(pglDeleteRenderbuffers, "glDeleteRenderbuffers", fbo);
    LoadIf(pglBindRenderbuffer, "glBindRenderbuffer", fbo);
    LoadIf(pglRenderbufferStorage, "glRenderbufferStorage", fbo);
    LoadIf(pglFramebufferRenderbuffer, "glFramebufferRenderbuffer", fbo);
    LoadIf(pglCheckFramebufferStatus, "glCheckFramebufferStatus", fbo);
    LoadIf(pglBlendFuncSeparate, "glBlendFuncSeparate", gl14);
    LoadIf(pglTexImage3D, "glTexImage3D", gl12);
    LoadIf(pglActiveTexture, "glActiveTexture", gl13);
    LoadIf(pglClampColor, "glClampColor", gl30);
    // Its only use is setting geometry-stage types on a program, which exists
    // only with the geometry-shader extensions; core contexts take the types
    // from layout qualifiers in the shader text instead.
    if (GLHasExtension("GL_ARB_geometry_shader4"))
        LoadIf(pglProgramParameteri, "glProgramParameteriARB", true);
    else
        LoadIf(pglProgramParameteri, "glProgramParameteriEXT", GLHasExtension("GL_EXT_geometry_shader4"));
    // The integer attribute calls hand whole numbers to the shader unconverted, which came with
    // version 3.0; the Group A attribute calls deliver floating-point values.
    LoadIf(pglVertexAttribIPointer, "glVertexAttribIPointer", gl30);
    LoadIf(pglVertexAttribI1i, "glVertexAttribI1i", gl30);
    LoadIf(pglCopyImageSubData, "glCopyImageSubData",
           GLVersionAtLeast(4, 3) || GLHasExtension("GL_ARB_copy_image"));
    LoadIf(pglVertexAttribDivisor, "glVertexAttribDivisor", GLVersionAtLeast(3, 3));
    LoadIf(pglDrawElementsInstanced, "glDrawElementsInstanced", GLVersionAtLeast(3, 1));
    // Looked up with the others; nothing keeps it.
    (void)Platform::GetGLProcAddress("glBlitFramebuffer");
    // Set even if the context offered none of the functions, because a repeated lookup in it would
    // give the same answer.
    GLBufferEntryPointsLoaded = true;
}

// glGetError hands out a flag and clears it, so a call both reports and consumes the error. The
// error may stem from any GL call since the last check, which is why set-up code calls this before
// its own work as well as after it.
bool GLCheckError_cls::CheckGLError(const char* label) {
    const GLenum err = ::glGetError();
    if (err == GL_NO_ERROR) return true;
    // Codes without a case keep this name but can still be told apart by the number in the log: a
    // stack overflow, 1283, is written as "error = 1283::Unknown::" and the label.
    const char* name = "Unknown";
    switch (err) {
    case GL_INVALID_ENUM:
        name = "INVALID_ENUM";
        break;
    case GL_INVALID_VALUE:
        name = "INVALID_VALUE";
        break;
    case GL_INVALID_OPERATION:
        name = "INVALID_OPERATION";
        break;
    case GL_OUT_OF_MEMORY:
        name = "OUT_OF_MEMORY";
        break;
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        name = "INVALID_FRAMEBUFFER_OPERATION";
        break;
    default:
        break;
    }
    // Skips the formatting when messages of this component are switched off. The result does not
    // depend on it: the error is consumed and false returned either way.
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT)) {
        // A null label is allowed and logged as empty text.
        wxString line = wxString::Format("error = %u::%s::%s\n", static_cast<unsigned>(err), name,
                                         wxString::FromUTF8(label ? label : ""));
        wxLogger(wxLOG_Message, "clsglextention", __LINE__, "GLCheckError_cls::CheckGLError", wxLOG_COMPONENT)
            .Log("%s", line);
    }
    return false;
}

// The angle is the full vertical opening in degrees; the width follows from the aspect ratio. With
// 90 degrees, a near distance of 1 and 200 x 100 pixels, top is about 1 and right about 2. The
// height must not be 0, and the near distance must be positive for glFrustum. The caller selects
// the projection matrix and loads its starting value, as this only multiplies.
void SetPerspective(int width, int height, double angle, double nearDist, double farDist) {
    // SetJitteredFrustum computes top and right in the same way with the same value for pi; change
    // both together, or plain and jittered views will no longer cover the same area.
    const double top = std::tan(angle * 3.14159 / 180.0 * 0.5) * nearDist;
    const double right = width * top / height;
    ::glFrustum(-right, right, -top, top, nearDist, farDist);
}

// Fills both arrays, 16 floats each, for the caller to use further. Note the differing layouts:
// the projection is column-major, the modelview is fetched transposed and so is row-major.
double GetViewScaleAtOrigin(float projection[16], float modelviewT[16]) {
    ::glGetFloatv(GL_PROJECTION_MATRIX, projection);
    ::glGetFloatv(GL_TRANSPOSE_MODELVIEW_MATRIX, modelviewT);
    // The last element is 1 for an orthographic projection and 0 for a perspective one. In the
    // orthographic case element 5 is 2 divided by the view height, so a view 10 units high stores
    // 0.2 and yields 10.
    if (projection[15] == 1.0f) return 2.0 / projection[5];
    // Element 11 of the row-major matrix is the z translation, the place of the model origin in
    // eye space. The eye looks along negative z, so an origin 50 units ahead is stored as -50 and
    // gives 50.
    return -modelviewT[11];
}

// Builds the rotation from the frame's right, top and target vectors and then moves the eye to the
// origin. The vectors should be of unit length and at right angles, otherwise the view is scaled
// or sheared. A point lying d units from the eye along the target ends at (0, 0, -d), the
// direction in which GL looks. The modelview matrix is multiplied, not replaced, and stays the
// selected one.
void ApplyViewMatrix(const double p[3], const DirFrame& frame) {
    // The GL translation is issued last, so it acts on a vertex first: the point is taken relative
    // to the eye before it is rotated.
    const double* t = frame.target;
    const double* u = frame.top;
    const double* r = frame.right;
    // Rows (r, 0), (u, 0), (-t, 0), (0, 0, 0, 1), column-major for GL.
    const double m[16] = {r[0], u[0], -t[0], 0.0, r[1], u[1], -t[1], 0.0,
                          r[2], u[2], -t[2], 0.0, 0.0,  0.0,  0.0,   1.0};
    ::glMatrixMode(GL_MODELVIEW);
    ::glMultMatrixd(m);
    ::glTranslated(-p[0], -p[1], -p[2]);
}

// The setting belongs to the context and holds until it is changed again, so code that switches
// clamping off for a pass has to switch it on afterwards.
void SetColourClamping(bool on) {
    // The name is redirected to the loaded pointer, so this asks whether the context has the
    // function. Without it the call does nothing.
    if (!glClampColor) return;
    // GL_TRUE clamps for every buffer format, unlike GL_FIXED_ONLY, which leaves floating-point
    // buffers unclamped.
    const GLenum value = on ? GL_TRUE : GL_FALSE;
    glClampColor(GL_CLAMP_VERTEX_COLOR, value);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, value);
    glClampColor(GL_CLAMP_READ_COLOR, value);
}

// Maps one unit to one pixel with the origin at the lower left, so in an 800 x 600 target the
// vertex (800, 600) is the upper right corner. The modelview matrix is left selected, so the
// caller pops that one first, then selects the projection and pops it. The viewport is not part of
// the matrix stacks and stays as set here.
void PushPixelOrtho(int width, int height) {
    ::glMatrixMode(GL_PROJECTION);
    ::glPushMatrix();
    ::glViewport(0, 0, width, height);
    ::glLoadIdentity();
    ::gluOrtho2D(0, width, 0, height);
    ::glMatrixMode(GL_MODELVIEW);
    ::glPushMatrix();
    ::glLoadIdentity();
}
