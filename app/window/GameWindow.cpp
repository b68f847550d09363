/*
 * Owns the game's window and its OpenGL 3.3 context, and draws a frame as the 3D scene first, then
 * the interface over it through ImGui. Open acquires things in dependency order and must succeed
 * before Render; the destructor releases whatever Open reached. Render fits the view into the
 * window, learns which block the interface will cover, and spares the scene that block, drawing to
 * the back buffer directly or through a smaller offscreen picture. Present swaps the buffers, so
 * ReadPixels belongs between Render and Present. Layout counts window units from the top, OpenGL
 * drawable pixels from the bottom.
 */
#include "app/window/GameWindow.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>

#include "app/window/RenderScale.h"

namespace window {
namespace {

constexpr const char* kHeadless = "to run the game without a window, use `brannock sim`";

// Outside the letterbox.
constexpr float kBars[3] = {0.05f, 0.06f, 0.08f};

}  // namespace

// Releases in reverse order of Open. OpenGL objects go while the context still exists, and ImGui's
// SDL backend shuts down before the ImGui context it lives in. The null checks and flags let a
// window whose Open failed halfway be destroyed too.
GameWindow::~GameWindow() {
    ui_.reset();
    if (imguiStarted_) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    renderer_.reset();
    DropOffscreen();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Stops at the first failure, with the reason in `error` when that is not null. What was acquired
// by then stays in the members for the destructor to release.
bool GameWindow::Open(const std::string& title, int width, int height, bool vsync, std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    // A click that focuses the window also plays.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL can make mouse events out of touches and touches out of mouse events; with both off, one
    // tap or click is not heard twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot open a window (") + SDL_GetError() + "); is there a display? " +
                    kHeadless);
    sdlStarted_ = true;
    // With no display SDL falls back to drawing off screen, where no player would see the game; that only
    // makes sense when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Setting SDL_VIDEODRIVER=dummy gets past the check below; an unset or empty variable does
    // not.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(asked && *asked))
        return fail("cannot open a window (no display: neither DISPLAY nor WAYLAND_DISPLAY leads to one); " +
                    std::string(kHeadless));

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail(std::string("cannot open a window (") + SDL_GetError() + "); " + kHeadless);
    SDL_SetWindowMinimumSize(window_, 180, 320);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return fail(std::string("OpenGL 3.3 is not available (") + SDL_GetError() + "); " + kHeadless);
    SDL_GL_MakeCurrent(window_, context_);
    std::string missing;
    // Function pointers can be looked up only once a context is current, hence after
    // SDL_GL_MakeCurrent.
    if (!gl_.Load(&missing)) return fail("OpenGL 3.3 is not available (no " + missing + "); " + kHeadless);
    GLint major = 0, minor = 0;
    gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number: 3.2 gives 32 and is refused, 4.0 gives 40 and passes.
    if (major * 10 + minor < 33)
        return fail("OpenGL 3.3 is not available (the driver offers " + std::to_string(major) + "." +
                    std::to_string(minor) + "); " + kHeadless);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);

    renderer_ = std::make_unique<SceneRenderer>(gl_);
    std::string why;
    if (!renderer_->Init(GlslFlavour::Desktop330, &why))
        return fail("cannot build the scene shaders: " + why);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imguiStarted_ = true;
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // ImGui only paints; the game's own widgets take the input.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ui_ = std::make_unique<UiRenderer>(gl_);
    if (!ui_->Init(GlslFlavour::Desktop330, &why)) return fail("cannot build the interface shaders: " + why);
    // The solid texture comes from the interface renderer, so this has to follow its Init.
    painter_.SetSolidTexture(ui_->solidTexture());
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // The second argument is drawable pixels per window unit: 1440 over 720 gives 2 on a
    // high-density display. A missing font file only earns a warning. Fonts are loaded before
    // UploadFonts, which hands over the atlas they fill.
    if (!painter_.LoadFonts(kFontPath, ww > 0 ? static_cast<float>(dw) / ww : 1.0f))
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                    "%s is missing (package fonts-dejavu-core); using the built-in font", kFontPath);
    ui_->UploadFonts(*io.Fonts);
    return true;
}

// In window units, not drawable pixels; Render scales its own copy for OpenGL.
Letterbox GameWindow::box() const {
    engine::Vec2 s = windowSize();
    return Letterbox::Fit(s.x, s.y);
}

