/*
 * Turns the JSON text of one island into an IslandData, stopping at the first broken rule with a
 * message that names the place in the file. ParseIsland hands the parsed JSON to a Parser, whose
 * Parse reads the top-level keys in a fixed order because later readers depend on tables filled by
 * earlier ones: materials first, then the objects that use them, then the names and layers checked
 * against those objects. Each reader receives a value together with its Where, which is extended
 * by field or item on the way down. Blocks are recorded across all sites as they are read, and
 * their links are checked only at the end, so a link may point forward or into another site. The
 * readers rely on Fail not returning, and several of them use a value straight after a check that
 * calls it.
 */
#include "scenes/IslandData.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "engine/Ui.h"
#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;

// Sites are handed out by queue position, and the world ends with the site of this index.
constexpr int kLastSiteIndex = 9;
// With a last index of 9 this gives 10 sites. The messages in ReadSites and the owner "site 9"
// spell these numbers out as text, so they have to change together with the constant.
constexpr size_t kSiteCount = kLastSiteIndex + 1;

// The limit is symmetric, so a negative angle is as valid as a positive one.
float ReadAngle(const json& j, const Where& w) {
    return ReadFloat(j, w, -kMaxAngle, kMaxAngle);
}

// All three components share one limit, and the unit goes along with it. ReadSize builds on this
// reader, so sizes are bound by the coordinate limit too.
Vec3f ReadVec3(const json& j, const Where& w) {
    float v[3];
    ReadNumbers(j, w, 3, kMaxCoordinate, "m", v);
    return {v[0], v[1], v[2]};
}

Vec3f ReadRotation(const json& j, const Where& w) {
    float v[3];
    ReadNumbers(j, w, 3, kMaxAngle, "degrees", v);
    return {v[0], v[1], v[2]};
}

// One flat or negative axis is enough to refuse the whole size: 2, 0, 1 fails although two of its
// extents are fine.
Vec3f ReadSize(const json& j, const Where& w) {
    Vec3f size = ReadVec3(j, w);
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) w.Fail("every extent must be above 0");
    return size;
}

Rgba ReadColor(const json& j, const Where& w) {
    float c[4];
    ReadRgba(j, w, c);
    return {c[0], c[1], c[2], c[3]};
}

// An empty array gives an empty list here. Callers that need at least one point check for it
// themselves: ReadWaypoints in every case, ReadSection only for a section that gets built.
std::vector<Vec3f> ReadPoints(const json& j, const Where& w) {
    std::vector<Vec3f> points;
    // ReadArray sits in the loop condition, so it sees the value before the first element is
    // indexed, and its limit bounds the number of points.
    for (size_t i = 0; i < ReadArray(j, w, kMaxWaypoints).size(); ++i)
        points.push_back(ReadVec3(j[i], w.Item(i)));
    return points;
}

std::vector<std::string> ReadNames(const json& j, const Where& w) {
    std::vector<std::string> names;
    for (size_t i = 0; i < ReadArray(j, w).size(); ++i) names.push_back(ReadName(j[i], w.Item(i)));
    return names;
}

// The comparison is exact and case-sensitive, so "Cube" is refused. The function has no return
// after the loop: an unknown name leaves through Fail. A new shape needs an entry in the table and
// a mention in the message.
Shape ReadShape(const json& j, const Where& w) {
    static const std::pair<std::string_view, Shape> kShapes[] = {{"cube", Shape::Cube},
                                                                 {"cylinder", Shape::Cylinder},
                                                                 {"sphere", Shape::Sphere},
                                                                 {"cone", Shape::Cone},
                                                                 {"wedge", Shape::Wedge}};
    std::string name = ReadString(j, w);
    for (const auto& [text, shape] : kShapes) {
        if (text == name) return shape;
    }
    w.Fail("unknown shape \"" + name + "\" (cube, cylinder, sphere, cone or wedge)");
}

// Reads one island file; keeps what later checks need (materials, block links, prop names).
class Parser {
  public:
    explicit Parser(std::string_view file) : top_(file) {}

