#pragma once
// Field descriptions. A class lists its authored fields once, in
// `Describe(FieldVisitor& v)`; the loader, the writer and name-based lookups
// all walk the same list, so a field added there loads, saves and can be
// found by name without further code.
//
//     void Describe(eng::FieldVisitor& v) override {
//         Base::Describe(v);
//         v.Field("speed", speed);
//         v.Field("amount", amount).Alias("count");   // old data still loads
//     }
//
// Describe only records (name, member address, type); it does no work, so it
// may be called on any instance at any time.
//
// Member types: int, uint32_t, int64_t, float, double, bool, std::string,
// enums (names from eng::text's EnumEntries), glm vec2/vec3/vec4 and quat,
// Color, AnimationCurve, BoundCall, Handle<T>, data assets (T* or
// shared_ptr<T>), const Template*, unique_ptr/shared_ptr<T> to a registered
// polymorphic class, structs with Describe, and std::vector of any of these.
// docs/ASSETS.md gives their JSON.

#include "engine/assets/curve.h"
#include "engine/assets/data_asset.h"
#include "engine/core/app_context.h"
#include "engine/core/bound_calls.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/text/enum_name.h"
#include "engine/text/type_name.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class FieldVisitor;
class DataAsset;
class Template;
class SceneObject;
class Component;

enum class FieldKind {
    Int,
    UInt32,
    Int64,
    Float,
    Double,
    Bool,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Curve,
    Array,
    Record,
    Object,        // embedded polymorphic object, owned, class named in the data
    Reference,     // Handle<T> to an object or component of the same file
    DataAssetRef,  // shared data asset, one instance per run
    TemplateRef,
    BoundCall,
};

// What the loader needs to know about a member's C++ type. One static instance
// per type, so two entries have the same type when their FieldType addresses
// are equal.
class FieldType {
public:
    explicit FieldType(FieldKind kind) : kind_(kind) {}
    virtual ~FieldType() = default;
    FieldKind Kind() const { return kind_; }

private:
    FieldKind kind_;
};

struct EnumItem {
    std::string_view name;
    long long value;
};

class EnumFieldType : public FieldType {
public:
    EnumFieldType() : FieldType(FieldKind::Enum) {}
    virtual long long Get(const void* member) const = 0;
    virtual void Set(void* member, long long value) const = 0;
    // Empty when the enum has no name table.
    virtual const std::vector<EnumItem>& Items() const = 0;
    virtual long long Min() const = 0;
    virtual long long Max() const = 0;
};

class ArrayFieldType : public FieldType {
public:
    explicit ArrayFieldType(const FieldType& element)
        : FieldType(FieldKind::Array), element_(element) {}
    const FieldType& Element() const { return element_; }
    virtual std::size_t Size(const void* member) const = 0;
    virtual void Resize(void* member, std::size_t size) const = 0;  // new elements default-made
    virtual void* At(void* member, std::size_t index) const = 0;

private:
    const FieldType& element_;
};

class RecordFieldType : public FieldType {
public:
    RecordFieldType() : FieldType(FieldKind::Record) {}
    virtual void Describe(void* member, FieldVisitor& v) const = 0;
};

// unique_ptr<T> or shared_ptr<T> owning an object made by class name.
class ObjectFieldType : public FieldType {
public:
    ObjectFieldType() : FieldType(FieldKind::Object) {}
    virtual bool IsNull(const void* member) const = 0;
    virtual void Reset(void* member) const = 0;
    // Makes an instance of the registered class `className` and stores it;
    // false when the class is unknown or does not derive from the field's type
    // (`error` says which).
    virtual bool Create(void* member, std::string_view className, std::string& error) const = 0;
    virtual void Describe(void* member, FieldVisitor& v) const = 0;
    // Registered name of the held object's class ("" when null or unregistered).
    virtual std::string ClassNameOf(const void* member) const = 0;
};

class ReferenceFieldType : public FieldType {
public:
    ReferenceFieldType() : FieldType(FieldKind::Reference) {}
    // Points the handle at `object` (a Handle<SceneObject>) or at a matching
    // component: `component` itself when given, else the object's first one.
    // False when nothing there has the handle's type.
    virtual bool Set(void* member, SceneObject* object, Component* component) const = 0;
    virtual void Clear(void* member) const = 0;
    // The handle's live target, as an object or a component (both null if absent).
    virtual void Get(const void* member, SceneObject*& object, Component*& component) const = 0;
    virtual std::string TargetTypeName() const = 0;
};

