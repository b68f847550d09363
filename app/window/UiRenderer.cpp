/*
 * Turns a frame of Dear ImGui draw data into OpenGL draws, as few as the order of painting allows.
 * Draw first lists the commands that can show and the pixels they may touch, Batch then regroups
 * them into runs with one index range each, and the runs are issued with redundant program,
 * texture and scissor changes left out. Alongside this, a copy of the pixels under the opaque
 * cover is kept: while the commands reaching into the cover stay byte for byte the same, the copy
 * is blitted back and only what lies around it is drawn. Init has to succeed before Draw, and the
 * context has to be current for both.
 */
#include "app/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/window/SceneRenderer.h"

namespace window {
namespace {

// These numbers match the layout locations in the shaders below, so both programs can use the one
// vertex array set up in Init.
enum Attribute : GLuint { kPosition = 0, kUv = 1, kColour = 2 };

// Init puts the text of GlslHeader in front of this and the other shader sources.
constexpr const char* kTexturedVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The atlas holds white texels with the glyph's coverage as alpha, so the product is the vertex
// colour faded at the glyph's edges.
constexpr const char* kTexturedFragment = R"(
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour * texture(uAtlas, vUv);
}
)";

// Skips location 1 but keeps colour at 2, so the vertex layout of the textured program serves here
// unchanged.
constexpr const char* kSolidVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Gives what the textured program would give with a white texel, without the texture read.
constexpr const char* kSolidFragment = R"(
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour;
}
)";

// Undoes the casts in UploadFonts and solidTexture, which carry a GL name inside ImGui's
// pointer-sized id.
GLuint TextureName(ImTextureID id) {
    return static_cast<GLuint>(reinterpret_cast<intptr_t>(id));
}

// `data` must not point into `out`, because the resize may move its storage before the bytes are
// read.
void AppendBytes(std::vector<unsigned char>& out, const void* data, size_t size) {
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

// Copies the object's raw bytes, so T has to be trivially copyable. A pointer is recorded as its
// address, not as what it points at.
template <class T>
void Append(std::vector<unsigned char>& out, const T& value) {
    AppendBytes(out, &value, sizeof(T));
}

}  // namespace

// The GL context that owns these names has to be current here.
UiRenderer::~UiRenderer() {
    DropCopy();
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
    if (vertexBuffer_) gl_.DeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) gl_.DeleteBuffers(1, &indexBuffer_);
    if (atlas_) gl_.DeleteTextures(1, &atlas_);
    if (white_) gl_.DeleteTextures(1, &white_);
    if (textured_.id) gl_.DeleteProgram(textured_.id);
    if (solid_.id) gl_.DeleteProgram(solid_.id);
}

// Stops at the first program that fails to build. A program built before that stays in its member,
// where the destructor finds it.
bool UiRenderer::Init(GlslFlavour flavour, std::string* error) {
    const std::string header = GlslHeader(flavour);
    for (auto [p, vs, fs] : {std::tuple{&textured_, kTexturedVertex, kTexturedFragment},
                             std::tuple{&solid_, kSolidVertex, kSolidFragment}}) {
        p->id = BuildProgram(gl_, header + vs, header + fs, error);
        if (!p->id) return false;
        p->projection = gl_.GetUniformLocation(p->id, "uProjection");
    }
    gl_.UseProgram(textured_.id);
    // Setting a uniform acts on the program in use, hence the UseProgram before it. Unit 0 is the
    // one SetUpState makes active.
    gl_.Uniform1i(gl_.GetUniformLocation(textured_.id, "uAtlas"), 0);
    gl_.UseProgram(0);

    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vertexBuffer_);
    gl_.GenBuffers(1, &indexBuffer_);
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The index buffer binding is stored in the vertex array, so Draw gets it back by binding vao_
    // alone.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_.EnableVertexAttribArray(kPosition);
    gl_.EnableVertexAttribArray(kUv);
    gl_.EnableVertexAttribArray(kColour);
    gl_.VertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                            reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    gl_.VertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                            reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    // Normalised: a byte of 255 reaches the shader as 1.0 and 128 as about 0.502.
    gl_.VertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                            reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    // The vertex array goes first. The array buffer can be unbound after it because the attribute
    // pointers have already captured vertexBuffer_.
    gl_.BindVertexArray(0);
    gl_.BindBuffer(GL_ARRAY_BUFFER, 0);

    // A real texture, so that anything else drawing with this id still shows solid white.
    const unsigned char white[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &white_);
    gl_.BindTexture(GL_TEXTURE_2D, white_);
    // The default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete and would not sample as white.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    // Indices go to the driver in 32 bits, each command's vertex offset added in.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
}