    // Meant to run once per Parser, since the tables are not cleared at the start and the
    // materials are moved out at the end. The order of the calls is part of the logic, so a reader
    // may move only if the tables it consults are still filled before it.
    IslandData Parse(const json& root) {
        // The list holds required and optional keys alike; whether a key may be absent is decided
        // below by Need or Find. A new key has to be added in both places.
        ExpectObject(root, top_,
                     {"name", "materials", "scenery", "pathFirstStone", "pathToSecondStone", "sites", "boats",
                      "point", "particle", "objectsToHide", "camera", "tap", "effects"});
        IslandData island;
        if (const json* name = Find(root, "name")) island.name = ReadString(*name, top_.Field("name"));
        // Must come before any prop or block, because those resolve their material names against
        // this table while they are being read.
        ReadMaterials(Need(root, top_, "materials"), top_.Field("materials"));
        if (const json* scenery = Find(root, "scenery")) {
            Where w = top_.Field("scenery");
            for (size_t i = 0; i < ReadArray(*scenery, w).size(); ++i) {
                island.scenery.push_back(ReadProp((*scenery)[i], w.Item(i)));
            }
        }
        island.point = ReadProp(Need(root, top_, "point"), top_.Field("point"));
        island.particle = ReadMarker(Need(root, top_, "particle"), top_.Field("particle"));
        island.pathFirstStone =
            ReadWaypoints(Need(root, top_, "pathFirstStone"), top_.Field("pathFirstStone"));
        island.pathToSecondStone =
            ReadWaypoints(Need(root, top_, "pathToSecondStone"), top_.Field("pathToSecondStone"));
        ReadSites(Need(root, top_, "sites"), island);
        ReadBoats(Need(root, top_, "boats"), island);
        // Runs after the sites so that the children of stairs can be hidden as well as scenery,
        // the point and the particle marker. Names claimed later, by the tap and the effects, are
        // not yet known here and would be reported as missing.
        if (const json* hide = Find(root, "objectsToHide")) {
            Where w = top_.Field("objectsToHide");
            island.objectsToHide = ReadNames(*hide, w);
            for (size_t i = 0; i < island.objectsToHide.size(); ++i) {
                if (propNames_.count(island.objectsToHide[i]) == 0) {
                    w.Item(i).Fail("no object named \"" + island.objectsToHide[i] + "\"");
                }
            }
        }
        island.camera = ReadCamera(Need(root, top_, "camera"), top_.Field("camera"));
        // ReadTap looks at the collider layers of all props, so it has to follow the scenery, the
        // point and the sites, whose stairs can bring props of their own.
        island.tap = ReadTap(Need(root, top_, "tap"), top_.Field("tap"));
        island.effects = ReadEffects(Need(root, top_, "effects"), top_.Field("effects"));
        // Links can be resolved only now, when the blocks of all sites are registered.
        CheckBlockLinks();
        CheckShellsAreLinked();
        // Moved last, because the readers above look materials up in this table. The result stores
        // material names rather than references, so nothing in it depends on the table staying
        // where it was.
        island.materials = std::move(materials_);
        return island;
    }

  private:
    // A record of a block kept for the link checks. It holds its own copies, because the BlockData
    // itself is moved into sections, stairs and shells while reading goes on.
    struct BlockEntry {
        std::string id;
        Where where;
        std::vector<std::string> links;
    };

    // The keys of this object are free names chosen by the file, so only its type is checked here
    // and ExpectObject is applied to each entry instead.
    void ReadMaterials(const json& j, const Where& w) {
        if (!j.is_object()) w.Fail(std::string("expected an object, found ") + j.type_name());
        for (const auto& item : j.items()) {
            Where mw = w.Field(item.key());
            ExpectObject(item.value(), mw, {"rgba", "transparent", "unpainted"});
            MaterialData m;
            m.name = item.key();
            m.color = ReadColor(Need(item.value(), mw, "rgba"), mw.Field("rgba"));
            if (const json* t = Find(item.value(), "transparent"))
                m.transparent = ReadBool(*t, mw.Field("transparent"));
            if (const json* u = Find(item.value(), "unpainted"))
                m.unpainted = ReadBool(*u, mw.Field("unpainted"));
            // The map builds its key from m.name before it moves m into the value, so the name is
            // still intact when it is copied.
            materials_.emplace(m.name, std::move(m));
        }
        if (materials_.empty()) w.Fail("no materials");
    }

    // The reference points into materials_. It stays valid during the rest of the reading because
    // a std::map does not move its elements and no material is added after ReadMaterials.
    const MaterialData& ReadMaterialName(const json& j, const Where& w) {
        std::string name = ReadName(j, w);
        auto it = materials_.find(name);
        if (it == materials_.end()) w.Fail("no material named \"" + name + "\"");
        return it->second;
    }

    // Props, markers, bursts and fly-ins share one set of names across the island, so a marker
    // cannot reuse the name of a prop. The first user's place is stored with the name so that the
    // message can point to both. Block ids are kept apart in blockIndex_, so a block may have the
    // same id as a prop's name.
    void ClaimPropName(const std::string& name, const Where& w) {
        auto [it, fresh] = propNames_.emplace(name, w);
        if (!fresh) w.Field("name").Fail("name \"" + name + "\" already used at " + it->second.Place());
    }

    PropData ReadProp(const json& j, const Where& w) {
        ExpectObject(j, w,
                     {"name", "shape", "position", "size", "rotation", "material", "layer", "collider"});
        PropData p;
        p.name = ReadName(Need(j, w, "name"), w.Field("name"));
        p.shape = ReadShape(Need(j, w, "shape"), w.Field("shape"));
        p.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        p.size = ReadSize(Need(j, w, "size"), w.Field("size"));
        if (const json* r = Find(j, "rotation")) p.rotation = ReadRotation(*r, w.Field("rotation"));
        p.material = ReadMaterialName(Need(j, w, "material"), w.Field("material")).name;
        if (const json* l = Find(j, "layer")) p.layer = ReadInt(*l, w.Field("layer"), 0, kMaxLayer);
        if (const json* c = Find(j, "collider")) p.collider = ReadBool(*c, w.Field("collider"));
        // Needs the final layer and collider values, including the defaults of PropData when the
        // file leaves those keys out. ReadTap later tests its layers against this set.
        if (p.collider) colliderLayers_.insert(p.layer);
        ClaimPropName(p.name, w);
        return p;
    }

    float ReadFov(const json& j, const Where& w) { return ReadFloat(j, w, kMinFieldOfView, kMaxFieldOfView); }
    float ReadHeight(const json& j, const Where& w) {
        return ReadFloat(j, w, -kMaxCoordinate, kMaxCoordinate);
    }

