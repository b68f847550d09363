/*
 * Draws a collected frame with instancing, using one static mesh per shape and one shared buffer
 * for the instances. Init builds two programs and the meshes and must succeed before Draw. Draw
 * copies the four groups of lists into the buffer in a fixed order, then walks them in that same
 * order, with DrawBatch pointing the instance attributes at each batch's range. The running
 * instance offset ties upload and drawing together, so a change to one order must be made in the
 * other.
 */
#include "app/window/SceneRenderer.h"

#include <cstddef>

#include "app/window/Meshes.h"

namespace window {
namespace {

// Returns a shader the caller must delete, or 0 after writing the driver's log to `error`, which
// may be null.
GLuint Compile(const GlFunctions& gl, GLenum type, const std::string& source, std::string* error) {
    GLuint s = gl.CreateShader(type);
    const char* text = source.c_str();
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so it is a valid empty string even if the driver writes nothing; longer
        // logs are cut off.
        char log[2048] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const GlFunctions& gl, const std::string& vertex, const std::string& fragment,
                    std::string* error) {
    GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader already exists here and would leak without this.
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // Shaders attached to a program are only marked for deletion and go away with it, so this is
    // right whether or not the link succeeded.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

// A zero handle means the object was never made, so this also cleans up after an Init that stopped
// halfway or never ran.
SceneRenderer::~SceneRenderer() {
    for (auto& m : meshes_) {
        if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
        if (m.vertexBuffer) gl_.DeleteBuffers(1, &m.vertexBuffer);
        if (m.indexBuffer) gl_.DeleteBuffers(1, &m.indexBuffer);
    }
    if (instanceBuffer_) gl_.DeleteBuffers(1, &instanceBuffer_);
    for (GLuint p : {plain_.id, reveal_.id})
        if (p) gl_.DeleteProgram(p);
}

bool SceneRenderer::BuildScene(Program& p, ShaderStage vertex, ShaderStage fragment, GlslFlavour flavour,
                               std::string* error) {
    p.id = BuildProgram(gl_, ShaderSource(vertex, flavour), ShaderSource(fragment, flavour), error);
    if (!p.id) return false;
    // A uniform the linked program does not use yields -1, and OpenGL silently ignores values set
    // at that location.
    p.viewProjection = gl_.GetUniformLocation(p.id, "uViewProjection");
    p.lightDirection = gl_.GetUniformLocation(p.id, "uLightDirection");
    p.lightColor = gl_.GetUniformLocation(p.id, "uLightColor");
    p.ambient = gl_.GetUniformLocation(p.id, "uAmbient");
    return true;
}

// Uniform values belong to the program in use, so it is bound first and each pass sets its own.
void SceneRenderer::Use(const Program& p, const SceneFrame& frame) {
    gl_.UseProgram(p.id);
    // The view applies first, then the projection.
    Mat4 vp = frame.projection * frame.view;
    gl_.UniformMatrix4fv(p.viewProjection, 1, GL_FALSE, vp.m);
    gl_.Uniform3f(p.lightDirection, frame.lightDirection.x, frame.lightDirection.y, frame.lightDirection.z);
    gl_.Uniform3f(p.lightColor, frame.lightColor.r, frame.lightColor.g, frame.lightColor.b);
    gl_.Uniform3f(p.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
}

bool SceneRenderer::Init(GlslFlavour flavour, std::string* error) {
    // If the second program fails, the first stays in plain_ until the destructor frees it.
    if (!BuildScene(plain_, ShaderStage::SceneVertex, ShaderStage::SceneFragment, flavour, error) ||
        !BuildScene(reveal_, ShaderStage::SceneRevealVertex, ShaderStage::SceneRevealFragment, flavour,
                    error))
        return false;

    gl_.GenBuffers(1, &instanceBuffer_);
    for (size_t s = 0; s < kShapeCount; ++s) {
        MeshData mesh = BuildMesh(static_cast<engine::Shape>(s));
        // Shapes without geometry keep a zero vao, which DrawBatch takes as nothing to draw.
        if (mesh.indices.empty()) continue;
        ShapeMesh& m = meshes_[s];
        gl_.GenVertexArrays(1, &m.vao);
        // Bound before the buffers and attributes below, because the vertex array records them.
        gl_.BindVertexArray(m.vao);
        gl_.GenBuffers(1, &m.vertexBuffer);
        gl_.BindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                       mesh.vertices.data(), GL_STATIC_DRAW);
        auto attrib = [&](GLuint slot, GLint n, size_t offset) {
            gl_.EnableVertexAttribArray(slot);
            gl_.VertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                    reinterpret_cast<const void*>(offset));
        };
        attrib(kAttrPosition, 3, offsetof(MeshVertex, px));
        attrib(kAttrNormal, 3, offsetof(MeshVertex, nx));
        attrib(kAttrVertexColor, 4, offsetof(MeshVertex, r));
        gl_.GenBuffers(1, &m.indexBuffer);
        // This binding is stored in the vertex array, so DrawBatch gets the indices back by
        // binding the vao alone.
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                       GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(mesh.indices.size());
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Covers the four matrix columns, the colour and the plane, so these slots must be
        // consecutive. A divisor of 1 advances them once per instance instead of once per vertex.
        // Their pointers are left to DrawBatch, since they differ per batch.
        for (GLuint slot = kAttrModel0; slot <= kAttrPlane; ++slot) {
            gl_.EnableVertexAttribArray(slot);
            gl_.VertexAttribDivisor(slot, 1);
        }
    }
    // Keeps later buffer bindings from changing the last shape's vertex array.
    gl_.BindVertexArray(0);
    return true;
}

// `firstInstance` is the batch's position in the shared buffer, counted in instances across the
// four groups.
void SceneRenderer::DrawBatch(size_t shape, const std::vector<Instance>& list, size_t firstInstance) {
    const ShapeMesh& m = meshes_[shape];
    if (list.empty() || !m.vao) return;
    gl_.BindVertexArray(m.vao);
    // Attribute pointers capture the array buffer bound at the time of the call, so this must come
    // before them.
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // No base-instance drawing on ES 3.0: point the instance attributes at this batch instead.
    size_t base = firstInstance * sizeof(Instance);
    // A matrix attribute takes four slots of 16 bytes each. With 96-byte instances, a batch
    // starting at instance 10 has base 960, and its third column is read from 992.
    for (GLuint col = 0; col < 4; ++col)
        gl_.VertexAttribPointer(kAttrModel0 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                reinterpret_cast<const void*>(base + offsetof(Instance, model) + col * 16));
    gl_.VertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    gl_.VertexAttribPointer(kAttrPlane, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, plane)));
    gl_.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(list.size()));
    ++drawCalls_;
}