// The fonts have to be in the atlas before this call. A later call refills the same texture name,
// so ids already handed out stay valid.
void UiRenderer::UploadFonts(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!atlas_) gl_.GenTextures(1, &atlas_);
    gl_.BindTexture(GL_TEXTURE_2D, atlas_);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Row length 0 means rows exactly `width` pixels long, whatever an earlier upload had set.
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    // Text commands now carry this name, and Draw reads it back through TextureName.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas_)));
}

// Meant for shapes that need no texture: Draw picks the solid program for commands with this id.
// It is usable once Init has made the texture.
ImTextureID UiRenderer::solidTexture() const {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(white_));
}

// Runs before the first run of a frame and again when a command list asks for a state reset.
void UiRenderer::SetUpState(const ImDrawData& data, int fbWidth, int fbHeight) {
    gl_.Enable(GL_BLEND);
    gl_.BlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_STENCIL_TEST);
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Viewport(0, 0, fbWidth, fbHeight);
    // Display units to clip space, rows going down.
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Column by column, as GL reads it. With a display of 800 x 600 at the origin, x 0 and 800 map
    // to -1 and 1, and y 0 and 600 to 1 and -1.
    const float m[16] = {2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                         (t + b) / (b - t), 0, 1};
    std::memcpy(projection_, m, sizeof m);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindVertexArray(vao_);
    // Forgetting the program makes the next Use upload the new projection; the texture and scissor
    // are forgotten because other code may have changed them.
    program_ = nullptr;
    boundTexture_ = 0;
    scissorSet_ = false;
}

// Uniforms belong to a program, so the projection is uploaded at each switch and not once per
// frame.
void UiRenderer::Use(const Program& p) {
    if (program_ == &p) return;
    gl_.UseProgram(p.id);
    gl_.UniformMatrix4fv(p.projection, 1, GL_FALSE, projection_);
    program_ = &p;
}

// Box counts rows upwards from the bottom as GL does, but GL wants a corner and a size.
// scissorSet_ tells an unknown scissor from one that happens to equal the stored box.
void UiRenderer::Scissor(const Box& b) {
    if (scissorSet_ && scissor_ == b) return;
    gl_.Scissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    scissor_ = b;
    scissorSet_ = true;
}