    // The limits are checked after the optional keys are read, so defaults take part in the
    // checks. A file that sets only minFov can fail because it lies above the default maxFov.
    CameraData ReadCamera(const json& j, const Where& w) {
        ExpectObject(j, w,
                     {"target", "position", "rotation", "fieldOfView", "minFov", "maxFov", "height",
                      "lowerLimit", "upperLimit"});
        CameraData c;
        c.target = ReadVec3(Need(j, w, "target"), w.Field("target"));
        c.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        if (const json* r = Find(j, "rotation")) c.rotation = ReadRotation(*r, w.Field("rotation"));
        if (const json* f = Find(j, "minFov")) c.minFov = ReadFov(*f, w.Field("minFov"));
        if (const json* f = Find(j, "maxFov")) c.maxFov = ReadFov(*f, w.Field("maxFov"));
        // Equal values are allowed; the field of view then has exactly one permitted value. The
        // range must be in order before fieldOfView is tested against it, or no value could pass
        // and the message would blame the wrong key.
        if (c.minFov > c.maxFov) w.Field("minFov").Fail("above maxFov (" + Number(c.maxFov) + ")");
        if (const json* f = Find(j, "fieldOfView")) c.fieldOfView = ReadFov(*f, w.Field("fieldOfView"));
        if (c.fieldOfView < c.minFov || c.fieldOfView > c.maxFov) {
            w.Field("fieldOfView")
                .Fail("outside minFov to maxFov (" + Number(c.minFov) + " to " + Number(c.maxFov) + ")");
        }
        if (const json* h = Find(j, "lowerLimit")) c.lowerLimit = ReadHeight(*h, w.Field("lowerLimit"));
        if (const json* h = Find(j, "upperLimit")) c.upperLimit = ReadHeight(*h, w.Field("upperLimit"));
        // Same order as for the field of view: first the limits against each other, then the
        // height against both, with each end of the range included.
        if (c.lowerLimit > c.upperLimit)
            w.Field("lowerLimit").Fail("above upperLimit (" + Number(c.upperLimit) + ")");
        if (const json* h = Find(j, "height")) c.height = ReadHeight(*h, w.Field("height"));
        if (c.height < c.lowerLimit || c.height > c.upperLimit) {
            w.Field("height").Fail("outside lowerLimit to upperLimit (" + Number(c.lowerLimit) + " to " +
                                   Number(c.upperLimit) + ")");
        }
        return c;
    }

    BurstData ReadBurst(const json& j, const Where& w) {
        ExpectObject(j, w, {"name", "position", "rgba", "count", "seconds", "scale"});
        BurstData b;
        b.name = ReadName(Need(j, w, "name"), w.Field("name"));
        if (const json* p = Find(j, "position")) b.position = ReadVec3(*p, w.Field("position"));
        b.color = ReadColor(Need(j, w, "rgba"), w.Field("rgba"));
        if (const json* n = Find(j, "count")) b.count = ReadInt(*n, w.Field("count"), 1, kMaxParticles);
        if (const json* t = Find(j, "seconds"))
            b.seconds = ReadFloat(*t, w.Field("seconds"), 0.0, kMaxEffectSeconds);
        // The range given to ReadFloat starts at 0, so zero itself is turned away here. The test
        // stands outside the optional read and therefore covers the default as well.
        if (b.seconds <= 0.0f) w.Field("seconds").Fail("a burst must play for more than 0 seconds");
        if (const json* k = Find(j, "scale")) b.scale = ReadFloat(*k, w.Field("scale"), 0.0, 100.0);
        if (b.scale <= 0.0f) w.Field("scale").Fail("must be above 0");
        ClaimPropName(b.name, w);
        return b;
    }

    // Valid only after every prop has been read, since it decides from colliderLayers_ whether a
    // tap can reach something.
    TapData ReadTap(const json& j, const Where& w) {
        ExpectObject(j, w, {"layers", "particle"});
        TapData t;
        Where lw = w.Field("layers");
        const json& layers = ReadArray(Need(j, w, "layers"), lw);
        for (size_t i = 0; i < layers.size(); ++i)
            t.layers.push_back(ReadInt(layers[i], lw.Item(i), 0, kMaxLayer));
        bool hittable = false;
        // One matching layer is enough. With colliders on layers 0 and 8, the list 3, 8 passes and
        // the list 3 fails. An empty list leaves the flag false and fails too.
        for (int layer : t.layers) hittable |= colliderLayers_.count(layer) != 0;
        if (!hittable) lw.Fail("no prop with a collider on these layers: a tap could never hit the island");
        t.particle = ReadBurst(Need(j, w, "particle"), w.Field("particle"));
        return t;
    }

