// The window's renderer on the machine's OpenGL (Mesa llvmpipe under Xvfb in CI), against a bare baseline.
//
//   bench_RenderBench                      Google Benchmark: the game's frame render (fresh and fully
//                                          built island plus UI, at full and half render scale) and a
//                                          baseline that only clears and draws the same number of lit
//                                          cubes instanced; both waited on with glFinish
//   bench_RenderBench --startup N          start-to-first-frame of the game and of a bare SDL2 + OpenGL
//                                          window, median of N fresh processes each
//   bench_RenderBench --cpu SECONDS [--built] [--effects] [--panel] [--render-scale S]
//                                          the game paced at its target frame rate: CPU share of one core,
//                                          frame times and peak memory; with --effects every reward effect
//                                          (coin bursts, coin and gem fly-ins, the tap burst) kept playing;
//                                          with --panel the shop open over the island; the 3D view's
//                                          render scale chosen as the game does, or fixed at S
//   bench_RenderBench --cpu-baseline SECONDS [--built]
//                                          the baseline's cubes paced at 30 fps: its CPU share
// bench/render_bench.sh runs all three under a virtual display with LP_NUM_THREADS=2.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/window/GameWindow.h"
#include "app/window/Meshes.h"
#include "app/window/SceneRenderer.h"
#include "app/window/Window.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "workers/Block.h"
#include "workers/ParticleManager.h"
#include "workers/TapEffects.h"