class DataAssetFieldType : public FieldType {
public:
    DataAssetFieldType() : FieldType(FieldKind::DataAssetRef) {}
    virtual bool Set(void* member, const std::shared_ptr<DataAsset>& asset) const = 0;
    virtual void Clear(void* member) const = 0;
    virtual DataAsset* Get(const void* member) const = 0;
    virtual const std::type_info& AssetType() const = 0;
    // A shared pointer (it keeps the asset alive), not a plain one.
    virtual bool Shares() const = 0;
};

class TemplateFieldType : public FieldType {
public:
    TemplateFieldType() : FieldType(FieldKind::TemplateRef) {}
    virtual void Set(void* member, const std::shared_ptr<Template>& tmpl) const = 0;
    virtual const Template* Get(const void* member) const = 0;
};

// One described field of one instance.
class FieldEntry {
public:
    FieldEntry(std::string name, void* member, const FieldType& type)
        : name_(std::move(name)), member_(member), type_(&type) {}

    // An older name under which data still loads (written back under Name()).
    FieldEntry& Alias(std::string_view oldName) {
        aliases_.emplace_back(oldName);
        return *this;
    }

    const std::string& Name() const { return name_; }
    const std::vector<std::string>& Aliases() const { return aliases_; }
    bool Answers(std::string_view name) const;  // the name or one of its aliases
    void* Member() const { return member_; }
    const FieldType& Type() const { return *type_; }

private:
    std::string name_;
    std::vector<std::string> aliases_;
    void* member_;
    const FieldType* type_;
};

template <class T>
const FieldType& FieldTypeOf();

class FieldVisitor {
public:
    template <class T>
    FieldEntry& Field(std::string_view name, T& member) {
        return entries_.emplace_back(std::string(name), static_cast<void*>(&member),
                                     FieldTypeOf<T>());
    }

    const std::deque<FieldEntry>& Entries() const { return entries_; }
    // The field answering to `name` (a name or an alias); the last one wins
    // when a derived class re-declares a base field.
    const FieldEntry* Find(std::string_view name) const;

private:
    std::deque<FieldEntry> entries_;
};

// ---------------------------------------------------------------------------
// Name-based access

// The member called `name` on `obj` (anything with Describe) when it is of type
// T exactly; null when there is no such field or it has another type.
template <class T, class Obj>
T* FindField(Obj& obj, std::string_view name) {
    FieldVisitor v;
    obj.Describe(v);
    const FieldEntry* entry = v.Find(name);
    if (!entry || &entry->Type() != &FieldTypeOf<T>()) return nullptr;
    return static_cast<T*>(entry->Member());
}

template <class Obj>
float* FindFloatField(Obj& obj, std::string_view name) {
    return FindField<float>(obj, name);
}
template <class Obj>
int* FindIntField(Obj& obj, std::string_view name) {
    return FindField<int>(obj, name);
}
template <class Obj>
bool* FindBoolField(Obj& obj, std::string_view name) {
    return FindField<bool>(obj, name);
}
template <class Obj>
AnimationCurve* FindCurveField(Obj& obj, std::string_view name) {
    return FindField<AnimationCurve>(obj, name);
}

// ---------------------------------------------------------------------------
// Type mapping: FieldTypeOf<T>() for every supported member type. A member of
// any other type fails to compile at its Field() call.