    // Icon positions and size are bounded by the reference screen of the engine, not by the world
    // limits used for props.
    FlyInData ReadFlyIn(const json& j, const Where& w) {
        ExpectObject(j, w, {"name", "flyTo", "sprite", "rgba", "iconSize", "icons"});
        FlyInData f;
        f.name = ReadName(Need(j, w, "name"), w.Field("name"));
        f.flyTo = ReadName(Need(j, w, "flyTo"), w.Field("flyTo"));
        f.sprite = ReadName(Need(j, w, "sprite"), w.Field("sprite"));
        f.color = ReadColor(Need(j, w, "rgba"), w.Field("rgba"));
        if (const json* s = Find(j, "iconSize"))
            f.iconSize = ReadFloat(*s, w.Field("iconSize"), 0.0, engine::kReferenceWidth);
        if (f.iconSize <= 0.0f) w.Field("iconSize").Fail("must be above 0");
        Where iw = w.Field("icons");
        const json& icons = ReadArray(Need(j, w, "icons"), iw, kMaxFlyInIcons);
        if (icons.empty()) iw.Fail("no icons");
        for (size_t i = 0; i < icons.size(); ++i) {
            const Where at = iw.Item(i);
            const json& p = icons[i];
            // The size is tested before p[0] and p[1] are read, so a short or overlong entry is
            // reported as a whole instead of by its missing number.
            if (!p.is_array() || p.size() != 2)
                at.Fail("expected an array of 2 numbers (x, y on the screen)");
            ScreenPoint point{ReadFloat(p[0], at, 0.0, engine::kReferenceWidth),
                              ReadFloat(p[1], at, 0.0, engine::kReferenceHeight)};
            f.icons.push_back(point);
        }
        ClaimPropName(f.name, w);
        return f;
    }

    // A pool is used round and round: an empty one would have no entry to show.
    template <class T, class Read>
    std::vector<T> ReadPool(const json& j, const Where& w, std::string_view key, Read read) {
        // The reader is passed as a pointer to a member function, so pools of different entry
        // types share the same checks for length and emptiness. Each entry is read with its own
        // item place, and its name is claimed by the reader itself, so a name cannot repeat within
        // a pool or between pools.
        Where pw = w.Field(key);
        const json& list = ReadArray(Need(j, w, key), pw, kMaxPoolEntries);
        if (list.empty()) pw.Fail("empty pool: there would be nothing to show");
        std::vector<T> out;
        for (size_t i = 0; i < list.size(); ++i) out.push_back((this->*read)(list[i], pw.Item(i)));
        return out;
    }

    EffectsData ReadEffects(const json& j, const Where& w) {
        ExpectObject(j, w, {"coinFlyIns", "gemFlyIns", "coinBursts", "earning"});
        EffectsData e;
        e.coinFlyIns = ReadPool<FlyInData>(j, w, "coinFlyIns", &Parser::ReadFlyIn);
        e.gemFlyIns = ReadPool<FlyInData>(j, w, "gemFlyIns", &Parser::ReadFlyIn);
        e.coinBursts = ReadPool<BurstData>(j, w, "coinBursts", &Parser::ReadBurst);
        if (const json* earning = Find(j, "earning")) e.earning = ReadBurst(*earning, w.Field("earning"));
        return e;
    }

    MarkerData ReadMarker(const json& j, const Where& w) {
        ExpectObject(j, w, {"name", "position"});
        MarkerData m;
        m.name = ReadName(Need(j, w, "name"), w.Field("name"));
        m.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        ClaimPropName(m.name, w);
        return m;
    }

    // The object holds no name, so unlike a marker it claims none and cannot be referred to in
    // objectsToHide.
    Placement ReadPlacement(const json& j, const Where& w) {
        ExpectObject(j, w, {"position", "rotation"});
        Placement p;
        p.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        if (const json* r = Find(j, "rotation")) p.rotation = ReadRotation(*r, w.Field("rotation"));
        return p;
    }

    // For paths that have to be walked, where an empty list is an error.
    std::vector<Vec3f> ReadWaypoints(const json& j, const Where& w) {
        std::vector<Vec3f> points = ReadPoints(j, w);
        if (points.empty()) w.Fail("empty waypoint list");
        return points;
    }

    // The keys of a block are shared with stairs, which add their steps and children.
    BlockData ReadBlockFields(const json& j, const Where& w) {
        // Works only while ReadSite has usedMaterial_ set, because the reveal material is checked
        // against that list. The caller must run ExpectObject first with its own key list, as this
        // function does not look for unexpected keys.
        BlockData b;
        b.id = ReadName(Need(j, w, "id"), w.Field("id"));
        b.shape = ReadShape(Need(j, w, "shape"), w.Field("shape"));
        b.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        b.size = ReadSize(Need(j, w, "size"), w.Field("size"));
        if (const json* r = Find(j, "rotation")) b.rotation = ReadRotation(*r, w.Field("rotation"));
        const MaterialData& final = ReadMaterialName(Need(j, w, "material"), w.Field("material"));
        // The two materials of a block come from opposite groups: the final one must not be an
        // unpainted look, while the reveal material must be in usedMaterial, which ReadSite fills
        // with unpainted looks only.
        if (final.unpainted)
            w.Field("material").Fail("\"" + final.name + "\" is an unpainted look, not a final one");
        b.material = final.name;
        if (const json* r = Find(j, "revealMaterial")) {
            b.revealMaterial = ReadMaterialName(*r, w.Field("revealMaterial")).name;
            if (std::find(usedMaterial_->begin(), usedMaterial_->end(), b.revealMaterial) ==
                usedMaterial_->end()) {
                w.Field("revealMaterial")
                    .Fail("\"" + b.revealMaterial + "\" is not in the site's usedMaterial");
            }
        } else {
            // ReadSite refuses an empty usedMaterial before any block is read, so front has an
            // element to return.
            b.revealMaterial = usedMaterial_->front();
        }
        if (const json* links = Find(j, "otherObjects"))
            b.otherObjects = ReadNames(*links, w.Field("otherObjects"));
        // The index stored is the one the new entry gets from the push_back below, so nothing may
        // be added to blocks_ in between. Ids are unique over the whole island, not per site,
        // because links are looked up in this one map.
        auto [it, fresh] = blockIndex_.emplace(b.id, blocks_.size());
        if (!fresh) {
            w.Field("id").Fail("id \"" + b.id + "\" already used at " + blocks_[it->second].where.Place());
        }
        // Exactly one entry is added per call, and it is the last one on return. ReadShell depends
        // on both to find the index of its block.
        blocks_.push_back({b.id, w, b.otherObjects});
        return b;
    }

