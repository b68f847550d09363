// The OpenGL entry points the window uses, looked up at run time from the current context.
#pragma once
#include <GL/glcorearb.h>

#include <string>

namespace window {

// Every function the renderer calls, as (name, type). Covers OpenGL 3.3 core and OpenGL ES 3.0 alike.
#define BRANNOCK_GL_FUNCTIONS(X)                                 \
    X(Clear, PFNGLCLEARPROC)                                     \
    X(ClearColor, PFNGLCLEARCOLORPROC)                           \
    X(Viewport, PFNGLVIEWPORTPROC)                               \
    X(Scissor, PFNGLSCISSORPROC)                                 \
    X(Enable, PFNGLENABLEPROC)                                   \
    X(Disable, PFNGLDISABLEPROC)                                 \
    X(DepthMask, PFNGLDEPTHMASKPROC)                             \
    X(DepthFunc, PFNGLDEPTHFUNCPROC)                             \
    X(BlendFunc, PFNGLBLENDFUNCPROC)                             \
    X(CullFace, PFNGLCULLFACEPROC)                               \
    X(FrontFace, PFNGLFRONTFACEPROC)                             \
    X(GetString, PFNGLGETSTRINGPROC)                             \
    X(GetIntegerv, PFNGLGETINTEGERVPROC)                         \
    X(GetError, PFNGLGETERRORPROC)                               \
    X(ReadPixels, PFNGLREADPIXELSPROC)                           \
    X(ReadBuffer, PFNGLREADBUFFERPROC)                           \
    X(PixelStorei, PFNGLPIXELSTOREIPROC)                         \
    X(Finish, PFNGLFINISHPROC)                                   \
    X(CreateShader, PFNGLCREATESHADERPROC)                       \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                       \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                     \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                         \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
    X(DeleteShader, PFNGLDELETESHADERPROC)                       \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                     \
    X(AttachShader, PFNGLATTACHSHADERPROC)                       \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                         \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                           \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
    X(Uniform3f, PFNGLUNIFORM3FPROC)                             \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
    X(GenBuffers, PFNGLGENBUFFERSPROC)                           \
    X(BindBuffer, PFNGLBINDBUFFERPROC)                           \
    X(BufferData, PFNGLBUFFERDATAPROC)                           \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
    X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
    X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
    X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                 \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
    X(GenTextures, PFNGLGENTEXTURESPROC)                         \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC)                   \
    X(BindTexture, PFNGLBINDTEXTUREPROC)                         \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC)                           \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC)                     \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                             \
    X(DrawElements, PFNGLDRAWELEMENTSPROC)                       \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
    X(BlendEquation, PFNGLBLENDEQUATIONPROC)

// Functions the renderer does without when a driver lacks them (null then): glClearDepthf is in OpenGL ES
// and in OpenGL 4.1, and in 3.3 only with ARB_ES2_compatibility.
#define BRANNOCK_GL_OPTIONAL_FUNCTIONS(X) X(ClearDepthf, PFNGLCLEARDEPTHFPROC)

/// OpenGL functions of the current context; load once after the context is made current.
struct GlFunctions {
// Turns one list entry into a pointer member, so X(Clear, PFNGLCLEARPROC) becomes "PFNGLCLEARPROC
// Clear = nullptr;" and a call reads gl.Clear(...). Load expands the same lists, so one new entry
// gives both the member and its lookup. Entries leave out the "gl" prefix because Load puts it in
// front of the name to build the lookup string; a misspelt name with a valid type still compiles
// and shows up when Load runs. The null initialiser matters before Load and after one that stopped
// part way: a pointer not reached yet is null and must not be called.
#define BRANNOCK_GL_MEMBER(name, type) type name = nullptr;
    // The two expansions declare the members in list order, required ones first. Once Load has
    // returned true, the required pointers are non-null and can be called without a test. An
    // optional one may still be null then, so ClearDepthf has to be compared with null before a
    // call. Moving an entry from the required list to the optional one therefore puts that duty on
    // its callers, while moving it the other way makes Load fail on drivers without the function.
    // The helper macro is undefined right after use, so it does not leak into files that include
    // this header.
    BRANNOCK_GL_FUNCTIONS(BRANNOCK_GL_MEMBER)
    BRANNOCK_GL_OPTIONAL_FUNCTIONS(BRANNOCK_GL_MEMBER)
#undef BRANNOCK_GL_MEMBER

    /// Looks every function up through SDL; false with the first missing name in `missing`.
    bool Load(std::string* missing);
};

}  // namespace window
