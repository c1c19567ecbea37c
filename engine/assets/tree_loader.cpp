// Scene and template trees: built in two passes through the core's tree
// builder. Pass one makes every object and component (so that every id of the
// file exists), pass two loads the component fields and resolves references,
// then Finish() runs the created hooks in tree order. Any error aborts the
// builder, which takes back everything built.

#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/field_io.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/text/type_name.h"

#include <fmt/format.h>

#include <optional>
#include <set>

namespace eng {

using nlohmann::json;

namespace assets {
namespace {

// BuildObject and CheckTreeShape both compare an object's keys with this list, so a misspelt
// "postion" is an error instead of being dropped. A new object field has to be added here as well
// as read in BuildObject. SaveObject writes these same ten keys, which is what lets a saved tree
// pass the check again.
constexpr std::string_view kObjectKeys[] = {"id",       "name",     "tag",   "layer",      "active",
                                            "position", "rotation", "scale", "components", "children"};

// One loader serves one build. The caller runs BuildObject for each root, then LoadComponentFields
// once, then Builder().Finish(). When a step fails it returns Abort() instead, which yields the
// error that the step recorded in ctx_. The JSON passed in must outlive pass two, since pending_
// points into it.
class TreeLoader {
public:
    TreeLoader(World& world, Scene* scene, std::string file)
        : builder_(world.BeginBuild(scene)), ctx_(std::move(file)) {
        // ctx_ keeps the address of the sibling member ids_, so a loader has to stay where it was
        // constructed; a moved or copied one would still point at the old table.
        ctx_.ids = &ids_;
    }

    LoadContext& Context() { return ctx_; }
    // BuildTreeUnguarded fills this table with outside targets before pass one. Seeded ids take
    // part in the duplicate check like ids from the file.
    FileIds& Ids() { return ids_; }
    TreeBuilder& Builder() { return builder_; }