    BlockData ReadBlock(const json& j, const Where& w) {
        ExpectObject(
            j, w,
            {"id", "shape", "position", "size", "rotation", "material", "revealMaterial", "otherObjects"});
        return ReadBlockFields(j, w);
    }

    // The stair is a block itself and its steps are full blocks, so all of them can be linked by
    // id. Its children are props: they claim names, may carry colliders, and cannot be linked.
    StairData ReadStair(const json& j, const Where& w) {
        ExpectObject(j, w,
                     {"id", "shape", "position", "size", "rotation", "material", "revealMaterial",
                      "otherObjects", "steps", "children"});
        StairData s;
        s.block = ReadBlockFields(j, w);
        if (const json* steps = Find(j, "steps")) {
            Where sw = w.Field("steps");
            for (size_t i = 0; i < ReadArray(*steps, sw).size(); ++i)
                s.steps.push_back(ReadBlock((*steps)[i], sw.Item(i)));
        }
        if (const json* children = Find(j, "children")) {
            Where cw = w.Field("children");
            for (size_t i = 0; i < ReadArray(*children, cw).size(); ++i) {
                s.children.push_back(ReadProp((*children)[i], cw.Item(i)));
            }
        }
        return s;
    }

    // A section may be present in the file although the site does not build it. It is still read
    // and checked in full; built only adds the demand for waypoints and for enough blocks.
    SectionData ReadSection(const json& j, const Where& w, bool built) {
        ExpectObject(j, w,
                     {"entryPath", "targetPath", "exitPath", "targetObject", "paintColor", "paintStartColor",
                      "paintBucket"});
        SectionData s;
        // The two arrays run in parallel: the key at position k fills the list at position k, so
        // an entry added or moved in one needs the same change in the other.
        const char* const kPaths[] = {"entryPath", "targetPath", "exitPath"};
        std::vector<Vec3f>* const lists[] = {&s.entryPath, &s.targetPath, &s.exitPath};
        for (size_t k = 0; k < 3; ++k) {
            Where pw = w.Field(kPaths[k]);
            *lists[k] = ReadPoints(Need(j, w, kPaths[k]), pw);
            // A section that is never built may stay a stub; one the worker walks may not.
            if (built && lists[k]->empty()) pw.Fail("empty waypoint list");
        }
        Where bw = w.Field("targetObject");
        const json& blocks = ReadArray(Need(j, w, "targetObject"), bw);
        for (size_t i = 0; i < blocks.size(); ++i) s.targetObject.push_back(ReadBlock(blocks[i], bw.Item(i)));
        // Each target point needs a block, while extra blocks are fine. With 4 points, 3 blocks
        // fail and 5 pass.
        if (built && s.targetObject.size() < s.targetPath.size()) {
            bw.Fail(std::to_string(s.targetObject.size()) + " blocks for " +
                    std::to_string(s.targetPath.size()) + " target points");
        }
        Where gw = w.Field("paintColor");
        const json& gradient = ReadArray(Need(j, w, "paintColor"), gw);
        for (size_t i = 0; i < gradient.size(); ++i) {
            Where kw = gw.Item(i);
            ExpectObject(gradient[i], kw, {"t", "rgba"});
            GradientKey key;
            key.t = ReadFloat(Need(gradient[i], kw, "t"), kw.Field("t"), 0.0, 1.0);
            // Equal positions are allowed, which permits a hard change of colour: 0, 0.5, 0.5, 1
            // passes, while 0.5 followed by 0.2 fails at the second key. The first key has nothing
            // to compare with, hence the test for an empty list.
            if (!s.paintColor.empty() && key.t < s.paintColor.back().t)
                kw.Field("t").Fail("keys out of order");
            key.color = ReadColor(Need(gradient[i], kw, "rgba"), kw.Field("rgba"));
            s.paintColor.push_back(key);
        }
        // Applies to sections that are not built as well, unlike the waypoint checks.
        if (s.paintColor.empty()) gw.Fail("empty gradient");
        s.paintStartColor = ReadColor(Need(j, w, "paintStartColor"), w.Field("paintStartColor"));
        if (const json* bucket = Find(j, "paintBucket"))
            s.paintBucket = ReadPlacement(*bucket, w.Field("paintBucket"));
        return s;
    }