// Zero by zero while there is no window.
engine::Vec2 GameWindow::windowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GameWindow::Render(engine::Engine& engine) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // Nothing can be drawn without an area, and the scales below divide by the window's size.
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
    Letterbox inWindow = Letterbox::Fit(static_cast<float>(ww), static_cast<float>(wh));
    Letterbox px = inWindow.Scaled(static_cast<float>(dw) / ww, static_cast<float>(dh) / wh);
    GLint x = static_cast<GLint>(std::lround(px.x)), w = static_cast<GLint>(std::lround(px.width));
    GLint h = static_cast<GLint>(std::lround(px.height));
    // Turns the top-down offset into OpenGL's bottom-up one: in a drawable 1000 high, a view 800
    // high that starts 50 from the top has y = 1000 - 50 - 800 = 150.
    GLint y = dh - static_cast<GLint>(std::lround(px.y)) - h;

    collector_.Collect(engine, engine::kReferenceWidth / engine::kReferenceHeight, frame_);
    const engine::Vec2 pixelScale{static_cast<float>(dw) / ww, static_cast<float>(dh) / wh};
    // Where a widget paints over everything, in OpenGL's rows (bottom up) and inside the view: the scene
    // need not be drawn there, nor stretched over it.
    const UiPlan ui = painter_.Plan(engine, inWindow, pixelScale);
    const PixelRect& cover = ui.cover;
    // Flipping swaps the edges: with dh = 1000, a cover from row 100 to 300 counted from the top
    // becomes 700 to 900 counted from the bottom. The max and min then cut it to the view.
    PixelRect hidden{std::max(cover.x0, x), std::max(dh - cover.y1, y), std::min(cover.x1, x + w),
                     std::min(dh - cover.y0, y + h)};
    if (hidden.empty()) hidden = {};
    // Clears obey the scissor test and the depth mask, so both are reset before the first clear of
    // the frame.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Viewport(0, 0, dw, dh);
    gl_.DepthMask(GL_TRUE);
    if (x > 0 || y > 0) {
        gl_.ClearColor(kBars[0], kBars[1], kBars[2], 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    // At least one pixel each way, since rounding a tiny view could give zero.
    const int sw = std::max(1, static_cast<int>(std::lround(w * renderScale_)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * renderScale_)));
    // When SizeOffscreen fails, its false result leads this same frame into the full-resolution
    // branch at the end.
    if (hidden.x0 == x && hidden.y0 == y && hidden.x1 == x + w && hidden.y1 == y + h) {
        // The interface covers the whole view: no scene this frame.
    } else if ((sw < w || sh < h) && SizeOffscreen(sw, sh)) {
        // Fewer pixels for the scene, stretched over the view; a software rasteriser's time goes with them.
        gl_.BindFramebuffer(GL_FRAMEBUFFER, offscreen_.framebuffer);
        gl_.Viewport(0, 0, sw, sh);
        gl_.ClearColor(frame_.clearColor.r, frame_.clearColor.g, frame_.clearColor.b, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!hidden.empty()) {
            // In the smaller picture's pixels, two short of the edge: a filtered stretch reads a pixel's
            // neighbours too.
            const double fx = static_cast<double>(sw) / w, fy = static_cast<double>(sh) / h;
            // Rounds inwards: at half scale, offsets 100 to 301 become 50 + 2 = 52 to 150 - 2 =
            // 148. A small block can turn out empty here, which HideFromScene ignores.
            HideFromScene({static_cast<int>(std::ceil((hidden.x0 - x) * fx)) + 2,
                           static_cast<int>(std::ceil((hidden.y0 - y) * fy)) + 2,
                           static_cast<int>(std::floor((hidden.x1 - x) * fx)) - 2,
                           static_cast<int>(std::floor((hidden.y1 - y) * fy)) - 2});
        }
        renderer_->Draw(frame_);
        // Unbinds only the draw side; the offscreen picture stays bound for reading, as the blit's
        // source.
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A whole number of window pixels per scene pixel stays crisp and costs less without filtering.
        const bool whole = w % sw == 0 && h % sh == 0;
        const PixelRect view{x, y, x + w, y + h};
        auto stretch = [&] {
            gl_.BlitFramebuffer(0, 0, sw, sh, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                                whole ? GL_NEAREST : GL_LINEAR);
        };
        if (hidden.empty()) {
            stretch();
        } else {
            // Around the covered block only: below, above, left and right of it.
            const PixelRect around[4] = {{view.x0, view.y0, view.x1, hidden.y0},
                                         {view.x0, hidden.y1, view.x1, view.y1},
                                         {view.x0, hidden.y0, hidden.x0, hidden.y1},
                                         {hidden.x1, hidden.y0, view.x1, hidden.y1}};
            gl_.Enable(GL_SCISSOR_TEST);
            // A blit obeys the scissor, so each strip repeats the full stretch and keeps its own
            // part. The scaling is the same in all four, and they meet without a seam.
            for (const PixelRect& part : around) {
                if (part.empty()) continue;
                gl_.Scissor(part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
                stretch();
            }
            gl_.Disable(GL_SCISSOR_TEST);
        }
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        // A clear ignores the viewport; without the scissor the scene's colour would spill over
        // the bars.
        gl_.Enable(GL_SCISSOR_TEST);
        gl_.Scissor(x, y, w, h);
        gl_.Viewport(x, y, w, h);
        gl_.ClearColor(frame_.clearColor.r, frame_.clearColor.g, frame_.clearColor.b, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!hidden.empty()) {
            HideFromScene(hidden);
            // HideFromScene leaves the scissor test off and its own rectangle set, so the view's
            // is put back.
            gl_.Enable(GL_SCISSOR_TEST);
            gl_.Scissor(x, y, w, h);
        }
        renderer_->Draw(frame_);
        gl_.Disable(GL_SCISSOR_TEST);
    }
    gl_.Viewport(0, 0, dw, dh);

    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    painter_.Paint(ui, inWindow, *ImGui::GetBackgroundDrawList(), pixelScale, &gl_);
    ImGui::Render();
    ui_->Draw(*ImGui::GetDrawData(), cover);
}

// Fills the area's depth with 0, the nearest value. It must run after the frame's depth clear,
// which would wipe it, and before the scene is drawn. An empty area or a driver without
// ClearDepthf costs only the saving. The clear depth returns to 1 for later frames, and the
// scissor test ends up off.
void GameWindow::HideFromScene(const PixelRect& area) {
    if (area.empty() || !gl_.ClearDepthf) return;
    // Nearer than anything the scene draws: its depth test leaves these pixels alone, and a software
    // rasteriser skips their shading.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    gl_.ClearDepthf(0);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    gl_.ClearDepthf(1);
    gl_.Disable(GL_SCISSOR_TEST);
}

// Takes effect at the next Render, which works out the scene's size from it.
void GameWindow::SetRenderScale(float scale) {
    renderScale_ = std::clamp(scale, RenderScale::kMin, RenderScale::kMax);
}

// Keeps the existing buffers while the size matches, otherwise replaces them. On failure the scale
// becomes 1, so later frames draw directly instead of retrying, until SetRenderScale lowers it
// again.
bool GameWindow::SizeOffscreen(int width, int height) {
    if (offscreen_.framebuffer && offscreen_.width == width && offscreen_.height == height) return true;
    DropOffscreen();
    gl_.GenFramebuffers(1, &offscreen_.framebuffer);
    gl_.GenRenderbuffers(1, &offscreen_.colour);
    gl_.GenRenderbuffers(1, &offscreen_.depth);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, offscreen_.colour);
    // Renderbuffers are enough, as the picture is blitted and never sampled as a texture.
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, offscreen_.depth);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, offscreen_.framebuffer);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreen_.colour);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreen_.depth);
    const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                    "cannot draw the 3D view off screen; drawing it at full resolution");
        DropOffscreen();
        renderScale_ = 1;
        return false;
    }
    // Recorded only once the framebuffer is complete, since the early return above trusts these
    // sizes.
    offscreen_.width = width;
    offscreen_.height = height;
    return true;
}

// Zero names are skipped and the record is reset, so calling it twice is harmless. It also makes
// no OpenGL call when nothing was created, as in the destructor after an Open that failed before
// loading the functions.
void GameWindow::DropOffscreen() {
    if (offscreen_.framebuffer) gl_.DeleteFramebuffers(1, &offscreen_.framebuffer);
    if (offscreen_.colour) gl_.DeleteRenderbuffers(1, &offscreen_.colour);
    if (offscreen_.depth) gl_.DeleteRenderbuffers(1, &offscreen_.depth);
    offscreen_ = {};
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(window_);
}

// Copies the back buffer, whose content is undefined after a swap, so call it before Present.
// OpenGL returns the bottom row first; FlipRows puts the top row first.
PixelImage GameWindow::ReadPixels() {
    PixelImage img;
    SDL_GL_GetDrawableSize(window_, &img.width, &img.height);
    // The cast comes first so that the product is computed in size_t rather than int.
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadBuffer(GL_BACK);
    gl_.ReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    FlipRows(img);
    // The window is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace window
