/*
 * Backs the field descriptions with name lookup, the shared type objects for plain kinds, and the
 * class registry queries used by embedded objects and handles. Field() stores a type reference
 * that Make() gets from Primitive() for kinds needing no per-type code, and FindField() later
 * compares its address. The registry helpers go through AppContext on each call and cache nothing.
 */
#include "engine/assets/fields.h"

#include "engine/core/app_context.h"

#include <fmt/format.h>

namespace eng {

bool FieldEntry::Answers(std::string_view name) const {
    if (name_ == name) return true;
    for (const std::string& alias : aliases_) {
        if (alias == name) return true;
    }
    return false;
}

const FieldEntry* FieldVisitor::Find(std::string_view name) const {
    const FieldEntry* found = nullptr;
    for (const FieldEntry& entry : entries_) {
        // No early exit, so a later entry wins even when it matches by alias and an earlier one by
        // name: with "count", then "amount" aliased "count", the lookup gives "amount".
        if (entry.Answers(name)) found = &entry;
    }
    return found;
}

namespace fields_detail {

const FieldType& Primitive(FieldKind kind) {
    // One instance per kind, so type identity is address identity; never
    // destroyed (see Make in fields.h).
    struct Table {
        // Indexed by enumerator value, so rows must follow FieldKind's order. Rows such as Enum
        // and Array just hold their place: Make() builds derived types for those, and a plain
        // FieldType must not be cast to one.
        FieldType types[21] = {
            FieldType(FieldKind::Int),  FieldType(FieldKind::UInt32), FieldType(FieldKind::Int64),
            FieldType(FieldKind::Float), FieldType(FieldKind::Double),
            FieldType(FieldKind::Bool), FieldType(FieldKind::String), FieldType(FieldKind::Enum),
            FieldType(FieldKind::Vec2), FieldType(FieldKind::Vec3),  FieldType(FieldKind::Vec4),
            FieldType(FieldKind::Quat), FieldType(FieldKind::Color), FieldType(FieldKind::Curve),
            FieldType(FieldKind::Array), FieldType(FieldKind::Record), FieldType(FieldKind::Object),
            FieldType(FieldKind::Reference), FieldType(FieldKind::DataAssetRef),
            FieldType(FieldKind::TemplateRef), FieldType(FieldKind::BoundCall),
        };
    };
    static_assert(static_cast<int>(FieldKind::BoundCall) == 20, "one entry per kind, in order");
    static const Table* const table = new Table;
    return table->types[static_cast<int>(kind)];
}

std::string RegisteredOrTypeName(const std::type_info& type) {
    if (const ClassInfo* info = AppContext::Get().Classes().Find(std::type_index(type))) return info->name;
    return text::ShortTypeName(text::FullTypeName(type));
}

// Unlike RegisteredOrTypeName, gives an empty string for an unregistered class, so callers can
// tell it has no registered name.
std::string RegisteredNameOf(const std::type_info& dynamicType) {
    const ClassInfo* info = AppContext::Get().Classes().Find(std::type_index(dynamicType));
    return info ? info->name : std::string();
}

bool CheckCreatable(std::string_view name, const std::type_info& base, std::string& error) {
    const ClassRegistry& classes = AppContext::Get().Classes();
    const ClassInfo* info = classes.Find(name);
    if (!info) {
        error = fmt::format("unknown class \"{}\"", name);
        return false;
    }
    if (!classes.IsA(name, std::type_index(base))) {
        error = fmt::format("class \"{}\" is not a {}", name, RegisteredOrTypeName(base));
        return false;
    }
    // Tested last, so an abstract class of the wrong base is reported as "is not a". On success
    // `error` is left untouched.
    if (info->IsAbstract()) {
        error = fmt::format("class \"{}\" is abstract", name);
        return false;
    }
    return true;
}

}  // namespace fields_detail
}  // namespace eng