    // Pass one for the object at `j` and its subtree; `path` is where it sits
    // in the file ("" for a template's root).
    SceneObject* BuildObject(const json& j, SceneObject* parent, const std::string& path) {
        // Scopes like this one carry the error position. They nest along the recursion, so a
        // message raised deep in the tree names the place in the file.
        LoadContext::Scope at(ctx_, path, false);
        if (!j.is_object()) {
            ctx_.Fail(fmt::format("expected an object, got {}", DescribeJson(j)));
            return nullptr;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (std::string_view key : kObjectKeys) known = known || key == it.key();
            if (!known) {
                ctx_.Fail(fmt::format("unknown object field \"{}\"", it.key()));
                return nullptr;
            }
        }

        std::string id;
        if (auto f = j.find("id"); f != j.end()) {
            auto scope = ctx_.Name("id");
            if (!f->is_string() || f->get_ref<const std::string&>().empty()) {
                ctx_.Fail(fmt::format("expected a non-empty string, got {}", DescribeJson(*f)));
                return nullptr;
            }
            id = f->get<std::string>();
            // Objects and components share one set of ids: a component with the id "door" is
            // refused if an object already took "door". Both tables must be searched, as each
            // emplace fills only one of them.
            if (ids_.objects.count(id) || ids_.components.count(id)) {
                ctx_.Fail(fmt::format("id \"{}\" is used twice", id));
                return nullptr;
            }
        }
        // The fallback is set first and ReadString replaces it only when the key is present. An
        // object with the id "door" and no name is called "door"; with neither it is called
        // "Object".
        std::string name = id.empty() ? "Object" : id;
        if (!ReadString(j, "name", name)) return nullptr;
        std::string tag;
        if (!ReadString(j, "tag", tag)) return nullptr;

        SceneObject* object = builder_.CreateObject(name, parent);
        // Registered before the components and children are built, so that their own duplicate
        // checks already see this id.
        if (!id.empty()) ids_.objects.emplace(id, object);
        object->SetTag(std::move(tag));

        if (auto f = j.find("layer"); f != j.end()) {
            auto scope = ctx_.Name("layer");
            int layer = 0;
            // No Fail() here: LoadValue is given ctx_ and is relied on to record the reason. A
            // null return from BuildObject has to come with an error in ctx_, because Abort()
            // reports whatever is there.
            if (!LoadValue(&layer, FieldTypeOf<int>(), *f, ctx_)) return nullptr;
            // The bound comes from kLayerCount, but the message spells out 0..31 as text, so the
            // two have to be changed together.
            if (layer < 0 || layer >= kLayerCount) {
                ctx_.Fail(fmt::format("expected a layer 0..31, got {}", layer));
                return nullptr;
            }
            object->SetLayer(layer);
        }
        Transform& t = object->GetTransform();
        // These are the values for absent keys: origin, no rotation, scale one. They are applied
        // even when the file gives none of the three, so the pose does not depend on how a new
        // object starts out.
        glm::vec3 position(0.0f);
        glm::quat rotation = kIdentityRotation;
        glm::vec3 scale(1.0f);
        if (!ReadField(j, "position", position) || !ReadField(j, "rotation", rotation) ||
            !ReadField(j, "scale", scale)) {
            return nullptr;
        }
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.SetLocalScale(scale);

        if (auto f = j.find("components"); f != j.end()) {
            auto scope = ctx_.Name("components");
            if (!f->is_array()) {
                ctx_.Fail(fmt::format("expected an array, got {}", DescribeJson(*f)));
                return nullptr;
            }
            // Components of this object that an entry already describes. Take the entries A, B, B,
            // where adding A brings in a B as its requirement: the first B entry finds that B
            // unclaimed and takes it, the second finds it claimed and asks the builder for
            // another. The set is per object, as matching never looks beyond the object's own
            // components.
            std::set<const Component*> claimed;
            for (std::size_t i = 0; i < f->size(); ++i) {
                if (!BuildComponent(*object, (*f)[i], i, claimed)) return nullptr;
            }
        }
        if (auto f = j.find("children"); f != j.end()) {
            auto scope = ctx_.Name("children");
            if (!f->is_array()) {
                ctx_.Fail(fmt::format("expected an array, got {}", DescribeJson(*f)));
                return nullptr;
            }
            for (std::size_t i = 0; i < f->size(); ++i) {
                if (!BuildObject((*f)[i], object, fmt::format("[{}]", i))) return nullptr;
            }
        }
        // Last, so that the subtree was built under an active parent as authored.
        bool active = true;
        if (!ReadField(j, "active", active)) return nullptr;
        if (!active) object->SetActive(false);
        return object;
    }

    // Pass two.
    bool LoadComponentFields() {
        // Runs only after every root has been through pass one, so a field may refer to an object
        // or component that stands later in the file. Entries come in tree order, an object's
        // components before those of its children, and the first bad field ends the pass.
        for (const Pending& p : pending_) {
            LoadContext::Scope at(ctx_, p.path, false);
            FieldVisitor v;
            p.component->Describe(v);
            // The listed keys are not described fields: pass one has already used them, and
            // LoadFields is told their names so that it can tell them from the component's own.
            if (!LoadFields(v, *p.data, ctx_, {"class", "id", "enabled"})) return false;
        }
        return true;
    }

    // Call it only after a failure has been recorded in ctx_. Pointers obtained from BuildObject
    // must not be used afterwards, since the builder takes the objects back.
    AssetError Abort() {
        builder_.Abort();
        return ctx_.Error();
    }

private:
    struct Pending {
        Component* component;
        const json* data;
        std::string path;
    };

