/*
 * Keeps each late-bound GL function as one row of a list macro, which is expanded with different
 * helper macros to declare, define and, for Group A, load its pointer. The redirects then let
 * calling code use the ordinary GL names. Control runs in one order: make a context current, run
 * the two loaders, then call. A function the context lacks leaves a null pointer behind, so
 * callers that can do without it test the name first, and the missing bit covers Group A only.
 * Functions of OpenGL 1.1 are linked normally and need none of this.
 */
#pragma once
// The bottom of the GL layer: entry points beyond OpenGL 1.1 (called through
// pointers loaded once from the current context), the one GL error check, and
// the small fixed-function matrix set-ups.
//
// Include this header instead of <GL/gl.h> wherever these entry points are
// called: each name below is redirected to its loaded pointer.
#include <GL/gl.h>
#include <GL/glext.h>

// Declared only, because ApplyViewMatrix takes it by reference; code that reads or builds a frame
// includes core/clsdirframe.h itself.
struct DirFrame;

// Group A: shader, uniform and vertex-attribute functions (OpenGL 2.0), in
// their loading order.
#define MORVALEN_GL_GROUP_A(X)                                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                     \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)                                               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                                                                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                         \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                           \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                                                           \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                                                         \
    X(PFNGLGETATTACHEDSHADERSPROC, glGetAttachedShaders)                                                     \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                   \
    X(PFNGLGETSHADERSOURCEPROC, glGetShaderSource)                                                           \
    X(PFNGLGETUNIFORMFVPROC, glGetUniformfv)                                                                 \
    X(PFNGLGETUNIFORMIVPROC, glGetUniformiv)                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLGETVERTEXATTRIBDVPROC, glGetVertexAttribdv)                                                       \
    X(PFNGLGETVERTEXATTRIBFVPROC, glGetVertexAttribfv)                                                       \
    X(PFNGLGETVERTEXATTRIBIVPROC, glGetVertexAttribiv)                                                       \
    X(PFNGLGETVERTEXATTRIBPOINTERVPROC, glGetVertexAttribPointerv)                                           \
    X(PFNGLISPROGRAMPROC, glIsProgram)                                                                       \
    X(PFNGLISSHADERPROC, glIsShader)                                                                         \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate)                                                   \
    X(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate)                                                   \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)                                                       \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                                       \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                       \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                                                     \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                                       \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                                                     \
    X(PFNGLUNIFORM2IPROC, glUniform2i)                                                                       \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                                                     \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                                       \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                                     \
    X(PFNGLUNIFORM3IPROC, glUniform3i)                                                                       \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                                                     \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                                       \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                                     \
    X(PFNGLUNIFORM4IPROC, glUniform4i)                                                                       \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                                                     \
    X(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                                                         \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                                         \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                                         \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLVALIDATEPROGRAMPROC, glValidateProgram)                                                           \
    X(PFNGLVERTEXATTRIB1DPROC, glVertexAttrib1d)                                                             \
    X(PFNGLVERTEXATTRIB1DVPROC, glVertexAttrib1dv)                                                           \
    X(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f)                                                             \
    X(PFNGLVERTEXATTRIB1FVPROC, glVertexAttrib1fv)                                                           \
    X(PFNGLVERTEXATTRIB1SPROC, glVertexAttrib1s)                                                             \
    X(PFNGLVERTEXATTRIB1SVPROC, glVertexAttrib1sv)                                                           \
    X(PFNGLVERTEXATTRIB2DPROC, glVertexAttrib2d)                                                             \
    X(PFNGLVERTEXATTRIB2DVPROC, glVertexAttrib2dv)                                                           \
    X(PFNGLVERTEXATTRIB2FPROC, glVertexAttrib2f)                                                             \
    X(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv)                                                           \
    X(PFNGLVERTEXATTRIB2SPROC, glVertexAttrib2s)                                                             \
    X(PFNGLVERTEXATTRIB2SVPROC, glVertexAttrib2sv)                                                           \
    X(PFNGLVERTEXATTRIB3DPROC, glVertexAttrib3d)                                                             \
    X(PFNGLVERTEXATTRIB3DVPROC, glVertexAttrib3dv)                                                           \
    X(PFNGLVERTEXATTRIB3FPROC, glVertexAttrib3f)                                                             \
    X(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv)                                                           \
    X(PFNGLVERTEXATTRIB3SPROC, glVertexAttrib3s)                                                             \
    X(PFNGLVERTEXATTRIB3SVPROC, glVertexAttrib3sv)                                                           \
    X(PFNGLVERTEXATTRIB4BVPROC, glVertexAttrib4bv)                                                           \
    X(PFNGLVERTEXATTRIB4DPROC, glVertexAttrib4d)                                                             \
    X(PFNGLVERTEXATTRIB4DVPROC, glVertexAttrib4dv)                                                           \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                                             \
    X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv)                                                           \
    X(PFNGLVERTEXATTRIB4IVPROC, glVertexAttrib4iv)                                                           \
    X(PFNGLVERTEXATTRIB4NBVPROC, glVertexAttrib4Nbv)                                                         \
    X(PFNGLVERTEXATTRIB4NIVPROC, glVertexAttrib4Niv)                                                         \
    X(PFNGLVERTEXATTRIB4NSVPROC, glVertexAttrib4Nsv)                                                         \
    X(PFNGLVERTEXATTRIB4NUBPROC, glVertexAttrib4Nub)                                                         \
    X(PFNGLVERTEXATTRIB4NUBVPROC, glVertexAttrib4Nubv)                                                       \
    X(PFNGLVERTEXATTRIB4NUIVPROC, glVertexAttrib4Nuiv)                                                       \
    X(PFNGLVERTEXATTRIB4NUSVPROC, glVertexAttrib4Nusv)                                                       \
    X(PFNGLVERTEXATTRIB4SPROC, glVertexAttrib4s)                                                             \
    X(PFNGLVERTEXATTRIB4SVPROC, glVertexAttrib4sv)                                                           \
    X(PFNGLVERTEXATTRIB4UBVPROC, glVertexAttrib4ubv)                                                         \
    X(PFNGLVERTEXATTRIB4UIVPROC, glVertexAttrib4uiv)                                                         \
    X(PFNGLVERTEXATTRIB4USVPROC, glVertexAttrib4usv)                                                         \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

