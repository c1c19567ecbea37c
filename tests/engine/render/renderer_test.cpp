/*
 * Checks what ends up being drawn: which material and mesh a renderer uses, and how the world's
 * renderers, effects and popups are gathered into a draw list. Renderers and mesh filters share
 * their assets until they need a private copy to write to. The list is gathered on request, so the
 * tests change something, gather a list and look for the object by its id. The DrawRegistry behind
 * it is tested for its order, for showing changes made after an earlier gathering, and for
 * dropping destroyed entries.
 */
#include "engine/render/renderer.h"
#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/effects.h"
#include "engine/render/ground_plate_mesh.h"
#include "engine/render/recorder.h"
#include "engine/render/render_classes.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace eng;
using namespace eng::render;

class RenderRendererTest : public test::FrameFixture {
  protected:
    // gtest builds a new fixture for each test, so this call is made again before each one.
    RenderRendererTest() { RegisterRenderClasses(AppContext::Get()); }
};

TEST_F(RenderRendererTest, RendererCopiesItsMaterialOnFirstAccess) {
    Material shared;
    shared.SetName("Red");
    shared.SetColor({1, 0, 0, 1});
    shared.SetFloat("_Progress", 0.25f);

    auto* a = Create("A")->AddComponent<Renderer>();
    auto* b = Create("B")->AddComponent<Renderer>();
    a->SetSharedMaterial(&shared);
    b->SetSharedMaterial(&shared);
    // Reading must not make a copy: both renderers still point at the shared material.
    EXPECT_EQ(a->CurrentMaterial(), &shared);
    EXPECT_EQ(a->GetColor(), (Color{1, 0, 0, 1}));

    // The first write copies the shared material, name and values included; without the copy the
    // change would reach b as well.
    a->SetFloat("_Progress", 0.75f);
    a->SetColor({0, 1, 0, 1});
    EXPECT_TRUE(a->HasOwnMaterial());
    EXPECT_NE(a->CurrentMaterial(), &shared);
    EXPECT_EQ(a->CurrentMaterial()->Name(), "Red");
    EXPECT_EQ(a->GetFloat("_Progress"), 0.75f);
    EXPECT_EQ(a->GetColor(), (Color{0, 1, 0, 1}));
    // The asset and the other renderer keep the authored values.
    EXPECT_EQ(shared.GetFloat("_Progress"), 0.25f);
    EXPECT_EQ(b->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(b->HasOwnMaterial());

    Material& own = a->GetMaterial();
    EXPECT_EQ(&own, &a->GetMaterial());  // one copy
    // Setting a shared material drops the private copy, even when it is the same material as
    // before.
    a->SetSharedMaterial(&shared);
    EXPECT_FALSE(a->HasOwnMaterial());

    auto* bare = Create("C")->AddComponent<Renderer>();
    // With no material at all the colour reads as white, and a write still works and can be read
    // back.
    EXPECT_EQ(bare->GetColor(), Color::White());
    bare->SetColor("_Emission", {0, 0, 1, 1});
    EXPECT_EQ(bare->GetColor("_Emission"), (Color{0, 0, 1, 1}));
    EXPECT_TRUE(bare->IsVisible());
    bare->SetEnabled(false);
    EXPECT_FALSE(bare->IsVisible());
}

TEST_F(RenderRendererTest, MeshFilterCopiesItsMeshOnFirstWrite) {
    SceneObject* o = Create("Box");
    o->SetActive(false);
    // Added by class name, so the result has to be cast; the cast relies on the name and the type
    // agreeing.
    auto* filter = static_cast<MeshFilter*>(o->AddComponent("MeshFilter"));
    ASSERT_NE(filter, nullptr);
    *FindField<std::string>(*filter, "mesh") = "Cube";
    // The mesh name is turned into a mesh on activation, so the field has to be set while the
    // object is inactive.
    o->SetActive(true);
    ASSERT_EQ(filter->SharedMesh(), BuiltinMesh("Cube"));
    EXPECT_EQ(filter->CurrentMesh(), BuiltinMesh("Cube").get());

    const glm::vec3 lifted[1] = {{0, 9, 0}};
    // BuiltinMesh gives out one shared cube, so writing without a copy would move the corner for
    // its other users too.
    filter->GetMesh().WriteVertices(0, lifted);
    EXPECT_TRUE(filter->HasOwnCopy());
    EXPECT_EQ(filter->CurrentMesh()->Positions()[0], lifted[0]);
    EXPECT_NE(BuiltinMesh("Cube")->Positions()[0], lifted[0]);
    EXPECT_EQ(&filter->GetMesh(), filter->CurrentMesh());

    log::Capture capture;
    SceneObject* bad = Create("Teapot");
    bad->SetActive(false);
    auto* f = bad->AddComponent<MeshFilter>();
    *FindField<std::string>(*f, "mesh") = "Teapot";
    bad->SetActive(true);
    // A bad name is logged and leaves the filter without a mesh.
    EXPECT_TRUE(capture.Contains(log::Level::Error, "unknown mesh 'Teapot'"));
    EXPECT_EQ(f->CurrentMesh(), nullptr);
}

TEST_F(RenderRendererTest, ClassesAreRegisteredWithTheirBases) {
    const auto& classes = AppContext::Get().Classes();
    for (const char* name : {"MeshFilter", "Renderer", "Camera", "VirtualCamera", "FollowCamera",
                             "ParticleEffect", "FloatingText", "FeedbackPlayer"})
        EXPECT_NE(classes.Find(name), nullptr) << name;
    EXPECT_TRUE(classes.IsA<VirtualCamera>("FollowCamera"));
    EXPECT_TRUE(classes.IsA<VirtualCamera>("FixedCamera"));
    EXPECT_TRUE(classes.IsA<DataAsset>("Material"));
    EXPECT_TRUE(classes.IsA<Feedback>("ScalePunchFeedback"));
    EXPECT_TRUE(AppContext::Get().BoundCalls().Has("FeedbackPlayer", "Play"));
    EXPECT_EQ(kFlashLayer, 9);
}

TEST(RenderRecorder, KeepsTheMostRecentEntriesAndCountsAll) {
    Recorder<int> r;
    r.SetCapacity(3);
    // With room for 3, adding 1 to 5 drops 1 and 2, while the total still counts them.
    for (int i = 1; i <= 5; ++i) r.Add(i);
    EXPECT_EQ(std::vector<int>(r.begin(), r.end()), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(r.TotalCount(), 5u);
    // Shrinking drops from the old end as well, so 5 remains.
    r.SetCapacity(1);
    EXPECT_EQ(r.front(), 5);
}

TEST_F(RenderRendererTest, DrawListHoldsWhatIsVisible) {
    // Setting the colour gives each renderer a material of its own, so one object's colour does
    // not reach another.
    const auto drawable = [&](const std::string& name, Color color) {
        SceneObject* o = Create(name);
        o->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Cube"));
        o->AddComponent<Renderer>()->SetColor(color);
        return o;
    };
    SceneObject* red = drawable("Red", {1, 0, 0, 1});
    red->GetTransform().SetPosition({1, 2, 3});
    drawable("Flash", {0, 0, 1, 1})->SetLayer(kFlashLayer);
    drawable("Hidden", {0, 1, 0, 1})->GetComponent<Renderer>()->SetEnabled(false);
    SceneObject* off = drawable("Off", {0, 1, 0, 1});
    off->SetActive(false);
    Create("NoMesh")->AddComponent<Renderer>();
    SceneObject* fx = Create("Fx");
    fx->AddComponent<ParticleEffect>();  // plays on creation
    world().GetModule<Popups>().Show("+1", {0, 0, 0});
    // Half a second gives the particles an age of 0.5 and fades the popup to an alpha of 0.5.
    Step(1, 0.5f);

    const DrawList list = CollectDrawList(world());
    // Red and Flash remain: Hidden has a disabled renderer, Off is inactive, and NoMesh has
    // neither a mesh nor progress.
    ASSERT_EQ(list.meshes.size(), 2u);
    EXPECT_EQ(list.meshes[0].objectId, red->Id());
    EXPECT_EQ(list.meshes[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(glm::vec3(list.meshes[0].model[3]), glm::vec3(1, 2, 3));
    EXPECT_EQ(list.meshes[0].mesh, BuiltinMesh("Cube"));
    EXPECT_TRUE(list.meshes[1].flash);
    // The flash layer overrides the object's own colour, here blue.
    EXPECT_EQ(list.meshes[1].color, Color::White());
    ASSERT_EQ(list.particles.size(), 1u);
    EXPECT_FLOAT_EQ(list.particles[0].age, 0.5f);
    ASSERT_EQ(list.popups.size(), 1u);
    EXPECT_FLOAT_EQ(list.popups[0].color.a, 0.5f);

    // Switched on later, destroyed, or with a progress material and no mesh.
    off->SetActive(true);
    world().Destroy(red);
    auto* ring = Create("Ring")->AddComponent<Renderer>();
    // Progress alone is enough to be listed without a mesh; the 2 comes out as 1.
    ring->SetFloat("_Progress", 2.0f);
    SceneObject* shadow = drawable("Shadow", {1, 1, 1, 0.5f});
    shadow->SetLayer(kShadowLayer);
    Step();
    const DrawList later = CollectDrawList(world());
    std::vector<std::string> names;
    // Turns ids back into names in the list's order, so the check below covers both membership and
    // order. Off comes second although it was switched on later, since it was made before Ring and
    // Shadow.
    for (const DrawItem& item : later.meshes) {
        for (const char* name : {"Flash", "Off", "Ring", "Shadow"})
            if (world().FindObjectByName(name) && world().FindObjectByName(name)->Id() == item.objectId)
                names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Flash", "Off", "Ring", "Shadow"}));
    EXPECT_TRUE(later.meshes[2].hasProgress);
    EXPECT_EQ(later.meshes[2].progress, 1.0f) << "kept in 0..1";
    EXPECT_FALSE(later.meshes[0].hasProgress);
    EXPECT_TRUE(later.meshes[3].shadow);
    EXPECT_EQ(later.meshes[3].color.a, 0.5f);

    // A mesh filter given to a renderer that had none, and one taken away and
    // replaced by another: each list shows the mesh the object has now.
    SceneObject* flash = world().FindObjectByName("Flash");
    world().Destroy(flash->GetComponent<MeshFilter>());
    SceneObject* bare = world().FindObjectByName("NoMesh");
    bare->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Sphere"));
    Step();
    // Null means either no item for the object or an item without a mesh.
    const auto meshOf = [&](const DrawList& list, SceneObject* o) -> std::shared_ptr<const Mesh> {
        for (const DrawItem& item : list.meshes)
            if (item.objectId == o->Id()) return item.mesh;
        return nullptr;
    };
    DrawList reused;
    // This overload fills a list the caller keeps, and old items must not survive in it.
    CollectDrawList(world(), reused);
    EXPECT_EQ(meshOf(reused, flash), nullptr) << "its filter is gone";
    EXPECT_EQ(meshOf(reused, bare), BuiltinMesh("Sphere"));
    flash->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Capsule"));
    Step();
    CollectDrawList(world(), reused);
    EXPECT_EQ(meshOf(reused, flash), BuiltinMesh("Capsule"));
    // The five are Flash, NoMesh, Off, Ring and Shadow, one more than before because NoMesh has a
    // mesh now.
    EXPECT_EQ(reused.meshes.size(), later.meshes.size() + 1) << "the list starts afresh each time";
}

// The registry keeps what each renderer draws between frames: every way of
// changing it shows in the next list, each after a list was gathered.
TEST_F(RenderRendererTest, EveryChangeToWhatARendererDrawsShowsInTheNextList) {
    // The renderer sits on a child so that the parent's activity and position can be seen to reach
    // it.
    SceneObject* parent = Create("Parent");
    SceneObject* o = Create("Part", parent);
    MeshFilter* filter = o->AddComponent<MeshFilter>();
    filter->SetSharedMesh(BuiltinMesh("Cube"));
    Renderer* r = o->AddComponent<Renderer>();
    Material shared;
    shared.SetColor({1, 0, 0, 1});
    r->SetSharedMaterial(&shared);
    Material other;
    other.SetColor({0, 0, 1, 1});
    Step();
    // Gathers a new list on each call, so whatever the registry kept from the last gathering is
    // put to the test again.
    const auto item = [&]() -> std::optional<DrawItem> {
        const DrawList list = CollectDrawList(world());
        for (const DrawItem& it : list.meshes)
            if (it.objectId == o->Id()) return it;
        return std::nullopt;
    };
    ASSERT_TRUE(item());
    // The rows build on each other, so their order matters. The yellow from "own copy written"
    // must return when the flash layer gives way to the shadow layer, and the progress set later
    // is what keeps the object listed once its filter is destroyed. The "own mesh" row writes
    // nothing: calling GetMesh is enough to make the copy.
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool(const std::optional<DrawItem>&)> shows;
    } cases[] = {
        {"disabled", [&] { r->SetEnabled(false); }, [](auto& i) { return !i; }},
        {"enabled", [&] { r->SetEnabled(true); }, [](auto& i) { return i.has_value(); }},
        {"parent inactive", [&] { parent->SetActive(false); }, [](auto& i) { return !i; }},
        {"parent active", [&] { parent->SetActive(true); }, [](auto& i) { return i.has_value(); }},
        {"shared material written", [&] { shared.SetColor({0, 1, 0, 1}); },
         [](auto& i) { return i && i->color == Color{0, 1, 0, 1}; }},
        {"other material", [&] { r->SetSharedMaterial(&other); },
         [](auto& i) { return i && i->color == Color{0, 0, 1, 1}; }},
        {"own copy written", [&] { r->SetColor({1, 1, 0, 1}); },
         [&](auto& i) { return i && i->color == Color{1, 1, 0, 1} && other.GetColor() == Color{0, 0, 1, 1}; }},
        {"flash layer", [&] { o->SetLayer(kFlashLayer); },
         [](auto& i) { return i && i->flash && i->color == Color::White(); }},
        {"shadow layer", [&] { o->SetLayer(kShadowLayer); },
         [](auto& i) { return i && i->shadow && !i->flash && i->color == Color{1, 1, 0, 1}; }},
        {"progress", [&] { r->SetFloat("_Progress", 0.25f); },
         [](auto& i) { return i && i->hasProgress && i->progress == 0.25f; }},
        {"mesh replaced", [&] { filter->SetSharedMesh(BuiltinMesh("Sphere")); },
         [](auto& i) { return i && i->mesh == BuiltinMesh("Sphere"); }},
        {"own mesh", [&] { filter->GetMesh(); },
         [&](auto& i) { return i && i->mesh == filter->OwnMesh() && i->mesh != BuiltinMesh("Sphere"); }},
        {"moved", [&] { parent->GetTransform().SetPosition({0, 5, 0}); },
         [](auto& i) { return i && glm::vec3(i->model[3]) == glm::vec3(0, 5, 0); }},
    };
    // There is no step between the change and the list: a change has to show at once, not a frame
    // later.
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(c.shows(item())) << c.what;
    }
    // The filter gone: only the progress ring is left; a new filter's mesh is drawn.
    world().Destroy(filter);
    Step();
    std::optional<DrawItem> now = item();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->mesh, nullptr);
    o->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Cone"));
    now = item();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->mesh, BuiltinMesh("Cone"));
}

// Renderers come in their objects' order whatever order they were added in
// (a prefab's parts get theirs after the objects are all made).
TEST_F(RenderRendererTest, DrawListKeepsObjectOrderWhateverTheOrderRenderersCame) {
    SceneObject* objects[4] = {Create("A"), Create("B"), Create("C"), Create("D")};
    // Filters and renderers are added in the order C, A, D, B, while the list must come out by
    // object.
    for (int i : {2, 0, 3, 1}) objects[i]->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Cube"));
    for (int i : {2, 0, 3, 1}) objects[i]->AddComponent<Renderer>();
    Step();
    // Removing D and adding E tests that a freed place is not taken over: the result is A, B, C,
    // E.
    world().Destroy(objects[3]);
    objects[3] = Create("E");  // made last: drawn last
    objects[3]->AddComponent<MeshFilter>()->SetSharedMesh(BuiltinMesh("Cube"));
    objects[3]->AddComponent<Renderer>();
    Step();
    const DrawList list = CollectDrawList(world());
    ASSERT_EQ(list.meshes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.meshes[std::size_t(i)].objectId, objects[i]->Id()) << i;
}

// Headless, nothing gathers a draw list: the registry must still let go of
// what was destroyed, or a long run holds every renderer it ever made.
TEST_F(RenderRendererTest, DrawRegistryStaysBoundedWhenNothingDraws) {
    auto& registry = world().GetModule<DrawRegistry>();
    SceneObject* kept = Create("Kept");
    kept->AddComponent<Renderer>();
    kept->AddComponent<ParticleEffect>();
    std::size_t mostRenderers = 0, mostEffects = 0;
    for (int round = 0; round < 50; ++round) {
        std::vector<SceneObject*> made;
        for (int i = 0; i < 40; ++i) {
            SceneObject* o = Create("Short-lived");
            o->AddComponent<Renderer>();
            o->AddComponent<ParticleEffect>();
            made.push_back(o);
        }
        Step();
        for (SceneObject* o : made) world().Destroy(o);
        Step();
        // Read after the destroyed objects have had a step and before any list is gathered, so the
        // dropping seen here is the registry's own work.
        mostRenderers = std::max(mostRenderers, registry.HeldRenderers());
        mostEffects = std::max(mostEffects, registry.HeldEffects());
    }
    // 2,000 of each were made; at most about twice the 41 live ones are held.
    EXPECT_LE(mostRenderers, 2u * 41 + 64);
    EXPECT_LE(mostEffects, 2u * 41 + 64);
    CollectDrawList(world());  // a walk drops every destroyed one
    EXPECT_EQ(registry.HeldRenderers(), 1u);
    EXPECT_EQ(registry.HeldEffects(), 1u);
    int visited = 0;
    registry.ForEachRenderer([&](Renderer& r) {
        ++visited;
        EXPECT_EQ(&r.Object(), kept);
    });
    EXPECT_EQ(visited, 1);
}

TEST_F(RenderRendererTest, GroundPlateMeshFeedsItsMeshFilterAndMovesInWorldSpace) {
    SceneObject* ground = Create("Ground");
    // Inactive until the settings are in place, since the plate is built from them on activation.
    ground->SetActive(false);
    auto* plate = ground->AddComponent<GroundPlateMesh>();
    plate->settings = {20.0f, 2.0f, 4, 24};
    ground->GetTransform().SetPosition({10, 0, 0});
    ground->SetActive(true);

    auto* filter = ground->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);  // required, added first
    ASSERT_NE(plate->Plate(), nullptr);
    // Both hold the same mesh object, so a rewrite by the plate reaches the filter without being
    // handed over again.
    EXPECT_EQ(filter->SharedMesh(), plate->GetMesh());
    EXPECT_EQ(filter->CurrentMesh()->VertexCount(), 5u * 24u);

    const uint64_t seen = plate->GetMesh()->ChangeCount();
    // World (12, 5, 1) less the ground's (10, 0, 0) is (2, 5, 1); the height is flattened to 0,
    // and the result goes back to world space as (12, 0, 1).
    EXPECT_EQ(plate->MoveOpening({12, 5, 1}), glm::vec3(12, 0, 1));
    EXPECT_EQ(plate->Plate()->OpeningCentre(), glm::vec3(2, 0, 1));
    EXPECT_EQ(filter->CurrentMesh()->ChangesSince(seen).vertices, plate->Plate()->InnerRange());
}

}  // namespace