    bool BuildComponent(SceneObject& object, const json& j, std::size_t index, std::set<const Component*>& claimed) {
        auto at = ctx_.Index(index);
        if (!j.is_object()) return ctx_.Fail(fmt::format("expected a component object, got {}", DescribeJson(j)));
        auto cls = j.find("class");
        if (cls == j.end() || !cls->is_string()) {
            // The extra scope makes the error path end in the missing field instead of at the
            // component entry.
            auto scope = ctx_.Name("class");
            return ctx_.Fail("missing: a component names its class");
        }
        const std::string& className = cls->get_ref<const std::string&>();
        auto note = ctx_.Note(className);
        const ClassInfo* info = AppContext::Get().Classes().Find(className);
        if (!info) return ctx_.Fail(fmt::format("unknown class \"{}\"", className));
        if (!info->isComponent) return ctx_.Fail(fmt::format("\"{}\" is not a component class", className));

        // A component added earlier as another's requirement is the one this
        // entry describes, rather than a second copy.
        Component* component = nullptr;
        for (const auto& c : object.AllComponents()) {
            // All three tests matter: a destroyed component cannot stand for the entry, the class
            // must be the very same ClassInfo and not a related one, and a claimed component
            // belongs to an earlier entry.
            if (!c->IsDestroyed() && c->Class() == info && !claimed.count(c.get())) {
                component = c.get();
                break;
            }
        }
        if (!component) {
            std::string error;
            component = builder_.AddComponent(object, className, &error);
            // The builder may refuse without giving a reason, so an empty text is replaced to keep
            // the message readable.
            if (!component) return ctx_.Fail(error.empty() ? "cannot be added" : error);
        }
        // Done for found and newly added components alike; otherwise a second entry of the same
        // class would overwrite the first one's fields instead of getting its own component.
        claimed.insert(component);

        if (auto f = j.find("id"); f != j.end()) {
            auto scope = ctx_.Name("id");
            if (!f->is_string() || f->get_ref<const std::string&>().empty()) {
                return ctx_.Fail(fmt::format("expected a non-empty string, got {}", DescribeJson(*f)));
            }
            const std::string& id = f->get_ref<const std::string&>();
            if (ids_.objects.count(id) || ids_.components.count(id)) {
                return ctx_.Fail(fmt::format("id \"{}\" is used twice", id));
            }
            ids_.components.emplace(id, component);
        }
        // Applied in pass one, so a component authored as disabled is already disabled when
        // Finish() runs the created hooks.
        bool enabled = true;
        if (!ReadField(j, "enabled", enabled)) return false;
        if (!enabled) component->SetEnabled(false);
        // The entry's JSON is kept by address, not copied. The path is stored as text because the
        // scopes that make it up have ended by the time pass two reports an error.
        pending_.push_back({component, &j, ctx_.Path()});
        return true;
    }

    template <class T>
    bool ReadField(const json& j, const char* key, T& out) {
        // An absent key counts as success and leaves `out` alone, so callers preset the default.
        // False means the key was there but its value could not be loaded.
        auto f = j.find(key);
        if (f == j.end()) return true;
        auto scope = ctx_.Name(key);
        return LoadValue(&out, FieldTypeOf<T>(), *f, ctx_);
    }
    bool ReadString(const json& j, const char* key, std::string& out) { return ReadField(j, key, out); }

