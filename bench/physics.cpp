// deps: engine_physics engine_core engine_render_math engine_log fmt::fmt
// The physics module against a plain Bullet program doing the same work as
// cheaply as it can, each case in one run: every repetition builds both
// scenes, then steps them in blocks of ten steps, the two sides taking turns
// (who goes first swaps every block and every repetition), and reports its
// own figures; the summary gives the medians. Times are the thread's CPU
// time, so a loaded machine taking the core away does not count; what each
// side did (steps, bodies, pairs, contacts, final state, trigger events) is
// printed next to them, so a side doing less shows. BENCH_SIDE=module or
// plain runs one side alone, for profiling.
//
//   Falling/N    N boxes and spheres dropped in ten layers on a static ground
//   Sleeping/N   N boxes asleep on the game's kind of ground plate (a mesh)
//   Triggers/N   N walking bodies, each with a finder sphere and a range
//                sphere that sees only finders; the walkers meet only the
//                ground and keep their pace, so the two halves walk through
//                each other and the range spheres' touching sets change;
//                run from 100 to 4,000 walkers, so that how the cost per body
//                grows with the crowd shows for the module and for Bullet alone
//   MovingRim    the per-frame refit of a 10,000-triangle plate whose rim moves

#include "bench/median.h"
#include "engine/core/app_context.h"
#include "engine/core/cpu_clock.h"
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
#include <cstdlib>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 0.02f;
constexpr int kFinderLayer = 10, kRangeLayer = 11;

// BENCH_SIDE=module or plain runs that side alone (for profiling one side).
bool Runs(const char* side) {
    const char* env = std::getenv("BENCH_SIDE");
    return !env || std::string(env) == side;
}

using bench::Median;

// What a side's Bullet world did and holds after its steps: the same
// scene on both sides ends the same way, give or take the order of pairs.
struct Work {
    int steps = 0, bodies = 0, awake = 0, pairs = 0, manifolds = 0, contacts = 0;
    double meanY = 0;
    long events = 0, entered = 0, left = 0, touching = 0;  // triggers
    std::vector<btVector3> positions;                     // of the bodies, in Bullet's order
};
Work AuditWorld(btDiscreteDynamicsWorld& world, int steps) {
    Work w;
    w.steps = steps;
    const auto& bodies = world.getNonStaticRigidBodies();
    w.bodies = bodies.size();
    for (int i = 0; i < bodies.size(); ++i) {
        w.awake += bodies[i]->isActive() ? 1 : 0;
        w.meanY += bodies[i]->getWorldTransform().getOrigin().y();
        w.positions.push_back(bodies[i]->getWorldTransform().getOrigin());
    }
    if (w.bodies) w.meanY /= w.bodies;
    w.pairs = world.getPairCache()->getNumOverlappingPairs();
    btDispatcher* dispatcher = world.getDispatcher();
    w.manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < w.manifolds; ++i) w.contacts += dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    return w;
}
std::string Describe(const Work& m, const Work& p) {
    std::string out = fmt::format("module/plain: steps {}/{}, bodies {}/{}, awake {}/{}, pairs {}/{}, manifolds {}/{}, "
                                  "contacts {}/{}, mean y {:.3f}/{:.3f}",
                                  m.steps, p.steps, m.bodies, p.bodies, m.awake, p.awake, m.pairs, p.pairs,
                                  m.manifolds, p.manifolds, m.contacts, p.contacts, m.meanY, p.meanY);
    if (!m.positions.empty() && m.positions.size() == p.positions.size()) {
        // Largest distance between the same body on the two sides: 0 when
        // both ran the same simulation to the bit.
        btScalar apart = 0;
        for (size_t i = 0; i < m.positions.size(); ++i) apart = std::max(apart, m.positions[i].distance(p.positions[i]));
        out += fmt::format(", bodies apart by up to {:g}", apart);
    }
    if (m.events || p.events)
        out += fmt::format(", events {}/{} (entries {}/{}, exits {}/{}), touching at the end {}/{}", m.events,
                           p.events, m.entered, p.entered, m.left, p.left, m.touching, p.touching);
    return out;
}