// Group B: buffers, framebuffers and the rest, loaded just before Group A.
#define MORVALEN_GL_GROUP_B(X)                                                                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                     \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                     \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                           \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                         \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                                   \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                         \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                                       \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                                                     \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                               \
    X(PFNGLCLAMPCOLORPROC, glClampColor)                                                                     \
    X(PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri)                                                       \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                                                 \
    X(PFNGLVERTEXATTRIBI1IPROC, glVertexAttribI1i)                                                           \
    X(PFNGLCOPYIMAGESUBDATAPROC, glCopyImageSubData)                                                         \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                                                   \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)

// The pointers, program-wide; empty until loaded and when the context lacks
// the function.
#define MORVALEN_GL_DECLARE(type, name) extern type p##name;
// The row for glUniform1f becomes "extern PFNGLUNIFORM1FPROC pglUniform1f;", with the type taken
// from glext.h. A new function needs a row in one of the lists and a redirect below; the
// definition in the source file follows from the row. In Group A the load follows too, under the
// version 2.0 condition, while Group B needs its own line in LoadGLBufferEntryPoints. Without the
// redirect, a call under the plain GL name would bypass the loaded pointer.
MORVALEN_GL_GROUP_A(MORVALEN_GL_DECLARE)
MORVALEN_GL_GROUP_B(MORVALEN_GL_DECLARE)
#undef MORVALEN_GL_DECLARE

