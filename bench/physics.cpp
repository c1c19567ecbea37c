// deps: engine_physics engine_core engine_render_math engine_log fmt::fmt
// The physics module against a plain Bullet program doing the same work as
// cheaply as it can, each case in one run: every repetition builds both
// scenes and steps them, the two sides in turn (the order swaps every
// repetition), and reports its own figures; the summary gives the medians.
//
//   Falling/N    N boxes and spheres dropped in ten layers on a static ground
//   Sleeping/N   N boxes asleep on the game's kind of ground plate (a mesh)
//   Triggers/N   N walking bodies, each with a finder sphere and a range
//                sphere that sees only finders; the two halves walk through
//                each other, so the range spheres' touching sets change
//   MovingRim    the per-frame refit of a 10,000-triangle plate whose rim moves

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;
constexpr int kFinderLayer = 10, kRangeLayer = 11;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Per case, every repetition's figures, for the summary.
struct Figures {
    std::vector<double> module, plain, ratio;
    std::string extra;
};
std::map<std::string, Figures> g_figures;

// Runs both sides in turn (order swapped on odd repetitions) and records this
// repetition's ms per step of each.
void Compare(benchmark::State& state, const std::string& name, const std::function<double()>& module,
             const std::function<double()>& plain) {
    static std::map<std::string, int> repetition;
    for (auto _ : state) {
        const bool moduleFirst = repetition[name]++ % 2 == 0;
        double m = 0, p = 0;
        if (moduleFirst) {
            m = module();
            p = plain();
        } else {
            p = plain();
            m = module();
        }
        state.counters["module_ms"] = m;
        state.counters["plain_ms"] = p;
        state.counters["ratio"] = p > 0 ? m / p : 0;
        Figures& f = g_figures[name];
        f.module.push_back(m);
        f.plain.push_back(p);
        f.ratio.push_back(p > 0 ? m / p : 0);
    }
}

// --- plain Bullet ------------------------------------------------------------------

// Sensors take no part in the solver's narrowphase; their pairs are looked at
// after the step, as the module does.
struct SensorSkippingDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

struct Plain {
    btDefaultCollisionConfiguration config;
    SensorSkippingDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> bodies;

    Plain() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    }
    ~Plain() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    template <class Shape, class... Args>
    btCollisionShape* Shape_(Args&&... args) {
        shapes.push_back(std::make_unique<Shape>(std::forward<Args>(args)...));
        return shapes.back().get();
    }
    // Static rigid bodies start asleep, so sleeping bodies on them are left alone.
    void StaticGround(btCollisionShape* shape, btVector3 at, int group = 1) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addRigidBody(body.get(), group, -1);
        objects.push_back(std::move(body));
    }
    btRigidBody* Body(btCollisionShape* shape, btVector3 at, float mass = 1.0f, int group = 1, int mask = -1) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setDamping(0.0f, 1.0f - std::exp(-0.05f));  // the module's default angular drag
        world.addRigidBody(body.get(), group, mask);
        btRigidBody* raw = body.get();
        bodies.push_back(raw);
        objects.push_back(std::move(body));
        return raw;
    }
    double Steps(int steps) {
        const auto t0 = Clock::now();
        for (int i = 0; i < steps; ++i) world.stepSimulation(kDt, 0, kDt);
        return Ms(Clock::now() - t0) / steps;
    }
};

// --- Falling/N ---------------------------------------------------------------------

struct Spawn {
    glm::vec3 at;
    bool sphere;
};
// Ten layers of a square, alternating boxes and spheres, a little apart.
std::vector<Spawn> Spawns(int n) {
    const int side = static_cast<int>(std::ceil(std::sqrt(n / 10.0)));
    std::vector<Spawn> out;
    for (int i = 0; i < n; ++i) {
        const int x = i % side, z = (i / side) % side, y = i / (side * side);
        out.push_back({{static_cast<float>(x) * 1.05f - 0.5f * side, 0.5f + static_cast<float>(y) * 1.05f,
                        static_cast<float>(z) * 1.05f - 0.5f * side},
                       i % 2 == 1});
    }
    return out;
}
constexpr int kFallingSteps = 200;

std::unique_ptr<eng::World> ModuleWorld() {
    eng::AppContext::ResetForTests();
    auto world = std::make_unique<eng::World>();
    world->Scenes().CreateScene("Bench");
    return world;
}

