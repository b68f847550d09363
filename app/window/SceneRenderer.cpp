#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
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
    if (!BuildScene(plain_, ShaderStage::SceneVertex, ShaderStage::SceneFragment, flavour, error) ||
        !BuildScene(reveal_, ShaderStage::SceneRevealVertex, ShaderStage::SceneRevealFragment, flavour,
                    error))
        return false;

    gl_.GenBuffers(1, &instanceBuffer_);
    for (size_t s = 0; s < kShapeCount; ++s) {
        MeshData mesh = BuildMesh(static_cast<engine::Shape>(s));
        if (mesh.indices.empty()) continue;
        ShapeMesh& m = meshes_[s];
        gl_.GenVertexArrays(1, &m.vao);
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
        // The cube's index buffer holds every subset of its faces, so that cubes against solid neighbours
        // draw only the faces that can show.
        std::vector<uint16_t> indices = mesh.indices;
        if (s == static_cast<size_t>(engine::Shape::Cube)) {
            indices.clear();
            for (uint32_t hidden = 0; hidden < 64; ++hidden) {
                std::vector<uint16_t> part = CubeIndicesWithout(hidden);
                cubeFirst_[hidden] = static_cast<GLsizei>(indices.size());
                cubeCount_[hidden] = static_cast<GLsizei>(part.size());
                indices.insert(indices.end(), part.begin(), part.end());
            }
        }
        gl_.GenBuffers(1, &m.indexBuffer);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                       indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(mesh.indices.size());
        engine::Vec3 lo = {mesh.vertices[0].px, mesh.vertices[0].py, mesh.vertices[0].pz}, hi = lo;
        for (const MeshVertex& v : mesh.vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        m.centre = (lo + hi) * 0.5f;
        for (const MeshVertex& v : mesh.vertices)
            m.radius = std::max(m.radius, (engine::Vec3{v.px, v.py, v.pz} - m.centre).Length());
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        for (GLuint slot = kAttrModel0; slot <= kAttrPlane; ++slot) {
            gl_.EnableVertexAttribArray(slot);
            gl_.VertexAttribDivisor(slot, 1);
        }
    }
    gl_.BindVertexArray(0);
    return true;
}

void SceneRenderer::DrawBatch(const Batch& b) {
    const ShapeMesh& m = meshes_[b.shape];
    const bool cube = b.shape == static_cast<size_t>(engine::Shape::Cube);
    const GLsizei indexCount = cube ? cubeCount_[b.hiddenFaces] : m.indexCount;
    if (b.count == 0 || !m.vao || indexCount == 0) return;
    gl_.BindVertexArray(m.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // No base-instance drawing on ES 3.0: point the instance attributes at this batch instead.
    size_t base = b.first * sizeof(Instance);
    for (GLuint col = 0; col < 4; ++col)
        gl_.VertexAttribPointer(kAttrModel0 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                reinterpret_cast<const void*>(base + offsetof(Instance, model) + col * 16));
    gl_.VertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    gl_.VertexAttribPointer(kAttrPlane, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(base + offsetof(Instance, plane)));
    const size_t firstIndex = cube ? static_cast<size_t>(cubeFirst_[b.hiddenFaces]) : 0;
    gl_.DrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)),
                              static_cast<GLsizei>(b.count));
    ++drawCalls_;
    triangles_ += static_cast<size_t>(indexCount) / 3 * b.count;
}

void SceneRenderer::KeepVisible(size_t shape, const std::vector<Instance>& list, std::vector<Instance>& to) {
    const ShapeMesh& mesh = meshes_[shape];
    if (!mesh.vao) return;
    for (const Instance& inst : list) {
        // The unit mesh's bounding sphere under the instance's transform: its centre moved, its radius
        // grown by the longest axis (a little more, so rounding never drops a sliver that shows).
        const float* m = inst.model.m;
        const engine::Vec3 c = inst.model.TransformPoint(mesh.centre);
        float axis2 =
            std::max({m[0] * m[0] + m[1] * m[1] + m[2] * m[2], m[4] * m[4] + m[5] * m[5] + m[6] * m[6],
                      m[8] * m[8] + m[9] * m[9] + m[10] * m[10]});
        float r = mesh.radius * std::sqrt(axis2) * 1.01f + 1e-3f;
        bool outside = false;
        for (const auto& p : frustum_)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) {
                outside = true;
                break;
            }
        if (outside)
            ++culled_;
        else
            to.push_back(inst);
    }
}