// Per case, every repetition's figures, for the summary.
struct Figures {
    std::vector<double> module, plain, ratio;
    std::string extra;
    int bodies = 0;
};
std::map<std::string, Figures> g_figures;

// One side of a case: its scene built, stepped on demand, then asked what it did.
struct Side {
    virtual ~Side() = default;
    virtual void Step() = 0;
    virtual Work Audit() = 0;
};

// Steps are timed in blocks of this many, the two sides taking turns, so
// that both meet the same machine (other processes, clock changes) within
// a fraction of a second of each other.
constexpr int kBlock = 10;

// One repetition: both scenes built (the order swapped on odd repetitions),
// `warm` untimed steps each, then `steps` timed ones in alternating blocks.
// Records ms per step of each side and what each did.
void Compare(benchmark::State& state, const std::string& name, const std::function<std::unique_ptr<Side>()>& module,
             const std::function<std::unique_ptr<Side>()>& plain, int warm, int steps) {
    static std::map<std::string, int> repetition;
    for (auto _ : state) {
        const int rep = repetition[name]++;
        std::unique_ptr<Side> m, p;
        auto build = [&](bool isModule) {
            if (isModule && Runs("module")) m = module();
            if (!isModule && Runs("plain")) p = plain();
        };
        build(rep % 2 == 0);
        build(rep % 2 != 0);
        for (int i = 0; i < warm; ++i) {
            if (m) m->Step();
            if (p) p->Step();
        }
        double mt = 0, pt = 0;
        auto run = [](Side* side, int count, double& total) {
            if (!side) return;
            const double t0 = eng::ThreadCpuMs();
            for (int i = 0; i < count; ++i) side->Step();
            total += eng::ThreadCpuMs() - t0;
        };
        for (int done = 0, block = 0; done < steps; done += kBlock, ++block) {
            const int count = std::min(kBlock, steps - done);
            if ((block + rep) % 2 == 0) {
                run(m.get(), count, mt);
                run(p.get(), count, pt);
            } else {
                run(p.get(), count, pt);
                run(m.get(), count, mt);
            }
        }
        const double ms = mt / steps, ps = pt / steps;
        state.counters["module_ms"] = ms;
        state.counters["plain_ms"] = ps;
        state.counters["ratio"] = ps > 0 ? ms / ps : 0;
        Figures& f = g_figures[name];
        f.module.push_back(ms);
        f.plain.push_back(ps);
        f.ratio.push_back(ps > 0 ? ms / ps : 0);
        const Work mw = m ? m->Audit() : Work{}, pw = p ? p->Audit() : Work{};
        f.extra = Describe(mw, pw);
        f.bodies = std::max(mw.bodies, pw.bodies);
        state.counters["module_contacts"] = mw.contacts;
        state.counters["plain_contacts"] = pw.contacts;
        if (mw.events || pw.events) {
            state.counters["module_events"] = static_cast<double>(mw.events);
            state.counters["plain_events"] = static_cast<double>(pw.events);
        }
        // Each side goes before the next repetition builds (one module world at a time).
        m.reset();
        p.reset();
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

// The cheapest set-up for the work: the stock dispatcher unless sensors
// are in the world, and the ghost pair callback only for the ghosts.
struct Plain {
    explicit Plain(bool sensors = false)
        : dispatcher(sensors ? std::make_unique<SensorSkippingDispatcher>(&config)
                             : std::make_unique<btCollisionDispatcher>(&config)),
          world(dispatcher.get(), &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        if (sensors) broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    }
    ~Plain() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    btDefaultCollisionConfiguration config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> bodies;

    template <class Shape, class... Args>
    btCollisionShape* Shape_(Args&&... args) {
        shapes.push_back(std::make_unique<Shape>(std::forward<Args>(args)...));
        return shapes.back().get();
    }
    // Static rigid bodies start asleep, so sleeping bodies on them are left alone.
    void StaticGround(btCollisionShape* shape, btVector3 at, int group = 1) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get(), group, -1);
        objects.push_back(std::move(body));
    }
    btRigidBody* Body(btCollisionShape* shape, btVector3 at, float mass = 1.0f, int group = 1, int mask = -1) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        info.m_angularDamping = 1.0f - std::exp(-0.05f);  // the module's default angular drag
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get(), group, mask);
        btRigidBody* raw = body.get();
        bodies.push_back(raw);
        objects.push_back(std::move(body));
        return raw;
    }
    void Step() { world.stepSimulation(kDt, 0, kDt); }
};