[[gnu::noinline]] double ModuleFalling(int n) {
    auto world = ModuleWorld();
    auto& physics = eng::physics::PhysicsWorld::Of(*world);
    eng::SceneObject* ground = world->CreateObject("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize({400, 1, 400});
    for (const Spawn& s : Spawns(n)) {
        eng::SceneObject* o = world->CreateObject("item");
        o->GetTransform().SetPosition(s.at);
        o->AddComponent<eng::physics::Rigidbody>();
        if (s.sphere) o->AddComponent<eng::physics::SphereCollider>()->SetRadius(0.5f);
        else o->AddComponent<eng::physics::BoxCollider>();
    }
    physics.Flush();
    const auto t0 = Clock::now();
    for (int i = 0; i < kFallingSteps; ++i) physics.Simulate(kDt);
    return Ms(Clock::now() - t0) / kFallingSteps;
}

[[gnu::noinline]] double PlainFalling(int n) {
    Plain p;
    p.StaticGround(p.Shape_<btBoxShape>(btVector3(200, 0.5f, 200)), btVector3(0, -0.5f, 0));
    btCollisionShape* box = p.Shape_<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionShape* sphere = p.Shape_<btSphereShape>(0.5f);
    for (const Spawn& s : Spawns(n)) p.Body(s.sphere ? sphere : box, btVector3(s.at.x, s.at.y, s.at.z));
    return p.Steps(kFallingSteps);
}

void Falling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Compare(state, fmt::format("Falling/{}", n), [n] { return ModuleFalling(n); }, [n] { return PlainFalling(n); });
}

// --- Sleeping/N --------------------------------------------------------------------

// Boxes of 0.7 on a 1.5 m grid, kept clear of the opening.
std::vector<glm::vec3> Resting(int n, float& plateSize) {
    const int side = static_cast<int>(std::ceil(std::sqrt(n + 40.0)));
    plateSize = static_cast<float>(side) * 1.5f + 6.0f;
    std::vector<glm::vec3> out;
    for (int z = 0; z < side && static_cast<int>(out.size()) < n; ++z)
        for (int x = 0; x < side && static_cast<int>(out.size()) < n; ++x) {
            glm::vec3 at{(static_cast<float>(x) - 0.5f * (side - 1)) * 1.5f, 0.35f,
                         (static_cast<float>(z) - 0.5f * (side - 1)) * 1.5f};
            if (at.x * at.x + at.z * at.z < 9.0f) continue;
            out.push_back(at);
        }
    return out;
}
constexpr int kSettleSteps = 150, kSleepingSteps = 100;

eng::render::GroundPlateSettings Plate(float size) {
    eng::render::GroundPlateSettings settings;
    settings.size = size;
    settings.openingRadius = 1.0f;
    settings.rings = 1;
    settings.segments = 40;
    return settings;
}

double ModuleSleeping(int n, int& asleep) {
    auto world = ModuleWorld();
    auto& physics = eng::physics::PhysicsWorld::Of(*world);
    float size = 0;
    const auto spots = Resting(n, size);
    eng::render::GroundPlate plate(Plate(size));
    world->CreateObject("ground")->AddComponent<eng::physics::MeshCollider>()->SetMesh(plate.GetMesh());
    std::vector<eng::physics::Rigidbody*> bodies;
    for (glm::vec3 at : spots) {
        eng::SceneObject* o = world->CreateObject("item");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(glm::vec3(0.7f));
        bodies.push_back(o->AddComponent<eng::physics::Rigidbody>());
        o->AddComponent<eng::physics::BoxCollider>();
    }
    for (int i = 0; i < kSettleSteps; ++i) physics.Simulate(kDt);
    const auto t0 = Clock::now();
    for (int i = 0; i < kSleepingSteps; ++i) physics.Simulate(kDt);
    const double ms = Ms(Clock::now() - t0) / kSleepingSteps;
    asleep = static_cast<int>(std::count_if(bodies.begin(), bodies.end(), [](auto* b) { return b->IsSleeping(); }));
    return ms;
}

