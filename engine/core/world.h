#pragma once
// The world: scenes and their objects, the clock, scheduled work, the frame
// loop and the per-world modules (physics, input, UI, ...).
//
// One Frame(dt):
//   1 advance game time, set dt          6 frame hooks, FrameSignal, scheduled work
//   2 start pass                         7 Animation systems
//   3 fixed steps: step hooks,           8 after-frame hooks, AfterFrameSignal,
//     PhysicsStepSignal, PhysicsSimulate   LateUpdate systems
//   4 Input systems                      9 free destroyed objects
//   5 scene operations due this frame

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/game_time.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/signal.h"

namespace eng {

enum class FrameStage {
    PhysicsSimulate,  // step 3, once per fixed step, after the step hooks
    Input,            // step 4
    Animation,        // step 7
    LateUpdate,       // step 8, after the after-frame hooks (tweens 100, UI views 200, camera rig 300)
};

enum class StartupStage { BeforeFirstScene, AfterFirstScene };

class World;

// Builds a tree in two passes (scene loads, template clones): objects and
// components made through it get no created hook until Finish(), which runs
// them in tree order (parent before children, components in authored order)
// for the objects active in the hierarchy. Dropped without Finish(), it
// destroys what it built.
class TreeBuilder {
public:
    TreeBuilder(World& world, Scene* scene);
    ~TreeBuilder();
    TreeBuilder(TreeBuilder&& other) noexcept;
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;
    TreeBuilder& operator=(TreeBuilder&&) = delete;

    // A parent outside the tree (a clone under an existing object) makes the
    // new object a root of this build, placed in that parent's scene.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    template <typename T>
    T* AddComponent(SceneObject& object) { return object.AddComponent<T>(); }
    Component* AddComponent(SceneObject& object, std::string_view className, std::string* error = nullptr) {
        return object.AddComponent(className, error);
    }

    const std::vector<SceneObject*>& Roots() const { return roots_; }
    const std::vector<SceneObject*>& Objects() const { return objects_; }
    Scene* GetScene() const { return scene_; }

    void Finish();
    // Destroys every object built (no destroyed hooks: none was created).
    void Abort();

private:
    World* world_;
    Scene* scene_;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> objects_;
    bool closed_ = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the host is running: the most recently constructed one still alive.
    static World* Current();

    // --- Objects
    // In the parent's scene, or the active scene (an "Untitled" scene is made
    // when none is loaded). Active, with no components.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* CreateObject(std::string name, Scene& scene);
    // Immediate for every observer; memory is freed in step 9.
    void Destroy(SceneObject* object);
    // After `seconds` of game time (timed delay in step 6); 0 or less destroys
    // now. The first due wins; later requests are no-ops.
    void Destroy(SceneObject* object, double seconds);
    void Destroy(Component* component);

    TreeBuilder BeginBuild(Scene* scene = nullptr);

    // --- Lookups across loaded scenes: scene order, then creation order.
    template <typename T>
    T* FindFirst() const {
        for (Scene* scene : scenes_.LoadedScenes())
            for (SceneObject* o : scene->ObjectList())
                if (!o->IsDestroyed() && o->ActiveInHierarchy())
                    if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* scene : scenes_.LoadedScenes())
            for (SceneObject* o : scene->ObjectList())
                if (!o->IsDestroyed() && (includeInactive || o->ActiveInHierarchy()))
                    for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    SceneObject* FindObjectWithTag(std::string_view tag) const;
    SceneObject* FindObjectByName(std::string_view name) const;  // active objects

    // --- Time, scheduling, scenes
    GameTime& GetTime() { return time_; }
    const GameTime& GetTime() const { return time_; }
    Scheduler& GetScheduler() { return scheduler_; }
    SceneManager& Scenes() { return scenes_; }
    const SceneManager& Scenes() const { return scenes_; }

    // --- Start-up and the frame
    void AddStartupHook(StartupStage stage, std::function<void()> fn);
    // Start-up hooks before the first scene, the build list's first scene
    // loaded synchronously (made active), then the hooks after it. False when
    // the first scene's content failed to load.
    bool Boot();
    bool IsBooted() const { return booted_; }
    void Frame(float dt);
    bool InFrame() const { return inFrame_; }

    Signal<float>& FrameSignal() { return frameSignal_; }
    Signal<float>& PhysicsStepSignal() { return physicsStepSignal_; }
    Signal<float>& AfterFrameSignal() { return afterFrameSignal_; }

    // Runs at its stage each frame (each fixed step for PhysicsSimulate),
    // lower order first, equal orders in the order added.
    DisposablePtr AddSystem(FrameStage stage, int order, std::function<void(float dt)> fn);

