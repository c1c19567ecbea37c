/*
 * Owns the scene objects and drives them through creation, the frame and destruction. Objects are
 * appended to id-ordered lists, and their components pass through CreateComponent, a start queue
 * and the per-frame hook lists. Destroying only marks things dead and runs their hooks at once;
 * the memory stays until FreeDestroyed at the end of the frame, so pointers held by a running pass
 * remain valid. Exceptions from hooks, handlers and systems go to HandleException, which logs or
 * rethrows them. Since hooks may create, destroy or deactivate anything, loops work on snapshots
 * or by index and test the state again before each call.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "engine/log/log.h"

namespace eng {

namespace {
// The newest world is the current one; each remembers its predecessor and puts it back when it
// goes while still current.
World* g_current = nullptr;

// Pre-order walk of a subtree, parents before children, in child order.
void CollectTree(SceneObject& root, std::vector<SceneObject*>& out) {
    // The result is a snapshot, so callers can run hooks that change the tree without upsetting
    // their loop.
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children()) CollectTree(child->Object(), out);
}

bool ById(const SceneObject* a, const SceneObject* b) { return a->Id() < b->Id(); }

// The two overloads let IndexById search both the scenes' plain lists and the world's owning one.
const SceneObject* Raw(const SceneObject* o) { return o; }
const SceneObject* Raw(const std::unique_ptr<SceneObject>& o) { return o.get(); }

// Where `o` is in a list kept in creation order, or the list's size.
template <class List>
std::size_t IndexById(const List& list, const SceneObject* o) {
    // The search reads the id of the entries it probes, so the list must be sorted by id and hold
    // no nulls. The pointer is compared at the end because lower_bound also stops at a neighbour
    // when the object is missing.
    auto it = std::lower_bound(list.begin(), list.end(), o->Id(),
                               [](const auto& entry, uint64_t id) { return Raw(entry)->Id() < id; });
    return it != list.end() && Raw(*it) == o ? static_cast<std::size_t>(it - list.begin()) : list.size();
}

// Called from catch blocks only, so the string is built just when something was thrown.
std::string HookWhere(std::string_view hook, const Component& c) {
    std::string where(hook);
    where += " of ";
    where += c.ClassName().empty() ? std::string_view("component") : c.ClassName();
    where += " on '";
    where += c.Object().Name();
    where += "'";
    return where;
}
}  // namespace

// ---------------------------------------------------------------- TreeBuilder

TreeBuilder::TreeBuilder(World& world, Scene* scene) : world_(&world), scene_(scene) {}

TreeBuilder::TreeBuilder(TreeBuilder&& other) noexcept
    : world_(other.world_), scene_(other.scene_), roots_(std::move(other.roots_)),
      objects_(std::move(other.objects_)), closed_(other.closed_) {
    // The source counts as finished, or its destructor would abort the objects that now belong to
    // this builder.
    other.closed_ = true;
}

TreeBuilder::~TreeBuilder() {
    // A build left early, for instance by an exception, is destroyed rather than left half made.
    if (!closed_) Abort();
}

SceneObject* TreeBuilder::CreateObject(std::string name, SceneObject* parent) {
    // After the build is closed the object is still made, but as an ordinary one outside the
    // build.
    if (closed_) {
        log::Error("Object '{}' was created through a finished tree build", name);
        return world_->CreateObject(std::move(name), parent);
    }
    if (parent && parent->IsDestroyed()) {
        log::Error("Object '{}' cannot be built under the destroyed object '{}'", name, parent->Name());
        parent = nullptr;
    }
    // The scene comes from the parent, then the builder, then the active scene, and last a new
    // one. The first choice is remembered, so later roots without a parent land in the same scene.
    Scene* scene = parent ? parent->GetScene() : scene_;
    if (!scene) scene = world_->Scenes().ActiveScene();
    if (!scene) scene = world_->Scenes().CreateScene("Untitled");
    if (!scene_) scene_ = scene;
    SceneObject* object = world_->NewObject(std::move(name), scene, parent, true);
    objects_.push_back(object);
    // Only the tops of what is built are kept. An object under a finished parent is such a top,
    // while one under a parent still being built is reached by walking down from there.
    if (!parent || !parent->IsBeingBuilt()) roots_.push_back(object);
    return object;
}

void TreeBuilder::Finish() {
    if (closed_) return;
    closed_ = true;
    // Everything is released from the build first, so that a created hook
    // activating a sibling creates it at once (the walk then skips it).
    for (SceneObject* o : objects_) o->building_ = false;
    for (SceneObject* root : roots_)
        if (!root->IsDestroyed()) world_->CreatePending(*root);
}

void TreeBuilder::Abort() {
    if (closed_) return;
    // Closed before anything is destroyed, so that a hook or disposal coming back to this builder
    // finds nothing left to do.
    closed_ = true;
    for (SceneObject* o : objects_) o->building_ = false;
    for (SceneObject* root : roots_) world_->Destroy(root);
}

// ---------------------------------------------------------------- World

World::World() : scheduler_(*this), scenes_(*this) {
    // Saved so that a world made while another exists can hand the current place back.
    previousCurrent_ = g_current;
    g_current = this;
}

World::~World() {
    // Makes FreeDestroyed delete the objects of unloaded scenes directly instead of putting them
    // off to later frames.
    tearingDown_ = true;
    rethrow_ = false;  // nothing may escape a destructor
    // Destroyed hooks may make new objects (effects, replacements): repeat
    // until none is left, with a bound in case every round makes more.
    for (int round = 0; round < 16; ++round) {
        const bool anyLive = std::any_of(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed_; });
        if (!anyLive) break;
        // Roots are gathered before any is destroyed, because hooks may append to objects_ and
        // that would invalidate this loop. Children go with their roots.
        for (auto& o : objects_)
            if (!o->destroyed_ && !o->transform_.Parent()) pendingTeardown_.push_back(o.get());
        for (SceneObject* o : pendingTeardown_) Destroy(o);
        pendingTeardown_.clear();
    }
    // Objects and their components go while the modules they may call still exist.
    FreeDestroyed();
    // Without a budget the whole queue is emptied. It comes before the scenes go, because freeing
    // a retired object lowers a count in its scene.
    FreeRetired(false);
    objects_.clear();
    scenes_.DestroyAll();
    while (!modules_.empty()) modules_.pop_back();
    if (g_current == this) g_current = previousCurrent_;
}

World* World::Current() { return g_current; }

// Must be called from inside a catch block: the bare throw raises the exception being handled, and
// without one the program would terminate. The count goes up in both modes.
void World::HandleException(std::string_view where) {
    ++exceptionCount_;
    if (rethrow_) throw;
    // Raising the exception again here lets one place tell standard exceptions from others, so
    // that callers need only catch everything.
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("Exception in {}: {}", where, e.what());
    } catch (...) {
        log::Error("Exception in {}: unknown exception", where);
    }
}

// ---------------------------------------------------------------- objects

SceneObject* World::NewObject(std::string name, Scene* scene, SceneObject* parent, bool building) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name), NextId());
    SceneObject* o = owned.get();
    // Objects are appended here and to the scene's list as they are made, which keeps both in id
    // order for IndexById.
    objects_.push_back(std::move(owned));
    o->scene_ = scene;
    o->building_ = building;
    scene->objects_.push_back(o);
    if (parent) {
        // Linked directly instead of through SetParent, as a new object has no world pose to keep,
        // no listeners to count and no components to notify.
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        // An object made under an inactive parent starts inactive, and its components wait for
        // ActivationChanged.
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        scene->AddRoot(o);
        o->activeInHierarchy_ = true;
    }
    return o;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    if (parent && parent->IsDestroyed()) {
        log::Error("Object '{}' cannot be created under the destroyed object '{}'; it is made a root", name,
                   parent->Name());
        parent = nullptr;
    }
    Scene* scene = parent ? parent->GetScene() : scenes_.ActiveScene();
    // An object needs a scene to be listed in, so one is made when none is active.
    if (!scene) scene = scenes_.CreateScene("Untitled");
    return NewObject(std::move(name), scene, parent, false);
}

SceneObject* World::CreateObject(std::string name, Scene& scene) { return NewObject(std::move(name), &scene, nullptr, false); }

TreeBuilder World::BeginBuild(Scene* scene) { return TreeBuilder(*this, scene); }

void World::OnComponentAttached(Component& c) {
    // Only components that ask for a hook enter its list, so the passes do not visit the rest.
    // Being listed does not mean being called: RunHookList tests live_ each time.
    if (c.hookFlags_ & kHookFrame) frameHooks_.push_back(&c);
    if (c.hookFlags_ & kHookAfterFrame) afterFrameHooks_.push_back(&c);
    if (c.hookFlags_ & kHookPhysicsStep) stepHooks_.push_back(&c);
    if (c.hookFlags_ & kHookTrigger) ++triggerHookAttachments_;
}

void World::CreateComponent(Component& c) {
    if (c.created_ || c.destroyed_) return;
    // Set before the hook, so that a hook which leads back here, by toggling activation for
    // example, cannot create the component twice.
    c.created_ = true;
    try {
        c.OnCreated();
    } catch (...) {
        HandleException(HookWhere("OnCreated", c));
    }
    // OnCreated may have destroyed its own component, which must then not be queued. startQueued_
    // keeps a component from entering the queue more than once.
    if (!c.destroyed_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

void World::CreatePending(SceneObject& root) {
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    for (SceneObject* o : tree) {
        // Components are visited by index: a created hook may add more.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            // Tested again for each component, since the hook just run may have destroyed or
            // deactivated the object. What is left uncreated is picked up when the object becomes
            // active again.
            if (o->destroyed_ || o->building_ || !o->activeInHierarchy_) break;
            // Components are held by pointer, so this reference survives a hook that makes the
            // list grow.
            Component& c = *o->components_[i];
            if (!c.created_ && !c.destroyed_) CreateComponent(c);
        }
    }
}

// Works in passes over one snapshot: the flags of the whole subtree first, then the live state,
// then OnEnabledChanged, then creation put off so far, and the ActiveChanged signal last. Each
// pass that runs user code skips what an earlier one destroyed.
void World::ActivationChanged(SceneObject& root) {
    if (root.destroyed_) return;
    const Transform* parent = root.transform_.Parent();
    std::vector<SceneObject*> changed;
    auto walk = [&changed](auto& self, SceneObject& o, bool parentActive) -> void {
        const bool now = parentActive && o.activeSelf_;
        // If a parent is switched on but this child's own activeSelf_ is off, its result stays
        // false and the walk leaves its subtree alone.
        if (now == o.activeInHierarchy_) return;  // nothing below changes either
        o.activeInHierarchy_ = now;
        changed.push_back(&o);
        for (Transform* child : o.transform_.Children()) self(self, child->Object(), now);
    };
    walk(walk, root, parent ? parent->Object().activeInHierarchy_ : true);
    if (changed.empty()) return;

    // Collected before any hook runs, so components first created further down are not told of a
    // change that came before them.
    std::vector<Component*> wasCreated;
    for (SceneObject* o : changed)
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            // All live states are brought up to date before the first hook, so no hook sees the
            // subtree half switched.
            c->RefreshLive();
            if (c->created_) wasCreated.push_back(c.get());
        }
    for (Component* c : wasCreated) {
        if (c->destroyed_) continue;
        try {
            c->OnEnabledChanged();
        } catch (...) {
            HandleException(HookWhere("OnEnabledChanged", *c));
        }
    }
    // Components added while their object was inactive get their OnCreated here, on its first
    // activation. Objects still in a build are left to Finish.
    for (SceneObject* o : changed)
        if (!o->destroyed_ && !o->building_ && o->activeInHierarchy_)
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                if (o->destroyed_ || !o->activeInHierarchy_) break;
                Component& c = *o->components_[i];
                if (!c.created_ && !c.destroyed_) CreateComponent(c);
            }
    for (SceneObject* o : changed) {
        if (o->destroyed_) continue;
        try {
            o->activeChanged_.Emit();
        } catch (...) {
            HandleException("an ActiveChanged handler of '" + o->Name() + "'");
        }
    }
}

void World::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    DestroyTree(*object);
}

void World::Destroy(SceneObject* object, double seconds) {
    if (!object || object->destroyed_) return;
    // Written as a negation so that NaN, like zero and negative delays, destroys at once.
    if (!(seconds > 0.0)) {
        Destroy(object);
        return;
    }
    // The handle is looked up again when the timer fires, so the callback does not depend on a
    // stored pointer.
    Handle<SceneObject> target(object);
    // Tied to the object so that an earlier destruction drops the timer too.
    object->lifetime_.Add(scheduler_.DelaySeconds(seconds, [this, target] {
        if (SceneObject* o = target.Get()) Destroy(o);
    }));
}

void World::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // Marked dead before the hook, so a nested Destroy of the same component returns at the top.
    component->Kill();
    anyDestroyed_ = true;
    // The flag keeps an object in lostComponents_ only once, however many components it loses
    // before the next FreeDestroyed.
    if (SceneObject* o = component->object_; o && !o->hasDeadComponents_) {
        o->hasDeadComponents_ = true;
        lostComponents_.push_back(o);
    }
    if (component->created_) {
        try {
            component->OnDestroyed();
        } catch (...) {
            HandleException(HookWhere("OnDestroyed", *component));
        }
    }
    // Disposed after OnDestroyed, so the hook can still use what the lifetime holds, and also for
    // components whose OnCreated never ran.
    try {
        component->lifetime_.Dispose();
    } catch (...) {
        HandleException(HookWhere("the lifetime", *component));
    }
}

void World::DestroyTree(SceneObject& root) {
    std::vector<SceneObject*> tree;
    CollectTree(root, tree);
    std::vector<Component*> dying;
    // Everything tests absent before the first destroyed hook runs.
    for (SceneObject* o : tree) {
        o->Kill();
        for (auto& c : o->components_)
            if (!c->destroyed_) {
                c->Kill();
                dying.push_back(c.get());
            }
    }
    // Only the top is unlinked. Links inside the subtree stay, so destroyed hooks can still walk
    // it, and detaching first brings the world pose up to date.
    root.transform_.DetachFromParent();
    anyDestroyed_ = true;
    killed_.insert(killed_.end(), tree.begin(), tree.end());
    std::size_t next = 0;
    for (SceneObject* o : tree) {
        // dying was filled in the same order as tree, so one index runs through both. For A with
        // a1 and a2 and B with b1, A takes two entries and stops at b1, which belongs to B; an
        // object without components takes none.
        for (; next < dying.size() && &dying[next]->Object() == o; ++next) {
            Component* c = dying[next];
            if (c->created_) {
                try {
                    c->OnDestroyed();
                } catch (...) {
                    HandleException(HookWhere("OnDestroyed", *c));
                }
            }
            try {
                c->lifetime_.Dispose();
            } catch (...) {
                HandleException(HookWhere("the lifetime", *c));
            }
        }
        // The object's own lifetime ends after those of its components.
        try {
            o->lifetime_.Dispose();
        } catch (...) {
            HandleException("the lifetime of '" + o->Name() + "'");
        }
    }
}

void World::DestroyAllObjects(Scene* only) {
    std::vector<Scene*> scenes = only ? std::vector<Scene*>{only} : scenes_.LoadedScenes();
    for (Scene* scene : scenes) {
        // A copy, because destroying a root takes it out of the scene's list.
        std::vector<SceneObject*> roots = scene->Roots();
        for (SceneObject* root : roots) Destroy(root);
    }
}

// A scan of all loaded scenes, skipping destroyed and inactive objects. Results come scene by
// scene and in creation order within each.
std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (Scene* scene : scenes_.LoadedScenes())
        for (SceneObject* o : scene->objects_)
            if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    return out;
}

SceneObject* World::FindObjectWithTag(std::string_view tag) const {
    for (Scene* scene : scenes_.LoadedScenes())
        for (SceneObject* o : scene->objects_)
            if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o;
    return nullptr;
}

// When several objects share the name, the first in scene order and then creation order is
// returned.
SceneObject* World::FindObjectByName(std::string_view name) const {
    for (Scene* scene : scenes_.LoadedScenes())
        for (SceneObject* o : scene->objects_)
            if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o;
    return nullptr;
}

// ---------------------------------------------------------------- start-up

void World::AddStartupHook(StartupStage stage, std::function<void()> fn) {
    (stage == StartupStage::BeforeFirstScene ? startupBefore_ : startupAfter_).push_back(std::move(fn));
}

bool World::Boot() {
    if (booted_) {
        log::Error("The world was booted twice; the second boot is ignored");
        return false;
    }
    for (auto& hook : startupBefore_) Guarded("a start-up hook", hook);
    bool ok = true;
    const BuildList& list = scenes_.GetBuildList();
    if (!list.scenes.empty()) {
        // An empty first name selects the front of the build list.
        const std::string& first = list.first.empty() ? list.scenes.front() : list.first;
        const int index = list.IndexOf(first);
        if (index < 0) {
            log::Error("The first scene '{}' is not in the build list", first);
            // The boot goes on without a scene and the later hooks still run; only the result
            // tells the caller.
            ok = false;
        } else {
            bool failed = false;
            Scene* scene = scenes_.DoLoad(index, LoadMode::Additive, &failed);
            scenes_.SetActiveScene(scene);
            ok = !failed;
        }
    } else if (!scenes_.ActiveScene()) {
        // Reached only if no start-up hook has made a scene active already.
        log::Warning("The build list is empty; starting with an empty scene");
        scenes_.CreateScene("Untitled");
    }
    booted_ = true;
    for (auto& hook : startupAfter_) Guarded("a start-up hook", hook);
    return ok;
}

// ---------------------------------------------------------------- systems

DisposablePtr World::AddSystem(FrameStage stage, int order, std::function<void(float)> fn) {
    const auto s = static_cast<std::size_t>(stage);
    // The sequence number breaks ties, so systems of equal order run in the order they were added.
    auto system = std::make_shared<System>(System{order, ++systemSeq_, std::move(fn)});
    // Inserting into a list that RunSystems is going through would shift its entries, so one could
    // run twice. The new system waits and is merged when the pass ends.
    if (systemsRunning_[s]) {
        addedWhileRunning_[s].push_back(system);
    } else {
        auto& list = systems_[s];
        // With orders 10 and 20 present, another 10 goes between them because its sequence number
        // is higher.
        auto at = std::upper_bound(list.begin(), list.end(), system, [](const auto& a, const auto& b) {
            return a->order != b->order ? a->order < b->order : a->seq < b->seq;
        });
        list.insert(at, system);
    }
    // Held weakly, so disposing after the system is gone does nothing. Removal only marks it,
    // which lets a system remove itself while it runs; FreeDestroyed erases it.
    std::weak_ptr<System> weak = system;
    return MakeDisposable([this, weak] {
        if (auto sys = weak.lock()) {
            sys->removed = true;
            systemsDirty_ = true;
        }
    });
}

void World::RunSystems(FrameStage stage, float dt) {
    const auto s = static_cast<std::size_t>(stage);
    auto& list = systems_[s];
    systemsRunning_[s] = true;
    struct Reset {
        World& w;
        std::size_t s;
        // Done in a destructor so that the flag is cleared and waiting systems are merged even
        // when HandleException rethrows out of the pass.
        ~Reset() {
            w.systemsRunning_[s] = false;
            auto& added = w.addedWhileRunning_[s];
            if (added.empty()) return;
            auto& l = w.systems_[s];
            for (auto& sys : added) {
                auto at = std::upper_bound(l.begin(), l.end(), sys, [](const auto& a, const auto& b) {
                    return a->order != b->order ? a->order < b->order : a->seq < b->seq;
                });
                l.insert(at, std::move(sys));
            }
            added.clear();
        }
    } reset{*this, s};
    for (std::size_t i = 0; i < list.size(); ++i) {
        System& sys = *list[i];
        // A system removed earlier in this pass is still listed but must not run again.
        if (sys.removed) continue;
        try {
            sys.fn(dt);
        } catch (...) {
            HandleException("a frame system");
        }
    }
}

// ---------------------------------------------------------------- the frame

template <uint8_t Flag>
static void CallHook(Component& c, float dt) {
    if constexpr (Flag == kHookFrame) c.OnFrame(dt);
    else if constexpr (Flag == kHookAfterFrame) c.OnAfterFrame(dt);
    else c.OnPhysicsStep(dt);
}

void World::RunHookList(std::vector<Component*>& list, uint8_t flag, float dt) {
    // Components attached during the pass first run at the next one.
    const std::size_t count = list.size();
    const char* name = flag == kHookFrame ? "OnFrame" : flag == kHookAfterFrame ? "OnAfterFrame" : "OnPhysicsStep";
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        // Checked just before the call, so a component destroyed or disabled earlier in the pass
        // is skipped. Its memory is still there, as nothing is freed until the frame ends.
        if (!c->live_) continue;
        try {
            if (flag == kHookFrame) CallHook<kHookFrame>(*c, dt);
            else if (flag == kHookAfterFrame) CallHook<kHookAfterFrame>(*c, dt);
            else CallHook<kHookPhysicsStep>(*c, dt);
        } catch (...) {
            HandleException(HookWhere(name, *c));
        }
    }
}

void World::RunStartPass() {
    const std::size_t count = pendingStart_.size();
    // Components that must wait are packed at the front. If 5 are queued and 2 are disabled or
    // inactive, those move to places 0 and 1 and places 2 to 4 are erased; anything queued during
    // the pass follows behind them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_) continue;
        // Stays queued until enabled and active, so OnStarted may come many frames after
        // OnCreated.
        if (!c->enabled_ || !c->object_->activeInHierarchy_) {
            pendingStart_[kept++] = c;
            continue;
        }
        c->started_ = true;
        c->RefreshLive();
        try {
            c->OnStarted();
        } catch (...) {
            HandleException(HookWhere("OnStarted", *c));
        }
    }
    // Components created during the pass stay queued for the next frame.
    pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(kept),
                        pendingStart_.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::RunStepHooks(float dt) {
    // Within a step the component hooks come first, then the signal's handlers, then the
    // simulation systems, which therefore see what the first two wrote.
    RunHookList(stepHooks_, kHookPhysicsStep, dt);
    try {
        physicsStepSignal_.Emit(dt);
    } catch (...) {
        HandleException("a physics-step handler");
    }
    RunSystems(FrameStage::PhysicsSimulate, dt);
}

void World::Frame(float dt) {
    if (inFrame_) {
        log::Error("Frame was called from inside a frame; the call is ignored");
        return;
    }
    // A NaN let through would stay in the time and the accumulator for all later frames.
    if (!std::isfinite(dt) || dt < 0.0f) {
        log::Error("Frame dt {} is not a finite, non-negative number; 0 is used", dt);
        dt = 0.0f;
    }
    inFrame_ = true;
    // Clears the flag on every way out, so a rethrown exception does not block all later frames.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inFrame_};

    // 1
    time_.frameCount_ += 1;
    time_.time_ += static_cast<double>(dt);
    time_.dt_ = dt;
    // 2
    RunStartPass();
    // 3
    const double fixed = static_cast<double>(time_.fixedDt_);
    time_.accumulator_ += static_cast<double>(dt);
    int steps = 0;
    time_.stepsThisFrame_ = 0;
    // With a step of 0.02 and 0.05 saved up, two steps run and 0.01 carries over to the next
    // frame. maxSteps_ bounds the work one long frame can cause.
    while (IsDue(time_.accumulator_, fixed) && steps < time_.maxSteps_) {
        // Cannot go below zero, even if IsDue accepts a sum that rounding left just short of a
        // full step.
        time_.accumulator_ = std::max(0.0, time_.accumulator_ - fixed);
        time_.physicsTime_ += fixed;
        ++time_.stepCount_;
        ++steps;
        // Updated before the hooks run, so they can tell which step of the frame they are in.
        time_.stepsThisFrame_ = steps;
        RunStepHooks(time_.fixedDt_);
    }
    // A backlog beyond the bound is dropped rather than carried into a spiral.
    if (IsDue(time_.accumulator_, fixed)) {
        // Keeps only the part of a step: 0.05 left over at 0.02 becomes 0.01. Rounding can leave a
        // remainder that still counts as due, and that is set to zero.
        time_.accumulator_ = std::fmod(time_.accumulator_, fixed);
        if (IsDue(time_.accumulator_, fixed)) time_.accumulator_ = 0.0;
    }
    // 4
    RunSystems(FrameStage::Input, dt);
    // 5
    scenes_.RunDueOperations();
    // 6
    RunHookList(frameHooks_, kHookFrame, dt);
    try {
        frameSignal_.Emit(dt);
    } catch (...) {
        HandleException("a frame handler");
    }
    // Timed work, delayed destruction included, runs after the frame hooks, so an object whose
    // time is up still gets its OnFrame in this frame.
    scheduler_.Run();
    // 7
    RunSystems(FrameStage::Animation, dt);
    // 8
    RunHookList(afterFrameHooks_, kHookAfterFrame, dt);
    // Comes after the animation systems, so these handlers see the poses written in this frame.
    try {
        afterFrameSignal_.Emit(dt);
    } catch (...) {
        HandleException("an after-frame handler");
    }
    RunSystems(FrameStage::LateUpdate, dt);
    // 9
    FreeDestroyed();
}

bool World::EraseFew(std::vector<SceneObject*>& killed, std::vector<std::size_t>& owned) {
    // The caller has sorted the list by id, so duplicates are neighbours and unique removes them
    // all. A repeated entry would otherwise release the same slot twice.
    killed.erase(std::unique(killed.begin(), killed.end()), killed.end());
    std::vector<std::pair<Scene*, std::size_t>> at;
    at.reserve(killed.size());
    owned.clear();
    // Everything is found before anything is erased: one that is not where
    // it should be sends the caller to the full walk.
    for (SceneObject* o : killed) {
        Scene* scene = o->scene_;
        const std::size_t k = IndexById(objects_, o);
        if (!scene || k == objects_.size()) return false;
        // The places in objects_ are only reported; the caller moves those objects out and closes
        // the list.
        owned.push_back(k);
        const std::size_t i = IndexById(scene->objects_, o);
        if (i == scene->objects_.size()) return false;
        at.emplace_back(scene, i);
    }
    std::vector<Scene*> touched;
    for (auto& [scene, i] : at) {
        // Entries are set to null first so that the indexes found above stay right, and each
        // touched scene is then closed up in one pass.
        scene->objects_[i] = nullptr;
        if (std::find(touched.begin(), touched.end(), scene) == touched.end()) touched.push_back(scene);
    }
    for (Scene* scene : touched) std::erase(scene->objects_, nullptr);
    return true;
}

void World::FreeDestroyed() {
    bool retiredNow = false;
    // No pass over the systems is under way here, so marked ones can be erased without moving
    // entries under a loop.
    if (systemsDirty_) {
        systemsDirty_ = false;
        for (auto& list : systems_) std::erase_if(list, [](const auto& s) { return s->removed; });
    }
    if (anyDestroyed_) {
        // Cleared before the work, so that whatever a destructor destroys further down sets it
        // again for the next call.
        anyDestroyed_ = false;
        auto dead = [](Component* c) { return c->destroyed_; };
        // The hook lists and the start queue hold plain pointers, which must go before the
        // components do.
        std::erase_if(frameHooks_, dead);
        std::erase_if(afterFrameHooks_, dead);
        std::erase_if(stepHooks_, dead);
        std::erase_if(pendingStart_, dead);
        // A few objects gone: each found by halving (lists are in creation
        // order, so by id) and the lists closed up by pointer. Many gone (a
        // scene left): one walk of everything is cheaper.
        bool few = killed_.size() * 8 < objects_.size();
        std::vector<std::size_t> ownedAt;  // the few's places in objects_
        // With 100 objects, 12 killed count as few (96 is under 100) and 13 do not (104). EraseFew
        // may still decline, and then the full walk below does the work.
        if (few) {
            std::sort(killed_.begin(), killed_.end(), ById);
            few = EraseFew(killed_, ownedAt);
        }
        std::sort(lostComponents_.begin(), lostComponents_.end(), ById);
        if (!few) {
            for (Scene* scene : scenes_.LoadedScenes())
                std::erase_if(scene->objects_, [](SceneObject* o) { return o->destroyed_; });
            // Unloaded scenes still waiting to be freed have lists of their own, which must not
            // keep pointers to freed objects.
            for (auto& owned : scenes_.unloaded_)
                std::erase_if(owned->objects_, [](SceneObject* o) { return o->destroyed_; });
        }
        // Moved out before they are deleted: a destructor that makes or
        // destroys objects must not run inside a container operation.
        std::vector<std::unique_ptr<Component>> deadComponents;
        // Only objects that outlive their lost components matter here; a destroyed object takes
        // its components along.
        for (SceneObject* o : lostComponents_)
            if (o->hasDeadComponents_ && !o->destroyed_) {
                o->hasDeadComponents_ = false;
                auto& list = o->components_;
                for (auto& c : list)
                    if (c->destroyed_) deadComponents.push_back(std::move(c));
                std::erase_if(list, [](const auto& c) { return !c; });
            }
        lostComponents_.clear();
        // Objects of a scene that was unloaded or replaced are retired, to
        // be freed over the next frames: their destroyed hooks have run and
        // nothing reaches them, and freeing a whole scene's worth of blocks
        // in the frame that leaves it would make that frame wait for it.
        std::vector<std::unique_ptr<SceneObject>> deadObjects;
        auto release = [&](std::unique_ptr<SceneObject>& o) {
            // During teardown there are no later frames to spread the work over, so nothing is
            // retired.
            if (o->scene_ && !o->scene_->loaded_ && !tearingDown_) {
                // Counts the objects still pointing at the scene; FreeRetired lowers it as each
                // one is freed.
                ++o->scene_->retired_;
                retired_.push_back(std::move(o));
                retiredNow = true;
            } else {
                deadObjects.push_back(std::move(o));
            }
        };
        if (few) {
            // The places found earlier still hold, because released slots are only emptied here
            // and objects_ is not closed up until afterwards.
            for (std::size_t i : ownedAt) release(objects_[i]);
        } else {
            for (auto& o : objects_)
                if (o->destroyed_) release(o);
        }
        killed_.clear();
        std::erase_if(objects_, [](const auto& o) { return !o; });
        // By now every list is consistent again, so destructors may call back into the world.
        // Components lost on their own go before whole objects.
        deadComponents.clear();
        deadObjects.clear();
    }
    // A frame that has just retired objects does no budgeted freeing, so the cost of leaving a
    // scene and of freeing it do not fall together.
    if (!retiredNow && retiredFront_ < retired_.size()) FreeRetired(true);
    scenes_.FreeUnloaded();
}

void World::FreeRetired(bool budgeted) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // With a budget the clock is first read after 31 objects and then every 32, so a call frees at
    // least 31 if that many wait, and may overrun by a batch.
    std::size_t freed = 0;
    while (retiredFront_ < retired_.size()) {
        // The clock is read every few objects: reading it costs as much as freeing one.
        if (budgeted && freed % 32 == 31 && Clock::now() - start > kRetiredBudget) break;
        // The object leaves the queue and the front moves on before its destructor runs, so a
        // destructor that comes back here finds the queue in order.
        std::unique_ptr<SceneObject> o = std::move(retired_[retiredFront_++]);
        // Read before the object is freed, since the scene's count is lowered only afterwards.
        Scene* scene = o->scene_;
        o.reset();
        if (scene) --scene->retired_;
        ++freed;
    }
    // Freed slots stay as empty pointers at the front until the queue runs out, and then the whole
    // storage is given back at once.
    if (retiredFront_ == retired_.size()) {
        retired_.clear();
        retired_.shrink_to_fit();
        retiredFront_ = 0;
    }
}

}  // namespace eng
