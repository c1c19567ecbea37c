/*
 * Compiles the core headers together, checks hook flags at compile time and instantiates the
 * handle, component and module templates.
 */
#include "engine/core/app_context.h"
#include "engine/core/bound_calls.h"
#include "engine/core/class_registry.h"
#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/game_time.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {
struct Probe : eng::Component {
    void OnFrame(float) override {}
};
struct Silent : eng::Component {};
// Probe differs from the base only in its frame hook; Silent inherits them all, so its mask is 0.
static_assert(eng::HookFlagsOf<Probe>() == eng::kHookFrame);
static_assert(eng::HookFlagsOf<Silent>() == 0);
void Use(eng::World& w) {
    eng::Handle<Probe> p = w.CreateObject("x")->AddComponent<Probe>();
    eng::Handle<eng::Component> c = p;
    (void)c.As<Silent>();
    (void)w.FindFirst<Probe>();
    (void)w.GetModule<int>();
}
}  // namespace
// Gives the function in the unnamed namespace a use.
void (*eng_core_probe)(eng::World&) = &Use;