double PlainSleeping(int n, int& asleep) {
    Plain p;
    float size = 0;
    const auto spots = Resting(n, size);
    eng::render::GroundPlate plate(Plate(size));
    const auto& positions = plate.GetMesh()->Positions();
    const auto& indices = plate.GetMesh()->Indices();
    std::vector<btScalar> vertices;
    for (const glm::vec3& v : positions) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    std::vector<int> triangles(indices.begin(), indices.end());
    btTriangleIndexVertexArray array(static_cast<int>(triangles.size() / 3), triangles.data(), 3 * sizeof(int),
                                     static_cast<int>(positions.size()), vertices.data(), 3 * sizeof(btScalar));
    btCollisionShape* mesh = p.Shape_<btBvhTriangleMeshShape>(&array, true);
    p.StaticGround(mesh, btVector3(0, 0, 0));
    btCollisionShape* box = p.Shape_<btBoxShape>(btVector3(0.35f, 0.35f, 0.35f));
    for (glm::vec3 at : spots) p.Body(box, btVector3(at.x, at.y, at.z));
    p.Steps(kSettleSteps);
    const double ms = p.Steps(kSleepingSteps);
    asleep = static_cast<int>(std::count_if(p.bodies.begin(), p.bodies.end(),
                                            [](btRigidBody* b) { return b->getActivationState() == ISLAND_SLEEPING; }));
    return ms;
}

void Sleeping(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int moduleAsleep = 0, plainAsleep = 0;
    Compare(state, fmt::format("Sleeping/{}", n), [&] { return ModuleSleeping(n, moduleAsleep); },
            [&] { return PlainSleeping(n, plainAsleep); });
    state.counters["module_asleep"] = moduleAsleep;
    state.counters["plain_asleep"] = plainAsleep;
    g_figures[fmt::format("Sleeping/{}", n)].extra = fmt::format("asleep {} / {}", moduleAsleep, plainAsleep);
}

// --- Triggers/N --------------------------------------------------------------------

constexpr float kRangeRadius = 3.0f, kFinderRadius = 0.4f, kWalk = 1.5f;
constexpr int kTriggerSteps = 150;

// Two facing blocks on a 1.5 m grid, each half walking at the other.
std::vector<glm::vec3> Crowd(int n) {
    const int cols = static_cast<int>(std::ceil(std::sqrt(n)));
    std::vector<glm::vec3> out;
    for (int i = 0; i < n; ++i) {
        const bool south = i % 2 == 0;
        const int k = i / 2, c = k % cols, r = k / cols;
        out.push_back({(static_cast<float>(c) - 0.5f * cols) * 1.5f, 0.0f,
                       south ? -2.0f - static_cast<float>(r) * 1.5f : 2.0f + static_cast<float>(r) * 1.5f});
    }
    return out;
}