    // A per-world module, made on first use with T(World&) (or T()).
    template <typename T>
    T& GetModule() {
        if (T* found = FindModule<T>()) return *found;
        auto holder = std::make_unique<ModuleHolder<T>>(*this);
        T& ref = holder->value;
        modules_.emplace_back(std::type_index(typeid(T)), std::move(holder));
        return ref;
    }
    template <typename T>
    T* FindModule() const {
        for (auto& [type, holder] : modules_)
            if (type == std::type_index(typeid(T))) return &static_cast<ModuleHolder<T>*>(holder.get())->value;
        return nullptr;
    }

    // --- Failures
    // Exceptions escaping hooks, handlers, timers and continuations are logged
    // at error level and the frame goes on, unless this is set.
    void SetRethrowExceptions(bool rethrow) { rethrow_ = rethrow; }
    bool RethrowExceptions() const { return rethrow_; }
    int ExceptionCount() const { return exceptionCount_; }
    // Call inside a catch block: logs (or rethrows) the current exception.
    void HandleException(std::string_view where);
    // Runs fn, handling an escaping exception as above.
    template <typename Fn>
    void Guarded(std::string_view where, Fn&& fn) {
        try {
            fn();
        } catch (...) {
            HandleException(where);
        }
    }

    uint64_t NextId() { return ++lastId_; }
    // Components with trigger hooks attached so far (a change says a quiet
    // trigger may have gained a listener).
    uint64_t TriggerHookAttachments() const { return triggerHookAttachments_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class TreeBuilder;
    friend class SceneManager;

    struct ModuleBase {
        virtual ~ModuleBase() = default;
    };
    template <typename T>
    struct ModuleHolder final : ModuleBase {
        template <typename W>
        explicit ModuleHolder(W& w) : value(Make(w)) {}
        template <typename W>
        static T Make(W& w) {
            if constexpr (std::is_constructible_v<T, World&>) return T(w);
            else return T();
        }
        T value;
    };
    struct System {
        int order;
        uint64_t seq;
        std::function<void(float)> fn;
        bool removed = false;
    };

    SceneObject* NewObject(std::string name, Scene* scene, SceneObject* parent, bool building);
    void OnComponentAttached(Component& c);
    void CreateComponent(Component& c);        // runs OnCreated, queues the start
    void CreatePending(SceneObject& root);     // created hooks of a newly active subtree
    void ActivationChanged(SceneObject& root); // after activeSelf or parent changed
    void DestroyTree(SceneObject& root);
    void DestroyAllObjects(Scene* scene);      // null: every scene
    void RunStartPass();
    void RunStepHooks(float dt);
    void RunHookList(std::vector<Component*>& list, uint8_t flag, float dt);
    void RunSystems(FrameStage stage, float dt);
    void FreeDestroyed();
    // Takes a few destroyed objects (sorted by id) out of their scenes' lists
    // and gives their places in objects_; false, touching nothing, when one
    // is not where it should be.
    bool EraseFew(std::vector<SceneObject*>& killed, std::vector<std::size_t>& owned);
    // Frees retired objects in creation order; within a budget of time when `budgeted`.
    void FreeRetired(bool budgeted);
    static constexpr std::chrono::microseconds kRetiredBudget{2000};

    GameTime time_;
    Scheduler scheduler_;
    SceneManager scenes_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    // Destroyed objects of unloaded scenes, freed a slice a frame from retiredFront_.
    std::vector<std::unique_ptr<SceneObject>> retired_;
    std::size_t retiredFront_ = 0;
    std::vector<Component*> frameHooks_;
    std::vector<Component*> afterFrameHooks_;
    std::vector<Component*> stepHooks_;
    std::vector<Component*> pendingStart_;
    std::vector<std::shared_ptr<System>> systems_[4];
    std::vector<std::pair<std::type_index, std::unique_ptr<ModuleBase>>> modules_;
    std::vector<const ClassInfo*> requiredInProgress_;
    std::vector<SceneObject*> pendingTeardown_;
    std::vector<std::shared_ptr<System>> addedWhileRunning_[4];
    bool systemsRunning_[4] = {false, false, false, false};
    bool systemsDirty_ = false;
    std::vector<std::function<void()>> startupBefore_;
    std::vector<std::function<void()>> startupAfter_;
    Signal<float> frameSignal_;
    Signal<float> physicsStepSignal_;
    Signal<float> afterFrameSignal_;
    uint64_t lastId_ = 0;
    uint64_t triggerHookAttachments_ = 0;
    uint64_t systemSeq_ = 0;
    World* previousCurrent_ = nullptr;
    int exceptionCount_ = 0;
    bool rethrow_ = false;
    bool booted_ = false;
    bool inFrame_ = false;
    bool anyDestroyed_ = false;
    bool tearingDown_ = false;
    // Destroyed since the last free, and live objects that lost a component:
    // a frame in which a few objects go walks those, not every object.
    std::vector<SceneObject*> killed_;
    std::vector<SceneObject*> lostComponents_;
};

}  // namespace eng
