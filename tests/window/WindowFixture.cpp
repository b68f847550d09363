/*
 * Gives the window tests a binary with several modes, which main picks by the first argument. In
 * fixture mode, options are parsed, an engine is made on the chosen prefs, the scene is registered
 * and loaded, and RunWindow takes over. During that run Recorder and the button listeners add to
 * integer counters in the prefs and save after each count, so another process can read from the
 * data directory what happened. The shader mode uses no engine: it opens a hidden window just to
 * have a context to compile in.
 */
#include "WindowFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "app/window/GlFunctions.h"
#include "app/window/SceneRenderer.h"
#include "app/window/ShaderSources.h"
#include "app/window/Window.h"
#include "engine/Render.h"
#include "engine/Ui.h"

namespace fixture {
namespace {

// Counts application messages and pointer downs on and off the UI into the prefs.
class Recorder : public engine::Component {
  public:
    Recorder() { stepsEveryFrame = true; }

  protected:
    void Count(const char* key) {
        auto& p = engine().prefs();
        p.SetInt(key, p.GetInt(key) + 1);
        p.Save();
    }
    void OnUpdate(float) override {
        const engine::Input& in = engine().input;
        // The split depends on the UI alone: a down beside the island counts as islandDowns too,
        // since nothing is ray-cast here.
        if (in.pointerDown()) Count(in.IsOverUi() ? "uiDowns" : "islandDowns");
        // Counts frames, not gestures: a pinch whose first touch moves during five frames adds
        // five.
        if (in.touchCount() == 2 && in.touches()[0].phase == engine::TouchPhase::Moved) Count("pinchMoves");
    }
    void OnFocus(bool focused) override { Count(focused ? "focusGained" : "focusLost"); }
    void OnPause(bool paused) override { Count(paused ? "paused" : "resumed"); }
    void OnQuit() override { Count("quit"); }
};

// The material lives in the engine's table because renderers keep a pointer to it after Build
// returns. Adding later materials must leave the earlier ones at their addresses.
engine::Material& MakeMaterial(engine::Engine& e, const char* name, engine::Color c) {
    engine::Material& m = e.materials[name];
    m.name = name;
    m.color = c;
    return m;
}

engine::SceneObject& Shape(engine::Scene& s, const char* name, engine::Shape shape, engine::Vec3 pos,
                           engine::Vec3 size, const engine::Material* m) {
    engine::SceneObject& o = s.Create(name);
    o.SetLocalPosition(pos);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.sharedMaterial = m;
    return o;
}

// Rects are given by corner and size, but an object's position is its centre: kPressRect {290,
// 1500, 500, 200} gives (540, 1600). The size goes on the components, which the caller adds.
engine::SceneObject& Widget(engine::Scene& s, engine::SceneObject& canvas, const char* name, engine::Rect r) {
    engine::SceneObject& o = s.Create(name, &canvas);
    o.SetLocalPosition({r.x + r.w / 2, r.y + r.h / 2, 0});
    return o;
}

void Build(engine::Scene& s) {
    engine::Engine& e = s.engine();
    engine::SceneObject& cam = s.Create("Camera");
    cam.tag = "MainCamera";
    cam.SetLocalPosition({0, 9, -9});
    cam.SetLocalEulerAngles({45, 0, 0});
    cam.AddComponent<engine::Camera>();

    // The ground is 0.5 high and centred at 0.25, so its top is at 0.5. The cubes, 2 high and
    // centred at 1.5, stand exactly on it; change one height and the others must follow.
    Shape(s, "Ground", engine::Shape::Cylinder, {0, 0.25f, 0}, {9, 0.5f, 9},
          &MakeMaterial(e, "Sand", {0.85f, 0.75f, 0.45f, 1}));
    // Only the part left of x = -2 shows: the reveal plane faces -x through the cube's centre.
    engine::Material& red = MakeMaterial(e, "Red", {1, 0, 0, 1});
    red.dissolve = true;
    red.planePosition = {-2, 1.5f, 0};
    red.planeNormal = {-1, 0, 0};
    Shape(s, "RedCube", engine::Shape::Cube, {-2, 1.5f, 0}, {2, 2, 2}, &red);
    Shape(s, "BlueCube", engine::Shape::Cube, {2, 1.5f, 0}, {2, 2, 2},
          &MakeMaterial(e, "Blue", {0, 0, 1, 1}));
    // No other shape here is yellow, so yellow on screen means that an inactive object was drawn.
    Shape(s, "HiddenCube", engine::Shape::Cube, {0, 1.5f, 2.5f}, {2, 2, 2},
          &MakeMaterial(e, "Yellow", {1, 1, 0, 1}))
        .SetActive(false);
    Shape(s, "Worker", engine::Shape::Figure, {0, 0.5f, -2}, {1.6f, 1.6f, 1.6f}, nullptr);

    engine::SceneObject& canvas = s.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<Recorder>();
    auto& label = Widget(s, canvas, "Label", kLabelRect).AddComponent<engine::Text>();
    label.size = {kLabelRect.w, kLabelRect.h};
    label.text = "888,888";
    label.fontSize = 120;
    label.color = {1, 1, 1, 1};

    // Both buttons get the same green and a working listener. They differ in place, name and
    // interactable, so a disabledPressed count can come only from a press that got through to the
    // disabled one.
    for (bool enabled : {true, false}) {
        engine::Rect r = enabled ? kPressRect : kDisabledRect;
        engine::SceneObject& o = Widget(s, canvas, enabled ? "Press" : "Disabled", r);
        auto& img = o.AddComponent<engine::Image>();
        img.size = {r.w, r.h};
        img.color = {0, 0.8f, 0, 1};
        auto& b = o.AddComponent<engine::Button>();
        b.size = {r.w, r.h};
        b.interactable = enabled;
        // The listener outlives Build, so it refers to the engine itself and takes its own copy of
        // the loop variable.
        b.AddListener([&e, enabled] {
            const char* key = enabled ? "pressed" : "disabledPressed";
            e.prefs().SetInt(key, e.prefs().GetInt(key) + 1);
            e.prefs().Save();
        });
    }
}

// Moves i on to the value only if there is one. With "--at" as the last argument, i and out stay
// as they were and Main falls through to its bad argument message.
bool Value(const std::vector<std::string>& args, size_t& i, std::string& out) {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
}

}  // namespace

void Register(engine::Engine& engine) {
    engine.RegisterScene(kScene, Build);
}

int Main(const std::vector<std::string>& args) {
    window::WindowOptions wo;
    wo.openUrls = false;
    std::string dataDir, v;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data-dir" && Value(args, i, dataDir)) continue;
        if (a == "--screenshot" && Value(args, i, wo.screenshotPath)) {
            wo.fixedDt = 1.0f / 30.0f;
            continue;
        }
        if (a == "--at" && Value(args, i, v)) {
            wo.screenshotAt = std::stod(v);
            continue;
        }
        if (a == "--quit-at" && Value(args, i, v)) {
            wo.quitAt = std::stod(v);
            wo.fixedDt = 1.0f / 30.0f;
            continue;
        }
        // A size that does not parse, such as "800", falls through to the error below; a still
        // refers to the option, so the message names --window and not its value.
        if (a == "--window" && Value(args, i, v) &&
            std::sscanf(v.c_str(), "%dx%d", &wo.width, &wo.height) == 2)
            continue;
        if (a == "--render-scale" && Value(args, i, v)) {
            wo.renderScale = std::stof(v);
            continue;
        }
        if (a == "--click" && Value(args, i, v)) {
            double t = 0;
            float x = 0, y = 0;
            if (std::sscanf(v.c_str(), "%f,%f@%lf", &x, &y, &t) != 3) return 2;
            wo.clicks.push_back({t, engine::Vec2{x, y}});
            continue;
        }
        std::fprintf(stderr, "fixture: bad argument %s\n", a.c_str());
        return 2;
    }
    // Without --data-dir the counters vanish with the process.
    auto prefs = dataDir.empty() ? engine::PlayerPrefs::InMemory() : engine::PlayerPrefs::Open(dataDir);
    engine::Engine eng(std::move(prefs), std::make_unique<engine::SystemClock>());
    Register(eng);
    eng.LoadScene(kScene);
    return window::RunWindow(eng, wo);
}