    // Requires the array position and the index of a site to agree, so after this call
    // island.sites[k] is the site with index k and there are exactly kSiteCount of them.
    void ReadSites(const json& j, IslandData& island) {
        const json& sites = ReadArray(j, top_.Field("sites"));
        std::set<int> seen;
        for (size_t i = 0; i < sites.size(); ++i) {
            Where w = top_.Owner("site " + std::to_string(i));
            if (i >= kSiteCount) w.Fail("more than 10 sites: indices run from 0 to 9 and site 9 is the last");
            SiteData site = ReadSite(sites[i], w);
            // The set of indices already read only selects the message. For 0, 1, 1 the third site
            // is a duplicate; for 0, 2 the second is out of order, with 1 expected and 2 found.
            if (site.index != static_cast<int>(i)) {
                w.Field("index").Fail(seen.count(site.index) != 0
                                          ? "duplicate index " + std::to_string(site.index)
                                          : "out of order: expected " + std::to_string(i) + ", found " +
                                                std::to_string(site.index));
            }
            seen.insert(site.index);
            island.sites.push_back(std::move(site));
        }
        if (island.sites.size() < kSiteCount) {
            top_.Field("sites").Fail("no site with index 9 (" + std::to_string(island.sites.size()) +
                                     " sites)");
        }
        // The count was checked just above, so this element exists.
        if (!island.sites[kLastSiteIndex].endStair) {
            top_.Owner("site 9").Field("endStair").Fail("missing (the last site needs one)");
        }
    }

    // Reads the materials of the site before its sections, stairs and shell, because each block in
    // them is checked against that list.
    SiteData ReadSite(const json& j, const Where& w) {
        ExpectObject(
            j, w,
            {"index", "name", "isRoof", "hasDoor", "hasWindows", "rotationAngle", "position", "orientation",
             "usedMaterial", "woodenStool", "woodenStoolForDoor", "woodenStoolForWindow", "lowerWall",
             "upperWall", "door", "windows", "upStair", "endStair", "shell"});
        SiteData s;
        // Accepts the full range of an int so that a wrong index, even a negative one, gets the
        // message in ReadSites that tells which value was expected.
        s.index = ReadInt(Need(j, w, "index"), w.Field("index"), INT32_MIN, INT32_MAX);
        s.name = ReadName(Need(j, w, "name"), w.Field("name"));
        s.isRoof = ReadBool(Need(j, w, "isRoof"), w.Field("isRoof"));
        s.hasDoor = ReadBool(Need(j, w, "hasDoor"), w.Field("hasDoor"));
        s.hasWindows = ReadBool(Need(j, w, "hasWindows"), w.Field("hasWindows"));
        s.rotationAngle = ReadAngle(Need(j, w, "rotationAngle"), w.Field("rotationAngle"));
        s.position = ReadVec3(Need(j, w, "position"), w.Field("position"));
        s.orientation = ReadAngle(Need(j, w, "orientation"), w.Field("orientation"));

        Where uw = w.Field("usedMaterial");
        const json& used = ReadArray(Need(j, w, "usedMaterial"), uw);
        for (size_t i = 0; i < used.size(); ++i) {
            const MaterialData& m = ReadMaterialName(used[i], uw.Item(i));
            if (!m.unpainted) uw.Item(i).Fail("\"" + m.name + "\" is not an unpainted look");
            s.usedMaterial.push_back(m.name);
        }
        if (s.usedMaterial.empty()) uw.Fail("empty (the mask plane needs at least one material)");
        // Points into the local site, so it is valid only inside this function and is reset before
        // the return. The list must not be changed while blocks are being read.
        usedMaterial_ = &s.usedMaterial;

        if (const json* stool = Find(j, "woodenStool")) {
            s.woodenStool = ReadPlacement(*stool, w.Field("woodenStool"));
        } else if (!s.isRoof) {
            w.Field("woodenStool").Fail("missing (required unless isRoof)");
        }
        if (const json* stool = Find(j, "woodenStoolForDoor")) {
            s.woodenStoolForDoor = ReadPlacement(*stool, w.Field("woodenStoolForDoor"));
        }
        if (const json* stool = Find(j, "woodenStoolForWindow")) {
            s.woodenStoolForWindow = ReadPlacement(*stool, w.Field("woodenStoolForWindow"));
        }

        // Workers build in a fixed order: lower wall, upper wall (houses), door, windows (after a door).
        const bool buildsUpper = !s.isRoof;
        // Each flag includes the one before it. A roof with hasDoor set builds neither door nor
        // windows, and a house with hasWindows but no hasDoor builds no windows, so those sections
        // may be left out there.
        const bool buildsDoor = buildsUpper && s.hasDoor;
        const bool buildsWindows = buildsDoor && s.hasWindows;
        // The lower wall is a plain member of the site, so it is read through a temporary optional
        // to share the same function. With built set to true, a missing section fails, so the
        // optional holds a value when it is moved from.
        std::optional<SectionData> lower;
        ReadOptionalSection(j, w, "lowerWall", true, "every site starts with it", lower);
        s.lowerWall = std::move(*lower);
        ReadOptionalSection(j, w, "upperWall", buildsUpper, "required unless isRoof", s.upperWall);
        ReadOptionalSection(j, w, "door", buildsDoor, "required when hasDoor", s.door);
        ReadOptionalSection(j, w, "windows", buildsWindows, "required when hasWindows", s.windows);

        if (const json* stair = Find(j, "upStair")) s.upStair = ReadStair(*stair, w.Field("upStair"));
        if (const json* stair = Find(j, "endStair")) s.endStair = ReadStair(*stair, w.Field("endStair"));
        if (const json* shell = Find(j, "shell")) s.shell = ReadShell(*shell, w.Field("shell"));
        usedMaterial_ = nullptr;
        return s;
    }

