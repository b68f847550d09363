/*
 * Reads the consent popup template and its picture files into checked structs, and maps resource
 * paths to file names. Small readers handle points, extents, font sizes and colors; the picture,
 * text, button and switch readers combine them, and ParseConsentPopup combines those. Required
 * fields go through Need and optional ones through Find, so an absent optional field keeps its
 * struct's default. Screen bounds are checked last, as they need the panel's position as well as
 * the control's own.
 */
#include "scenes/ConsentPopupData.h"

#include "engine/Ui.h"
#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;

// The ASCII ranges are spelled out, so the answer does not depend on the locale. A dot is not
// accepted, which rules out ".." as a path part.
bool PartChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

UiVec2 ReadPoint(const json& j, const Where& w) {
    float v[2];
    ReadNumbers(j, w, 2, kMaxUiLength, "reference units", v);
    return {v[0], v[1]};
}

// A size is read like a point and then narrowed, so 300 by 0 is refused here; the negated test
// refuses NaN too.
UiVec2 ReadExtents(const json& j, const Where& w) {
    const UiVec2 v = ReadPoint(j, w);
    if (!(v.x > 0.0f && v.y > 0.0f)) w.Fail("every extent must be above 0");
    return v;
}

float ReadFontSize(const json& j, const Where& w) {
    // The lower bound passed here is 0 itself, so the strict test that follows is what turns a
    // zero font size away.
    const float v = ReadFloat(j, w, 0.0, kMaxUiLength);
    if (!(v > 0.0f)) w.Fail("must be above 0");
    return v;
}

Rgba ReadColor(const json& j, const Where& w) {
    float c[4];
    ReadRgba(j, w, c);
    return {c[0], c[1], c[2], c[3]};
}

UiAlign ReadAlign(const json& j, const Where& w) {
    const std::string a = ReadString(j, w);
    if (a == "left") return UiAlign::Left;
    if (a == "center") return UiAlign::Center;
    if (a == "right") return UiAlign::Right;
    // Fail does not return, so no alignment is needed after it. The comparison is case-sensitive:
    // "Left" ends up here.
    w.Fail("expected left, center or right, found \"" + a + "\"");
}

// `known` lists the keys the object may hold. A caller whose picture shares an object with other
// fields must pass the wider list, since the default allows just the picture's own two.
PictureData ReadPicture(const json& j, const Where& w, Keys known = {"sprite", "color"}) {
    ExpectObject(j, w, known);
    PictureData p;
    p.sprite = ReadName(Need(j, w, "sprite"), w.Field("sprite"));
    if (const json* v = Find(j, "color")) p.color = ReadColor(*v, w.Field("color"));
    return p;
}

ConsentTextData ReadText(const json& j, const Where& w) {
    ExpectObject(j, w, {"text", "pos", "size", "fontSize", "color", "align"});
    ConsentTextData t;
    t.text = ReadName(Need(j, w, "text"), w.Field("text"));
    t.pos = ReadPoint(Need(j, w, "pos"), w.Field("pos"));
    t.size = ReadExtents(Need(j, w, "size"), w.Field("size"));
    if (const json* v = Find(j, "fontSize")) t.fontSize = ReadFontSize(*v, w.Field("fontSize"));
    if (const json* v = Find(j, "color")) t.color = ReadColor(*v, w.Field("color"));
    if (const json* v = Find(j, "align")) t.align = ReadAlign(*v, w.Field("align"));
    return t;
}

ConsentButtonData ReadButton(const json& j, const Where& w) {
    ExpectObject(j, w, {"pos", "size", "picture", "text", "fontSize", "textColor"});
    ConsentButtonData b;
    b.pos = ReadPoint(Need(j, w, "pos"), w.Field("pos"));
    b.size = ReadExtents(Need(j, w, "size"), w.Field("size"));
    b.picture = ReadPicture(Need(j, w, "picture"), w.Section("picture"));
    b.text = ReadName(Need(j, w, "text"), w.Field("text"));
    if (const json* v = Find(j, "fontSize")) b.fontSize = ReadFontSize(*v, w.Field("fontSize"));
    if (const json* v = Find(j, "textColor")) b.textColor = ReadColor(*v, w.Field("textColor"));
    return b;
}

ConsentSwitchData ReadSwitch(const json& j, const Where& w) {
    ExpectObject(j, w, {"pos", "size", "label"});
    ConsentSwitchData s;
    s.pos = ReadPoint(Need(j, w, "pos"), w.Field("pos"));
    s.size = ReadExtents(Need(j, w, "size"), w.Field("size"));
    s.label = ReadText(Need(j, w, "label"), w.Section("label"));
    return s;
}