extern char** environ;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::filesystem::path FreshDataDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("brannock-render-bench-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// The gameplay scene at once, or, with `playersStart`, the start as `brannock play` runs it: the content
// checked, then the consent scene, whose first frame shows the loading screen.
std::unique_ptr<engine::Engine> StartGame(const char* name, bool playersStart = false) {
    app::CommonOptions common;
    common.dataDir = FreshDataDir(name);
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    if (playersStart) app::CheckContent(*eng);
    eng->LoadScene(playersStart ? app::FirstScene(*eng) : std::string(scenes::kGamePlay));
    return eng;
}

// Every block shown in its final look: the island as it stands when all its sites are finished.
size_t BuildEverything(engine::Engine& eng) {
    auto blocks = eng.FindObjectsOfType<Block>(true);
    for (Block* b : blocks) {
        for (engine::SceneObject* o = &b->object(); o; o = o->parent()) o->SetActive(true);
        b->UpdateMaterial();
    }
    return blocks.size();
}

// Shows every reward effect twice a second, as a player collecting bonuses and tapping away would: the
// pools fill up (a fly-in lasts 3 s, a burst about one) and stay full.
void KeepEffectsPlaying(engine::Engine& eng) {
    if (eng.time.frameCount % 15 != 0) return;
    if (auto* effects = eng.FindObjectOfType<ParticleManager>()) {
        effects->ShowCoinsParticle(3);
        effects->ShowMoveAbleGems();
    }
    if (auto* tap = eng.FindObjectOfType<TapEffect::TapEffects>(); tap && tap->tapParticle) {
        tap->tapParticle->object().SetActive(true);
        tap->tapParticle->object().SetPosition({0, 0.5f, -40});
        tap->tapParticle->Play();
    }
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU seconds of the whole process, the rasteriser's threads included.
double ProcessCpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Wall and CPU time of one frame's drawing, waited on until the rasteriser is done.
struct FrameTimer {
    std::vector<double> wallMs, cpuMs;
    template <class F>
    void Time(benchmark::State& state, F&& draw) {
        double w0 = Now(), c0 = ProcessCpu();
        draw();
        double w = Now() - w0, c = ProcessCpu() - c0;
        state.SetIterationTime(w);
        wallMs.push_back(w * 1000);
        cpuMs.push_back(c * 1000);
    }
    void Report(benchmark::State& state) const {
        std::vector<double> sorted = wallMs;
        std::sort(sorted.begin(), sorted.end());
        state.counters["median_ms"] = Median(wallMs);
        state.counters["p90_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 9 / 10];
        state.counters["cpu_ms"] = Median(cpuMs);
    }
};

// The islands the benchmarks draw: as a game starts, finished, and two that keep running while they are
// drawn, the second with every reward effect kept playing.
enum class Island { Fresh, Built, Stepping, Effects };

// One window for every benchmark, so all draw into the same surface, and each island made when a benchmark
// first asks for it. The game keeps its singletons process-wide, as a phone's one game does, so
// render_bench.sh runs one benchmark per process and only one game lives at a time.
struct Shared {
    std::unique_ptr<engine::Engine> islands[4];
    std::unique_ptr<window::GameWindow> window;
    size_t blocks = 0;
    std::string error;
    engine::Engine& Game(Island which) {
        std::unique_ptr<engine::Engine>& slot = islands[static_cast<int>(which)];
        if (slot) return *slot;
        static const char* const kNames[] = {"fresh", "built", "stepping", "effects"};
        slot = StartGame(kNames[static_cast<int>(which)]);
        for (int i = 0; i < 5; ++i) slot->Frame(1.0f / 30.0f);
        if (which == Island::Built) {
            blocks = BuildEverything(*slot);
            slot->Frame(1.0f / 30.0f);
        }
        return *slot;
    }
    engine::Engine& Game(bool isBuilt) { return Game(isBuilt ? Island::Built : Island::Fresh); }
};

Shared& Setup() {
    static Shared s = [] {
        Shared out;
        out.window = std::make_unique<window::GameWindow>();
        if (!out.window->Open("render bench", 540, 960, false, &out.error)) out.window.reset();
        return out;
    }();
    return s;
}

// Arguments: 0 for the island as a game starts, 1 for the finished island; the 3D view's render scale in
// percent.
void BM_GameFrameRender(benchmark::State& state) {
    Shared& s = Setup();
    if (!s.window) return state.SkipWithError(s.error.c_str());
    engine::Engine& game = s.Game(state.range(0) != 0);
    s.window->SetRenderScale(static_cast<float>(state.range(1)) / 100.0f);
    FrameTimer timer;
    for (auto _ : state) {
        timer.Time(state, [&] {
            s.window->Render(game);
            s.window->gl().Finish();
        });
        s.window->Present();
    }
    timer.Report(state);
    state.counters["instances"] = static_cast<double>(s.window->lastFrame().InstanceCount());
    state.counters["blocks"] = state.range(0) ? static_cast<double>(s.blocks) : 0;
    state.counters["draw_calls"] = s.window->lastDrawCalls();
    state.counters["triangles"] = static_cast<double>(s.window->lastTriangles());
    state.counters["ui_commands"] = s.window->lastUiStats().commands;
    state.counters["ui_draw_calls"] = s.window->lastUiStats().drawCalls;
    state.SetLabel(reinterpret_cast<const char*>(s.window->gl().GetString(GL_RENDERER)));
}
BENCHMARK(BM_GameFrameRender)
    ->Args({0, 100})
    ->Args({0, 50})
    ->Args({1, 100})
    ->Args({1, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The fresh island's frame while the game runs, one frame stepped between draws so bursts and fly-ins move
// as they would; only the drawing is timed. Argument: 0 as the island is, 1 with every reward effect playing.
void BM_GameFrameRenderStepping(benchmark::State& state) {
    Shared& s = Setup();
    if (!s.window) return state.SkipWithError(s.error.c_str());
    const bool effects = state.range(0) != 0;
    engine::Engine& game = s.Game(effects ? Island::Effects : Island::Stepping);
    FrameTimer timer;
    size_t instances = 0;
    for (auto _ : state) {
        if (effects) KeepEffectsPlaying(game);
        game.Frame(1.0f / 30.0f);
        timer.Time(state, [&] {
            s.window->Render(game);
            s.window->gl().Finish();
        });
        s.window->Present();
        instances = std::max(instances, s.window->lastFrame().InstanceCount());
    }
    timer.Report(state);
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["draw_calls"] = s.window->lastDrawCalls();
}
BENCHMARK(BM_GameFrameRenderStepping)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

constexpr const char* kBareVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = mat3(iModel) * aNormal;
    gl_Position = uViewProjection * iModel * vec4(aPosition, 1.0);
}
)";
constexpr const char* kBareFragment = R"(#version 330 core
in vec3 vNormal;
out vec4 fragColor;
void main() {
    float d = max(dot(normalize(vNormal), normalize(vec3(-0.35, 0.85, -0.4))), 0.0);
    fragColor = vec4(vec3(0.8) * (0.4 + 0.7 * d), 1.0);
}
)";

// The least a renderer can do for the same scene: clear, then one instanced draw of as many lit cubes as
// the game draws things, at the same transforms.
class BaselineCubes {
  public:
    explicit BaselineCubes(const window::GlFunctions& gl) : gl_(gl) {}
    ~BaselineCubes() {
        if (vao_) gl_.DeleteVertexArrays(1, &vao_);
        gl_.DeleteBuffers(3, buffers_);
        if (program_) gl_.DeleteProgram(program_);
    }
    /// Takes the transforms and the camera of a frame the game drew.
    bool Init(const window::SceneFrame& frame, std::string* error) {
        for (auto* lists : {&frame.opaque, &frame.cut, &frame.transparent, &frame.transparentCut})
            for (auto& list : *lists)
                for (auto& i : list) models_.push_back(i.model);
        viewProjection_ = frame.projection * frame.view;
        program_ = window::BuildProgram(gl_, kBareVertex, kBareFragment, error);
        if (!program_) return false;
        cube_ = window::BuildMesh(engine::Shape::Cube);
        gl_.GenVertexArrays(1, &vao_);
        gl_.BindVertexArray(vao_);
        gl_.GenBuffers(3, buffers_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        gl_.BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(cube_.vertices.size() * sizeof(window::MeshVertex)),
                       cube_.vertices.data(), GL_STATIC_DRAW);
        gl_.EnableVertexAttribArray(0);
        gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(window::MeshVertex), nullptr);
        gl_.EnableVertexAttribArray(1);
        gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(window::MeshVertex),
                                reinterpret_cast<const void*>(3 * sizeof(float)));
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube_.indices.size() * 2),
                       cube_.indices.data(), GL_STATIC_DRAW);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffers_[2]);
        for (GLuint c = 0; c < 4; ++c) {
            gl_.EnableVertexAttribArray(3 + c);
            gl_.VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(window::Mat4),
                                    reinterpret_cast<const void*>(c * 16));
            gl_.VertexAttribDivisor(3 + c, 1);
        }
        gl_.BindVertexArray(0);
        location_ = gl_.GetUniformLocation(program_, "uViewProjection");
        return true;
    }
    void Draw(int width, int height) {
        gl_.Viewport(0, 0, width, height);
        gl_.ClearColor(0.56f, 0.77f, 0.9f, 1);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl_.Enable(GL_DEPTH_TEST);
        gl_.Enable(GL_CULL_FACE);
        gl_.FrontFace(GL_CW);
        gl_.UseProgram(program_);
        gl_.UniformMatrix4fv(location_, 1, GL_FALSE, viewProjection_.m);
        gl_.BindVertexArray(vao_);
        // The instance data goes up every frame, as the game's does.
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffers_[2]);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models_.size() * sizeof(window::Mat4)),
                       models_.data(), GL_STREAM_DRAW);
        gl_.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(cube_.indices.size()), GL_UNSIGNED_SHORT,
                                  nullptr, static_cast<GLsizei>(models_.size()));
        gl_.BindVertexArray(0);
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
    }
    size_t count() const { return models_.size(); }

  private:
    const window::GlFunctions& gl_;
    std::vector<window::Mat4> models_;
    window::Mat4 viewProjection_;
    window::MeshData cube_;
    GLuint program_ = 0, vao_ = 0, buffers_[3] = {};
    GLint location_ = -1;
};