// Calls under the GL names go through the pointers.
#define glAttachShader pglAttachShader
#define glBindAttribLocation pglBindAttribLocation
#define glBlendEquationSeparate pglBlendEquationSeparate
#define glCompileShader pglCompileShader
#define glCreateProgram pglCreateProgram
#define glCreateShader pglCreateShader
#define glDeleteProgram pglDeleteProgram
#define glDeleteShader pglDeleteShader
#define glDetachShader pglDetachShader
#define glDisableVertexAttribArray pglDisableVertexAttribArray
#define glDrawBuffers pglDrawBuffers
#define glEnableVertexAttribArray pglEnableVertexAttribArray
#define glGetActiveAttrib pglGetActiveAttrib
#define glGetActiveUniform pglGetActiveUniform
#define glGetAttachedShaders pglGetAttachedShaders
#define glGetAttribLocation pglGetAttribLocation
#define glGetProgramInfoLog pglGetProgramInfoLog
#define glGetProgramiv pglGetProgramiv
#define glGetShaderInfoLog pglGetShaderInfoLog
#define glGetShaderiv pglGetShaderiv
#define glGetShaderSource pglGetShaderSource
#define glGetUniformfv pglGetUniformfv
#define glGetUniformiv pglGetUniformiv
#define glGetUniformLocation pglGetUniformLocation
#define glGetVertexAttribdv pglGetVertexAttribdv
#define glGetVertexAttribfv pglGetVertexAttribfv
#define glGetVertexAttribiv pglGetVertexAttribiv
#define glGetVertexAttribPointerv pglGetVertexAttribPointerv
#define glIsProgram pglIsProgram
#define glIsShader pglIsShader
#define glLinkProgram pglLinkProgram
#define glShaderSource pglShaderSource
#define glStencilFuncSeparate pglStencilFuncSeparate
#define glStencilMaskSeparate pglStencilMaskSeparate
#define glStencilOpSeparate pglStencilOpSeparate
#define glUniform1f pglUniform1f
#define glUniform1fv pglUniform1fv
#define glUniform1i pglUniform1i
#define glUniform1iv pglUniform1iv
#define glUniform2f pglUniform2f
#define glUniform2fv pglUniform2fv
#define glUniform2i pglUniform2i
#define glUniform2iv pglUniform2iv
#define glUniform3f pglUniform3f
#define glUniform3fv pglUniform3fv
#define glUniform3i pglUniform3i
#define glUniform3iv pglUniform3iv
#define glUniform4f pglUniform4f
#define glUniform4fv pglUniform4fv
#define glUniform4i pglUniform4i
#define glUniform4iv pglUniform4iv
#define glUniformMatrix2fv pglUniformMatrix2fv
#define glUniformMatrix3fv pglUniformMatrix3fv
#define glUniformMatrix4fv pglUniformMatrix4fv
#define glUseProgram pglUseProgram
#define glValidateProgram pglValidateProgram
#define glVertexAttrib1d pglVertexAttrib1d
#define glVertexAttrib1dv pglVertexAttrib1dv
#define glVertexAttrib1f pglVertexAttrib1f
#define glVertexAttrib1fv pglVertexAttrib1fv
#define glVertexAttrib1s pglVertexAttrib1s
#define glVertexAttrib1sv pglVertexAttrib1sv
#define glVertexAttrib2d pglVertexAttrib2d
#define glVertexAttrib2dv pglVertexAttrib2dv
#define glVertexAttrib2f pglVertexAttrib2f
#define glVertexAttrib2fv pglVertexAttrib2fv
#define glVertexAttrib2s pglVertexAttrib2s
#define glVertexAttrib2sv pglVertexAttrib2sv
#define glVertexAttrib3d pglVertexAttrib3d
#define glVertexAttrib3dv pglVertexAttrib3dv
#define glVertexAttrib3f pglVertexAttrib3f
#define glVertexAttrib3fv pglVertexAttrib3fv
#define glVertexAttrib3s pglVertexAttrib3s
#define glVertexAttrib3sv pglVertexAttrib3sv
#define glVertexAttrib4bv pglVertexAttrib4bv
#define glVertexAttrib4d pglVertexAttrib4d
#define glVertexAttrib4dv pglVertexAttrib4dv
#define glVertexAttrib4f pglVertexAttrib4f
#define glVertexAttrib4fv pglVertexAttrib4fv
#define glVertexAttrib4iv pglVertexAttrib4iv
#define glVertexAttrib4Nbv pglVertexAttrib4Nbv
#define glVertexAttrib4Niv pglVertexAttrib4Niv
#define glVertexAttrib4Nsv pglVertexAttrib4Nsv
#define glVertexAttrib4Nub pglVertexAttrib4Nub
#define glVertexAttrib4Nubv pglVertexAttrib4Nubv
#define glVertexAttrib4Nuiv pglVertexAttrib4Nuiv
#define glVertexAttrib4Nusv pglVertexAttrib4Nusv
#define glVertexAttrib4s pglVertexAttrib4s
#define glVertexAttrib4sv pglVertexAttrib4sv
#define glVertexAttrib4ubv pglVertexAttrib4ubv
#define glVertexAttrib4uiv pglVertexAttrib4uiv
#define glVertexAttrib4usv pglVertexAttrib4usv
#define glVertexAttribPointer pglVertexAttribPointer
#define glBindBuffer pglBindBuffer
#define glGenBuffers pglGenBuffers
#define glDeleteBuffers pglDeleteBuffers
#define glBufferData pglBufferData
#define glBufferSubData pglBufferSubData
#define glGenFramebuffers pglGenFramebuffers
#define glDeleteFramebuffers pglDeleteFramebuffers
#define glBindFramebuffer pglBindFramebuffer
#define glFramebufferTexture2D pglFramebufferTexture2D
#define glGenRenderbuffers pglGenRenderbuffers
#define glDeleteRenderbuffers pglDeleteRenderbuffers
#define glBindRenderbuffer pglBindRenderbuffer
#define glRenderbufferStorage pglRenderbufferStorage
#define glFramebufferRenderbuffer pglFramebufferRenderbuffer
#define glCheckFramebufferStatus pglCheckFramebufferStatus
#define glBlendFuncSeparate pglBlendFuncSeparate
#define glTexImage3D pglTexImage3D
#define glActiveTexture pglActiveTexture
#define glClampColor pglClampColor
#define glProgramParameteri pglProgramParameteri
#define glVertexAttribIPointer pglVertexAttribIPointer
#define glVertexAttribI1i pglVertexAttribI1i
#define glCopyImageSubData pglCopyImageSubData
#define glVertexAttribDivisor pglVertexAttribDivisor
#define glDrawElementsInstanced pglDrawElementsInstanced

