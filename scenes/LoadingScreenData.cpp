/*
 * Turns the loading screen's JSON text into a checked LoadingScreenData. ParseLoadingScreen parses
 * the text, then gives each section's node to its reader along with a Where, the place an error
 * message names. Required fields go through Need and optional ones through Find, so an absent
 * optional field keeps the default set in its struct. A failed check ends the parse with a
 * ContentError, so a caller gets a whole screen or none.
 */
#include "scenes/LoadingScreenData.h"

#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;

UiVec2 ReadPoint(const json& j, const Where& w) {
    float v[2];
    ReadNumbers(j, w, 2, kMaxUiLength, "reference units", v);
    return {v[0], v[1]};
}

Rgba ReadColor(const json& j, const Where& w) {
    float c[4];
    ReadRgba(j, w, c);
    return {c[0], c[1], c[2], c[3]};
}

// A length above 0 and up to the layout's limit.
float ReadExtent(const json& j, const Where& w) {
    const float v = ReadFloat(j, w, 0.0, kMaxUiLength);
    // The range above lets 0 in, so zero is refused here. The test is on the float, so a positive
    // number too small for a float is refused too.
    if (!(v > 0.0f)) w.Fail("must be above 0");
    return v;
}

LoadingTitleData ReadTitle(const json& j, const Where& w) {
    ExpectObject(j, w, {"text", "pos", "size", "fontSize", "color"});
    LoadingTitleData t;
    t.text = ReadName(Need(j, w, "text"), w.Field("text"));
    t.pos = ReadPoint(Need(j, w, "pos"), w.Field("pos"));
    t.size = ReadPoint(Need(j, w, "size"), w.Field("size"));
    // ReadPoint also serves positions, so the sign of the extents is checked here.
    if (!(t.size.x > 0.0f && t.size.y > 0.0f)) w.Field("size").Fail("every extent must be above 0");
    if (const json* v = Find(j, "fontSize")) t.fontSize = ReadExtent(*v, w.Field("fontSize"));
    if (const json* v = Find(j, "color")) t.color = ReadColor(*v, w.Field("color"));
    return t;
}

LoadingDotsData ReadDots(const json& j, const Where& w) {
    ExpectObject(j, w, {"count", "pos", "size", "spacing", "color", "timeToBlink"});
    LoadingDotsData d;
    d.count = ReadInt(Need(j, w, "count"), w.Field("count"), 1, kMaxLoadingDots);
    d.pos = ReadPoint(Need(j, w, "pos"), w.Field("pos"));
    if (const json* v = Find(j, "size")) d.size = ReadExtent(*v, w.Field("size"));
    // Unlike the size, the spacing may be 0, which puts all the dots on one point. Three dots 60
    // apart have their centres at -60, 0 and 60 from `pos`.
    if (const json* v = Find(j, "spacing")) d.spacing = ReadFloat(*v, w.Field("spacing"), 0.0, kMaxUiLength);
    if (const json* v = Find(j, "color")) d.color = ReadColor(*v, w.Field("color"));
    if (const json* v = Find(j, "timeToBlink")) {
        d.timeToBlink = ReadFloat(*v, w.Field("timeToBlink"), 0.0, kMaxBlinkSeconds);
        if (!(d.timeToBlink > 0.0f)) w.Field("timeToBlink").Fail("must be above 0 seconds");
    }
    return d;
}

}  // namespace

LoadingScreenData ParseLoadingScreen(std::string_view jsonText, std::string_view fileName) {
    const json root = ParseJson(jsonText, fileName);
    const Where top(fileName);
    ExpectObject(root, top, {"about", "sortOrder", "background", "title", "dots"});
    // A note for whoever edits the content: it must be a string, and its value is dropped.
    if (const json* about = Find(root, "about")) ReadString(*about, top.Field("about"));
    LoadingScreenData screen;
    if (const json* order = Find(root, "sortOrder"))
        screen.sortOrder = ReadInt(*order, top.Field("sortOrder"), -kMaxSortOrder, kMaxSortOrder);
    screen.background = ReadColor(Need(root, top, "background"), top.Field("background"));
    screen.title = ReadTitle(Need(root, top, "title"), top.Owner("title"));
    screen.dots = ReadDots(Need(root, top, "dots"), top.Owner("dots"));
    return screen;
}

}  // namespace scenes
