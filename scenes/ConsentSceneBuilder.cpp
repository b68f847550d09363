// The first scene: the consent bundle's manager and the consent gate. Building it also adds the popup's
// resources (scenes/content/GDPR.*.json, checked by ParseConsentPopup and ParsePicture) for the manager to
// load by path.
#include <memory>

#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/GameScenes.h"
#include "services/GDPRController.h"
#include "services/GDPRIntegration.h"
#include "services/SDKBundleManager.h"

namespace scenes {
namespace {

constexpr engine::Vec3 kScreenCentre{engine::kReferenceWidth / 2, engine::kReferenceHeight / 2, 0};

engine::Color C(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

engine::Picture P(const PictureData& p) {
    return {p.sprite, C(p.color)};
}

engine::TextAlign A(UiAlign a) {
    return a == UiAlign::Left ? engine::TextAlign::Left
                              : (a == UiAlign::Right ? engine::TextAlign::Right : engine::TextAlign::Center);
}

engine::SceneObject& Place(engine::Engine& eng, const char* name, engine::SceneObject& parent, UiVec2 pos) {
    engine::SceneObject& o = eng.CreateObject(name, &parent);
    o.SetLocalPosition({pos.x, pos.y, 0});
    return o;
}

engine::Image& AddImage(engine::SceneObject& o, UiVec2 size, const PictureData& picture) {
    auto& image = o.AddComponent<engine::Image>();
    image.size = image.nativeSize = {size.x, size.y};
    image.SetPicture(P(picture));
    return image;
}

void AddText(engine::Engine& eng, const char* name, engine::SceneObject& parent, const ConsentTextData& t) {
    auto& text = Place(eng, name, parent, t.pos).AddComponent<engine::Text>();
    text.size = {t.size.x, t.size.y};
    text.text = t.text;
    text.fontSize = t.fontSize;
    text.color = C(t.color);
    text.align = A(t.align);
}

engine::Button& AddButton(engine::Engine& eng, const char* name, engine::SceneObject& parent,
                          const ConsentButtonData& b) {
    engine::SceneObject& o = Place(eng, name, parent, b.pos);
    AddImage(o, b.size, b.picture).raycastTarget = true;
    auto& button = o.AddComponent<engine::Button>();
    button.size = {b.size.x, b.size.y};
    auto& label = eng.CreateObject(std::string(name) + "Label", &o).AddComponent<engine::Text>();
    label.size = {b.size.x, b.size.y};
    label.text = b.text;
    label.fontSize = b.fontSize;
    label.color = C(b.textColor);
    return button;
}

struct Switch {
    engine::Slider* slider;
    engine::Image* fill;
};

// The track, the fill over it (empty while off), the slider on top, and the sentence beside it. A click flips
// the switch; a change of value rechecks the popup.
Switch AddSwitch(engine::Engine& eng, const char* name, engine::SceneObject& panel,
                 const ConsentSwitchData& s, const ConsentPopupData& data,
                 SDKBundle::GDPRController& controller) {
    const std::string base(name);
    AddImage(Place(eng, (base + "Track").c_str(), panel, s.pos), s.size, data.switchTrack);
    engine::Image& fill =
        AddImage(Place(eng, (base + "Fill").c_str(), panel, s.pos), s.size, data.switchFill);
    fill.fillAmount = 0.0f;
    auto& slider = Place(eng, name, panel, s.pos).AddComponent<engine::Slider>();
    slider.size = {s.size.x, s.size.y};
    slider.minValue = 0.0f;
    slider.maxValue = 1.0f;
    slider.value = 0.0f;
    slider.AddClickListener([&controller, &slider] { controller.SliderClick(slider); });
    slider.onValueChanged.push_back([&controller](float) { controller.ValueChangeCheck(); });
    AddText(eng, (base + "Label").c_str(), panel, s.label);
    return {&slider, &fill};
}

// One popup as a root of the active scene: configured while switched off, so that its components start out
// with every field set, then switched on.
engine::SceneObject& MakePopup(engine::Engine& eng, const ConsentPopupData& data) {
    engine::SceneObject& root = eng.CreateObject(kConsentPopupRoot);
    root.SetActive(false);
    root.AddComponent<engine::Canvas>().sortOrder = data.sortOrder;
    auto& controller = root.AddComponent<SDKBundle::GDPRController>();

    engine::SceneObject& backdrop = eng.CreateObject("GDPRBackdrop", &root);
    backdrop.SetLocalPosition(kScreenCentre);
    auto& dim = backdrop.AddComponent<engine::Image>();
    dim.size = dim.nativeSize = {engine::kReferenceWidth, engine::kReferenceHeight};
    dim.color = C(data.backdrop);
    // Nothing beneath the popup takes a tap.
    dim.raycastTarget = true;

    engine::SceneObject& panel = eng.CreateObject(kConsentPanel, &root);
    panel.SetLocalPosition({data.panelPos.x, data.panelPos.y, 0});
    engine::Image& window = AddImage(panel, data.panelSize, data.panel);
    window.raycastTarget = true;

    AddText(eng, "GDPRTitle", panel, data.title);
    AddText(eng, "GDPRBody", panel, data.body);
    const Switch confirm = AddSwitch(eng, kConfirmSlider, panel, data.confirm, data, controller);
    const Switch consent = AddSwitch(eng, kConsentSlider, panel, data.consent, data, controller);
    engine::Button& privacy = AddButton(eng, kPrivacyButton, panel, data.privacyLink);
    engine::Button& accept = AddButton(eng, kValidateButton, panel, data.accept);
    // Grey and asleep until both switches are on.
    accept.interactable = false;

    controller.confirmSlider = confirm.slider;
    controller.consentSlider = consent.slider;
    controller.confirmSliderFill = confirm.fill;
    controller.consentSliderFill = consent.fill;
    controller.privatePolicyLink = &privacy;
    controller.validateBtn = &accept;
    controller.popupTransform = &window;
    root.SetActive(true);
    return root;
}

// The popup template and the accept button's pictures under their resource paths. A picture that is not
// there is left out, and the button keeps the picture it has.
void AddConsentResources(engine::Engine& eng) {
    engine::UiResources& resources = engine::UiResources::Of(eng);
    const std::string popupFile = *ResourceFileName(SDKBundle::SDKBundleManager::kPopupTemplate);
    auto popup = ParsedContent<ConsentPopupData>(eng, popupFile, ParseConsentPopup);
    resources.AddTemplate(
        SDKBundle::SDKBundleManager::kPopupTemplate,
        [popup](engine::Engine& e) -> engine::SceneObject& { return MakePopup(e, *popup); });
    for (const char* path : {SDKBundle::GDPRPopup::kOkPicture, SDKBundle::GDPRPopup::kGreyPicture}) {
        const std::string file = *ResourceFileName(path);
        std::string text;
        try {
            text = content::Read(file);
        } catch (const ContentError&) {
            continue;
        }
        resources.AddPicture(path, P(*ContentCache::Of(eng).Get<PictureData>(file, text, ParsePicture)));
    }
}

}  // namespace

void BuildConsentScene(engine::Scene& scene) {
    AddConsentResources(scene.engine());
    scene.Create("SDKBundleManager").AddComponent<SDKBundle::SDKBundleManager>().GDPR = true;
    scene.Create("GDPRIntegration").AddComponent<TarvoSdk::Scripts::GDPRIntegration>().sceneName = kSingleton;
}

}  // namespace scenes