namespace fields_detail {

const FieldType& Primitive(FieldKind kind);
std::string RegisteredOrTypeName(const std::type_info& type);
// False with `error` set ("unknown class ...", "class ... is not a ...") when
// the registry cannot make `name` as a `base`.
bool CheckCreatable(std::string_view name, const std::type_info& base, std::string& error);
std::string RegisteredNameOf(const std::type_info& dynamicType);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept Describable = requires(T& t, FieldVisitor& v) { t.Describe(v); };

template <class T>
constexpr bool IsTemplate = std::is_same_v<std::remove_const_t<T>, Template>;
template <class T>
constexpr bool IsDataAsset = std::is_base_of_v<DataAsset, std::remove_const_t<T>>;

template <class E>
class EnumType final : public EnumFieldType {
public:
    using U = std::underlying_type_t<E>;
    EnumType() {
        if constexpr (text::NamedEnum<E>) {
            for (const auto& entry : EnumEntries(E{})) {
                items_.push_back({entry.name, static_cast<long long>(static_cast<U>(entry.value))});
            }
        }
    }
    long long Get(const void* m) const override {
        return static_cast<long long>(static_cast<U>(*static_cast<const E*>(m)));
    }
    void Set(void* m, long long value) const override {
        *static_cast<E*>(m) = static_cast<E>(static_cast<U>(value));
    }
    const std::vector<EnumItem>& Items() const override { return items_; }
    long long Min() const override { return static_cast<long long>(std::numeric_limits<U>::min()); }
    long long Max() const override {
        if constexpr (sizeof(U) >= sizeof(long long) && std::is_unsigned_v<U>) {
            return std::numeric_limits<long long>::max();
        } else {
            return static_cast<long long>(std::numeric_limits<U>::max());
        }
    }

private:
    std::vector<EnumItem> items_;
};

template <class V>
class VectorType final : public ArrayFieldType {
public:
    static_assert(!std::is_same_v<typename V::value_type, bool>,
                  "std::vector<bool> has no addressable elements; use std::vector<int>");
    VectorType() : ArrayFieldType(FieldTypeOf<typename V::value_type>()) {}
    std::size_t Size(const void* m) const override { return static_cast<const V*>(m)->size(); }
    void Resize(void* m, std::size_t n) const override { static_cast<V*>(m)->resize(n); }
    void* At(void* m, std::size_t i) const override {
        return static_cast<void*>(&(*static_cast<V*>(m))[i]);
    }
};

template <class T>
class RecordType final : public RecordFieldType {
public:
    void Describe(void* m, FieldVisitor& v) const override { static_cast<T*>(m)->Describe(v); }
};

// unique_ptr<U> or shared_ptr<U>.
template <class P, class U>
class OwnedObjectType final : public ObjectFieldType {
public:
    static_assert(Describable<U>, "an embedded object's base class needs Describe(FieldVisitor&)");
    static_assert(std::has_virtual_destructor_v<U>, "an embedded object's base class needs a virtual destructor");
    bool IsNull(const void* m) const override { return !*static_cast<const P*>(m); }
    void Reset(void* m) const override { static_cast<P*>(m)->reset(); }
    bool Create(void* m, std::string_view className, std::string& error) const override {
        if (!CheckCreatable(className, typeid(U), error)) return false;
        std::unique_ptr<U> made = AppContext::Get().Classes().Create<U>(className, &error);
        if (!made) return false;
        *static_cast<P*>(m) = std::move(made);
        return true;
    }
    void Describe(void* m, FieldVisitor& v) const override {
        if (U* p = static_cast<P*>(m)->get()) p->Describe(v);
    }
    std::string ClassNameOf(const void* m) const override {
        const U* p = static_cast<const P*>(m)->get();
        return p ? RegisteredNameOf(typeid(*p)) : std::string();
    }
};

template <class U>
class HandleType final : public ReferenceFieldType {
public:
    bool Set(void* m, SceneObject* object, Component* component) const override {
        auto& handle = *static_cast<Handle<U>*>(m);
        if constexpr (std::is_base_of_v<U, SceneObject> || std::is_base_of_v<SceneObject, U>) {
            U* target = dynamic_cast<U*>(object);
            if (!target) return false;
            handle = Handle<U>(target);
            return true;
        } else {
            U* target = component ? dynamic_cast<U*>(component)
                                  : (object ? object->template GetComponent<U>() : nullptr);
            if (!target) return false;
            handle = Handle<U>(target);
            return true;
        }
    }
    void Clear(void* m) const override { static_cast<Handle<U>*>(m)->Reset(); }
    void Get(const void* m, SceneObject*& object, Component*& component) const override {
        U* target = static_cast<const Handle<U>*>(m)->Get();
        object = nullptr;
        component = nullptr;
        if (!target) return;
        if constexpr (std::is_base_of_v<SceneObject, U>) {
            object = target;
        } else {
            component = dynamic_cast<Component*>(target);
        }
    }
    std::string TargetTypeName() const override { return RegisteredOrTypeName(typeid(U)); }
};

// U* or shared_ptr<U> to a data asset.
template <class P, class U>
class AssetRefType final : public DataAssetFieldType {
public:
    bool Set(void* m, const std::shared_ptr<DataAsset>& asset) const override {
        auto typed = std::dynamic_pointer_cast<std::remove_const_t<U>>(asset);
        if (asset && !typed) return false;
        if constexpr (std::is_pointer_v<P>) {
            *static_cast<P*>(m) = typed.get();
        } else {
            *static_cast<P*>(m) = typed;
        }
        return true;
    }
    void Clear(void* m) const override { *static_cast<P*>(m) = nullptr; }
    DataAsset* Get(const void* m) const override {
        const P& p = *static_cast<const P*>(m);
        if constexpr (std::is_pointer_v<P>) {
            return const_cast<std::remove_const_t<U>*>(p);
        } else {
            return const_cast<std::remove_const_t<U>*>(p.get());
        }
    }
    const std::type_info& AssetType() const override { return typeid(std::remove_const_t<U>); }
    bool Shares() const override { return !std::is_pointer_v<P>; }
};

template <class P>
class TemplateRefType final : public TemplateFieldType {
public:
    void Set(void* m, const std::shared_ptr<Template>& tmpl) const override {
        if constexpr (std::is_pointer_v<P>) {
            *static_cast<P*>(m) = tmpl.get();
        } else {
            *static_cast<P*>(m) = tmpl;
        }
    }
    const Template* Get(const void* m) const override {
        const P& p = *static_cast<const P*>(m);
        if constexpr (std::is_pointer_v<P>) {
            return p;
        } else {
            return p.get();
        }
    }
};

template <class T>
struct Always : std::false_type {};

// Each type's description lives for the whole process (never destroyed), so
// that destructors running at exit (the asset cache's) can still walk fields.
template <class T>
const FieldType& Make() {
    if constexpr (std::is_same_v<T, int>) {
        return Primitive(FieldKind::Int);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return Primitive(FieldKind::UInt32);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return Primitive(FieldKind::Int64);
    } else if constexpr (std::is_same_v<T, float>) {
        return Primitive(FieldKind::Float);
    } else if constexpr (std::is_same_v<T, double>) {
        return Primitive(FieldKind::Double);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Primitive(FieldKind::Bool);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Primitive(FieldKind::String);
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return Primitive(FieldKind::Vec2);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return Primitive(FieldKind::Vec3);
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        return Primitive(FieldKind::Vec4);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        return Primitive(FieldKind::Quat);
    } else if constexpr (std::is_same_v<T, Color>) {
        return Primitive(FieldKind::Color);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return Primitive(FieldKind::Curve);
    } else if constexpr (std::is_same_v<T, BoundCall>) {
        return Primitive(FieldKind::BoundCall);
    } else if constexpr (std::is_enum_v<T>) {
        static const auto* const type = new EnumType<T>();
        return *type;
    } else if constexpr (IsVector<T>::value) {
        static const auto* const type = new VectorType<T>();
        return *type;
    } else if constexpr (IsHandle<T>::value) {
        static const auto* const type = new HandleType<typename IsHandle<T>::Target>();
        return *type;
    } else if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_pointer_t<T>;
        if constexpr (IsTemplate<U>) {
            static const auto* const type = new TemplateRefType<T>();
            return *type;
        } else if constexpr (IsDataAsset<U>) {
            static const auto* const type = new AssetRefType<T, U>();
            return *type;
        } else {
            static_assert(Always<T>::value, "a pointer field must point at a data asset or a Template");
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        using U = typename IsSharedPtr<T>::Element;
        if constexpr (IsTemplate<U>) {
            static const auto* const type = new TemplateRefType<T>();
            return *type;
        } else if constexpr (IsDataAsset<U>) {
            static const auto* const type = new AssetRefType<T, U>();
            return *type;
        } else {
            static const auto* const type = new OwnedObjectType<T, U>();
            return *type;
        }
    } else if constexpr (IsUniquePtr<T>::value) {
        static const auto* const type = new OwnedObjectType<T, typename IsUniquePtr<T>::Element>();
        return *type;
    } else if constexpr (Describable<T>) {
        static const auto* const type = new RecordType<T>();
        return *type;
    } else {
        static_assert(Always<T>::value, "this member type cannot be a described field");
    }
}

}  // namespace fields_detail

template <class T>
const FieldType& FieldTypeOf() {
    return fields_detail::Make<T>();
}

}  // namespace eng
