/*
 * Keeps the scenes of one world: which are loaded, which is active, and when each is loaded,
 * unloaded and freed. Async requests wait in pending_ until RunDueOperations reaches their frame
 * and passes them to DoLoad or DoUnload; LoadScene calls DoLoad directly. A loaded Scene is owned
 * by owned_ and listed in scenes_, then moves to unloaded_ until FreeUnloaded drops it, so signal
 * handlers still receive a valid object. Each scene holds its roots in slots that may be null, and
 * code that needs positions squeezes out the holes first.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {

// ---------------------------------------------------------------- Scene

std::vector<SceneObject*> Scene::Objects() const {
    // Destroyed objects can still be listed until their memory is released, so they are filtered
    // out here.
    std::vector<SceneObject*> out;
    for (SceneObject* o : objects_)
        if (!o->IsDestroyed()) out.push_back(o);
    return out;
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : roots_)
        if (o && !o->IsDestroyed()) out.push_back(o);
    return out;
}

// rootSlot_ must match the object's position in roots_; it lets RemoveRoot and RootIndex skip a
// search.
void Scene::AddRoot(SceneObject* object) {
    object->rootSlot_ = roots_.size();
    roots_.push_back(object);
}

// Leaves a null hole instead of shifting the later roots, so their slots stay right. A slot that
// does not hold the object falls back to a search, and removing an object that is not a root does
// nothing.
void Scene::RemoveRoot(SceneObject* object) {
    std::size_t slot = object->rootSlot_;
    if (slot >= roots_.size() || roots_[slot] != object) {
        const auto it = std::find(roots_.begin(), roots_.end(), object);
        if (it == roots_.end()) return;
        slot = static_cast<std::size_t>(it - roots_.begin());
    }
    roots_[slot] = nullptr;
    ++rootHoles_;
    // Squeezing waits for more than 16 holes that also fill over half the list: 17 holes in 33
    // slots squeeze, 17 in 34 do not. This spreads the cost of renumbering over many removals.
    if (rootHoles_ > 16 && rootHoles_ * 2 > roots_.size()) SqueezeRoots();
}

void Scene::SqueezeRoots() {
    if (rootHoles_ == 0) return;
    // Keeps the order of the remaining roots; with no nulls left, the loop below can write each
    // one's slot.
    std::erase(roots_, nullptr);
    rootHoles_ = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->rootSlot_ = i;
}

const std::vector<SceneObject*>& Scene::Roots() {
    SqueezeRoots();
    return roots_;
}

// Holes go first, so the result is a position among the listed roots. A slot left over from an
// earlier listing fails the pointer comparison and gives -1.
int Scene::RootIndex(const SceneObject* object) {
    SqueezeRoots();
    const std::size_t slot = object->rootSlot_;
    if (slot < roots_.size() && roots_[slot] == object) return static_cast<int>(slot);
    return -1;
}

// The index is the place after the object has been taken out: moving A to 2 in A B C D gives B C A
// D. Values out of range are clamped to the ends.
void Scene::MoveRoot(SceneObject* object, int index) {
    const int from = RootIndex(object);
    if (from < 0) return;
    roots_.erase(roots_.begin() + from);
    const int to = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + to, object);
    // Only roots between the old and new place have shifted, so only their slots are rewritten.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) roots_[static_cast<std::size_t>(i)]->rootSlot_ = static_cast<std::size_t>(i);
}

int Scene::ObjectCount() const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                          [](SceneObject* o) { return !o->IsDestroyed(); }));
}

// ---------------------------------------------------------------- BuildList

int BuildList::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == name) return static_cast<int>(i);
    return -1;
}

// Returns a list only when the whole text is valid; the first problem ends parsing with a message
// that names the file and field. `error` may be null and is left alone on success.
std::optional<BuildList> BuildList::Parse(std::string_view text, const std::string& fileName, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<BuildList> {
        if (error) *error = fileName + ": " + message;
        return std::nullopt;
    };
    // With exceptions turned off, bad JSON comes back as a discarded value.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return fail("not valid JSON");
    if (!json.is_object()) return fail("the top level must be an object with \"scenes\" and \"first\"");
    // Unknown keys are refused, so a misspelt field is reported rather than ignored.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "scenes" && it.key() != "first") return fail("unknown field \"" + it.key() + "\"");
    if (!json.contains("scenes") || !json["scenes"].is_array())
        return fail("field \"scenes\" must be an array of scene names");
    BuildList list;
    const auto& scenes = json["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string field = "field \"scenes\"[" + std::to_string(i) + "]";
        if (!scenes[i].is_string()) return fail(field + " must be a string");
        std::string name = scenes[i].get<std::string>();
        if (name.empty()) return fail(field + " is empty");
        // Names must be unique because IndexOf returns the first match, and that position is the
        // build index.
        if (list.IndexOf(name) >= 0) return fail(field + ": scene \"" + name + "\" is listed twice");
        list.scenes.push_back(std::move(name));
    }
    if (json.contains("first")) {
        if (!json["first"].is_string()) return fail("field \"first\" must be a string");
        list.first = json["first"].get<std::string>();
        if (list.IndexOf(list.first) < 0)
            return fail("field \"first\": scene \"" + list.first + "\" is not in \"scenes\"");
    } else if (!list.scenes.empty()) {
        // Without "first", the first listed scene is taken; an empty list leaves the name empty.
        list.first = list.scenes.front();
    }
    return list;
}

std::optional<BuildList> BuildList::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

// ---------------------------------------------------------------- AsyncOperation

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (!fn) return;
    // Already complete: the function runs at once on the caller's stack, outside the world's guard
    // that Complete uses.
    if (done_) {
        fn();
        return;
    }
    continuations_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    // Set before the continuations run, so one that registers another runs it at once instead of
    // adding to a list already taken.
    done_ = true;
    auto continuations = std::move(continuations_);
    continuations_.clear();
    for (auto& fn : continuations) world_->Guarded("a scene operation's continuation", fn);
}

// ---------------------------------------------------------------- SceneManager

SceneManager::~SceneManager() = default;

// On failure the error is logged and the previous build list stays in use.
bool SceneManager::LoadBuildListFile(const std::string& path) {
    std::string error;
    auto list = BuildList::LoadFile(path, &error);
    if (!list) {
        log::Error("Build list {}", error);
        return false;
    }
    buildList_ = std::move(*list);
    return true;
}

const std::string& SceneManager::ActiveSceneName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return active_ ? active_->Name() : none;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end()) {
        log::Error("Only a loaded scene can be made the active scene");
        return false;
    }
    active_ = scene;
    return true;
}

// The index is a position among the loaded scenes, not a build index.
Scene* SceneManager::SceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return scenes_[static_cast<std::size_t>(index)];
}

// Names need not be unique among loaded scenes; the earliest in the list wins.
Scene* SceneManager::FindScene(std::string_view name) const {
    for (Scene* s : scenes_)
        if (s->Name() == name) return s;
    return nullptr;
}

Scene* SceneManager::CreateScene(std::string name) {
    // Build index -1 keeps it out of reach of unload requests, since Queue refuses negative
    // indices.
    owned_.push_back(std::make_unique<Scene>(world_, std::move(name), -1));
    Scene* scene = owned_.back().get();
    scenes_.push_back(scene);
    if (!active_) active_ = scene;
    return scene;
}

// The caller must have checked buildIndex. A failed loader does not undo the load: the scene stays
// listed, the loaded signal is still emitted and the scene is returned, with the failure reported
// through `failed` when that is not null.
Scene* SceneManager::DoLoad(int buildIndex, LoadMode mode, bool* failed) {
    // Copied, so the name holds even if a handler swaps the build list.
    const std::string name = buildList_.scenes[static_cast<std::size_t>(buildIndex)];
    if (mode == LoadMode::Replace) {
        world_.Guarded("a scene-replacing handler", [&] { sceneReplacing_.Emit(); });
        // What an earlier scene left to free goes now, as part of leaving: a
        // load amid a half-freed heap costs more than the freeing.
        world_.FreeRetired(false);
        // Objects are destroyed while their scenes are still listed; the lists are emptied only
        // afterwards.
        world_.DestroyAllObjects(nullptr);
        std::vector<Scene*> old = std::move(scenes_);
        scenes_.clear();
        active_ = nullptr;
        for (Scene* s : old) {
            s->loaded_ = false;
            auto it = std::find_if(owned_.begin(), owned_.end(), [s](const auto& p) { return p.get() == s; });
            // Moving the owner keeps the Scene at the same address, so the pointers in `old` stay
            // valid for the handlers below.
            unloaded_.push_back(std::move(*it));
            owned_.erase(it);
        }
        // A separate loop, so that the first handler already finds all the old scenes gone from
        // the list.
        for (Scene* s : old) world_.Guarded("a scene-unloaded handler", [&] { sceneUnloaded_.Emit(*s); });
    }
    owned_.push_back(std::make_unique<Scene>(world_, name, buildIndex));
    Scene* scene = owned_.back().get();
    scenes_.push_back(scene);
    // Replace sets it regardless, because a handler above may have created a scene that became
    // active.
    if (mode == LoadMode::Replace || !active_) active_ = scene;
    if (mode == LoadMode::Replace)
        world_.Guarded("a scene-replaced handler", [&] { sceneReplaced_.Emit(*scene); });
    bool ok = true;
    if (loader_) {
        // An exception from the loader counts as a failed load and does not leave this function.
        try {
            ok = loader_(world_, *scene, name);
        } catch (...) {
            ok = false;
            world_.HandleException("the loader of scene '" + name + "'");
        }
    }
    if (!ok) log::Error("Scene '{}' (build index {}) failed to load", name, buildIndex);
    if (failed) *failed = !ok;
    world_.Guarded("a scene-loaded handler", [&] { sceneLoaded_.Emit(*scene); });
    return scene;
}

// `scene` stays valid throughout: its owner moves to unloaded_, and FreeUnloaded releases it
// later.
void SceneManager::DoUnload(Scene& scene) {
    world_.DestroyAllObjects(&scene);
    scene.loaded_ = false;
    std::erase(scenes_, &scene);
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &scene; });
    unloaded_.push_back(std::move(*it));
    owned_.erase(it);
    // If the active scene goes, the earliest one still loaded takes over.
    if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front();
    world_.Guarded("a scene-unloaded handler", [&] { sceneUnloaded_.Emit(scene); });
}

// Loads at once, within the call. DoLoad indexes the build list unchecked, so the range is tested
// here; a non-null result does not mean that the loader succeeded.
Scene* SceneManager::LoadScene(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size())) {
        log::Error("Cannot load scene: build index {} is not in the build list ({} scenes)", buildIndex,
                   buildList_.scenes.size());
        return nullptr;
    }
    return DoLoad(buildIndex, mode, nullptr);
}

AsyncOperationPtr SceneManager::Queue(int buildIndex, LoadMode mode, bool unload) {
    auto op = std::make_shared<AsyncOperation>();
    op->world_ = &world_;
    op->buildIndex_ = buildIndex;
    op->mode_ = mode;
    op->unload_ = unload;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size())) {
        // Never queued: it never completes.
        log::Error("Cannot {} scene: build index {} is not in the build list ({} scenes)", unload ? "unload" : "load",
                   buildIndex, buildList_.scenes.size());
        return op;
    }
    // With a latency of 2, a request made in frame 10 is due in frame 12.
    op->dueFrame_ = world_.GetTime().FrameCount() + latency_;
    pending_.push_back(op);
    return op;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadMode mode) { return Queue(buildIndex, mode, false); }

AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view name, LoadMode mode) {
    const int index = buildList_.IndexOf(name);
    if (index < 0) {
        log::Error("Cannot load scene '{}': it is not in the build list", name);
        // The caller still gets an operation rather than null, but it is not queued and so does
        // not complete.
        auto op = std::make_shared<AsyncOperation>();
        op->world_ = &world_;
        op->mode_ = mode;
        return op;
    }
    return Queue(index, mode, false);
}

// The mode is only a filler; the unload branch does not read it.
AsyncOperationPtr SceneManager::UnloadSceneAsync(int buildIndex) { return Queue(buildIndex, LoadMode::Additive, true); }

void SceneManager::RunDueOperations() {
    const int64_t frame = world_.GetTime().FrameCount();
    // In request order: one that is not yet due holds back those behind it.
    while (!pending_.empty() && pending_.front()->dueFrame_ <= frame) {
        // The local pointer keeps the operation alive, and it leaves the queue before it runs, so
        // handlers can queue more behind it.
        AsyncOperationPtr op = pending_.front();
        pending_.erase(pending_.begin());
        if (op->unload_) {
            // If the same build index is loaded more than once, the earliest in the list is
            // unloaded.
            auto it = std::find_if(scenes_.begin(), scenes_.end(),
                                   [&](Scene* s) { return s->BuildIndex() == op->buildIndex_; });
            if (it == scenes_.end()) {
                log::Error("Cannot unload scene: build index {} is not loaded", op->buildIndex_);
                continue;
            }
            // At least one scene has to stay loaded. As with an index that is not loaded, the
            // refused operation does not complete and the next one is tried.
            if (scenes_.size() == 1) {
                log::Error("Cannot unload scene '{}' (build index {}): it is the last loaded scene", (*it)->Name(),
                           op->buildIndex_);
                continue;
            }
            // Taken out of the iterator first, because DoUnload erases from scenes_ and
            // invalidates it.
            Scene* scene = *it;
            DoUnload(*scene);
            op->scene_ = scene;
        } else {
            bool failed = false;
            op->scene_ = DoLoad(op->buildIndex_, op->mode_, &failed);
            op->failed_ = failed;
        }
        op->Complete();
    }
}

void SceneManager::FreeUnloaded() {
    // A scene's memory lasts as long as its objects' (they name it).
    // Its handles end with the frame even while the world still frees its
    // objects' memory over the next ones.
    for (auto& s : unloaded_)
        if (s->objects_.empty()) s->MarkGone();
    // The Scene itself goes only when retired_ is 0 too; with 3 still retired it is kept, and a
    // later call tries again.
    std::erase_if(unloaded_, [](const auto& s) { return s->objects_.empty() && s->retired_ == 0; });
}

// Drops queued operations without completing them and emits no signals. The raw pointers are
// cleared before the owners, so neither scenes_ nor active_ is left pointing at a freed scene.
void SceneManager::DestroyAll() {
    pending_.clear();
    scenes_.clear();
    active_ = nullptr;
    unloaded_.clear();
    owned_.clear();
}

}  // namespace eng