    // A shell is drawn in its look from the start, so the look must be one a mask plane leaves alone.
    ShellData ReadShell(const json& j, const Where& w) {
        ExpectObject(j, w, {"look", "blocks"});
        ShellData s;
        const MaterialData& look = ReadMaterialName(Need(j, w, "look"), w.Field("look"));
        if (look.unpainted) {
            w.Field("look").Fail("\"" + look.name +
                                 "\" is an unpainted look, which only shows while a block is painted");
        }
        s.look = look.name;
        Where bw = w.Field("blocks");
        const json& blocks = ReadArray(Need(j, w, "blocks"), bw);
        if (blocks.empty()) bw.Fail("no blocks");
        if (blocks.size() > kMaxShellBlocks) {
            bw.Fail(std::to_string(blocks.size()) + " blocks, more than " + std::to_string(kMaxShellBlocks));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            Where at = bw.Item(i);
            // The key list leaves out revealMaterial, which a shell block has no use for.
            ExpectObject(blocks[i], at,
                         {"id", "shape", "position", "size", "rotation", "material", "otherObjects"});
            BlockData b = ReadBlockFields(blocks[i], at);
            // ReadBlockFields has filled in the first used material as a default, so it has to be
            // removed afterwards.
            b.revealMaterial.clear();  // never painted itself: it only follows a link
            // The block just read is the last entry of blocks_. An index is kept because the
            // vector may move its entries as it grows.
            shellBlocks_.push_back(blocks_.size() - 1);
            s.blocks.push_back(std::move(b));
        }
        return s;
    }

    // When the key is absent and the section is not built, out is left as it was, so the site
    // keeps an empty optional. The rule text ends up in the message and tells the writer of the
    // file why the section is needed.
    void ReadOptionalSection(const json& j, const Where& w, std::string_view key, bool built,
                             const char* rule, std::optional<SectionData>& out) {
        if (const json* section = Find(j, key)) {
            out = ReadSection(*section, w.Section(key), built);
        } else if (built) {
            w.Section(key).Fail(std::string("missing (") + rule + ")");
        }
    }

    void ReadBoats(const json& j, IslandData& island) {
        const json& boats = ReadArray(j, top_.Field("boats"));
        if (boats.empty()) top_.Field("boats").Fail("no boats: no worker could ever arrive");
        std::map<std::string, size_t> workerIds;
        for (size_t i = 0; i < boats.size(); ++i) {
            Where w = top_.Owner("boat " + std::to_string(i));
            const json& b = boats[i];
            ExpectObject(b, w,
                         {"name", "startPoint", "stopPoint", "endPoint", "boatSpeed", "delay", "worker"});
            BoatData boat;
            boat.name = ReadName(Need(b, w, "name"), w.Field("name"));
            boat.startPoint = ReadVec3(Need(b, w, "startPoint"), w.Field("startPoint"));
            boat.stopPoint = ReadVec3(Need(b, w, "stopPoint"), w.Field("stopPoint"));
            boat.endPoint = ReadVec3(Need(b, w, "endPoint"), w.Field("endPoint"));
            // Despite the key's name the value is a duration in seconds: a larger number makes a
            // slower trip. Zero is excluded by the next check.
            boat.boatSpeed = ReadFloat(Need(b, w, "boatSpeed"), w.Field("boatSpeed"), 0.0, kMaxBoatSeconds);
            if (boat.boatSpeed <= 0.0f) w.Field("boatSpeed").Fail("the trip must take more than 0 seconds");
            if (const json* d = Find(b, "delay"))
                boat.delay = ReadFloat(*d, w.Field("delay"), 0.0, kMaxBoatSeconds);
            const json* worker = Find(b, "worker");
            // Looked up with Find rather than Need so that the message can give the reason. The
            // pointer is dereferenced below only because Fail does not return.
            if (worker == nullptr) w.Field("worker").Fail("missing (every boat brings a worker)");
            Where ww = w.Field("worker");
            ExpectObject(*worker, ww, {"id", "offset"});
            boat.worker.id = ReadName(Need(*worker, ww, "id"), ww.Field("id"));
            boat.worker.offset = ReadVec3(Need(*worker, ww, "offset"), ww.Field("offset"));
            // The boat's position is stored with the worker's id, so that a repeated id can be
            // reported with the boat that already has it.
            auto [it, fresh] = workerIds.emplace(boat.worker.id, i);
            if (!fresh) {
                ww.Field("id").Fail("worker \"" + boat.worker.id + "\" already rides boat " +
                                    std::to_string(it->second));
            }
            island.boats.push_back(std::move(boat));
        }
    }

