// The UI widget model: plain data on scene objects that the window draws and tests press.
//
// Coordinates: a Canvas root stands at (0, 0); every widget's object position is the centre of its
// rectangle in the portrait reference resolution (1080 x 1920, x right, y down from the top edge).
// Children are placed relative to their parent; scale tweens on a panel scale everything below it.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

/// A rectangle in reference units.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

/// Marks the root of a UI tree; higher `sortOrder` draws on top.
class Canvas : public Component {
  public:
    int sortOrder = 0;
};

/// Base of every widget: a sized rectangle centred on its object.
class Widget : public Component {
  public:
    /// Size in reference units before the hierarchy's scale.
    Vec2 size{100, 100};
    /// Whether the widget takes pointer input (and blocks the island below it).
    bool raycastTarget = true;
    /// The rectangle on screen, in reference units.
    Rect ScreenRect() const;
    /// Drawn and hit-testable: active and enabled.
    bool Visible() const { return isActiveAndEnabled(); }
};

enum class TextAlign { Left, Center, Right };

/// A text label.
class Text : public Widget {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
};

/// What an image shows: a sprite name (the window maps it to a colour or a picture) and the tint over it.
struct Picture {
    std::string sprite;
    Color color{1, 1, 1, 1};
};

/// A picture, optionally filled partially (bars, radial timers).
class Image : public Widget {
  public:
    Image() { raycastTarget = false; }
    /// Sprite name; the window maps it to a colour or a picture.
    std::string sprite;
    Color color{1, 1, 1, 1};
    /// 0..1; how much of the image is drawn, from the left edge.
    float fillAmount = 1.0f;
    /// Size of the sprite in reference units, applied by SetNativeSize.
    Vec2 nativeSize{100, 100};
    void SetNativeSize() { size = nativeSize; }
    /// Shows another picture from now on (the window draws what the image holds each frame).
    void SetPicture(const Picture& picture) {
        sprite = picture.sprite;
        color = picture.color;
    }
};

/// A pressable button.
class Button : public Widget {
  public:
    bool interactable = true;
    /// Runs the handlers when the button is visible and interactable; returns whether it did.
    bool Press();
    /// Adds a click handler; handlers run in the order added.
    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick.clear(); }
    std::vector<std::function<void()>> onClick;
    /// The picture the button shows: the image on its own object, or null.
    Image* image() const;
};

/// An on/off switch.
class Toggle : public Widget {
  public:
    bool isOn = true;
    bool interactable = true;
    /// Sets the state; handlers run only when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    /// Flips the state as a tap does; returns whether it was taken.
    bool Press();
    std::vector<std::function<void(bool)>> onValueChanged;
};

/// A horizontal slider. A tap on it is a click: what it does to the value is up to its click handlers (a
/// two-position slider flips between its ends).
class Slider : public Widget {
  public:
    float minValue = 0, maxValue = 1, value = 0;
    bool interactable = true;
    std::vector<std::function<void(float)>> onValueChanged;
    /// Clamps `v` into the range; handlers run only when the value changes.
    void SetValue(float v);
    /// Runs the click handlers when the slider is visible and interactable; returns whether it did.
    bool Press();
    /// Adds a click handler; handlers run in the order added.
    void AddClickListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    std::vector<std::function<void()>> onClick;
};

/// A vertically scrolling area; 1 is the top, 0 the bottom.
class ScrollView : public Widget {
  public:
    float verticalNormalizedPosition = 1.0f;
    /// Height of the content in reference units.
    float contentHeight = 0;
};

/// Lets a pop-up close as its own close button does when the player presses Back (Esc, a phone's back key)
/// or clicks the dim backdrop around its window. It sits on the pop-up's root object, whose image is the
/// backdrop, and presses `closeButton`, so closing this way has every effect of the button, and only while
/// the button is shown. Only the top layer answers: a pop-up that another full-screen layer covers (a notice
/// over it, a playing video) leaves Back and the backdrop to that layer. The backdrop closes on release, so
/// the click cannot go on to whatever lay beneath the pop-up.
class CloseOnBack : public Component {
  public:
    CloseOnBack() { stepsEveryFrame = true; }
    /// The button that Back and the backdrop press.
    Button* closeButton = nullptr;