    TreeBuilder builder_;
    LoadContext ctx_;
    FileIds ids_;
    std::vector<Pending> pending_;
};

// What a template's file can show without building it: its shape, its ids and
// its component classes. Field values are checked when a clone is built.
bool CheckTreeShape(const json& j, LoadContext& ctx, std::set<std::string>& ids) {
    // Repeats the checks of BuildObject and BuildComponent without creating anything; a shape rule
    // added there has to be added here too if it is to be caught when the template is loaded.
    // `ids` is one set for the whole recursion, so a repeat is found between distant branches as
    // well as between siblings.
    if (!j.is_object()) return ctx.Fail(fmt::format("expected an object, got {}", DescribeJson(j)));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (std::string_view key : kObjectKeys) known = known || key == it.key();
        if (!known) return ctx.Fail(fmt::format("unknown object field \"{}\"", it.key()));
    }
    // Serves objects and components, which puts both into the same set, as in pass one. An id is
    // optional. When "a" turns up again, insert() reports that nothing was inserted and the check
    // fails.
    auto checkId = [&](const json& entry) {
        auto f = entry.find("id");
        if (f == entry.end()) return true;
        auto scope = ctx.Name("id");
        if (!f->is_string() || f->get_ref<const std::string&>().empty()) {
            return ctx.Fail(fmt::format("expected a non-empty string, got {}", DescribeJson(*f)));
        }
        if (!ids.insert(f->get<std::string>()).second) {
            return ctx.Fail(fmt::format("id \"{}\" is used twice", f->get<std::string>()));
        }
        return true;
    };
    if (!checkId(j)) return false;
    if (auto f = j.find("components"); f != j.end()) {
        auto scope = ctx.Name("components");
        if (!f->is_array()) return ctx.Fail(fmt::format("expected an array, got {}", DescribeJson(*f)));
        for (std::size_t i = 0; i < f->size(); ++i) {
            auto at = ctx.Index(i);
            const json& c = (*f)[i];
            if (!c.is_object()) return ctx.Fail(fmt::format("expected a component object, got {}", DescribeJson(c)));
            auto cls = c.find("class");
            if (cls == c.end() || !cls->is_string()) {
                auto field = ctx.Name("class");
                return ctx.Fail("missing: a component names its class");
            }
            const std::string& className = cls->get_ref<const std::string&>();
            auto note = ctx.Note(className);
            const ClassInfo* info = AppContext::Get().Classes().Find(className);
            if (!info) return ctx.Fail(fmt::format("unknown class \"{}\"", className));
            if (!info->isComponent) return ctx.Fail(fmt::format("\"{}\" is not a component class", className));
            if (!checkId(c)) return false;
        }
    }
    if (auto f = j.find("children"); f != j.end()) {
        auto scope = ctx.Name("children");
        if (!f->is_array()) return ctx.Fail(fmt::format("expected an array, got {}", DescribeJson(*f)));
        for (std::size_t i = 0; i < f->size(); ++i) {
            auto at = ctx.Index(i);
            if (!CheckTreeShape((*f)[i], ctx, ids)) return false;
        }
    }
    return true;
}

World* WorldFor(SceneObject* parent) {
    // The parent's world wins over the current one, so a clone lands in the same world as its
    // parent. The result may be null when there is no parent, and the caller has to check it.
    if (parent) return &parent->GetWorld();
    return World::Current();
}

}  // namespace

// ---------------------------------------------------------------------------
// Scenes

namespace {

Result<std::vector<SceneObject*>> BuildScene(World& world, Scene& scene, const json& data,
                                             const std::string& displayFile, bool& finishing) {
    TreeLoader loader(world, &scene, displayFile);
    LoadContext& ctx = loader.Context();
    // The loader exists before the first check, so even a malformed top level goes through ctx and
    // Abort() like later errors.
    if (!data.is_object()) {
        ctx.Fail(fmt::format("expected an object with \"objects\", got {}", DescribeJson(data)));
        return loader.Abort();
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() != "objects") {
            ctx.Fail(fmt::format("unknown scene field \"{}\"", it.key()));
            return loader.Abort();
        }
    }
    // "objects" may be absent: {} loads successfully and returns an empty list of roots.
    if (auto objects = data.find("objects"); objects != data.end()) {
        if (!objects->is_array()) {
            auto scope = ctx.Name("objects");
            ctx.Fail(fmt::format("expected an array, got {}", DescribeJson(*objects)));
            return loader.Abort();
        }
        for (std::size_t i = 0; i < objects->size(); ++i) {
            // A scene can hold many roots, so each path starts with its index; an error in the
            // fourth root is reported under objects[3].
            if (!loader.BuildObject((*objects)[i], nullptr, fmt::format("objects[{}]", i))) return loader.Abort();
        }
    }
    if (!loader.LoadComponentFields()) return loader.Abort();
    std::vector<SceneObject*> roots = loader.Builder().Roots();
    // Must be set before Finish(), not after. The caller's catch block reads it to tell an
    // exception from a created hook, which passes through, from one thrown while reading the file,
    // which becomes an AssetError.
    finishing = true;
    loader.Builder().Finish();
    return roots;
}

}  // namespace