void BM_BaselineCubes(benchmark::State& state) {
    Shared& s = Setup();
    if (!s.window) return state.SkipWithError(s.error.c_str());
    s.window->Render(s.Game(state.range(0) != 0));
    BaselineCubes cubes(s.window->gl());
    std::string error;
    if (!cubes.Init(s.window->lastFrame(), &error)) return state.SkipWithError(error.c_str());
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window->sdlWindow(), &w, &h);
    FrameTimer timer;
    for (auto _ : state) {
        timer.Time(state, [&] {
            cubes.Draw(w, h);
            s.window->gl().Finish();
        });
        s.window->Present();
    }
    timer.Report(state);
    state.counters["instances"] = static_cast<double>(cubes.count());
}
BENCHMARK(BM_BaselineCubes)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- start-up and CPU: one fresh process per measurement -------------------------------------------

double SpawnedAt() {
    const char* t = std::getenv("BRANNOCK_SPAWNED_AT");
    return t ? std::atof(t) : Now();
}

int FirstFrameGame() {
    double spawned = SpawnedAt();
    auto eng = StartGame("startup", true);
    window::WindowOptions wo;
    wo.quitAt = 0;  // close once the first frame is on screen
    wo.vsync = false;
    wo.openUrls = false;
    window::WindowStats stats;
    wo.stats = &stats;
    double runStart = Now();
    int rc = window::RunWindow(*eng, wo);
    if (rc != 0 || stats.frames == 0) return 1;
    std::printf("%.6f\n", runStart + stats.firstFrameSeconds - spawned);
    return 0;
}

