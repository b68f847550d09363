// Builds the island from the world's island file: scenery, the ten sites with their blocks and props, the
// approach paths, the boats with their workers, the work-site owner, the camera rig, the tap feedback, the
// reward effects and the game's sounds.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/GameScenes.h"
#include "scenes/IslandData.h"
#include "services/Preferences.h"
#include "workers/Block.h"
#include "workers/BoatScript.h"
#include "workers/CameraTouchScript.h"
#include "workers/CoinMovement.h"
#include "workers/CoinsMove.h"
#include "workers/GameSounds.h"
#include "workers/GenericPath.h"
#include "workers/HousePath.h"
#include "workers/ParticleManager.h"
#include "workers/SpawnBoxes.h"
#include "workers/TapEffects.h"
#include "workers/Worker.h"
#include "workers/WorkerManager.h"

namespace scenes {
namespace {

using engine::SceneObject;

// The reward fly-ins draw over the main screen (0) and under the loading overlay (100).
constexpr int kEffectsSortOrder = 50;

// V and C turn the plain structs of the parsed island file into the engine's own types, field by
// field, with no change of unit or axis.
engine::Vec3 V(const Vec3f& v) {
    return {v.x, v.y, v.z};
}
engine::Color C(const Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

// The switch has no default, so a compiler that checks enum switches can point out a Shape added
// later without a case here. The return after it catches a value outside the enumerators and draws
// a cube. Wedge is the one shape whose engine name differs: it becomes Gable.
engine::Shape ToShape(Shape s) {
    switch (s) {
        case Shape::Cube:
            return engine::Shape::Cube;
        case Shape::Cylinder:
            return engine::Shape::Cylinder;
        case Shape::Sphere:
            return engine::Shape::Sphere;
        case Shape::Cone:
            return engine::Shape::Cone;
        case Shape::Wedge:
            return engine::Shape::Gable;
    }
    return engine::Shape::Cube;
}

// Everything built so far that later steps link up by name.
class IslandBuilder {
  public:
    // The builder copies nothing from the island data. links_ holds pointers into it, so the data
    // must stay alive and unmoved until Build returns.
    IslandBuilder(engine::Scene& scene, const IslandData& island)
        : scene_(scene), eng_(scene.engine()), island_(island) {}

    // The order of steps matters: materials come before anything that looks one up, scenery before
    // the steps that read props_, every site before LinkBlocks, and the camera before the effects
    // that hang from it. Call it once per builder, since a second run would append to links_
    // again.
    void Build() {
        // The work-site owner registers before the economy manager asks it for boats.
        owner_ = &scene_.Create("WorkerManager").AddComponent<WorkerManager>();
        // Must run before the first Shared or SiteMaterial call. Both look names up with
        // operator[], which adds a default entry for an unknown name instead of failing, and
        // SiteMaterial copies the values as they are at that moment.
        BuildMaterials();
        for (const PropData& p : island_.scenery) Prop(p, nullptr);
        owner_->pathFirstStone = Waypoints("pathFirstStone", island_.pathFirstStone, nullptr);
        owner_->pathToSecondStone = Waypoints("pathToSecondStone", island_.pathToSecondStone, nullptr);
        for (const SiteData& site : island_.sites) owner_->housePath.push_back(&Site(site));
        // Waits until all sites exist, so that a block may name one from a later site.
        LinkBlocks();
        for (size_t i = 0; i < island_.boats.size(); ++i) owner_->boatList.push_back(&Boat(island_.boats[i]));

        // Prop also files this object in props_, so objectsToHide below may name it as well as any
        // piece of scenery. An entry there that names neither makes at() throw.
        owner_->point = &Prop(island_.point, nullptr);
        // The celebration is set up in full and then switched off. The owner gets the object, not
        // the particle system, so that it can be switched on as a whole.
        SceneObject& celebration = scene_.Create(island_.particle.name);
        celebration.SetPosition(V(island_.particle.position));
        auto& fireworks = celebration.AddComponent<engine::ParticleSystem>();
        fireworks.burstCount = 60;
        fireworks.startColor = {1.0f, 0.85f, 0.3f, 1};
        celebration.SetActive(false);
        owner_->particle = &celebration;
        for (const std::string& name : island_.objectsToHide)
            owner_->objectsToHide.push_back(props_.at(name));

        // Comes after the scenery because it looks for the tool shed in props_.
        BuildCrates();
        SceneObject& camera = BuildCamera();
        BuildTap();
        BuildEffects(camera);
        BuildSounds();
    }

  private:
    // Prefixes keep island materials apart from others in the engine's table: "dockWood" is stored
    // as "island/dockWood", and site 3's own copy of it as "island/site3/dockWood".
    static std::string Key(std::string_view name) { return "island/" + std::string(name); }
    static std::string SiteKey(int site, std::string_view name) {
        return "island/site" + std::to_string(site) + "/" + std::string(name);
    }

    // Renderers keep the returned address, so the entry must not move when further names are added
    // to the table. Every object using the name shares this one material, and a change to it shows
    // on all of them.
    const engine::Material* Shared(const std::string& name) { return &eng_.materials[Key(name)]; }

    void BuildMaterials() {
        for (const auto& [name, m] : island_.materials) {
            engine::Material& out = eng_.materials[Key(name)];
            // The table belongs to the engine, not to the scene, so an entry may be left from an
            // earlier build, such as the one CheckContent makes. Clearing it first stops old
            // values from staying in fields that are not set here.
            out = {};
            out.name = Key(name);
            out.color = C(m.color);
            out.transparent = m.transparent;
        }
    }

    // Each site drives its own copies of the unpainted looks, so two workers building at once do not
    // move each other's reveal plane.
    engine::Material* SiteMaterial(int site, const std::string& name) {
        // The address depends only on site and name, so asking twice for the same pair refreshes
        // one copy and does not make a second. The assignment brings the shared name along, which
        // is why the name is set again afterwards.
        engine::Material& out = eng_.materials[SiteKey(site, name)];
        out = eng_.materials[Key(name)];
        out.name = SiteKey(site, name);
        return &out;
    }

    // Position and size are the authored ones even under a parent: the size is turned into a local
    // scale here, and callers pass it as it stands in the island file.
    SceneObject& Shaped(const std::string& name, Shape shape, const Vec3f& position, const Vec3f& size,
                        const Vec3f& rotation, const engine::Material* material, SceneObject* parent) {
        SceneObject& o = scene_.Create(name, parent);
        o.SetPosition(V(position));
        o.SetRotation(engine::Quat::Euler(V(rotation)));
        // Unit shapes scaled by the authored size: a block's local height then spans -0.5 to 0.5, which
        // is what the paint tool's slide heights assume.
        Vec3f s = size;
        // Divides out the parent's scale, which would otherwise multiply the child's. A child
        // authored 1 wide under a stair block 4 wide gets a local scale of 0.25, and 0.25 times 4
        // is 1 again. The parent's scale must not be zero on any axis.
        if (parent) {
            const engine::Vec3 ps = parent->lossyScale();
            s = {s.x / ps.x, s.y / ps.y, s.z / ps.z};
        }
        o.SetLocalScale(V(s));
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.shape = ToShape(shape);
        // Stores the pointer only, so the material has to outlive the renderer. Island materials
        // do so by living in the engine's table.
        r.sharedMaterial = material;
        return o;
    }

    // For objects that later steps may look up by name. Blocks go through MakeBlock instead, which
    // files them by id in a separate map.
    SceneObject& Prop(const PropData& p, SceneObject* parent) {
        SceneObject& o = Shaped(p.name, p.shape, p.position, p.size, p.rotation, Shared(p.material), parent);
        o.layer = p.layer;
        // The unit box of the shape, which the object's scale makes the authored size.
        if (p.collider) o.AddComponent<engine::BoxCollider>();
        // A repeated name replaces the earlier entry: both objects stay in the scene, but lookups
        // find the last one.
        props_[p.name] = &o;
        return o;
    }

    // Makes one object without a renderer per point, named "name.0", "name.1" and so on. The
    // result keeps the order of the file, which is the order of the path. No points give an empty
    // path.
    std::vector<SceneObject*> Waypoints(const std::string& name, const std::vector<Vec3f>& points,
                                        SceneObject* parent) {
        std::vector<SceneObject*> out;
        for (size_t i = 0; i < points.size(); ++i) {
            SceneObject& o = scene_.Create(name + "." + std::to_string(i), parent);
            o.SetPosition(V(points[i]));
            out.push_back(&o);
        }
        return out;
    }

    // `look` is what the block wears until it is painted, and b.material is what it gets
    // afterwards. `b` must be an element of the island data and not a temporary, because the
    // address of its otherObjects list is kept for LinkBlocks.
    Block& MakeBlock(const BlockData& b, const engine::Material* look, SceneObject* parent) {
        SceneObject& o = Shaped(b.id, b.shape, b.position, b.size, b.rotation, look, parent);
        auto& block = o.AddComponent<Block>();
        block.meshRenderer = o.GetComponent<engine::MeshRenderer>();
        block.defaultMaterialAfterPaint = Shared(b.material);
        // One map serves all sites, so ids have to be unique over the whole island. With a
        // repeated id, links would lead to the block made last.
        blocks_[b.id] = &block;
        // Only noted here, since the blocks named may not have been made yet.
        links_.push_back({&block, &b.otherObjects});
        return block;
    }

    // Only the place and rotation come from the island file; size and wood are the same for every
    // stool. It starts hidden.
    SceneObject& Stool(const std::string& name, const Placement& at, SceneObject& parent) {
        SceneObject& o = Shaped(name, Shape::Cylinder, at.position, {0.5f, 0.45f, 0.5f}, at.rotation,
                                Shared("dockWood"), &parent);
        o.SetActive(false);
        return o;
    }

    // Fills one stage of a site from its data. It appends to the block and colour lists, so `out`
    // must be fresh. Object names carry site and stage, such as "site3.door.entry.0", so that they
    // differ between sites.
    void Section(const SectionData& data, GenericPath& out, int site, const std::string& name,
                 SceneObject& parent) {
        const std::string id = "site" + std::to_string(site) + "." + name;
        out.entryPath = Waypoints(id + ".entry", data.entryPath, &parent);
        out.targetPath = Waypoints(id + ".target", data.targetPath, &parent);
        out.exitPath = Waypoints(id + ".exit", data.exitPath, &parent);
        for (const BlockData& b : data.targetObject) {
            // Uses the site's own copy of the reveal look, which Site makes from usedMaterial
            // before it calls this. A reveal material that has no such copy makes at() throw,
            // where operator[] would quietly give a blank one.
            Block& block = MakeBlock(b, &eng_.materials.at(SiteKey(site, b.revealMaterial)), &parent);
            // Blocks stay hidden until their paint step.
            block.object().SetActive(false);
            out.targetObject.push_back(&block);
        }
        // Keys keep the order of the file; nothing here sorts them by t.
        for (const GradientKey& k : data.paintColor) out.paintColor.keys.push_back({k.t, C(k.color)});
        out.paintStartColor = C(data.paintStartColor);
        if (data.paintBucket) {
            // The bucket is optional, and without one out.paintBucket keeps its default. Its paint
            // is a material of its own in the stage's start colour, so paintStartColor has to be
            // set before this point.
            SceneObject& bucket = scene_.Create(id + ".paintBucket", &parent);
            bucket.SetPosition(V(data.paintBucket->position));
            bucket.SetRotation(engine::Quat::Euler(V(data.paintBucket->rotation)));
            auto& r = bucket.AddComponent<engine::MeshRenderer>();
            r.shape = engine::Shape::Cylinder;
            r.size = {0.35f, 0.4f, 0.35f};
            engine::Material paint;
            paint.name = id + ".paint";
            paint.color = out.paintStartColor;
            r.SetMaterial(paint);
            bucket.SetActive(false);
            out.paintBucket = &bucket;
        }
    }

    // A stair stands in the unpainted look from the start (the workers walk over it) behind its barrier
    // children, which go when it gets its final look.
    Block& Stair(const StairData& data, SceneObject& parent) {
        // Takes the shared unpainted look and not the site's copy, so that a reveal plane moving
        // through that copy does not touch stairs already on show. The steps hang from the site
        // root beside the stair, while the barrier children hang from the stair itself and have
        // its scale divided out in Shaped.
        Block& stair = MakeBlock(data.block, Shared(data.block.revealMaterial), &parent);
        for (const BlockData& step : data.steps) MakeBlock(step, Shared(step.revealMaterial), &parent);
        for (const PropData& child : data.children) Prop(child, &stair.object());
        return stair;
    }

    // Only the lower wall is required; the other parts are built when the file has them. The stage
    // objects that Section fills, such as *site.lowerWall, are dereferenced at once, so HousePath
    // must own them as soon as AddComponent returns.
    HousePath& Site(const SiteData& data) {
        SceneObject& root = scene_.Create("site" + std::to_string(data.index) + " " + data.name);
        root.SetPosition(V(data.position));
        auto& site = root.AddComponent<HousePath>();
        site.index = data.index;
        site.isRoof = data.isRoof;
        site.hasDoor = data.hasDoor;
        site.hasWindows = data.hasWindows;
        site.rotationAngle = data.rotationAngle;
        // Has to precede the Section calls, which look these copies up by site and name.
        for (const std::string& m : data.usedMaterial)
            site.usedMaterial.push_back(SiteMaterial(data.index, m));
        const std::string id = "site" + std::to_string(data.index);
        if (data.woodenStool) site.woodenStool = &Stool(id + ".woodenStool", *data.woodenStool, root);
        if (data.woodenStoolForDoor)
            site.woodenStoolForDoor = &Stool(id + ".woodenStoolForDoor", *data.woodenStoolForDoor, root);
        if (data.woodenStoolForWindow)
            site.woodenStoolForWindow =
                &Stool(id + ".woodenStoolForWindow", *data.woodenStoolForWindow, root);
        Section(data.lowerWall, *site.lowerWall, data.index, "lowerWall", root);
        if (data.upperWall) Section(*data.upperWall, *site.upperWall, data.index, "upperWall", root);
        if (data.door) Section(*data.door, *site.door, data.index, "door", root);
        if (data.windows) Section(*data.windows, *site.windows, data.index, "windows", root);
        if (data.upStair) site.upStair = &Stair(*data.upStair, root);
        if (data.endStair) site.endStair = &Stair(*data.endStair, root);
        // The walls and roof stand in their unbuilt look from the start; the front's links finish them.
        if (data.shell)
            for (const BlockData& b : data.shell->blocks) MakeBlock(b, Shared(data.shell->look), &root);
        return site;
    }

    // Links run one way: the block that lists a name gets the pointer, and the named block learns
    // nothing. An id that no block has makes at() throw, so a misspelt link stops the build.
    void LinkBlocks() {
        for (const auto& [block, names] : links_)
            for (const std::string& name : *names) block->otherObjects.push_back(blocks_.at(name));
    }

    // The position is relative to the parent, so an effect made for a worker moves along with him.
    // Callers that need the object and not the system take it through object().
    engine::ParticleSystem& Effect(const std::string& name, SceneObject& parent, engine::Vec3 at,
                                   bool hidden) {
        SceneObject& o = scene_.Create(name, &parent);
        o.SetLocalPosition(at);
        auto& p = o.AddComponent<engine::ParticleSystem>();
        if (hidden) o.SetActive(false);
        return p;
    }

    // The worker is a child of the boat at a local offset, so he travels with it and is hidden
    // with it.
    Worker& MakeWorker(const WorkerData& data, SceneObject& boat) {
        SceneObject& o = scene_.Create(data.id, &boat);
        o.SetLocalPosition(V(data.offset));
        auto& body = o.AddComponent<engine::MeshRenderer>();
        body.shape = engine::Shape::Figure;
        body.size = {0.5f, 1.6f, 0.5f};
        o.AddComponent<engine::Animator>();
        auto& worker = o.AddComponent<Worker>();

        // One object serves twice: it is the worker's startPoint and also the plane that his mask
        // follows. Moving it therefore moves both.
        SceneObject& tool = scene_.Create(data.id + ".paintTool", &o);
        tool.SetLocalPosition({0.3f, 0.9f, 0.2f});
        auto& brush = tool.AddComponent<engine::MeshRenderer>();
        brush.shape = engine::Shape::Cylinder;
        brush.size = {0.08f, 0.5f, 0.08f};
        brush.sharedMaterial = Shared("dockWood");
        tool.SetActive(false);
        worker.startPoint = &tool;
        // The mask sits on the always-active worker and follows the tool, which is hidden for most blocks.
        auto& mask = o.AddComponent<engine::MaskPlane>();
        mask.plane = &tool;
        worker.maskPlane = &mask;

        worker.paintEffect = &Effect(data.id + ".paintEffect", o, {0.3f, 1.0f, 0.4f}, false);
        worker.paintDrop = &Effect(data.id + ".paintDrop", o, {0.3f, 0.2f, 0.4f}, true).object();
        // One burst per paid block: it stops and hides itself, so the next block's showing plays it afresh.
        const BurstData& earning = island_.effects.earning;
        // The look comes from the island file and is the same for every worker, but each has a
        // system of his own, so two can earn at the same time. It stays hidden until a block is
        // paid.
        engine::ParticleSystem& coins = Effect(data.id + ".earningEffect", o, V(earning.position), true);
        coins.object().SetLocalScale({earning.scale, earning.scale, earning.scale});
        coins.startColor = C(earning.color);
        coins.burstCount = earning.count;
        coins.duration = earning.seconds;
        coins.hideWhenDone = true;
        worker.earningEffect = &coins.object();
        for (int i = 0; i < 2; ++i)
            worker.particleSystems.push_back(
                &Effect(data.id + ".spray" + std::to_string(i), o, {0.3f, 1.0f, 0.4f}, false));
        return worker;
    }

    // Boats are built after the sites, in file order, which is also the order of the owner's
    // boatList.
    BoatScript& Boat(const BoatData& data) {
        // The markers have no parent. Hung from the boat, they would move along with it and it
        // would never reach them.
        auto marker = [&](const char* what, const Vec3f& at) -> SceneObject& {
            SceneObject& m = scene_.Create(data.name + "." + what);
            m.SetPosition(V(at));
            return m;
        };
        SceneObject& start = marker("startPoint", data.startPoint);
        SceneObject& stop = marker("stopPoint", data.stopPoint);
        SceneObject& end = marker("endPoint", data.endPoint);
        SceneObject& o = scene_.Create(data.name);
        o.SetPosition(V(data.startPoint));
        auto& hull = o.AddComponent<engine::MeshRenderer>();
        hull.shape = engine::Shape::Boat;
        // The hull is sized through the renderer and the object's scale is left alone, because a
        // scale would also stretch the worker and his offset.
        hull.size = {2.2f, 1.0f, 4.5f};
        hull.sharedMaterial = Shared("boatHull");
        auto& boat = o.AddComponent<BoatScript>();
        boat.startPoint = &start;
        boat.stopPoint = &stop;
        boat.endPoint = &end;
        boat.boatSpeed = data.boatSpeed;
        boat.delay = data.delay;
        boat.worker = &MakeWorker(data.worker, o);
        // Boat and worker appear when the boat is launched.
        o.SetActive(false);
        return boat;
    }

    // A row of crates by the tool shed, laid out by its spawner.
    void BuildCrates() {
        // The shed is optional scenery. With a shed at (10, 2, 5) the crate stands at (8.5, 0.8,
        // 7) and the row's origin at height 0.228; without one the crate goes to the fixed spot
        // (0, 0.5, -44).
        auto shed = props_.find("toolShed");
        const engine::Vec3 at = shed != props_.end()
                                    ? shed->second->position() + engine::Vec3{-1.5f, -1.2f, 2.0f}
                                    : engine::Vec3{0, 0.5f, -44.0f};
        SceneObject& crate = scene_.Create("crate");
        crate.SetPosition(at);
        crate.SetLocalScale({0.5f, 0.5f, 0.5f});
        auto& r = crate.AddComponent<engine::MeshRenderer>();
        r.sharedMaterial = Shared("dockWood");
        SceneObject& row = scene_.Create("crateRow");
        row.SetPosition(at + engine::Vec3{0, -0.572f, 0});
        row.SetRotation(engine::Quat::Euler({0, 90.0f, 0}));
        auto& spawner = row.AddComponent<SpawnBoxes>();
        spawner.box = &crate;
        spawner.maxBoxes = 6;
    }

    // The camera where a player first sees the island from, and the rig it hangs from once the game runs.
    SceneObject& BuildCamera() {
        // Rig and target begin at the same point, the one the camera data names as its target. The
        // camera is created without a parent, so the authored position and rotation apply to it
        // directly.
        const CameraData& data = island_.camera;
        SceneObject& rig = scene_.Create("CameraRig");
        rig.SetPosition(V(data.target));
        SceneObject& target = scene_.Create("CameraTarget");
        target.SetPosition(V(data.target));
        SceneObject& cam = scene_.Create("Main Camera");
        cam.tag = "MainCamera";
        cam.SetPosition(V(data.position));
        cam.SetRotation(engine::Quat::Euler(V(data.rotation)));
        cam.AddComponent<engine::Camera>().fieldOfView = data.fieldOfView;
        auto& control = cam.AddComponent<Utilities::CameraTouchScript>();
        control.camRotator = &rig;
        control.target = &target;
        control.minFov = data.minFov;
        control.maxFov = data.maxFov;
        // The starting height belongs with the two limits below and should lie between them.
        control.currentValue = data.height;
        control.cameraLowerLimit = data.lowerLimit;
        control.cameraUpperLimit = data.upperLimit;
        return cam;
    }

    // Unlike Effect, this takes the whole look from the island file and always leaves the object
    // off. Callers can therefore still set playback flags on the result before its first showing.
    // Without a parent, the local position is the place in the world.
    engine::ParticleSystem& Burst(const BurstData& data, SceneObject* parent) {
        SceneObject& o = scene_.Create(data.name, parent);
        o.SetLocalPosition(V(data.position));
        o.SetLocalScale({data.scale, data.scale, data.scale});
        auto& p = o.AddComponent<engine::ParticleSystem>();
        p.startColor = C(data.color);
        p.burstCount = data.count;
        p.duration = data.seconds;
        o.SetActive(false);
        return p;
    }

    void BuildTap() {
        auto& tap = scene_.Create("TapEffects").AddComponent<TapEffect::TapEffects>();
        // Each layer number becomes one bit: layers 8 and 9 add 256 and 512, together 768. Numbers
        // must be from 0 to 31, as a shift beyond the width of the mask is undefined. The bits are
        // added to what tapMask starts with.
        for (int layer : island_.tap.layers) tap.tapMask |= 1u << layer;
        tap.eventSystem = &eng_.input;
        tap.tapParticle = &Burst(island_.tap.particle, nullptr);
    }

    // Builds a hidden group of icons under the effects canvas. The destination is handed on as a
    // name and not a pointer, since BuildGamePlay creates the main screen only after the island.
    SceneObject& FlyIn(const FlyInData& data, SceneObject& canvas) {
        SceneObject& group = scene_.Create(data.name, &canvas);
        auto& movement = group.AddComponent<UI::CoinMovement>();
        movement.destinationName = data.flyTo;
        for (size_t i = 0; i < data.icons.size(); ++i) {
            SceneObject& icon = scene_.Create(data.name + ".icon" + std::to_string(i), &group);
            icon.SetLocalPosition({data.icons[i].x, data.icons[i].y, 0});
            auto& image = icon.AddComponent<engine::Image>();
            image.sprite = data.sprite;
            image.color = C(data.color);
            // Both sizes are set to the same square, so the icon's native size agrees with the
            // size it is drawn at.
            image.size = image.nativeSize = {data.iconSize, data.iconSize};
            movement.coins.push_back(&icon.AddComponent<UI::CoinsMove>());
        }
        group.SetActive(false);
        return group;
    }

    // The reward pools: fly-ins on a canvas of their own, coin bursts hung in front of the camera so they
    // play on screen wherever the rig has turned.
    void BuildEffects(SceneObject& camera) {
        // Needs a canvas separate from the main screen's, because the sort order applies to a
        // canvas as a whole.
        SceneObject& canvas = scene_.Create("EffectsCanvas");
        canvas.AddComponent<engine::Canvas>().sortOrder = kEffectsSortOrder;
        auto& manager = scene_.Create("ParticleManager").AddComponent<ParticleManager>();
        for (const FlyInData& f : island_.effects.coinFlyIns)
            manager.moveAbleCoins.push_back(&FlyIn(f, canvas));
        for (const FlyInData& f : island_.effects.gemFlyIns)
            manager.moveAbleGems.push_back(&FlyIn(f, canvas));
        for (const BurstData& b : island_.effects.coinBursts) {
            // Burst returns it switched off, so both flags are in place before the first time it
            // is shown.
            engine::ParticleSystem& burst = Burst(b, &camera);
            // Showing a burst plays it once; it hides itself when done, ready to be shown again.
            burst.playOnEnable = true;
            burst.hideWhenDone = true;
            manager.coinsParticles.push_back(&burst.object());
        }
    }

    void BuildSounds() {
        SceneObject& root = scene_.Create("GameSounds");
        auto& sounds = root.AddComponent<GameSounds>();
        // Clip names the window's mixer knows, with their loudness against each other.
        const struct {
            GameSounds::Sound sound;
            const char* clip;
            float volume;
        } kEffects[] = {
            {GameSounds::Sound::Block, "block", 0.5f},     {GameSounds::Sound::Purchase, "purchase", 0.8f},
            {GameSounds::Sound::LevelUp, "levelUp", 0.8f}, {GameSounds::Sound::Gem, "gem", 0.7f},
            {GameSounds::Sound::Tap, "tap", 0.5f},         {GameSounds::Sound::Panel, "panel", 0.6f}};
        // The returned reference stays valid after the lambda ends, because the component belongs
        // to the scene object made here and not to a local.
        auto source = [&](const char* clip, float volume) -> engine::AudioSource& {
            auto& s =
                scene_.Create(std::string("GameSounds.") + clip, &root).AddComponent<engine::AudioSource>();
            s.clip = clip;
            s.volume = volume;
            return s;
        };
        // The slot comes from the enum value and not from the row's position, so rows may stand in
        // any order. A new sound needs a row here, or its slot keeps its default.
        for (const auto& e : kEffects)
            sounds.effects[static_cast<size_t>(e.sound)] = &source(e.clip, e.volume);
        engine::AudioSource& music = source("music", 0.3f);
        music.loop = true;
        sounds.music = &music;
    }

    engine::Scene& scene_;
    engine::Engine& eng_;
    // Borrowed from the caller, along with every string list that links_ points to.
    const IslandData& island_;
    WorkerManager* owner_ = nullptr;
    std::map<std::string, SceneObject*> props_;
    std::map<std::string, Block*> blocks_;
    // Pairs each block with the ids it listed, kept from MakeBlock until LinkBlocks can resolve
    // them.
    std::vector<std::pair<Block*, const std::vector<std::string>*>> links_;
};

}  // namespace

// The world is read when the scene is built, so each reload of the gameplay scene picks the island
// anew. World 5, for example, gives (5 - 1) % 3 = 1 and so island_2.json.
void BuildIsland(engine::Scene& scene) {
    // A content error propagates: the game refuses to start on an island it cannot build.
    const std::string& file = IslandFileOf(Preferences::Instance().World());
    const IslandData& island = *ParsedContent<IslandData>(scene.engine(), file, ParseIsland);
    // The builder and its lookup maps are gone after this statement. What it made lives on in the
    // scene, and the materials in the engine.
    IslandBuilder(scene, island).Build();
}

}  // namespace scenes
