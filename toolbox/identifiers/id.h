#pragma once
// An identifier data asset, equal by its string value (also to a plain string
// of that value, and to a resource of its kind) and hashed by that value
// alone. Soldier kinds and resources are keyed by them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "engine/assets/data_asset.h"
#include "toolbox/identifiers/resource.h"

namespace eng {
class AppContext;
class FieldVisitor;
}  // namespace eng

namespace toolbox {

class Id : public eng::DataAsset {
  public:
    // Compares by run-time class and value: an Id and an object of a class
    // derived from Id are never equal here.
    class ValueEqualityComparer {
      public:
        bool Equals(const Id* x, const Id* y) const;
        // `obj` must be present; 0 for an empty value.
        std::size_t GetHashCode(const Id* obj) const;
    };

    // The authored value, else (absent or empty) the asset's own name.
    const std::string& Value() const { return value.empty() ? Name() : value; }

    // A blank identifier made at run time.
    static std::shared_ptr<Id> From(std::string value);

    // In this order: absent is unequal; this very object is equal; an Id (of
    // any derived class) by ordinal Value; a resource by asking its Id; a
    // string by ordinal Value; anything else is unequal.
    bool Equals(const Id* other) const;
    bool Equals(const IResource* other) const;
    bool Equals(std::string_view other) const { return other == Value(); }
    bool Equals(const std::string& other) const { return Equals(std::string_view(other)); }
    bool Equals(const char* other) const { return other && Equals(std::string_view(other)); }
    bool Equals(std::nullptr_t) const { return false; }
    template <class T>
    requires std::is_class_v<T>
    bool Equals(const T* other) const {
        if constexpr (std::is_base_of_v<Id, T>) {
            return Equals(static_cast<const Id*>(other));
        } else if constexpr (std::is_base_of_v<IResource, T>) {
            return Equals(static_cast<const IResource*>(other));
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (auto* id = dynamic_cast<const Id*>(other)) return Equals(id);
            if (auto* resource = dynamic_cast<const IResource*>(other)) return Equals(resource);
            return false;
        } else {
            return false;
        }
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    bool Equals(T) const { return false; }

    std::size_t GetHashCode() const { return std::hash<std::string_view>()(Value()); }

    // Shared, made once.
    static const ValueEqualityComparer& ValueComparer();

    void Describe(eng::FieldVisitor& v) override;

  private:
    std::string value;
};

// For hash maps keyed by identifiers: two assets of one value are one key,
// found through either of them. Absent identifiers equal each other only.
struct IdHash {
    std::size_t operator()(const Id* id) const { return id ? id->GetHashCode() : 0; }
};
struct IdEqual {
    bool operator()(const Id* a, const Id* b) const { return a ? a->Equals(b) : b == nullptr; }
};
template <class V>
using IdMap = std::unordered_map<const Id*, V, IdHash, IdEqual>;

// Makes Id known by name to the asset loader.
void RegisterIdentifiersClasses(eng::AppContext& app);

}  // namespace toolbox