// Draws into the framebuffer bound on entry. `cover` has rows going down, and whatever lay there
// before the interface must not matter, since its pixels may be replaced by the copy.
void UiRenderer::Draw(const ImDrawData& data, const PixelRect& cover) {
    stats_ = {};
    const int fbWidth = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int fbHeight = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    if (fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount <= 0) return;
    const ImVec2 offset = data.DisplayPos, scale = data.FramebufferScale;

    // The draw data's lists one after another in one buffer.
    const ImDrawVert* vertices = nullptr;
    size_t vertexCount = 0;
    // A single list is uploaded straight from ImGui's memory, with no joining.
    if (data.CmdListsCount == 1) {
        vertices = data.CmdLists[0]->VtxBuffer.Data;
        vertexCount = static_cast<size_t>(data.CmdLists[0]->VtxBuffer.Size);
    } else {
        vertices_.clear();
        for (int n = 0; n < data.CmdListsCount; ++n)
            vertices_.insert(vertices_.end(), data.CmdLists[n]->VtxBuffer.begin(),
                             data.CmdLists[n]->VtxBuffer.end());
        // Taken after the last insert, which may have moved the storage.
        vertices = vertices_.data();
        vertexCount = vertices_.size();
    }
    if (!vertexCount) return;

    // Where each command draws: its clip rectangle as the framebuffer's scissor box (the truncations are
    // the ones the painter's whole-pixel clips are made for), and the pixels its triangles may touch.
    auto scissorOf = [&](const ImDrawCmd& c) {
        const float x0 = (c.ClipRect.x - offset.x) * scale.x, y0 = (c.ClipRect.y - offset.y) * scale.y;
        const float x1 = (c.ClipRect.z - offset.x) * scale.x, y1 = (c.ClipRect.w - offset.y) * scale.y;
        if (x1 <= x0 || y1 <= y0) return Box{};
        // Rows are flipped: with 600 rows, a clip from 100 to 150 becomes 450 to 500. The size is
        // truncated by itself, so x from 10.5 to 20.4 gives 10 plus 9, ending at 19 and not 20.
        const int bx = static_cast<int>(x0), by = static_cast<int>(static_cast<float>(fbHeight) - y1);
        return Box{bx, by, bx + static_cast<int>(x1 - x0), by + static_cast<int>(y1 - y0)};
    };
    // The cover with rows going up: rows 50 to 500 of 600 become 100 to 550.
    const Box inside{cover.x0, fbHeight - cover.y1, cover.x1, fbHeight - cover.y0};
    const bool useCopy = shortcuts_.coverCopy && !copyBroken_ && !cover.empty() && !inside.empty();
    // Collects, as bytes, the commands that reach into the cover, to be compared with the last
    // record. The frame size and the cover's box lead it, so a resize or a moved cover counts as a
    // change.
    inside_.clear();
    if (useCopy) {
        Append(inside_, fbWidth);
        Append(inside_, fbHeight);
        Append(inside_, inside);
    }
    commands_.clear();
    size_t vtxBase = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& c : list.CmdBuffer) {
            Command out;
            out.list = &list;
            out.cmd = &c;
            // Handled before the tests below, because a callback command has no elements and would
            // be dropped by them.
            if (c.UserCallback) {
                // What a callback does to the state is part of how the cover is drawn.
                if (useCopy) {
                    Append(inside_, c.UserCallback);
                    Append(inside_, c.UserCallbackData);
                }
                commands_.push_back(out);
                continue;
            }
            out.scissor = scissorOf(c);
            // The test for no elements also guards the read of idx[0] further down.
            if (out.scissor.empty() || c.ElemCount == 0) continue;
            ++stats_.commands;
            const ImDrawIdx* idx = list.IdxBuffer.Data + c.IdxOffset;
            const ImDrawVert* vtx = list.VtxBuffer.Data + c.VtxOffset;
            // The vertices from the lowest to the highest index are scanned, used or not. The
            // bounds can therefore come out too large but not too small, which at worst costs a
            // merge.
            ImDrawIdx lo = idx[0], hi = idx[0];
            for (unsigned i = 1; i < c.ElemCount; ++i) lo = std::min(lo, idx[i]), hi = std::max(hi, idx[i]);
            float minX = vtx[lo].pos.x, maxX = minX, minY = vtx[lo].pos.y, maxY = minY;
            // The counter is `unsigned` because a 16-bit one would wrap and never end the loop if
            // `hi` were 65535.
            for (unsigned v = lo; v <= hi; ++v) {
                minX = std::min(minX, vtx[v].pos.x), maxX = std::max(maxX, vtx[v].pos.x);
                minY = std::min(minY, vtx[v].pos.y), maxY = std::max(maxY, vtx[v].pos.y);
            }
            // A pixel wider on every side than the triangles reach, in rows going up.
            out.touched = {static_cast<int>(std::floor((minX - offset.x) * scale.x)) - 1,
                           fbHeight - static_cast<int>(std::ceil((maxY - offset.y) * scale.y)) - 1,
                           static_cast<int>(std::ceil((maxX - offset.x) * scale.x)) + 1,
                           fbHeight - static_cast<int>(std::floor((minY - offset.y) * scale.y)) + 1};
            // Kept uncut: Batch compares it with `touched` to learn whether the scissor removes
            // anything.
            out.bounds = out.touched;
            out.touched = Cut(out.touched, out.scissor);
            if (out.touched.empty()) continue;
            // Where index 0 of this command lands in the joined buffer: with 100 vertices in the
            // lists before and a VtxOffset of 0, index 3 means vertex 103.
            out.first = vtxBase + c.VtxOffset;
            if (useCopy && !Cut(out.touched, inside).empty()) {
                out.reaches = true;
                Append(inside_, c.ClipRect);
                Append(inside_, c.TextureId);
                Append(inside_, c.ElemCount);
                AppendBytes(inside_, vtx + lo, sizeof(ImDrawVert) * (hi - lo + 1u));
                const size_t at = inside_.size();
                inside_.resize(at + c.ElemCount * sizeof(ImDrawIdx));
                for (unsigned i = 0; i < c.ElemCount; ++i) {
                    // Relative to `lo`, so that widgets added or removed outside the cover do not
                    // alter the record by shifting indices: 104, 105, 106 and 4, 5, 6 both become
                    // 0, 1, 2.
                    const ImDrawIdx rel = static_cast<ImDrawIdx>(idx[i] - lo);
                    std::memcpy(inside_.data() + at + i * sizeof(ImDrawIdx), &rel, sizeof rel);
                }
            }
            commands_.push_back(out);
        }
        vtxBase += static_cast<size_t>(list.VtxBuffer.Size);
    }

    // For an inside that stops changing: the first frame records it, the second finds it the same,
    // draws it whole and keeps the copy, and the third draws from the copy.
    const bool same = useCopy && inside_ == lastInside_;
    const bool fromCopy =
        same && copyValid_ && copyWidth_ == inside.x1 - inside.x0 && copyHeight_ == inside.y1 - inside.y0;
    // The copy is refreshed once the inside has held still for a frame: an inside that changes every frame
    // (a moving list) then costs no copying at all.
    const bool keep = same && !fromCopy;
    if (useCopy && !same) {
        copyValid_ = false;
        // A swap keeps the memory of both vectors for reuse; the old record left in inside_ is
        // cleared by the next Draw that gets that far.
        std::swap(inside_, lastInside_);
    }
    // Without a usable cover the record goes too, so the next cover has to hold still again before
    // it is copied.
    if (shortcuts_.coverCopy && !useCopy) {
        copyValid_ = false;
        lastInside_.clear();
    }

    // The draws: a command reaching into a cover that comes from the copy only where it lies around it.
    draws_.clear();
    for (const Command& c : commands_) {
        if (c.cmd->UserCallback || !(fromCopy && c.reaches)) {
            draws_.push_back(c);
            continue;
        }
        // Four strips that do not overlap, as a pixel drawn twice would be blended twice: below,
        // above, left and right. A scissor of 0 to 100 both ways around an inside of 20 to 80
        // gives rows 0 to 20 and 80 to 100 in full width, then columns 0 to 20 and 80 to 100 for
        // rows 20 to 80.
        const Box& s = c.scissor;
        const Box around[4] = {
            {s.x0, s.y0, s.x1, std::min(s.y1, inside.y0)},
            {s.x0, std::max(s.y0, inside.y1), s.x1, s.y1},
            {s.x0, std::max(s.y0, inside.y0), std::min(s.x1, inside.x0), std::min(s.y1, inside.y1)},
            {std::max(s.x0, inside.x1), std::max(s.y0, inside.y0), s.x1, std::min(s.y1, inside.y1)}};
        for (const Box& part : around) {
            // `bounds` stays that of the whole command, so Batch sees that the strip's scissor
            // cuts and does not widen it over the cover.
            Command d = c;
            d.scissor = part;
            d.touched = Cut(c.touched, part);
            // Strips that come out empty or inverted are dropped here.
            if (!d.touched.empty()) draws_.push_back(d);
        }
    }
    Batch(fbWidth, fbHeight);

    GLint target = 0;
    // PutBack and Keep bind other framebuffers and need this name to return to the target.
    if (useCopy) gl_.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // Comes before SetUpState, which turns the scissor test back on after PutBack has turned it
    // off.
    if (fromCopy) PutBack(inside, target);

    SetUpState(data, fbWidth, fbHeight);
    // The array buffer binding is not part of the vertex array, so it is bound by hand; the index
    // buffer came with vao_.
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(ImDrawVert)), vertices,
                   GL_STREAM_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndices_.size() * sizeof(GLuint)),
                   batchIndices_.data(), GL_STREAM_DRAW);
    for (const Run& r : runs_) {
        if (r.callback) {
            // This is a marker value and not a function, so it must not be called.
            if (r.callback->UserCallback == ImDrawCallback_ResetRenderState) {
                SetUpState(data, fbWidth, fbHeight);
            } else {
                // Other state the callback sets, such as blending, holds for the runs after it
                // until another callback or a reset changes it.
                r.callback->UserCallback(r.list, r.callback);
                // It may have changed anything.
                program_ = nullptr;
                boundTexture_ = 0;
                scissorSet_ = false;
            }
            continue;
        }
        if (r.texture == white_) {
            Use(solid_);
        } else {
            Use(textured_);
            if (boundTexture_ != r.texture) {
                gl_.BindTexture(GL_TEXTURE_2D, r.texture);
                boundTexture_ = r.texture;
            }
        }
        Scissor(r.scissor);
        // The start is a byte offset into the bound index buffer: index 300 is at byte 1200.
        gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(r.start * sizeof(GLuint)));
        ++stats_.drawCalls;
    }
    gl_.BindVertexArray(0);
    gl_.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    gl_.UseProgram(0);
    // Keep relies on this: a blit obeys the scissor test and would be clipped to the last run's
    // box.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    // After the last run, so the copy holds the finished pixels. If the copy cannot be made,
    // copyValid_ stays false and the frame is still complete.
    if (keep && SizeCopy(inside.x1 - inside.x0, inside.y1 - inside.y0)) {
        Keep(inside, target);
        copyValid_ = true;
    }
    stats_.fromCopy = fromCopy;
}