int CompileEsShaders() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 3;
    }
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("es", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    // This covers both failures, as c stays null when there is no window.
    if (!c) {
        std::fprintf(stderr, "no OpenGL ES 3.0 context: %s\n", SDL_GetError());
        return 3;
    }
    window::GlFunctions gl;
    std::string error;
    int rc = 0;
    // Loading needs a current context, which SDL_GL_CreateContext has just made current.
    if (!gl.Load(&error)) {
        rc = 1;
    } else {
        std::printf("%s\n", reinterpret_cast<const char*>(gl.GetString(GL_VERSION)));
        auto es = [](window::ShaderStage s) { return window::ShaderSource(s, window::GlslFlavour::Es300); };
        using window::ShaderStage;
        // The reveal program is built only if the plain one links, so error keeps the log of the
        // first failure.
        if (!window::BuildProgram(gl, es(ShaderStage::SceneVertex), es(ShaderStage::SceneFragment), &error) ||
            !window::BuildProgram(gl, es(ShaderStage::SceneRevealVertex),
                                  es(ShaderStage::SceneRevealFragment), &error))
            rc = 1;
    }
    if (rc) std::fprintf(stderr, "%s\n", error.c_str());
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return rc;
}

}  // namespace fixture

// The test binary doubles as the fixture game, so the tests can start it under a virtual display.
int main(int argc, char** argv) {
    // The modes are checked before InitGoogleTest, so their options never reach googletest. Main
    // gets what follows the mode word, which may be nothing.
    if (argc > 1 && std::strcmp(argv[1], "--fixture") == 0)
        return fixture::Main(std::vector<std::string>(argv + 2, argv + argc));
    if (argc > 1 && std::strcmp(argv[1], "--es-shaders") == 0) return fixture::CompileEsShaders();
    if (argc > 1 && std::strcmp(argv[1], "--ui-shortcuts") == 0)
        return fixture::DrawWithAndWithoutTheShortcuts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