double ModuleTriggers(int n, long& events) {
    auto world = ModuleWorld();
    auto& physics = eng::physics::PhysicsWorld::Of(*world);
    for (int layer = 0; layer < 32; ++layer)
        if (layer != kFinderLayer) physics.IgnoreLayerCollision(kRangeLayer, layer);
    eng::SceneObject* ground = world->CreateObject("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize({400, 1, 400});
    events = 0;
    for (glm::vec3 at : Crowd(n)) {
        eng::SceneObject* o = world->CreateObject("walker");
        o->GetTransform().SetPosition(at);
        auto* body = o->AddComponent<eng::physics::Rigidbody>();
        body->SetFreezeRotation(true, true, true);
        auto* capsule = o->AddComponent<eng::physics::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        eng::SceneObject* finder = world->CreateObject("finder", o);
        finder->SetLayer(kFinderLayer);
        auto* f = finder->AddComponent<eng::physics::SphereCollider>();
        f->SetIsTrigger(true);
        f->SetRadius(kFinderRadius);
        f->SetCenter({0, 0.9f, 0});
        eng::SceneObject* range = world->CreateObject("range", o);
        range->SetLayer(kRangeLayer);
        auto* r = range->AddComponent<eng::physics::SphereCollider>();
        r->SetIsTrigger(true);
        r->SetRadius(kRangeRadius);
        r->SetCenter({0, 0.9f, 0});
        r->TriggerEntered().Connect([&events](eng::physics::Collider&) { ++events; });
        r->TriggerLeft().Connect([&events](eng::physics::Collider&) { ++events; });
        body->SetVelocity({0, 0, at.z < 0 ? kWalk : -kWalk});
    }
    physics.Simulate(kDt);
    const auto t0 = Clock::now();
    for (int i = 0; i < kTriggerSteps; ++i) physics.Simulate(kDt);
    return Ms(Clock::now() - t0) / kTriggerSteps;
}

double PlainTriggers(int n, long& events) {
    Plain p;
    const int finderGroup = 1 << kFinderLayer, rangeGroup = 1 << kRangeLayer;
    p.StaticGround(p.Shape_<btBoxShape>(btVector3(200, 0.5f, 200)), btVector3(0, -0.5f, 0));
    btCollisionShape* capsule = p.Shape_<btCapsuleShape>(0.3f, 1.2f);
    btCollisionShape* finderShape = p.Shape_<btSphereShape>(kFinderRadius);
    btCollisionShape* rangeShape = p.Shape_<btSphereShape>(kRangeRadius);
    btCompoundShape* offset = static_cast<btCompoundShape*>(p.Shape_<btCompoundShape>());
    offset->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, 0)), capsule);
    struct Walker {
        btRigidBody* body;
        btCollisionObject* finder;
        btPairCachingGhostObject* range;
        std::set<const btCollisionObject*> touching;
    };
    std::vector<Walker> walkers;
    for (glm::vec3 at : Crowd(n)) {
        Walker w{};
        w.body = p.Body(offset, btVector3(at.x, at.y, at.z), 1.0f, 1, 1);
        w.body->setAngularFactor(0);
        w.body->setLinearVelocity(btVector3(0, 0, at.z < 0 ? kWalk : -kWalk));
        auto finder = std::make_unique<btCollisionObject>();
        finder->setCollisionShape(finderShape);
        finder->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        finder->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, 0.9f, at.z)));
        p.world.addCollisionObject(finder.get(), finderGroup, rangeGroup);
        w.finder = finder.get();
        p.objects.push_back(std::move(finder));
        auto range = std::make_unique<btPairCachingGhostObject>();
        range->setCollisionShape(rangeShape);
        range->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
        range->setWorldTransform(w.finder->getWorldTransform());
        p.world.addCollisionObject(range.get(), rangeGroup, finderGroup);
        w.range = range.get();
        p.objects.push_back(std::move(range));
        walkers.push_back(std::move(w));
    }
    events = 0;
    btManifoldArray manifolds;
    auto step = [&] {
        p.world.stepSimulation(kDt, 0, kDt);
        // The sensors follow their bodies, then each range sphere's touching
        // set is read from its own pairs.
        for (Walker& w : walkers) {
            btTransform t(btQuaternion::getIdentity(), w.body->getWorldTransform().getOrigin() + btVector3(0, 0.9f, 0));
            w.finder->setWorldTransform(t);
            p.world.updateSingleAabb(w.finder);
            w.range->setWorldTransform(t);
            p.world.updateSingleAabb(w.range);
        }
        for (Walker& w : walkers) {
            std::set<const btCollisionObject*> now;
            btBroadphasePairArray& pairs = w.range->getOverlappingPairCache()->getOverlappingPairArray();
            for (int i = 0; i < pairs.size(); ++i) {
                btBroadphasePair& pair = pairs[i];
                auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                const btCollisionObject* other = a == w.range ? b : a;
                if (other == w.finder) continue;  // its own body's
                btCollisionObjectWrapper wa(nullptr, w.range->getCollisionShape(), w.range, w.range->getWorldTransform(), -1, -1);
                btCollisionObjectWrapper wb(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
                if (!pair.m_algorithm) pair.m_algorithm = p.dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
                manifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
                btManifoldResult result(&wa, &wb);
                pair.m_algorithm->processCollision(&wa, &wb, p.world.getDispatchInfo(), &result);
                manifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(manifolds);
                bool touching = false;
                for (int m = 0; m < manifolds.size() && !touching; ++m)
                    for (int k = 0; k < manifolds[m]->getNumContacts() && !touching; ++k)
                        touching = manifolds[m]->getContactPoint(k).getDistance() <= 0;
                if (touching) now.insert(other);
            }
            for (const btCollisionObject* o : now) events += !w.touching.count(o);
            for (const btCollisionObject* o : w.touching) events += !now.count(o);
            w.touching = std::move(now);
        }
    };
    step();
    const auto t0 = Clock::now();
    for (int i = 0; i < kTriggerSteps; ++i) step();
    return Ms(Clock::now() - t0) / kTriggerSteps;
}

