// deps: PkgConfig::BULLET fmt::fmt
// What a crowd's cost per body owes to the order its records are walked in,
// with Bullet alone: N upright capsules walking at each other on a static
// ground (two sides on a 1.5 m grid, 8 m apart, as the scale bench sets its
// soldiers), stepped at 60 Hz. "In order": the world walks its bodies in the
// order they were allocated, as Bullet's own arrays do for a crowd made at one
// go. "Out of order": the same bodies handed to the world shuffled, so each
// step walks them in no order of memory (as records reached through pointers
// made at different times are). Rounds alternate every size and both orders;
// the table gives medians of the thread's CPU time per body and step.
//
//   bench_crowd_order [--bodies 100,500,2000] [--steps 200] [--rounds 5]

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/args.h"
#include "bench/median.h"
#include "engine/core/cpu_clock.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 1.5f;
constexpr int kColumns = 20;

class Crowd {
public:
    Crowd(int count, bool shuffled) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        ground_ = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape_));
        btTransform at;
        at.setIdentity();
        at.setOrigin(btVector3(0, -1, 0));
        ground_->setWorldTransform(at);
        world_.addRigidBody(ground_.get());
        btVector3 inertia;
        capsule_.calculateLocalInertia(1, inertia);
        const int half = count / 2;
        for (int i = 0; i < count; ++i) {
            const int side = i < half ? -1 : 1;
            const int k = i < half ? i : i - half;
            at.setOrigin(btVector3(side * (4.0f + kSpacing * static_cast<float>(k / kColumns)), 0.9f,
                                   kSpacing * static_cast<float>(k % kColumns - kColumns / 2)));
            auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &capsule_, inertia));
            body->setWorldTransform(at);
            body->setAngularFactor(0);
            body->setActivationState(DISABLE_DEACTIVATION);
            body->setUserIndex(-side);  // walks towards the other side
            bodies_.push_back(std::move(body));
        }
        if (shuffled) std::shuffle(bodies_.begin(), bodies_.end(), std::mt19937(7));
        for (auto& body : bodies_) world_.addRigidBody(body.get());
    }
    ~Crowd() {
        for (auto& body : bodies_) world_.removeRigidBody(body.get());
        world_.removeRigidBody(ground_.get());
    }
    void Step() {
        for (auto& body : bodies_) {
            const btVector3 v = body->getLinearVelocity();
            body->setLinearVelocity(btVector3(1.5f * static_cast<float>(body->getUserIndex()), v.y(), 0));
        }
        world_.stepSimulation(kDt, 1, kDt);
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_{btVector3(1000, 1, 1000)};
    btCapsuleShape capsule_{0.35f, 1.1f};
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

using bench::ReadCounts;
using bench::Median;

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{100, 500, 2000};
    int steps = 200, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg != "--bodies" && arg != "--steps" && arg != "--rounds") {
            fmt::print(stderr, "bench_crowd_order: unknown argument '{}' (--bodies, --steps, --rounds)\n", arg);
            return 2;
        }
        const bool bodies = arg == "--bodies";  // two sides: two bodies at least
        std::vector<int> list;
        if (!ReadCounts("bench_crowd_order", arg, value, bodies ? 2 : 1, 100000, bodies, list)) return 2;
        if (bodies) sizes = list;
        else if (arg == "--steps") steps = list[0];
        else rounds = list[0];
        ++i;
    }
    const int kinds = static_cast<int>(sizes.size()) * 2;
    std::vector<std::vector<double>> perBody(static_cast<std::size_t>(kinds));
    for (int r = 0; r < rounds; ++r)
        for (int j = 0; j < kinds; ++j) {
            const int kind = (j + r) % kinds;  // who goes first moves on every round
            const int count = sizes[static_cast<std::size_t>(kind / 2)];
            Crowd crowd(count, kind % 2 == 1);
            for (int s = 0; s < 30; ++s) crowd.Step();  // settled on the ground
            const double started = eng::ThreadCpuMs();
            for (int s = 0; s < steps; ++s) crowd.Step();
            perBody[static_cast<std::size_t>(kind)].push_back((eng::ThreadCpuMs() - started) * 1000.0 / steps / count);
        }
    fmt::print("| bodies | in order µs per body and step | out of order | out / in |\n|---:|---:|---:|---:|\n");
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const double in = Median(perBody[2 * k]), out = Median(perBody[2 * k + 1]);
        fmt::print("| {} | {:.3f} | {:.3f} | {:.2f} |\n", sizes[k], in, out, out / in);
    }
    fmt::print("medians of {} rounds of {} steps\n", rounds, steps);
    return 0;
}