void SceneRenderer::Draw(const SceneFrame& frame) {
    drawCalls_ = 0;
    staging_.clear();
    // The passes below must take the groups in this same order, or batches would read each other's
    // instances.
    for (auto* lists : {&frame.opaque, &frame.cut, &frame.transparent, &frame.transparentCut})
        for (auto& l : *lists) staging_.insert(staging_.end(), l.begin(), l.end());

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    size_t bytes = staging_.size() * sizeof(Instance);
    if (staging_.size() > instanceCapacity_) {
        // Doubling leaves room to grow, so a slowly filling scene does not reallocate each frame:
        // 100 instances over a capacity of 80 reserve 200. The buffer never shrinks.
        instanceCapacity_ = staging_.size() * 2;
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
                       nullptr, GL_STREAM_DRAW);
    }
    // Skipped when empty, as there may be neither storage nor data yet.
    if (bytes) gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // The scene is left-handed and the view flips z, so outward faces come out clockwise.
    gl_.FrontFace(GL_CW);
    gl_.Disable(GL_BLEND);

    // Instances were staged in this order; only cut ones pay for the program that can discard.
    size_t first = 0;
    // `first` is captured by reference and runs on through the four passes. It advances even when
    // DrawBatch skips a shape without a mesh, because those instances were uploaded too.
    auto pass = [&](const Program& p, const std::array<std::vector<Instance>, kShapeCount>& lists) {
        Use(p, frame);
        for (size_t s = 0; s < kShapeCount; ++s) {
            DrawBatch(s, lists[s], first);
            first += lists[s].size();
        }
    };
    // Solid surfaces go first, so their depth is in place when the see-through ones are tested
    // against it.
    pass(plain_, frame.opaque);
    pass(reveal_, frame.cut);
    gl_.Enable(GL_BLEND);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces still test against solid depth but write none, so they do not hide one
    // another.
    gl_.DepthMask(GL_FALSE);
    pass(plain_, frame.transparent);
    pass(reveal_, frame.transparentCut);
    // Clearing the depth buffer obeys this mask, so leaving it off would make the next frame's
    // clear do nothing.
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.BindVertexArray(0);
}

}  // namespace window