Result<std::vector<SceneObject*>> LoadSceneJson(World& world, Scene& scene, const json& data,
                                                const std::string& displayFile) {
    // Whatever a field's code throws is an error of the file; the builder
    // takes back what it built as it unwinds. Created hooks run under the
    // world's own exception policy.
    bool finishing = false;
    // The loader is local to BuildScene, so it is destroyed during unwinding, before the catch
    // body runs. `finishing` is declared outside the try block because the handler needs it after
    // BuildScene is gone. Exceptions not derived from std::exception pass through in either phase.
    try {
        return BuildScene(world, scene, data, displayFile, finishing);
    } catch (const std::exception& e) {
        if (finishing) throw;
        return AssetError{displayFile, "", fmt::format("cannot be loaded: {}", e.what())};
    }
}

Result<std::vector<SceneObject*>> LoadSceneFile(World& world, Scene& scene, std::string_view sceneName) {
    // Checked before the name becomes part of a path. No file has been chosen yet, so the error
    // names the scenes folder instead.
    if (!IsSafeAssetName(sceneName)) {
        return AssetError{DisplayPath(AssetPath("scenes")), "", fmt::format("\"{}\" is not a valid scene name", sceneName)};
    }
    auto file = ReadJsonFile(AssetPath(fmt::format("scenes/{}.json", sceneName)));
    if (!file) return file.Error();
    // `file` stays alive for the whole call, as the loader requires: its pending entries point
    // into this JSON.
    return LoadSceneJson(world, scene, file.Value(), DisplayPath(AssetPath(fmt::format("scenes/{}.json", sceneName))));
}

void InstallSceneLoader(World& world) {
    // The callback captures nothing and uses the world it is handed, so it does not depend on the
    // lifetime of `world` here. The list of roots is dropped, as the objects already belong to the
    // scene; the manager learns only success or failure.
    world.Scenes().SetSceneLoader([](World& w, Scene& scene, const std::string& name) {
        auto loaded = LoadSceneFile(w, scene, name);
        if (!loaded) {
            log::Error("{}", loaded.Error().Text());
            return false;
        }
        return true;
    });
}

bool SetUpScenes(World& world) {
    // Installed first, so the scene loader is in place even when the build list cannot be read and
    // this returns false.
    InstallSceneLoader(world);
    return world.Scenes().LoadBuildListFile(AssetPath("build.json").string());
}

// ---------------------------------------------------------------------------
// Templates

Result<std::shared_ptr<Template>> LoadTemplateShared(std::string_view name) {
    AssetCache& cache = AssetCache::Get();
    // A hit returns the shared template without touching the file again. Failures are not stored,
    // so a name that failed is read afresh on the next call.
    if (auto it = cache.templates.find(name); it != cache.templates.end()) return it->second;
    if (!IsSafeAssetName(name)) {
        return AssetError{DisplayPath(AssetPath("templates")), "",
                          fmt::format("\"{}\" is not a valid template name", name)};
    }
    auto path = AssetPath(fmt::format("templates/{}.json", name));
    std::string shown = DisplayPath(path);
    auto file = ReadJsonFile(path);
    if (!file) return file.Error();
    {
        LoadContext ctx(shown);
        std::set<std::string> ids;
        // Checked before the template is cached, so an unknown class or a repeated id is reported
        // at load instead of at each clone. It must also come before the JSON is moved out of
        // `file` below.
        if (!CheckTreeShape(file.Value(), ctx, ids)) return ctx.Error();
    }
    // For the name "props/lamp" the stem is "lamp", while the template's path stays "props/lamp".
    // The full name is the cache key, so equal stems in different folders do not clash.
    std::string stem = std::filesystem::path(std::string(name)).filename().string();
    auto tmpl = std::make_shared<Template>(stem, std::string(name), shown,
                                           std::make_shared<const json>(std::move(file.Value())));
    cache.templates.emplace(std::string(name), tmpl);
    return tmpl;
}

const Template* LoadTemplate(std::string_view name) {
    auto loaded = LoadTemplateShared(name);
    if (!loaded) {
        log::Error("{}", loaded.Error().Text());
        return nullptr;
    }
    // The raw pointer remains valid after `loaded` goes away because the cache holds its own
    // reference; it lasts as long as the cache entry does.
    return loaded.Value().get();
}