uint32_t FacesTurnedAway(const Mat4& model, engine::Vec3 eye) {
    const float* m = model.m;
    const engine::Vec3 axes[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    const engine::Vec3 d = eye - engine::Vec3{m[12], m[13], m[14]};
    // Row a of the inverse of the cube's axes, times the determinant: dot(c[a], d) is det times the eye's
    // local coordinate a, so the eye is beyond face (a, side) when side * dot(c[a], d) > det / 2.
    const engine::Vec3 c[3] = {engine::Vec3::Cross(axes[1], axes[2]), engine::Vec3::Cross(axes[2], axes[0]),
                               engine::Vec3::Cross(axes[0], axes[1])};
    const float det = engine::Vec3::Dot(axes[0], c[0]);
    // A mirrored or flattened cube is left to the rasteriser.
    if (!(det > 1e-12f)) return 0;
    // Only faces that the eye sees from clearly behind (at a grazing angle above a milliradian) go, so
    // that rounding never drops a face the rasteriser would have drawn.
    const float slack = 1e-3f * d.Length();
    uint32_t away = 0;
    for (uint32_t a = 0; a < 3; ++a) {
        const float e = engine::Vec3::Dot(c[a], d);
        const float limit = 0.5f * det - slack * c[a].Length();
        if (-e < limit) away |= 1u << (2 * a);
        if (e < limit) away |= 1u << (2 * a + 1);
    }
    return away;
}

void SceneRenderer::Stage(size_t pass, size_t shape, const std::vector<Instance>& list) {
    if (shape != static_cast<size_t>(engine::Shape::Cube)) {
        const size_t first = staging_.size();
        KeepVisible(shape, list, staging_);
        batches_.push_back({pass, shape, 0, first, staging_.size() - first});
        return;
    }
    // Cubes go in one batch per set of hidden faces, each in the list's order (near to far, or far to
    // near); a cube with every face hidden draws nothing.
    visible_.clear();
    KeepVisible(shape, list, visible_);
    // In the opaque passes the faces turned away from the eye go too: culling would drop them after their
    // vertices were shaded. See-through cubes keep theirs, so that their blending order stays the list's.
    if (pass < 2)
        for (Instance& i : visible_) i.hiddenFaces |= FacesTurnedAway(i.model, eye_);
    std::array<size_t, 64> count{}, at{};
    for (const Instance& i : visible_) ++count[i.hiddenFaces & 63];
    const size_t base = staging_.size();
    size_t next = 0;
    for (uint32_t hidden = 0; hidden < 63; ++hidden) {
        at[hidden] = next;
        next += count[hidden];
        if (count[hidden]) batches_.push_back({pass, shape, hidden, base + at[hidden], count[hidden]});
    }
    staging_.resize(base + visible_.size() - count[63]);
    for (const Instance& i : visible_)
        if ((i.hiddenFaces & 63) != 63) staging_[base + at[i.hiddenFaces & 63]++] = i;
}

void SceneRenderer::Draw(const SceneFrame& frame) {
    drawCalls_ = 0;
    triangles_ = 0;
    culled_ = 0;
    eye_ = frame.cameraPosition;
    // The clip planes of the view, read off the rows of projection * view: a point is inside where
    // -w <= x, y, z <= w.
    const Mat4 vp = frame.projection * frame.view;
    auto row = [&](int r, int k) { return vp.m[k * 4 + r]; };
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const float sign = i % 2 ? -1.0f : 1.0f;
        std::array<float, 4> p{};
        for (int k = 0; k < 4; ++k) p[k] = row(3, k) + sign * row(axis, k);
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (float& v : p) v /= len;
        frustum_[i] = p;
    }

    // Instances are staged pass by pass, shape by shape, in the order they are drawn.
    using Lists = std::array<std::vector<Instance>, kShapeCount>;
    const Lists* passes[] = {&frame.opaque, &frame.cut, &frame.transparent, &frame.transparentCut};
    staging_.clear();
    batches_.clear();
    for (size_t p = 0; p < 4; ++p)
        for (size_t s = 0; s < kShapeCount; ++s) Stage(p, s, (*passes[p])[s]);

    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    size_t bytes = staging_.size() * sizeof(Instance);
    if (staging_.size() > instanceCapacity_) {
        instanceCapacity_ = staging_.size() * 2;
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
                       nullptr, GL_STREAM_DRAW);
    }
    if (bytes) gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // The scene is left-handed and the view flips z, so outward faces come out clockwise.
    gl_.FrontFace(GL_CW);
    gl_.Disable(GL_BLEND);

    // Only cut instances pay for the program that can discard.
    const Program* programs[] = {&plain_, &reveal_, &plain_, &reveal_};
    size_t pass = SIZE_MAX;
    bool blending = false;
    for (const Batch& b : batches_) {
        if (b.pass != pass) {
            pass = b.pass;
            // See-through passes blend over what is drawn and leave the depth buffer as it is.
            if (pass >= 2 && !blending) {
                blending = true;
                gl_.Enable(GL_BLEND);
                gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gl_.DepthMask(GL_FALSE);
            }
            Use(*programs[pass], frame);
        }
        DrawBatch(b);
    }
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.BindVertexArray(0);
}

}  // namespace window
