/*
 * Bases identifier equality and hashing on Value(), so an asset with no authored value compares by
 * its name. The comparer adds a run-time class check that Id::Equals does not make.
 */
#include "toolbox/identifiers/id.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"

namespace toolbox {

std::shared_ptr<Id> Id::From(std::string value) {
    auto id = std::make_shared<Id>();
    id->value = std::move(value);
    return id;
}

bool Id::Equals(const Id* other) const {
    if (!other) return false;
    if (other == this) return true;
    return other->Value() == Value();
}

bool Id::Equals(const IResource* other) const {
    if (!other) return false;
    // A resource without an identifier equals nothing.
    const Id* id = other->Id();
    // Passing this selects the Id overload, which compares values and ends the chain there.
    return id != nullptr && id->Equals(this);
}

void Id::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("value", value);
}

const Id::ValueEqualityComparer& Id::ValueComparer() {
    static const ValueEqualityComparer comparer;
    return comparer;
}

bool Id::ValueEqualityComparer::Equals(const Id* x, const Id* y) const {
    if (x == y) return true;
    if (!x || !y) return false;
    // An Id and a derived object of equal value hash alike yet differ here, which hash tables
    // allow.
    if (typeid(*x) != typeid(*y)) return false;
    return x->Value() == y->Value();
}

std::size_t Id::ValueEqualityComparer::GetHashCode(const Id* obj) const {
    if (!obj) throw std::invalid_argument("Id::ValueEqualityComparer::GetHashCode: obj is absent");
    const std::string& text = obj->Value();
    // Value() is empty only when the authored value and the name both are.
    return text.empty() ? 0 : std::hash<std::string_view>()(text);
}

void RegisterIdentifiersClasses(eng::AppContext& app) {
    app.Classes().Register<Id, eng::DataAsset>("Id");
}

}  // namespace toolbox
