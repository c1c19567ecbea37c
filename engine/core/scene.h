#pragma once
// Scenes: the build list, loaded scenes, and asynchronous load and unload.
// A request never completes inside the call that made it: it completes in
// step 5 of a later frame (the latency, 1 frame by default, is settable), and
// pending requests complete in request order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/signal.h"

namespace eng {

class SceneObject;
class World;

// A Handle<Scene> tests absent from step 9 of the frame in which the scene
// was unloaded or replaced (its memory may last a few frames longer, while
// the world frees its objects').
class Scene : public HandleTarget {
public:
    Scene(World& world, std::string name, int buildIndex) : world_(&world), name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // -1 for a scene that is not in the build list.
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    World& GetWorld() const { return *world_; }

    // Live objects of the scene in creation order, and its roots in order.
    std::vector<SceneObject*> Objects() const;
    std::vector<SceneObject*> RootObjects() const;
    int ObjectCount() const;

    // Every object ever placed here and not yet freed (destroyed ones included).
    const std::vector<SceneObject*>& ObjectList() const { return objects_; }

private:
    friend class World;
    friend class SceneManager;
    friend class Transform;

    // Roots in sibling order. A removal leaves a hole, found through the
    // object's slot, and holes are squeezed out once they are half the list,
    // so that destroying many roots one by one stays linear.
    void AddRoot(SceneObject* object);
    void RemoveRoot(SceneObject* object);
    int RootIndex(const SceneObject* object);  // -1 when it is not a root here
    void MoveRoot(SceneObject* object, int index);
    const std::vector<SceneObject*>& Roots();  // without holes
    void SqueezeRoots();

    World* world_;
    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    std::vector<SceneObject*> objects_;  // creation order
    std::vector<SceneObject*> roots_;    // sibling order, with holes (null)
    std::size_t rootHoles_ = 0;
    std::size_t retired_ = 0;  // its destroyed objects the world frees later
    void MarkGone() { MarkDead(); }
};

enum class LoadMode { Replace, Additive };

// The build list: scene names in build-index order, and the one opened at start.
// File form: {"scenes": ["Boot", "Level01"], "first": "Boot"} ("first"
// defaults to the first scene).
struct BuildList {
    std::vector<std::string> scenes;
    std::string first;

    int IndexOf(std::string_view name) const;  // -1 when absent
    // nullopt with a message naming the file and the field.
    static std::optional<BuildList> Parse(std::string_view json, const std::string& fileName, std::string* error);
    static std::optional<BuildList> LoadFile(const std::string& path, std::string* error);
};

class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    // Runs inline at completion, or at once when already done.
    void OnCompleted(std::function<void()> fn);
    int BuildIndex() const { return buildIndex_; }
    LoadMode Mode() const { return mode_; }
    bool IsUnload() const { return unload_; }
    // The scene loaded (or unloaded); null before completion and once the
    // scene's memory is gone (unloaded scenes last until the end of their frame).
    Scene* GetScene() const { return scene_.Get(); }
    // Completed, but the scene's content failed to load (the loader logged why).
    bool Failed() const { return failed_; }

private:
    friend class SceneManager;
    void Complete();
    std::vector<std::function<void()>> continuations_;
    Handle<Scene> scene_;
    World* world_ = nullptr;
    int64_t dueFrame_ = 0;
    int buildIndex_ = -1;
    LoadMode mode_ = LoadMode::Replace;
    bool unload_ = false;
    bool done_ = false;
    bool failed_ = false;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// Fills a freshly created scene; engine/assets installs one. Returns false
// when the content failed to load (having logged why).
using SceneLoader = std::function<bool(World& world, Scene& scene, const std::string& sceneName)>;

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void SetBuildList(BuildList list) { buildList_ = std::move(list); }
    const BuildList& GetBuildList() const { return buildList_; }
    // Reads a build list file; false (after logging the reason) when it is unreadable.
    bool LoadBuildListFile(const std::string& path);

    // Without one, loaded scenes are empty.
    void SetSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
    bool HasSceneLoader() const { return static_cast<bool>(loader_); }

    AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Replace);
    AsyncOperationPtr LoadSceneAsync(std::string_view name, LoadMode mode = LoadMode::Replace);
    // Unloads the first loaded scene with that build index. The last loaded
    // scene cannot be unloaded (an error; the operation never completes).
    AsyncOperationPtr UnloadSceneAsync(int buildIndex);

    // Synchronous load, used at start-up and by tools: completes before returning.
    Scene* LoadScene(int buildIndex, LoadMode mode = LoadMode::Replace);
    // A new empty scene, loaded additively; it becomes the active scene when
    // there is none.
    Scene* CreateScene(std::string name);

    Scene* ActiveScene() const { return active_; }
    const std::string& ActiveSceneName() const;
    bool SetActiveScene(Scene* scene);
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene* SceneAt(int index) const;  // null out of range
    Scene* FindScene(std::string_view name) const;
    const std::vector<Scene*>& LoadedScenes() const { return scenes_; }

    void SetLoadLatencyFrames(int frames) { latency_ = frames < 1 ? 1 : frames; }
    int LoadLatencyFrames() const { return latency_; }
    std::size_t PendingOperations() const { return pending_.size(); }

    // A replacing load is about to destroy every loaded scene's objects
    // (a module whose whole state goes with them can skip undoing it piece
    // by piece).
    Signal<>& SceneReplacing() { return sceneReplacing_; }
    // A replacing load destroyed the old scenes and made this one active;
    // raised before its objects are created.
    Signal<Scene&>& SceneReplaced() { return sceneReplaced_; }
    // After a scene's objects were created (every load, the first included).
    Signal<Scene&>& SceneLoaded() { return sceneLoaded_; }
    Signal<Scene&>& SceneUnloaded() { return sceneUnloaded_; }

    // Step 5; called by the World.
    void RunDueOperations();
    // Step 9: frees unloaded scenes.
    void FreeUnloaded();
    // World teardown.
    void DestroyAll();

private:
    friend class World;
    Scene* DoLoad(int buildIndex, LoadMode mode, bool* failed);
    void DoUnload(Scene& scene);
    AsyncOperationPtr Queue(int buildIndex, LoadMode mode, bool unload);

    World& world_;
    BuildList buildList_;
    SceneLoader loader_;
    std::vector<std::unique_ptr<Scene>> owned_;
    std::vector<std::unique_ptr<Scene>> unloaded_;
    std::vector<Scene*> scenes_;
    Scene* active_ = nullptr;
    std::vector<AsyncOperationPtr> pending_;
    int latency_ = 1;
    Signal<> sceneReplacing_;
    Signal<Scene&> sceneReplaced_;
    Signal<Scene&> sceneLoaded_;
    Signal<Scene&> sceneUnloaded_;
};

}  // namespace eng
