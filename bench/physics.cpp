// deps: engine_physics engine_core engine_render_math engine_log
// Stepping 1,000 bodies on a ground through the physics module and through a
// plain Bullet program with the same bodies; and the per-frame refit of a
// 10,000-triangle ground whose rim moves.

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBodies = 1000;
constexpr int kSteps = 200;
constexpr float kDt = 0.02f;

// Ten layers of 10 x 10, alternating boxes and spheres, a little apart.
struct Spawn {
    glm::vec3 at;
    bool sphere;
};
std::vector<Spawn> Spawns() {
    std::vector<Spawn> out;
    for (int i = 0; i < kBodies; ++i) {
        int x = i % 10, z = (i / 10) % 10, y = i / 100;
        out.push_back({{static_cast<float>(x) * 1.05f - 5.0f, 0.5f + static_cast<float>(y) * 1.05f,
                        static_cast<float>(z) * 1.05f - 5.0f},
                       i % 2 == 1});
    }
    return out;
}

double g_moduleStep = 0, g_plainStep = 0;

void ModuleBodies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        eng::AppContext::ResetForTests();
        auto world = std::make_unique<eng::World>();
        world->Scenes().CreateScene("Bench");
        auto& physics = eng::physics::PhysicsWorld::Of(*world);
        eng::SceneObject* ground = world->CreateObject("ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<eng::physics::BoxCollider>()->SetSize({200, 1, 200});
        for (const Spawn& s : Spawns()) {
            eng::SceneObject* o = world->CreateObject("item");
            o->GetTransform().SetPosition(s.at);
            o->AddComponent<eng::physics::Rigidbody>();
            if (s.sphere) o->AddComponent<eng::physics::SphereCollider>()->SetRadius(0.5f);
            else o->AddComponent<eng::physics::BoxCollider>();
        }
        physics.Flush();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) physics.Simulate(kDt);
        auto t1 = std::chrono::steady_clock::now();
        double perStep = std::chrono::duration<double, std::milli>(t1 - t0).count() / kSteps;
        if (g_moduleStep == 0 || perStep < g_moduleStep) g_moduleStep = perStep;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["ms_per_step"] = g_moduleStep;
}

void PlainBulletBodies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.81f, 0));
        btBoxShape groundShape(btVector3(100, 0.5f, 100));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (const Spawn& s : Spawns()) {
            if (s.sphere) shapes.push_back(std::make_unique<btSphereShape>(0.5f));
            else shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.at.x, s.at.y, s.at.z)));
            body->setDamping(0.0f, 1.0f - std::exp(-0.05f));
            world.addRigidBody(body.get(), 1, -1);
            bodies.push_back(std::move(body));
        }
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) world.stepSimulation(kDt, 0, kDt);
        auto t1 = std::chrono::steady_clock::now();
        double perStep = std::chrono::duration<double, std::milli>(t1 - t0).count() / kSteps;
        if (g_plainStep == 0 || perStep < g_plainStep) g_plainStep = perStep;
        state.PauseTiming();
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
        state.ResumeTiming();
    }
    state.counters["ms_per_step"] = g_plainStep;
}

double g_rimUpdate = 0;

// A 10,000-triangle plate (50 rings of 100 segments); its rim ring breathes
// every frame and the module refits the collider.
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
        auto t0 = std::chrono::steady_clock::now();
        mesh->WriteVertices(0, moved);
        physics.Flush();
        auto t1 = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++count;
    }
    g_rimUpdate = total / static_cast<double>(count);
    state.counters["ms_per_frame"] = g_rimUpdate;
    state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
    state.counters["rebuilds"] = collider->Stats().rebuilds;
}

}  // namespace

BENCHMARK(ModuleBodies)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBulletBodies)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(MovingRimGround)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("\n1,000 bodies, best of 5 runs of {} steps:\n", kSteps);
    fmt::print("  physics module : {:.3f} ms per step\n", g_moduleStep);
    fmt::print("  plain Bullet   : {:.3f} ms per step\n", g_plainStep);
    if (g_plainStep > 0) fmt::print("  ratio          : {:.3f} (target <= 1.15)\n", g_moduleStep / g_plainStep);
    fmt::print("moving-rim ground (10,000 triangles, 100 rim vertices): {:.4f} ms per frame (target < 0.1)\n",
               g_rimUpdate);
    return 0;
}