    // Every link names a block, following links never comes back to where it started, and one paint step
    // stays within the link limits. The walk keeps its own stack: a chain as long as the file allows must not
    // overflow the check that is there to catch it.
    void CheckBlockLinks() const {
        // Runs in two passes: names are first turned into indices, then the graph is walked depth
        // first. Each block is entered once and its results are reused by every block that links
        // to it, so shared targets do not multiply the work.
        const size_t n = blocks_.size();
        std::vector<std::vector<size_t>> next(n);
        for (size_t i = 0; i < n; ++i) {
            const BlockEntry& entry = blocks_[i];
            for (size_t k = 0; k < entry.links.size(); ++k) {
                auto it = blockIndex_.find(entry.links[k]);
                if (it == blockIndex_.end()) {
                    entry.where.Field("otherObjects")
                        .Item(k)
                        .Fail("no block with id \"" + entry.links[k] + "\"");
                }
                next[i].push_back(it->second);
            }
        }

        // kNew has not been visited, kOnChain lies on the current path, and kDone has final
        // numbers in depth and paints. Meeting a kOnChain block means the path has closed on
        // itself; meeting a kDone one is harmless.
        enum State : unsigned char { kNew, kOnChain, kDone };
        std::vector<State> state(n, kNew);
        std::vector<size_t> depth(n, 0);   // blocks in the longest chain from here, this one included
        std::vector<size_t> paints(n, 0);  // blocks a paint step here reaches, repeats counted (capped)
        struct Step {
            size_t block;
            size_t link;  // the next of its links to follow
        };
        std::vector<Step> chain;
        auto tooDeep = [](const BlockEntry& at) {
            at.where.Field("otherObjects")
                .Fail("a chain of links longer than " + std::to_string(kMaxLinkDepth) + " blocks");
        };
        for (size_t start = 0; start < n; ++start) {
            if (state[start] != kNew) continue;
            state[start] = kOnChain;
            chain.push_back({start, 0});
            while (!chain.empty()) {
                const size_t block = chain.back().block;
                if (chain.back().link < next[block].size()) {
                    // The position is advanced before a new step is pushed, so the walk goes on
                    // with the following link when it comes back here. No reference into chain is
                    // held across the push, which may move its elements.
                    const size_t to = next[block][chain.back().link++];
                    if (state[to] == kOnChain) {
                        // The loop starts where the target sits on the chain, leaving out the
                        // blocks that only lead to it. For the chain a, b, c with c linking to b
                        // the message reads b -> c -> b. A block that links to itself gives a ->
                        // a.
                        std::string loop;
                        auto c = std::find_if(chain.begin(), chain.end(),
                                              [to](const Step& s) { return s.block == to; });
                        for (; c != chain.end(); ++c) loop += blocks_[c->block].id + " -> ";
                        blocks_[block].where.Field("otherObjects").Fail("cycle " + loop + blocks_[to].id);
                    }
                    if (state[to] == kNew) {
                        // Stops before the chain grows past the limit and names its first block.
                        // Chains that continue into a finished block do not grow here and are
                        // caught by the depth test below.
                        if (chain.size() >= kMaxLinkDepth) tooDeep(blocks_[chain.front().block]);
                        state[to] = kOnChain;
                        chain.push_back({to, 0});
                    }
                    continue;
                }
                // All targets are finished at this point, so their numbers are final. If a links
                // to b and c, and b links to c, then c has depth 1 and paints 1, b has 2 and 2,
                // and a has depth 3 and paints 1 + 2 + 1 = 4, because c is reached twice.
                size_t d = 1, p = 1;
                for (size_t to : next[block]) {
                    d = std::max(d, depth[to] + 1);
                    // The cap lies one above the limit, so a sum that is too large remains
                    // recognisable while it cannot grow further. Without it, blocks that share
                    // targets over many levels could double the count at each level.
                    p = std::min(p + paints[to], kMaxLinkedPaints + 1);
                }
                // Needed for a new block that links to a finished one: if that one already has the
                // greatest depth allowed, this block is one too deep although the chain being
                // walked is short.
                if (d > kMaxLinkDepth) tooDeep(blocks_[block]);
                if (p > kMaxLinkedPaints) {
                    blocks_[block]
                        .where.Field("otherObjects")
                        .Fail("one paint step here reaches more than " + std::to_string(kMaxLinkedPaints) +
                              " blocks through its links (a block reached twice counts twice)");
                }
                depth[block] = d;
                paints[block] = p;
                state[block] = kDone;
                chain.pop_back();
            }
        }
    }

    // A shell block takes its finish only through a link, so one that no block links to would stay unbuilt.
    void CheckShellsAreLinked() const {
        // The views refer to strings inside blocks_, which does not change during this check. A
        // link from another shell block counts as well; since CheckBlockLinks has ruled out
        // cycles, following the links backwards from a shell block must still end at a block
        // outside the shells.
        std::set<std::string_view> linked;
        for (const BlockEntry& entry : blocks_)
            for (const std::string& link : entry.links) linked.insert(link);
        for (size_t i : shellBlocks_) {
            if (linked.count(blocks_[i].id) == 0) {
                blocks_[i].where.Field("id").Fail("no block links to \"" + blocks_[i].id +
                                                  "\": it would never be built");
            }
        }
    }

    // The place of the whole file, from which the places of fields, sites and boats are derived.
    Where top_;
    std::map<std::string, MaterialData> materials_;
    // Each name claimed so far, with the place that claimed it first. It grows during reading, so
    // a lookup finds only what was read earlier.
    std::map<std::string, Where> propNames_;
    std::set<int> colliderLayers_;
    std::vector<BlockEntry> blocks_;  // in file order
    // From block id to position in blocks_; both are filled together in ReadBlockFields.
    std::map<std::string, size_t> blockIndex_;
    std::vector<size_t> shellBlocks_;  // indices into blocks_
    // Null except while ReadSite reads the blocks of a site. It does not own the list.
    const std::vector<std::string>* usedMaterial_ = nullptr;
};

}  // namespace

// A new Parser is made for each call, so names, ids and layers of one island do not carry over to
// the next. The file name goes to both steps, so errors in the JSON text and in its content can
// name the same file.
IslandData ParseIsland(std::string_view jsonText, std::string_view fileName) {
    return Parser(fileName).Parse(ParseJson(jsonText, fileName));
}

}  // namespace scenes