void Triggers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long moduleEvents = 0, plainEvents = 0;
    Compare(state, fmt::format("Triggers/{}", n), [&] { return ModuleTriggers(n, moduleEvents); },
            [&] { return PlainTriggers(n, plainEvents); });
    state.counters["module_events"] = static_cast<double>(moduleEvents);
    state.counters["plain_events"] = static_cast<double>(plainEvents);
    g_figures[fmt::format("Triggers/{}", n)].extra = fmt::format("events {} / {}", moduleEvents, plainEvents);
}

// --- MovingRim ---------------------------------------------------------------------

std::vector<double> g_rim;

// A 10,000-triangle plate (50 rings of 100 segments); its rim ring breathes
// every frame and the module refits the collider. Each repetition reports
// its own mean.
void MovingRimGround(benchmark::State& state) {
    eng::AppContext::ResetForTests();
    auto world = std::make_unique<eng::World>();
    world->Scenes().CreateScene("Bench");
    auto& physics = eng::physics::PhysicsWorld::Of(*world);
    eng::render::GroundPlateSettings settings;
    settings.size = 40.0f;
    settings.openingRadius = 2.0f;
    settings.rings = 50;
    settings.segments = 100;
    eng::render::GroundPlate plate(settings);
    auto mesh = plate.GetMesh();
    eng::SceneObject* ground = world->CreateObject("ground");
    auto* collider = ground->AddComponent<eng::physics::MeshCollider>();
    collider->SetMesh(mesh);
    physics.Flush();
    std::vector<glm::vec3> rim(mesh->Positions().begin(), mesh->Positions().begin() + 100);
    std::vector<glm::vec3> moved(rim.size());
    int frame = 0;
    double total = 0;
    int64_t count = 0;
    for (auto _ : state) {
        float k = 1.0f + 0.04f * std::sin(static_cast<float>(frame++) * 0.1f);
        for (size_t i = 0; i < rim.size(); ++i) moved[i] = {rim[i].x * k, rim[i].y, rim[i].z * k};
        auto t0 = Clock::now();
        mesh->WriteVertices(0, moved);
        physics.Flush();
        total += Ms(Clock::now() - t0);
        ++count;
    }
    const double mean = total / static_cast<double>(count);
    g_rim.push_back(mean);
    state.counters["ms_per_frame"] = mean;
    state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
    state.counters["rebuilds"] = collider->Stats().rebuilds;
}

// BENCH_REPETITIONS overrides the repetition counts (for profiling runs).
int Reps(int wanted) {
    const char* env = std::getenv("BENCH_REPETITIONS");
    return env ? std::max(1, std::atoi(env)) : wanted;
}

}  // namespace

BENCHMARK(Falling)->Arg(1000)->Arg(5000)->Iterations(1)->Repetitions(Reps(7))->Unit(benchmark::kMillisecond);
BENCHMARK(Sleeping)->Arg(2000)->Iterations(1)->Repetitions(Reps(5))->Unit(benchmark::kMillisecond);
BENCHMARK(Triggers)->Arg(1000)->Arg(4000)->Iterations(1)->Repetitions(Reps(5))->Unit(benchmark::kMillisecond);
BENCHMARK(MovingRimGround)->Repetitions(Reps(3))->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("\nMedians over the repetitions, ms per step (module / plain Bullet, ratio of each repetition):\n");
    for (const auto& [name, f] : g_figures)
        fmt::print("  {:<14} module {:8.3f}  plain {:8.3f}  ratio {:.3f}  ({} repetitions{}{})\n", name,
                   Median(f.module), Median(f.plain), Median(f.ratio), f.ratio.size(), f.extra.empty() ? "" : ", ",
                   f.extra);
    if (!g_rim.empty())
        fmt::print("  moving-rim ground (10,000 triangles, 100 rim vertices): {:.4f} ms per frame (target < 0.1)\n",
                   Median(g_rim));
    fmt::print("Target: Falling within 1.05 of plain Bullet.\n");
    return 0;
}