// A control the player must reach lies wholly on the screen; there is no other way past the popup.
void ExpectOnScreen(const ConsentPopupData& p, UiVec2 pos, UiVec2 size, const Where& w) {
    // A control's position is an offset from the panel's, and marks the control's center. With the
    // panel at x 540, a control 600 wide at offset 0 spans 240 to 840 and passes; at offset 300 it
    // spans 540 to 1140, beyond 1080, and fails. Touching an edge exactly is allowed.
    const float cx = p.panelPos.x + pos.x, cy = p.panelPos.y + pos.y;
    const bool inside = cx - size.x / 2 >= 0.0f && cx + size.x / 2 <= engine::kReferenceWidth &&
                        cy - size.y / 2 >= 0.0f && cy + size.y / 2 <= engine::kReferenceHeight;
    if (!inside) w.Fail("lies partly off the 1080 x 1920 screen, where a player cannot reach it");
}

}  // namespace

// Joins the path's parts with dots and adds the extension, so "GDPR/btn_gdpr_ok" becomes
// "GDPR.btn_gdpr_ok.json". A path that breaks a rule gives nullopt, not an exception. As parts are
// never empty and hold no dots or slashes, the result is one plain file name in which two dots
// never meet.
std::optional<std::string> ResourceFileName(std::string_view path) {
    if (path.empty() || path.size() > kMaxResourcePath) return std::nullopt;
    std::string file;
    size_t parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // A leading, trailing or doubled slash shows up as an empty part: "a/" yields "a" and then
        // "". The count includes the current part, so a path of exactly kMaxResourceDepth parts
        // still passes.
        if (part.empty() || ++parts > kMaxResourceDepth) return std::nullopt;
        for (char c : part)
            if (!PartChar(c)) return std::nullopt;
        if (!file.empty()) file += '.';
        file += part;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return file + ".json";
}

ConsentPopupData ParseConsentPopup(std::string_view jsonText, std::string_view fileName) {
    const json root = ParseJson(jsonText, fileName);
    const Where top(fileName);
    ExpectObject(root, top,
                 {"about", "sortOrder", "backdrop", "panel", "title", "body", "switchTrack", "switchFill",
                  "confirm", "consent", "privacyLink", "accept"});
    if (const json* about = Find(root, "about")) ReadString(*about, top.Field("about"));
    ConsentPopupData p;
    if (const json* order = Find(root, "sortOrder"))
        p.sortOrder = ReadInt(*order, top.Field("sortOrder"), -kMaxSortOrder, kMaxSortOrder);
    if (const json* backdrop = Find(root, "backdrop"))
        p.backdrop = ReadColor(*backdrop, top.Field("backdrop"));

    const Where panel = top.Owner("panel");
    const json& pj = Need(root, top, "panel");
    ExpectObject(pj, panel, {"pos", "size", "sprite", "color"});
    p.panelPos = ReadPoint(Need(pj, panel, "pos"), panel.Field("pos"));
    p.panelSize = ReadExtents(Need(pj, panel, "size"), panel.Field("size"));
    // The sprite and color sit beside the panel's pos and size, so the same object is read a
    // second time, with all four keys allowed.
    p.panel = ReadPicture(pj, panel, {"pos", "size", "sprite", "color"});

    p.title = ReadText(Need(root, top, "title"), top.Owner("title"));
    p.body = ReadText(Need(root, top, "body"), top.Owner("body"));
    p.switchTrack = ReadPicture(Need(root, top, "switchTrack"), top.Owner("switchTrack"));
    p.switchFill = ReadPicture(Need(root, top, "switchFill"), top.Owner("switchFill"));
    p.confirm = ReadSwitch(Need(root, top, "confirm"), top.Owner("confirm"));
    p.consent = ReadSwitch(Need(root, top, "consent"), top.Owner("consent"));
    p.privacyLink = ReadButton(Need(root, top, "privacyLink"), top.Owner("privacyLink"));
    p.accept = ReadButton(Need(root, top, "accept"), top.Owner("accept"));

    // These checks add panelPos to each position, so they must follow the panel's reading. They
    // cover the two switches and the two buttons; the panel, title, body and switch labels may
    // reach past the edge.
    ExpectOnScreen(p, p.confirm.pos, p.confirm.size, top.Owner("confirm"));
    ExpectOnScreen(p, p.consent.pos, p.consent.size, top.Owner("consent"));
    ExpectOnScreen(p, p.privacyLink.pos, p.privacyLink.size, top.Owner("privacyLink"));
    ExpectOnScreen(p, p.accept.pos, p.accept.size, top.Owner("accept"));
    return p;
}

PictureData ParsePicture(std::string_view jsonText, std::string_view fileName) {
    const json root = ParseJson(jsonText, fileName);
    const Where top(fileName);
    ExpectObject(root, top, {"about", "sprite", "color"});
    if (const json* about = Find(root, "about")) ReadString(*about, top.Field("about"));
    // ReadPicture checks the keys again, so it needs the list that includes "about"; its default
    // list would refuse a file that has one.
    return ReadPicture(root, top, {"about", "sprite", "color"});
}

}  // namespace scenes
