#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scenes/ContentError.h"
#include "scenes/UiLayoutData.h"

// The consent popup and its pictures as plain data: what the resources under "GDPR/" hold once checked.
//
// A resource path such as "GDPR/GDPRCanvas" names the content file "GDPR.GDPRCanvas.json". Lengths are
// reference units of the 1080 x 1920 portrait screen, x right and y down. The panel's `pos` is its centre on
// the screen; every other `pos` is a centre relative to the panel's centre.
namespace scenes {

/// Parts of a resource path at most, and characters in all.
inline constexpr size_t kMaxResourceDepth = 8;
inline constexpr size_t kMaxResourcePath = 128;

// The objects of the popup, by name: code, tests and scripted players reach them so.
inline constexpr const char* kConsentPopupRoot = "GDPRCanvas";
inline constexpr const char* kConsentPanel = "GDPRPanel";
inline constexpr const char* kConfirmSlider = "GDPRConfirmSlider";
inline constexpr const char* kConsentSlider = "GDPRConsentSlider";
inline constexpr const char* kPrivacyButton = "GDPRPrivacyButton";
inline constexpr const char* kValidateButton = "GDPRValidateButton";

/// The content file of a resource path: its parts joined by '.', then ".json". A part is one or more of
/// A-Z, a-z, 0-9, '_' and '-', so no path leaves the content folder and no two paths share a file. Nothing
/// for any other path.
std::optional<std::string> ResourceFileName(std::string_view path);

// A picture: a sprite name the window knows and the tint it is drawn in.
struct PictureData {
    std::string sprite;  // not empty
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A label.
struct ConsentTextData {
    std::string text;  // not empty
    UiVec2 pos;
    UiVec2 size;  // above 0
    float fontSize = 40.0f;
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
    UiAlign align = UiAlign::Center;
};

// A pressable button with a picture and a label over all of it.
struct ConsentButtonData {
    UiVec2 pos;
    UiVec2 size;  // above 0
    PictureData picture;
    std::string text;  // not empty
    float fontSize = 40.0f;
    Rgba textColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// One switch and the sentence it agrees to.
struct ConsentSwitchData {
    UiVec2 pos;
    UiVec2 size;  // above 0
    ConsentTextData label;
};

// The whole popup. Every switch and button lies on the screen, so that a player can always reach it.
struct ConsentPopupData {
    int sortOrder = kMaxSortOrder;  // above every other canvas
    Rgba backdrop{0.0f, 0.0f, 0.0f, 0.6f};
    UiVec2 panelPos;
    UiVec2 panelSize;  // above 0
    PictureData panel;
    ConsentTextData title;
    ConsentTextData body;
    PictureData switchTrack;  // beneath each switch
    PictureData switchFill;   // over the track while the switch is on
    ConsentSwitchData confirm;
    ConsentSwitchData consent;
    ConsentButtonData privacyLink;
    ConsentButtonData accept;  // the picture it shows until both switches are on
};

/// Parses and checks the popup template; throws ContentError naming `fileName` and the part and field at
/// fault.
ConsentPopupData ParseConsentPopup(std::string_view jsonText, std::string_view fileName);
/// Parses and checks a picture; throws ContentError naming `fileName` and the field at fault.
PictureData ParsePicture(std::string_view jsonText, std::string_view fileName);

}  // namespace scenes