namespace {

Result<SceneObject*> BuildTreeUnguarded(World& world, Scene* scene, const json& tree, const std::string& file,
                                        SceneObject* parent, const FileIds* outside,
                                        const std::function<void(SceneObject&)>& place, bool& finishing) {
    // A parent decides the scene; the `scene` argument counts only for a tree without a parent.
    TreeLoader loader(world, parent ? parent->GetScene() : scene, file);
    // Seeded before pass one, so that references to objects outside the tree resolve in pass two
    // just like ids from the tree itself.
    if (outside) {
        for (const auto& [id, o] : outside->objects) loader.Ids().objects.emplace(id, o);
        for (const auto& [id, c] : outside->components) loader.Ids().components.emplace(id, c);
    }
    SceneObject* root = loader.BuildObject(tree, parent, "");
    if (!root) return loader.Abort();
    // The root's pose is changed after pass one has set the authored one and before fields load
    // and hooks run, so created hooks already see the final placement.
    place(*root);
    if (!loader.LoadComponentFields()) return loader.Abort();
    finishing = true;
    loader.Builder().Finish();
    return root;
}

Result<SceneObject*> BuildTree(World& world, Scene* scene, const json& tree, const std::string& file,
                               SceneObject* parent, const FileIds* outside,
                               const std::function<void(SceneObject&)>& place) {
    // The same split as in LoadSceneJson: errors while building become an AssetError, exceptions
    // out of Finish() go on to the caller.
    bool finishing = false;
    try {
        return BuildTreeUnguarded(world, scene, tree, file, parent, outside, place, finishing);
    } catch (const std::exception& e) {
        if (finishing) throw;
        return AssetError{file, "", fmt::format("cannot be loaded: {}", e.what())};
    }
}

}  // namespace

Result<SceneObject*> TryInstantiate(World& world, const Template& tmpl, glm::vec3 position, glm::quat rotation,
                                    SceneObject* parent) {
    // Only position and rotation are replaced, after BuildObject has applied the authored scale.
    // Children keep their local poses and so follow the root.
    return BuildTree(world, nullptr, tmpl.Tree(), tmpl.File(), parent, nullptr,
                     [&](SceneObject& root) { root.GetTransform().SetPositionAndRotation(position, rotation); });
}

// ---------------------------------------------------------------------------
// Writing live trees

namespace {

void AssignIds(SceneObject& object, SaveIds& ids) {
    // Numbers count up in tree order, separately for objects and components. A root with two
    // components and a child with one gives o1, c1, c2, o2, c3. The whole tree is numbered before
    // SaveObject runs, since a field may refer to something further down.
    ids.objects.emplace(&object, fmt::format("o{}", ids.objects.size() + 1));
    for (const auto& c : object.AllComponents()) {
        if (!c->IsDestroyed()) ids.components.emplace(c.get(), fmt::format("c{}", ids.components.size() + 1));
    }
    for (Transform* child : object.GetTransform().Children()) {
        if (!child->Object().IsDestroyed()) AssignIds(child->Object(), ids);
    }
}

json SaveObject(SceneObject& object, const SaveIds& ids) {
    const Transform& t = object.GetTransform();
    glm::vec3 p = t.LocalPosition();
    glm::quat q = t.LocalRotation();
    glm::vec3 s = t.LocalScale();
    // at() throws for an object without an id, so this walk must skip the same destroyed objects
    // and components as AssignIds does.
    json out = {{"id", ids.objects.at(&object)},
                {"name", object.Name()},
                {"tag", object.Tag()},
                {"layer", object.Layer()},
                {"active", object.ActiveSelf()},
                {"position", json::array({p.x, p.y, p.z})},
                {"rotation", json::array({q.x, q.y, q.z, q.w})},
                {"scale", json::array({s.x, s.y, s.z})}};
    json components = json::array();
    for (const auto& c : object.AllComponents()) {
        if (c->IsDestroyed()) continue;
        json entry = SaveObjectFields(*c, &ids);
        // Set after the fields are saved, so these three keys hold the loader's values even if a
        // described field has the same name.
        entry["class"] = std::string(c->ClassName());
        entry["id"] = ids.components.at(c.get());
        entry["enabled"] = c->Enabled();
        components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
    json children = json::array();
    for (Transform* child : t.Children()) {
        if (!child->Object().IsDestroyed()) children.push_back(SaveObject(child->Object(), ids));
    }
    out["children"] = std::move(children);
    return out;
}

}  // namespace

json SaveTree(SceneObject& root) {
    // Unlike CloneObject, this sets no `outside` callback: only targets inside the tree get ids
    // here.
    SaveIds ids;
    AssignIds(root, ids);
    return SaveObject(root, ids);
}

}  // namespace assets

