#pragma once
// Loading described fields from JSON and writing them back. The scene, template
// and data-asset loaders are built on this; other modules with their own JSON
// files (controllers, materials, ...) can use it for the parts that are plain
// fields.

#include "engine/assets/asset_error.h"
#include "engine/assets/fields.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng::assets {

// Ids of the objects and components of one scene or template file, for
// references within it.
struct FileIds {
    std::unordered_map<std::string, SceneObject*> objects;
    std::unordered_map<std::string, Component*> components;
};

// Where in which file the loader is, and the first error it met. Loading stops
// at the first error.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}

    const std::string& File() const { return file_; }
    const std::string& Path() const { return path_; }

    // Records the error at the current path (the first one only) and returns
    // false, so loaders can `return ctx.Fail(...)`.
    bool Fail(std::string message);
    bool Failed() const { return error_.has_value(); }
    const AssetError& Error() const { return *error_; }

    // Extends the path while alive: Name("mass") adds ".mass", Index(2) adds
    // "[2]", Note("Rigidbody") adds " (Rigidbody)".
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string_view text, bool dotted);
        ~Scope() { ctx_.path_.resize(length_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
        std::size_t length_;
    };
    Scope Name(std::string_view name) { return Scope(*this, name, true); }
    Scope Index(std::size_t index);
    Scope Note(std::string_view note);

    // Id tables for references; null where references are not allowed (data assets).
    const FileIds* ids = nullptr;

private:
    std::string file_;
    std::string path_;
    std::optional<AssetError> error_;
};

// Loads the fields of `fields` from the JSON object `data`. Keys listed in
// `reserved` belong to the caller and are skipped; any other key no field
// answers to is an error. Fields the data leaves out keep their values.
bool LoadFields(const FieldVisitor& fields, const nlohmann::json& data, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved = {});

template <class Obj>
bool LoadObjectFields(Obj& obj, const nlohmann::json& data, LoadContext& ctx,
                      std::initializer_list<std::string_view> reserved = {}) {
    FieldVisitor v;
    obj.Describe(v);
    return LoadFields(v, data, ctx, reserved);
}

// One value of a described type.
bool LoadValue(void* member, const FieldType& type, const nlohmann::json& value, LoadContext& ctx);

// Every data-asset reference among the fields (in arrays, records and
// embedded objects too), with the member that holds it.
using AssetReferenceVisit = std::function<void(void* member, const DataAssetFieldType& type)>;
void ForEachAssetReference(const FieldVisitor& fields, const AssetReferenceVisit& visit);

// Empties every data-asset reference among the fields, so that assets
// holding each other let go.
void ClearAssetReferences(const FieldVisitor& fields);

// Ids given to objects and components when writing a tree, for references.
struct SaveIds {
    std::unordered_map<const SceneObject*, std::string> objects;
    std::unordered_map<const Component*, std::string> components;
    // Asked for a live target that has no id above (one of the two is set);
    // without it such references are written as null.
    std::function<nlohmann::json(SceneObject* object, Component* component)> outside;
};

// Writes the fields as a JSON object in the form the loader reads. A reference
// whose target has no id in `ids` (or with no table) is written as null.
nlohmann::json SaveFields(const FieldVisitor& fields, const SaveIds* ids = nullptr);
nlohmann::json SaveValue(const void* member, const FieldType& type, const SaveIds* ids);

template <class Obj>
nlohmann::json SaveObjectFields(Obj& obj, const SaveIds* ids = nullptr) {
    FieldVisitor v;
    obj.Describe(v);
    return SaveFields(v, ids);
}

// Short text of a JSON value for messages: "\"heavy\"", "[1,2]", cut at 40 chars.
std::string DescribeJson(const nlohmann::json& value);

}  // namespace eng::assets
