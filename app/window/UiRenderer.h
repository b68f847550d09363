// Draws Dear ImGui's draw data with OpenGL: the interface's triangles in one upload per frame, solid shapes
// by a program that reads no texture, and the inside of an opaque panel put back from a copy while it holds
// still.
#pragma once
#include <imgui.h>

#include <string>
#include <vector>

#include "app/window/GlFunctions.h"
#include "app/window/ShaderSources.h"
#include "app/window/UiPainter.h"

namespace window {

/// The interface's renderer for one OpenGL context.
class UiRenderer {
  public:
    /// What the last Draw did.
    struct Stats {
        /// Draw commands in the draw data, and draw calls made for them.
        int commands = 0, drawCalls = 0;
        /// Whether the cover's pixels came from the copy.
        bool fromCopy = false;
    };

    explicit UiRenderer(const GlFunctions& gl) : gl_(gl) {}
    /// Deletes what Init and UploadFonts made (the context must still be current).
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Builds the programs, the buffers and the solid shapes' texture; false with the reason in `error`.
    bool Init(GlslFlavour flavour, std::string* error);
    /// Builds `atlas` and uploads it; its texture id then names the upload.
    void UploadFonts(ImFontAtlas& atlas);
    /// The texture id of solid shapes (anything drawn with the atlas's white pixel): drawn without a fetch.
    ImTextureID solidTexture() const;
    /// Draws `data` into the bound framebuffer. `cover` (drawable pixels, rows going down; empty for none)
    /// is a block that the interface paints opaque over everything under it: while the triangles reaching
    /// into it stay the same from frame to frame, its pixels are put back from a copy of them.
    void Draw(const ImDrawData& data, const PixelRect& cover);
    /// The shortcuts Draw may take; each leaves the picture as it is.
    struct Shortcuts {
        /// Put the cover back from its copy while it holds still. While off, every frame is drawn whole and
        /// leaves the copy and what it was drawn from as they were.
        bool coverCopy = true;
        /// Draw commands that touch no pixel in common in one call.
        bool mergeDraws = true;
    };
    /// Both shortcuts are on until set otherwise.
    void SetShortcuts(Shortcuts s) { shortcuts_ = s; }
    const Stats& lastStats() const { return stats_; }

  private:
    // A scissor box in OpenGL's framebuffer pixels (rows counted from the bottom), [x0, x1) x [y0, y1).
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        bool operator==(const Box&) const = default;
    };
    // One draw command as it goes to the driver.
    struct Command {
        const ImDrawList* list = nullptr;
        const ImDrawCmd* cmd = nullptr;
        // Its scissor; the pixels its triangles may touch, and those of them inside the scissor.
        Box scissor, bounds, touched;
        // Its first vertex in the frame's vertex buffer.
        size_t first = 0;
        // Whether it touches the cover.
        bool reaches = false;
    };
    // Draws made as one call, or a callback between them.
    struct Run {
        const ImDrawCmd* callback = nullptr;
        const ImDrawList* list = nullptr;
        GLuint texture = 0;
        Box scissor;
        size_t start = 0, count = 0;
    };
    static Box Cut(const Box& a, const Box& b);
    // Groups draws_ into runs_, their indices in batchIndices_.
    void Batch(int fbWidth, int fbHeight);
    struct Program {
        GLuint id = 0;
        GLint projection = -1;
    };
    void SetUpState(const ImDrawData& data, int fbWidth, int fbHeight);
    void Use(const Program& p);
    void Scissor(const Box& b);
    // Copies between the bound framebuffer's `area` and the copy's storage.
    void PutBack(const Box& area, GLint target);
    void Keep(const Box& area, GLint target);
    bool SizeCopy(int width, int height);
    void DropCopy();

    const GlFunctions& gl_;
    Program textured_, solid_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, atlas_ = 0, white_ = 0;
    float projection_[16] = {};
    // Draw state as last set, so that commands alike set nothing again.
    const Program* program_ = nullptr;
    GLuint boundTexture_ = 0;
    Box scissor_;
    bool scissorSet_ = false;

    // The copy of the cover's pixels, and what reached into the cover when they were drawn.
    GLuint copyFramebuffer_ = 0, copyColour_ = 0;
    int copyWidth_ = 0, copyHeight_ = 0;
    Shortcuts shortcuts_;
    bool copyValid_ = false, copyBroken_ = false;
    std::vector<unsigned char> inside_, lastInside_;
    std::vector<ImDrawVert> vertices_;
    std::vector<Command> commands_, draws_;
    std::vector<Run> runs_;
    std::vector<GLuint> batchIndices_;
    Stats stats_;
};

}  // namespace window