// ---------------------------------------------------------------------------

Template::Template(std::string name, std::string path, std::string file, std::shared_ptr<const json> tree)
    : name_(std::move(name)), path_(std::move(path)), file_(std::move(file)), tree_(std::move(tree)) {}

SceneObject* Instantiate(World& world, const Template& tmpl, glm::vec3 position, glm::quat rotation,
                         SceneObject* parent) {
    auto made = assets::TryInstantiate(world, tmpl, position, rotation, parent);
    if (!made) {
        log::Error("{}", made.Error().Text());
        return nullptr;
    }
    return made.Value();
}

SceneObject* Instantiate(const Template& tmpl, glm::vec3 position, glm::quat rotation, SceneObject* parent) {
    // Resolved before anything is built; with neither a parent nor a current world there is
    // nowhere to put the clone, so the call logs and returns null.
    World* world = assets::WorldFor(parent);
    if (!world) {
        log::Error("{}: cannot instantiate: no world is running", tmpl.File());
        return nullptr;
    }
    return Instantiate(*world, tmpl, position, rotation, parent);
}

namespace {

// A component whose class is not registered cannot be made again by name.
bool AllRegistered(SceneObject& object, std::string& missing) {
    for (const auto& c : object.AllComponents()) {
        if (!c->IsDestroyed() && c->ClassName().empty()) {
            const Component& component = *c;
            // typeid is applied to a reference to the object, so it yields the component's actual
            // class rather than the base. `missing` is filled only when the result is false.
            missing = text::ShortTypeName(text::FullTypeName(typeid(component)));
            return false;
        }
    }
    for (Transform* child : object.GetTransform().Children()) {
        if (!child->Object().IsDestroyed() && !AllRegistered(child->Object(), missing)) return false;
    }
    return true;
}

}  // namespace

SceneObject* CloneObject(SceneObject& original, SceneObject* parent) {
    using namespace assets;
    // Checked before any JSON is made, since BuildComponent finds classes by name and an
    // unregistered component has none. This way the message can name the C++ type.
    if (std::string missing; !AllRegistered(original, missing)) {
        log::Error("cannot clone \"{}\": its component {} is not a registered class", original.Name(), missing);
        return nullptr;
    }
    SaveIds ids;
    AssignIds(original, ids);
    // Targets outside the copied tree keep being referenced as they are.
    FileIds outside;
    // Called while fields are saved; a null `component` means the target is an object. The first
    // target becomes outside#1 and the next outside#2, whichever kind they are, because both
    // tables are counted. The prefix keeps them apart from the o1 and c1 ids inside the tree.
    ids.outside = [&](SceneObject* object, Component* component) -> json {
        std::string id = fmt::format("outside#{}", outside.objects.size() + outside.components.size() + 1);
        if (component) {
            outside.components.emplace(id, component);
        } else {
            outside.objects.emplace(id, object);
        }
        return id;
    };
    // Saving also fills `outside` through the callback, so it has to be complete before BuildTree
    // reads that table.
    json tree = SaveObject(original, ids);
    if (!parent) {
        Transform* p = original.GetTransform().Parent();
        // Stays null when the original is itself a root; BuildTree then puts the copy into the
        // original's scene.
        parent = p ? &p->Object() : nullptr;
    }
    auto made = BuildTree(original.GetWorld(), original.GetScene(), tree, fmt::format("clone of \"{}\"", original.Name()), parent,
                          &outside, [](SceneObject&) {});
    if (!made) {
        log::Error("{}", made.Error().Text());
        return nullptr;
    }
    return made.Value();
}

}  // namespace eng