// 1 after loading when at least one Group A entry point is missing.
extern int GLEntryPointsMissing;
// True once Group B has been looked up in a context.
extern bool GLBufferEntryPointsLoaded;

// Loads Group A from the current context; ORs 1 into missing per absent name.
void LoadGLEntryPoints(int& missing);
// Loads Group B from the current context (the canvas's first paint calls it
// just before LoadGLEntryPoints).
void LoadGLBufferEntryPoints();

// True when the current context's version is at least major.minor.
bool GLVersionAtLeast(int major, int minor);
// True when the current context lists the extension (exact token).
bool GLHasExtension(const char* name);

// Mix-in of every drawing class: the one GL error check of the program.
class GLCheckError_cls {
public:
    // Reads one pending GL error; logs it with the label and returns false,
    // or returns true when none was pending.
    static bool CheckGLError(const char* label);
};

// Multiplies the current matrix by a symmetric perspective frustum.
void SetPerspective(int width, int height, double angle, double nearDist, double farDist);
// World size spanned by one view unit at the model origin.
double GetViewScaleAtOrigin(float projection[16], float modelviewT[16]);
// Multiplies the modelview matrix by the view of an eye at the position.
void ApplyViewMatrix(const double position[3], const DirFrame& frame);
// Switches the clamping of vertex, fragment and read colours to [0, 1] on or
// off where the context can; off keeps sums above 1 in half-float targets.
void SetColourClamping(bool on);
// Pushes projection and modelview and sets a pixel-unit orthographic view;
// the caller pops both.
void PushPixelOrtho(int width, int height);
