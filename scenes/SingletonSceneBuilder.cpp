// The start-up scene: the services that keep themselves for the whole run, and the loading screen from
// scenes/content/ui_loading.json, checked by ParseLoadingScreen.
#include "engine/Ui.h"
#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/GameScenes.h"
#include "scenes/LoadingScreenData.h"
#include "services/AnalyticEvents.h"
#include "services/AndroidPushNotificationManager.h"
#include "services/LoadingAnimation.h"
#include "services/LoadingScene.h"
#include "services/MemoryManager.h"
#include "services/NotificationScript.h"
#include "services/PushNotificationManager.h"
#include "services/SDKBundleManager.h"
#include "services/TenjinIntegration.h"
#include "services/blinkLoadingDots.h"

namespace scenes {
namespace {

constexpr const char* kLoadingFile = "ui_loading.json";
constexpr engine::Vec3 kScreenCentre{engine::kReferenceWidth / 2, engine::kReferenceHeight / 2, 0};

engine::Color C(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

// One loading screen under `parent` (a canvas at the screen's top-left corner): the background over the
// whole screen, the game's name and the blinking dots, which start hidden.
engine::SceneObject& CreateScreen(engine::Scene& scene, engine::SceneObject& parent, const char* name,
                                  const LoadingScreenData& data) {
    engine::SceneObject& screen = scene.Create(name, &parent);
    screen.SetLocalPosition(kScreenCentre);
    auto& background = screen.AddComponent<engine::Image>();
    background.size = background.nativeSize = {engine::kReferenceWidth, engine::kReferenceHeight};
    background.color = C(data.background);
    // Nothing under the screen takes a tap while it shows.
    background.raycastTarget = true;

    const LoadingTitleData& t = data.title;
    engine::SceneObject& title = scene.Create("LoadingTitle", &screen);
    title.SetLocalPosition(engine::Vec3{t.pos.x, t.pos.y, 0} - kScreenCentre);
    auto& text = title.AddComponent<engine::Text>();
    text.size = {t.size.x, t.size.y};
    text.text = t.text;
    text.fontSize = t.fontSize;
    text.color = C(t.color);

    const LoadingDotsData& d = data.dots;
    engine::SceneObject& row = scene.Create("LoadingDots", &screen);
    row.SetLocalPosition(engine::Vec3{d.pos.x, d.pos.y, 0} - kScreenCentre);
    auto& blink = row.AddComponent<blinkLoadingDots>();
    blink.timeToBlink = d.timeToBlink;
    for (int i = 0; i < d.count; ++i) {
        engine::SceneObject& dot = scene.Create("LoadingDot" + std::to_string(i + 1), &row);
        dot.SetLocalPosition(
            {(static_cast<float>(i) - static_cast<float>(d.count - 1) / 2) * d.spacing, 0, 0});
        auto& img = dot.AddComponent<engine::Image>();
        img.size = img.nativeSize = {d.size, d.size};
        img.sprite = "dot";
        img.color = C(d.color);
        dot.SetActive(false);
        blink.blinkImages.push_back(&dot);
    }
    return screen;
}

}  // namespace

void BuildSingletonScene(engine::Scene& scene) {
    const LoadingScreenData& data =
        *ParsedContent<LoadingScreenData>(scene.engine(), kLoadingFile, ParseLoadingScreen);

    // The services first: the analytics logger records the launch date before anything logs an event.
    scene.Create("AnalyticEvents").AddComponent<AnalyticEvents>();
    auto& reminders = scene.Create("NotificationScript").AddComponent<NotificationScript>();
    scene.Create("PushNotificationManager").AddComponent<PushNotificationManager>().notificationScript =
        &reminders;
    scene.Create("AndroidPushNotificationManager").AddComponent<AndroidPushNotificationManager>();
    scene.Create("MemoryManager").AddComponent<MemoryManager>();
    scene.Create("TenjinIntegration").AddComponent<TenjinIntegration>();
    // The consent scene's manager normally comes along and this one removes itself; a start that begins here
    // gets the consent state all the same.
    scene.Create("SDKBundleManager").AddComponent<SDKBundle::SDKBundleManager>().GDPR = true;

    // The loading screen's own screen stays hidden; the overlay is what shows until the gameplay scene's
    // economy manager hides it.
    engine::SceneObject& loader = scene.Create("LoadingScene");
    loader.AddComponent<engine::Canvas>().sortOrder = data.sortOrder;
    CreateScreen(scene, loader, "LoadingScreen", data).SetActive(false);
    loader.AddComponent<LoadingScene>().sceneName = kGamePlay;

    engine::SceneObject& overlay = scene.Create("LoadingAnimation");
    overlay.AddComponent<engine::Canvas>().sortOrder = data.sortOrder;
    overlay.AddComponent<LoadingAnimation>().pnLoading = &CreateScreen(scene, overlay, "pnLoading", data);
}

}  // namespace scenes