int FirstFrameBare() {
    double spawned = SpawnedAt();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!c) return 1;
    window::GlFunctions gl;
    if (!gl.Load(nullptr)) return 1;
    gl.ClearColor(0.56f, 0.77f, 0.9f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    std::printf("%.6f\n", Now() - spawned);
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

double SpawnAndRead(const char* self, const char* mode) {
    std::string env = "BRANNOCK_SPAWNED_AT=" + std::to_string(Now());
    std::vector<std::string> envs{env};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "BRANNOCK_SPAWNED_AT=", 20) != 0) envs.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::string m = mode;
    char* argv[] = {const_cast<char*>(self), m.data(), nullptr};
    // The clock starts just before the spawn: the child's own start-up counts.
    envs[0] = "BRANNOCK_SPAWNED_AT=" + std::to_string(Now());
    envp[0] = envs[0].data();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) return -1;
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::atof(out.c_str());
}

int Startup(const char* self, int runs) {
    std::vector<double> game, bare;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(SpawnAndRead(self, "--first-frame-bare"));
        game.push_back(SpawnAndRead(self, "--first-frame-game"));
        if (bare.back() < 0 || game.back() < 0) {
            std::fprintf(stderr, "render bench: a start-up run failed (no display?)\n");
            return 1;
        }
    }
    double g = Median(game), b = Median(bare);
    std::printf(
        "start-to-first-frame  game %.1f ms  bare SDL2+OpenGL window %.1f ms  ratio %.2f (median of %d)\n",
        g * 1000, b * 1000, g / b, runs);
    return 0;
}

double CpuSeconds(const rusage& u) {
    auto secs = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

// The baseline paced like the game: clear, the cubes, swap, sleep out the rest of the frame.
int CpuBaseline(double seconds, bool built) {
    auto eng = StartGame("cpu-baseline");
    eng->Frame(1.0f / 30.0f);
    if (built) BuildEverything(*eng);
    window::GameWindow win;
    std::string error;
    if (!win.Open("baseline", 540, 960, false, &error)) {
        std::fprintf(stderr, "render bench: %s\n", error.c_str());
        return 1;
    }
    win.Render(*eng);
    BaselineCubes cubes(win.gl());
    if (!cubes.Init(win.lastFrame(), &error)) return 1;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win.sdlWindow(), &w, &h);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    double t0 = Now(), deadline = t0;
    long frames = 0;
    while (Now() - t0 < seconds) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        cubes.Draw(w, h);
        win.Present();
        ++frames;
        deadline += 1.0 / 30;
        double left = deadline - Now();
        if (left > 0) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    double wall = Now() - t0;
    getrusage(RUSAGE_SELF, &after);
    std::printf("baseline, %s island's %zu cubes, %.0f s paced at 30 fps: %.1f fps, CPU %.1f%% of one core\n",
                built ? "built" : "fresh", cubes.count(), seconds, frames / wall,
                100.0 * (CpuSeconds(after) - CpuSeconds(before)) / wall);
    return 0;
}