// Reads draws_ and fills runs_ and batchIndices_, which Draw then uploads and walks in order.
void UiRenderer::Batch(int fbWidth, int fbHeight) {
    // Draws that touch no pixel in common can go in either order. Each draw joins the latest run it could
    // be drawn with (the same texture, and a scissor that cuts both alike) when nothing drawn after that
    // run touches its pixels; a callback keeps everything on its side.
    const Box whole{0, 0, fbWidth, fbHeight};
    runs_.clear();
    batchIndices_.clear();
    struct Open {
        GLuint texture;
        Box scissor;
        std::vector<size_t> members;
        std::vector<Box> touched;
    };
    std::vector<Open> open;
    // Indices are written only now because a run can gain members while later runs are open, yet
    // its indices must lie side by side. They are absolute vertex numbers, so commands from
    // different lists can share a draw call.
    auto flush = [&] {
        for (Open& o : open) {
            Run r;
            r.texture = o.texture;
            r.scissor = o.scissor;
            r.start = batchIndices_.size();
            for (size_t m : o.members) {
                const Command& d = draws_[m];
                const ImDrawIdx* idx = d.list->IdxBuffer.Data + d.cmd->IdxOffset;
                for (unsigned i = 0; i < d.cmd->ElemCount; ++i)
                    batchIndices_.push_back(static_cast<GLuint>(d.first + idx[i]));
            }
            r.count = batchIndices_.size() - r.start;
            runs_.push_back(r);
        }
        open.clear();
    };
    for (size_t i = 0; i < draws_.size(); ++i) {
        const Command& d = draws_[i];
        if (d.cmd->UserCallback) {
            // Closing the open runs first stops later draws from joining a run on the far side of
            // the callback.
            flush();
            Run r;
            r.callback = d.cmd;
            r.list = d.list;
            runs_.push_back(r);
            continue;
        }
        const GLuint texture = TextureName(d.cmd->TextureId);
        // A scissor that cuts nothing of the triangles can be any that holds them.
        const bool cuts = !(d.bounds == d.touched);
        // Two labels with different clips that cut neither both get `whole` and can share a run.
        // With merging off, each draw keeps its own scissor.
        const Box scissor = cuts || !shortcuts_.mergeDraws ? d.scissor : whole;
        size_t joined = open.size();
        // Walks back from the latest run. Text, a solid shape and more text give two runs if the
        // second text misses the shape, and three if it touches it. With merging off the loop is
        // skipped and each draw opens a run.
        for (size_t b = shortcuts_.mergeDraws ? open.size() : 0; b-- > 0;) {
            // Tested before the overlap, since members of one run are drawn in the order they
            // joined and may cover one another.
            if (open[b].texture == texture && open[b].scissor == scissor) {
                joined = b;
                break;
            }
            bool blocked = false;
            for (const Box& t : open[b].touched) blocked = blocked || !Cut(t, d.touched).empty();
            if (blocked) break;
        }
        if (joined == open.size()) open.push_back({texture, scissor, {}, {}});
        open[joined].members.push_back(i);
        open[joined].touched.push_back(d.touched);
    }
    flush();
}

