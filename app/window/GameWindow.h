// The SDL window with its OpenGL 3.3 context, and everything that draws into it.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "app/window/GlFunctions.h"
#include "app/window/Letterbox.h"
#include "app/window/SceneCollector.h"
#include "app/window/SceneRenderer.h"
#include "app/window/Screenshot.h"
#include "app/window/UiPainter.h"
#include "app/window/UiRenderer.h"
#include "engine/Engine.h"

namespace window {

/// One portrait game window: the 3D view and the UI, letterboxed to the reference aspect.
class GameWindow {
  public:
    /// The UI's font.
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    GameWindow() = default;
    /// Closes the window and shuts SDL's video down.
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    /// Opens a resizable, high-DPI aware window of `width` x `height` window units; false with a message
    /// for the player in `error` when there is no display or no OpenGL 3.3.
    bool Open(const std::string& title, int width, int height, bool vsync, std::string* error);
    /// Draws the scene and the UI of `engine` into the back buffer.
    void Render(engine::Engine& engine);
    /// Shows the back buffer.
    void Present();
    /// The back buffer's pixels, top row first (call after Render, before Present).
    PixelImage ReadPixels();

    /// The reference screen inside the window, in window units (mouse coordinates).
    Letterbox box() const;
    /// The window size in window units.
    engine::Vec2 windowSize() const;
    SDL_Window* sdlWindow() const { return window_; }
    const GlFunctions& gl() const { return gl_; }
    /// What the last Render drew.
    const SceneFrame& lastFrame() const { return frame_; }
    int lastDrawCalls() const { return renderer_ ? renderer_->drawCalls() : 0; }
    /// Triangles the 3D view's last frame drew.
    size_t lastTriangles() const { return renderer_ ? renderer_->triangles() : 0; }
    /// Draws the 3D view at `scale` (RenderScale::kMin..kMax) of the view's pixels along each axis from the
    /// next Render on, stretched over the view; the UI stays at full resolution.
    void SetRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    /// What the interface's last frame drew.
    UiRenderer::Stats lastUiStats() const { return ui_ ? ui_->lastStats() : UiRenderer::Stats{}; }
    /// The shortcuts the interface's drawing takes (all by default).
    void SetUiShortcuts(UiRenderer::Shortcuts s) {
        if (ui_) ui_->SetShortcuts(s);
    }

  private:
    // The smaller picture the 3D view is drawn into when its scale is below 1.
    struct Offscreen {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Makes the offscreen picture `width` x `height`; false (and the view drawn at full scale from then on)
    // when the driver cannot.
    bool SizeOffscreen(int width, int height);
    void DropOffscreen();
    // Keeps the scene from drawing into `area` (pixels of the bound framebuffer, rows counted from the
    // bottom) of this frame, where the interface covers it.
    void HideFromScene(const PixelRect& area);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    bool imguiStarted_ = false;
    GlFunctions gl_;
    std::unique_ptr<SceneRenderer> renderer_;
    SceneCollector collector_;
    SceneFrame frame_;
    UiPainter painter_;
    std::unique_ptr<UiRenderer> ui_;
    Offscreen offscreen_;
    float renderScale_ = 1;
};

}  // namespace window