// Opens the shop, the biggest panel, as the player's tap on its button does.
bool OpenShop(engine::Engine& eng) {
    eng.Frame(1.0f / 30.0f);
    if (!engine::ui::Press(eng, "StoreButton")) return false;
    // Past its opening tween, so the measured frames show the panel at rest.
    for (int i = 0; i < 60; ++i) eng.Frame(1.0f / 30.0f);
    return true;
}

int Cpu(double seconds, bool built, bool effects, bool panel, float renderScale) {
    auto eng = StartGame("cpu");
    if (built) {
        eng->Frame(1.0f / 30.0f);
        BuildEverything(*eng);
    }
    if (panel && !OpenShop(*eng)) {
        std::fprintf(stderr, "render bench: the shop button is missing\n");
        return 1;
    }
    window::WindowOptions wo;
    // Game time has already run while the shop opened.
    wo.quitAt = eng->time.time + seconds;
    wo.openUrls = false;
    wo.renderScale = renderScale;
    if (effects) wo.afterFrame = KeepEffectsPlaying;
    window::WindowStats stats;
    wo.stats = &stats;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    double t0 = Now();
    int rc = window::RunWindow(*eng, wo);
    double wall = Now() - t0;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (rc != 0) return rc;
    double cpu = CpuSeconds(after) - CpuSeconds(before);
    auto median = [](const std::vector<float>& v) { return Median(std::vector<double>(v.begin(), v.end())); };
    std::printf(
        "%s island%s%s, %.0f s paced at %d fps: %.1f fps, CPU %.1f%% of one core (medians per frame: update "
        "%.2f ms, render %.2f ms, present %.2f ms), peak memory %.1f MB, render scale %.2f at the end\n",
        built ? "built" : "fresh", effects ? " with every effect playing" : "",
        panel ? " under the shop" : "", seconds,
        eng->time.targetFrameRate > 0 ? eng->time.targetFrameRate : 30, stats.frames / wall,
        100.0 * cpu / wall, median(stats.updateMs), median(stats.renderMs), median(stats.presentMs),
        after.ru_maxrss / 1024.0, stats.renderScale.empty() ? 1.0f : stats.renderScale.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--first-frame-game") == 0) return FirstFrameGame();
    if (argc > 1 && std::strcmp(argv[1], "--first-frame-bare") == 0) return FirstFrameBare();
    if (argc > 2 && std::strcmp(argv[1], "--startup") == 0) return Startup(argv[0], std::atoi(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--cpu") == 0) {
        bool built = false, effects = false, panel = false;
        float scale = 0;
        for (int i = 3; i < argc; ++i) {
            built |= std::strcmp(argv[i], "--built") == 0;
            effects |= std::strcmp(argv[i], "--effects") == 0;
            panel |= std::strcmp(argv[i], "--panel") == 0;
            if (std::strcmp(argv[i], "--render-scale") == 0 && i + 1 < argc) scale = std::atof(argv[++i]);
        }
        return Cpu(std::atof(argv[2]), built, effects, panel, scale);
    }
    if (argc > 2 && std::strcmp(argv[1], "--cpu-baseline") == 0)
        return CpuBaseline(std::atof(argv[2]), argc > 3 && std::strcmp(argv[3], "--built") == 0);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("bench_RenderBench: no display; run bench/render_bench.sh (it starts a virtual one)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