// Boxes that miss each other would give an inverted result; it comes back as a plain Box{}, so
// empty results compare equal.
UiRenderer::Box UiRenderer::Cut(const Box& a, const Box& b) {
    const Box c{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return c.empty() ? Box{} : c;
}

// The target must be the draw framebuffer on entry. Draw has checked that the copy and `area` are
// the same size, so the blit moves pixels one to one.
void UiRenderer::PutBack(const Box& area, GLint target) {
    // The blit would otherwise be clipped by a scissor left on by other code.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffer_);
    gl_.BlitFramebuffer(0, 0, copyWidth_, copyHeight_, area.x0, area.y0, area.x1, area.y1,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // GL_FRAMEBUFFER sets the read and the draw binding together, so both end on the target.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

// The reverse of PutBack. It needs the scissor test off and a copy already sized to `area` by
// SizeCopy.
void UiRenderer::Keep(const Box& area, GLint target) {
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer_);
    gl_.BlitFramebuffer(area.x0, area.y0, area.x1, area.y1, 0, 0, copyWidth_, copyHeight_,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

// Makes sure a copy of this size exists. A new one has no meaningful pixels until Keep fills it,
// and copyValid_ is false until then.
bool UiRenderer::SizeCopy(int width, int height) {
    if (copyFramebuffer_ && copyWidth_ == width && copyHeight_ == height) return true;
    DropCopy();
    GLint target = 0;
    gl_.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    gl_.GenFramebuffers(1, &copyFramebuffer_);
    // A renderbuffer is enough, as the copy is blitted and not sampled.
    gl_.GenRenderbuffers(1, &copyColour_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, copyColour_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer_);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, copyColour_);
    const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    if (!complete) {
        // Drawn whole every frame from now on.
        DropCopy();
        // Turns useCopy off in later calls to Draw, so the allocation is not tried again each
        // frame.
        copyBroken_ = true;
        return false;
    }
    copyWidth_ = width;
    copyHeight_ = height;
    return true;
}

// Can be called with no copy present. Clearing copyValid_ and the size keeps Draw from blitting
// out of a deleted framebuffer.
void UiRenderer::DropCopy() {
    if (copyFramebuffer_) gl_.DeleteFramebuffers(1, &copyFramebuffer_);
    if (copyColour_) gl_.DeleteRenderbuffers(1, &copyColour_);
    copyFramebuffer_ = copyColour_ = 0;
    copyWidth_ = copyHeight_ = 0;
    copyValid_ = false;
}

}  // namespace window