  protected:
    void OnUpdate(float dt) override;
    void OnDisable() override { armed_ = false; }

  private:
    // The primary pointer went down on this backdrop and has not come up yet.
    bool armed_ = false;
};

/// Enlarges the interface of the canvas on its object for players who need bigger text and controls.
///
/// Each pop-up (a top-level object whose image covers the screen) grows about its window's centre. The rest
/// is grouped into bands: top-level objects whose rectangles share screen rows form one band (the top bar,
/// the upgrade row), which grows as one so that its members never overlap. A group grows by the factor
/// asked each way as far as it stays on screen: a band as wide as the screen grows taller rather than
/// wider. Texts grow with the height (the window shrinks a label to its box's width); icons keep their
/// shape. Bands in the upper half keep their distances from the top edge and the bands above them; those in
/// the lower half the same from the bottom. Growing rewrites sizes, font sizes and child offsets, not
/// scales, so that the widgets' own scale tweens keep working; the layout is read at the first call.
class CanvasScaler : public Component {
  public:
    /// Sets the enlargement: 1 is the layout as authored; values below 1 read as 1.
    void SetScale(float factor);
    /// The enlargement asked for.
    float scale() const { return scale_; }

  private:
    struct Group {
        std::vector<SceneObject*> members;
        std::vector<Vec3> authored;  // the members' local positions as authored
        Rect extent;                 // what must stay on screen, as authored
        bool popup = false;
        Vec2 applied{1.0f, 1.0f};  // the growth the group's sizes carry now, each way
    };
    void Survey();
    std::vector<Group> groups_;
    std::vector<const Widget*> icons_;  // sorted: the small pictures that keep their shape
    bool surveyed_ = false;
    float scale_ = 1.0f;
};

class Engine;

/// Pointer queries and presses on the widget model.
namespace ui {
/// Every visible widget in draw order (canvas sort order, then hierarchy order).
std::vector<Widget*> DrawList(Engine& engine);
/// The topmost visible widget that takes input at `point` (reference units), or null.
Widget* HitTest(Engine& engine, Vec2 point);
/// The same against a draw list already taken, for testing several points in one frame.
Widget* HitTest(const std::vector<Widget*>& drawList, Vec2 point);
/// Presses whatever a tap at `point` hits; returns whether a widget took it.
bool TapAt(Engine& engine, Vec2 point);
/// A visible button by object name, or null.
Button* FindButton(Engine& engine, std::string_view name);
/// Presses the visible button named `name`; false when it is missing, hidden or not interactable.
bool Press(Engine& engine, std::string_view name);
/// A visible slider by object name, or null.
Slider* FindSlider(Engine& engine, std::string_view name);
/// Clicks the visible slider named `name`; false when it is missing, hidden or not interactable.
bool PressSlider(Engine& engine, std::string_view name);
}  // namespace ui

/// UI assets by resource path ("GDPR/btn_gdpr_ok"), one set per engine run: pictures, and templates that
/// make a fresh copy of a widget tree. Content loaders add them while their scene is built; components load
/// them by path, and a path nobody added loads as nothing.
class UiResources {
  public:
    /// Makes a copy of a template as a root of the active scene and returns it. It fills the copy's
    /// configuration before the copy goes live, as a scene builder does.
    using Template = std::function<SceneObject&(Engine&)>;

    /// The set of `engine`'s run.
    static UiResources& Of(Engine& engine);
    /// Adds (or replaces) the picture at `path`.
    void AddPicture(std::string path, Picture picture);
    /// Adds (or replaces) the template at `path`.
    void AddTemplate(std::string path, Template make);
    /// The picture at `path`, or null.
    const Picture* LoadPicture(std::string_view path) const;
    /// A new copy of the template at `path` in the active scene, or null when there is none.
    SceneObject* Instantiate(Engine& engine, std::string_view path) const;

  private:
    std::map<std::string, Picture, std::less<>> pictures_;
    std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace engine