std::unique_ptr<eng::World> ModuleWorld() {
    eng::AppContext::ResetForTests();
    auto world = std::make_unique<eng::World>();
    world->Scenes().CreateScene("Bench");
    return world;
}

// A module scene: the world and its physics, stepped as the frame loop does.
struct ModuleSide : Side {
    std::unique_ptr<eng::World> world = ModuleWorld();
    eng::physics::PhysicsWorld& physics = eng::physics::PhysicsWorld::Of(*world);
    void Step() override { physics.Simulate(kDt); }
    Work Audit() override { return AuditWorld(physics.Native().Native(), physics.StepCount()); }
};

struct PlainSide : Side {
    explicit PlainSide(bool sensors = false) : p(sensors) {}
    Plain p;
    int steps = 0;
    void Step() override {
        p.Step();
        ++steps;
    }
    Work Audit() override { return AuditWorld(p.world, steps); }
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

std::unique_ptr<Side> ModuleFalling(int n) {
    auto side = std::make_unique<ModuleSide>();
    eng::World& world = *side->world;
    eng::SceneObject* ground = world.CreateObject("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize({400, 1, 400});
    for (const Spawn& s : Spawns(n)) {
        eng::SceneObject* o = world.CreateObject("item");
        o->GetTransform().SetPosition(s.at);
        o->AddComponent<eng::physics::Rigidbody>();
        if (s.sphere) o->AddComponent<eng::physics::SphereCollider>()->SetRadius(0.5f);
        else o->AddComponent<eng::physics::BoxCollider>();
    }
    side->physics.Flush();
    return side;
}

std::unique_ptr<Side> PlainFalling(int n) {
    auto side = std::make_unique<PlainSide>();
    Plain& p = side->p;
    p.StaticGround(p.Shape_<btBoxShape>(btVector3(200, 0.5f, 200)), btVector3(0, -0.5f, 0));
    btCollisionShape* box = p.Shape_<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionShape* sphere = p.Shape_<btSphereShape>(0.5f);
    for (const Spawn& s : Spawns(n)) p.Body(s.sphere ? sphere : box, btVector3(s.at.x, s.at.y, s.at.z));
    return side;
}

void Falling(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Compare(state, fmt::format("Falling/{}", n), [n] { return ModuleFalling(n); }, [n] { return PlainFalling(n); }, 0,
            kFallingSteps);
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

struct ModuleSleepingSide : ModuleSide {
    explicit ModuleSleepingSide(float size) : plate(Plate(size)) {}
    eng::render::GroundPlate plate;
};

std::unique_ptr<Side> ModuleSleeping(int n) {
    float size = 0;
    const auto spots = Resting(n, size);
    auto side = std::make_unique<ModuleSleepingSide>(size);
    eng::World& world = *side->world;
    world.CreateObject("ground")->AddComponent<eng::physics::MeshCollider>()->SetMesh(side->plate.GetMesh());
    for (glm::vec3 at : spots) {
        eng::SceneObject* o = world.CreateObject("item");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(glm::vec3(0.7f));
        o->AddComponent<eng::physics::Rigidbody>();
        o->AddComponent<eng::physics::BoxCollider>();
    }
    return side;
}

struct PlainSleepingSide : PlainSide {
    std::vector<btScalar> vertices;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

std::unique_ptr<Side> PlainSleeping(int n) {
    auto side = std::make_unique<PlainSleepingSide>();
    Plain& p = side->p;
    float size = 0;
    const auto spots = Resting(n, size);
    eng::render::GroundPlate plate(Plate(size));
    const auto& positions = plate.GetMesh()->Positions();
    const auto& indices = plate.GetMesh()->Indices();
    for (const glm::vec3& v : positions) side->vertices.insert(side->vertices.end(), {v.x, v.y, v.z});
    side->triangles.assign(indices.begin(), indices.end());
    side->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(side->triangles.size() / 3), side->triangles.data(), 3 * sizeof(int),
        static_cast<int>(positions.size()), side->vertices.data(), 3 * sizeof(btScalar));
    btCollisionShape* mesh = p.Shape_<btBvhTriangleMeshShape>(side->array.get(), true);
    p.StaticGround(mesh, btVector3(0, 0, 0));
    btCollisionShape* box = p.Shape_<btBoxShape>(btVector3(0.35f, 0.35f, 0.35f));
    for (glm::vec3 at : spots) p.Body(box, btVector3(at.x, at.y, at.z));
    return side;
}

void Sleeping(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Compare(state, fmt::format("Sleeping/{}", n), [n] { return ModuleSleeping(n); }, [n] { return PlainSleeping(n); },
            kSettleSteps, kSleepingSteps);
}

// --- Triggers/N --------------------------------------------------------------------

constexpr float kRangeRadius = 3.0f, kFinderRadius = 0.4f, kWalk = 1.5f;
constexpr int kTriggerSteps = 150;
// Walkers meet the ground only, so the two halves walk through each other.
constexpr int kWalkerLayer = 12;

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

// Every range sphere's entries and exits are counted, and its touching set
// kept, the same way on both sides. Each walker keeps its pace every step.
struct ModuleTriggersSide : ModuleSide {
    Work counts;
    std::vector<eng::physics::Collider*> ranges;
    std::vector<std::pair<eng::physics::Rigidbody*, glm::vec3>> walkers;
    void Step() override {
        for (auto& [body, velocity] : walkers) body->SetVelocity(velocity);
        ModuleSide::Step();
    }
    Work Audit() override {
        Work w = ModuleSide::Audit();
        w.entered = counts.entered;
        w.left = counts.left;
        w.events = w.entered + w.left;
        for (eng::physics::Collider* r : ranges) w.touching += static_cast<long>(physics.Native().Touching(r->ColliderId()).size());
        return w;
    }
};

std::unique_ptr<Side> ModuleTriggers(int n) {
    auto side = std::make_unique<ModuleTriggersSide>();
    eng::World& world = *side->world;
    eng::physics::PhysicsWorld& physics = side->physics;
    for (int layer = 0; layer < 32; ++layer)
        if (layer != kFinderLayer) physics.IgnoreLayerCollision(kRangeLayer, layer);
    physics.IgnoreLayerCollision(kWalkerLayer, kWalkerLayer);
    eng::SceneObject* ground = world.CreateObject("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize({400, 1, 400});
    Work* counts = &side->counts;
    for (glm::vec3 at : Crowd(n)) {
        eng::SceneObject* o = world.CreateObject("walker");
        o->SetLayer(kWalkerLayer);
        o->GetTransform().SetPosition(at);
        auto* body = o->AddComponent<eng::physics::Rigidbody>();
        body->SetFreezeRotation(true, true, true);
        auto* capsule = o->AddComponent<eng::physics::CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        eng::SceneObject* finder = world.CreateObject("finder", o);
        finder->SetLayer(kFinderLayer);
        auto* f = finder->AddComponent<eng::physics::SphereCollider>();
        f->SetIsTrigger(true);
        f->SetRadius(kFinderRadius);
        f->SetCenter({0, 0.9f, 0});
        eng::SceneObject* range = world.CreateObject("range", o);
        range->SetLayer(kRangeLayer);
        auto* r = range->AddComponent<eng::physics::SphereCollider>();
        r->SetIsTrigger(true);
        r->SetRadius(kRangeRadius);
        r->SetCenter({0, 0.9f, 0});
        r->TriggerEntered().Connect([counts](eng::physics::Collider&) { ++counts->entered; });
        r->TriggerLeft().Connect([counts](eng::physics::Collider&) { ++counts->left; });
        side->ranges.push_back(r);
        side->walkers.push_back({body, {0, 0, at.z < 0 ? kWalk : -kWalk}});
    }
    return side;
}

struct PlainTriggersSide : PlainSide {
    PlainTriggersSide() : PlainSide(true) {}
    struct Walker {
        btRigidBody* body;
        btCollisionObject* finder;
        btPairCachingGhostObject* range;
        btVector3 velocity;
        std::set<const btCollisionObject*> touching;
    };
    std::vector<Walker> walkers;
    btManifoldArray manifolds;
    long entered = 0, left = 0;
    void Step() override;
    Work Audit() override {
        Work w = PlainSide::Audit();
        w.entered = entered;
        w.left = left;
        w.events = entered + left;
        for (const Walker& walker : walkers) w.touching += static_cast<long>(walker.touching.size());
        return w;
    }
};

void PlainTriggersSide::Step() {
    for (Walker& w : walkers) {
        w.body->setLinearVelocity(w.velocity);
        w.body->activate(true);
    }
    PlainSide::Step();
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
            btCollisionObjectWrapper wa(nullptr, w.range->getCollisionShape(), w.range, w.range->getWorldTransform(), -1,
                                        -1);
            btCollisionObjectWrapper wb(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
            if (!pair.m_algorithm)
                pair.m_algorithm = p.dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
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
        for (const btCollisionObject* o : now) entered += !w.touching.count(o);
        for (const btCollisionObject* o : w.touching) left += !now.count(o);
        w.touching = std::move(now);
    }
}

std::unique_ptr<Side> PlainTriggers(int n) {
    auto side = std::make_unique<PlainTriggersSide>();
    Plain& p = side->p;
    const int finderGroup = 1 << kFinderLayer, rangeGroup = 1 << kRangeLayer, walkerGroup = 1 << kWalkerLayer;
    p.StaticGround(p.Shape_<btBoxShape>(btVector3(200, 0.5f, 200)), btVector3(0, -0.5f, 0));
    btCollisionShape* capsule = p.Shape_<btCapsuleShape>(0.3f, 1.2f);
    btCollisionShape* finderShape = p.Shape_<btSphereShape>(kFinderRadius);
    btCollisionShape* rangeShape = p.Shape_<btSphereShape>(kRangeRadius);
    for (glm::vec3 at : Crowd(n)) {
        PlainTriggersSide::Walker w{};
        // A body that cannot turn carries its raised capsule without a compound.
        w.body = p.Body(capsule, btVector3(at.x, at.y + 0.9f, at.z), 1.0f, walkerGroup, 1);
        w.body->setAngularFactor(0);
        w.velocity = btVector3(0, 0, at.z < 0 ? kWalk : -kWalk);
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
        side->walkers.push_back(std::move(w));
    }
    return side;
}

void Triggers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The first step takes each side's initial sets.
    Compare(state, fmt::format("Triggers/{}", n), [n] { return ModuleTriggers(n); }, [n] { return PlainTriggers(n); },
            1, kTriggerSteps);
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
        const double t0 = eng::ThreadCpuMs();
        mesh->WriteVertices(0, moved);
        physics.Flush();
        total += (eng::ThreadCpuMs() - t0);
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

BENCHMARK(Falling)->Arg(1000)->Arg(5000)->Iterations(1)->Repetitions(Reps(9))->Unit(benchmark::kMillisecond);
BENCHMARK(Sleeping)->Arg(2000)->Iterations(1)->Repetitions(Reps(5))->Unit(benchmark::kMillisecond);
BENCHMARK(Triggers)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Repetitions(Reps(5))->Unit(benchmark::kMillisecond);
BENCHMARK(MovingRimGround)->Repetitions(Reps(3))->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("\nMedians over the repetitions, ms per step (module / plain Bullet, ratio of each repetition):\n");
    for (const auto& [name, f] : g_figures)
        fmt::print("  {:<14} module {:8.3f}  plain {:8.3f}  ratio {:.3f}  (µs per body {:.2f} / {:.2f}; {} "
                   "repetitions{}{})\n",
                   name, Median(f.module), Median(f.plain), Median(f.ratio),
                   f.bodies ? 1000.0 * Median(f.module) / f.bodies : 0.0,
                   f.bodies ? 1000.0 * Median(f.plain) / f.bodies : 0.0, f.ratio.size(), f.extra.empty() ? "" : ", ",
                   f.extra);
    if (!g_rim.empty())
        fmt::print("  moving-rim ground (10,000 triangles, 100 rim vertices): {:.4f} ms per frame (target < 0.1)\n",
                   Median(g_rim));
    fmt::print("Target: Falling within 1.05 of plain Bullet.\n");
    return 0;
}
