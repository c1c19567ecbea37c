/*
 * Holds typed values in memory beside the changes that are not yet durable. Set and Erase update
 * both at once, and Flush gives the changes to the backend and forgets them only when the write
 * succeeds. When a backend delivers its rows late, TakeStored lets them win and holds their keys,
 * so that Set and Erase ignore such a key until Read releases it or EraseAll clears the holds.
 */
#include "engine/save/key_value_table.h"

#include "engine/log/log.h"

#include <fmt/format.h>
#include <bit>
#include <cstdint>

namespace eng::save {

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::Bool:
            return "bool";
        case ValueType::String:
            return "string";
    }
    return "unknown";
}

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    // Floats are compared by bit pattern, so -0.0 and 0.0 differ while two NaNs with equal bits
    // match; a plain == gives the reverse in both cases.
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

namespace {

std::string ValueText(const Value& value) {
    struct Visitor {
        std::string operator()(int v) const { return fmt::format("{}", v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return fmt::format("\"{}\"", v); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

const Value* KeyValueTable::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void KeyValueTable::WarnMismatch(std::string_view key, ValueType stored, ValueType wanted,
                                 const Value& defaultValue) const {
    log::Warning("{}: key \"{}\" is stored as {}, read as {}: using the default {}", description_, key,
                 ValueTypeName(stored), ValueTypeName(wanted), ValueText(defaultValue));
}

void KeyValueTable::Set(std::string_view key, Value value) {
    used_ = true;
    if (IsHeld(key)) return;
    pending_.changes.insert_or_assign(std::string(key), value);
    values_.insert_or_assign(std::string(key), std::move(value));
}

void KeyValueTable::Erase(std::string_view key) {
    used_ = true;
    if (IsHeld(key)) return;
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Queued even when memory lacks the key, and it replaces an earlier Set, so the last change to
    // a key is the one written.
    pending_.changes.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueTable::EraseAll() {
    used_ = true;
    held_.clear();
    values_.clear();
    pending_.changes.clear();
    pending_.clearAll = true;
}

bool KeyValueTable::Flush() {
    if (pending_.Empty()) return true;
    // Ready() may call back into TakeStored, which can drop pending changes, hence the second
    // emptiness test.
    if (!backend_->Ready()) return false;
    if (pending_.Empty()) return true;  // the file's own values won
    if (!backend_->Write(pending_)) return false;
    pending_ = {};
    return true;
}

std::vector<std::string> KeyValueTable::TakeStored(const Rows& rows) {
    std::vector<std::string> heldKeys;
    if (!used_) {
        values_ = rows;
        return heldKeys;
    }
    // The pending clear will delete these rows, so none of them may come back into memory.
    if (pending_.clearAll) return heldKeys;
    for (const auto& [key, value] : rows) {
        if (const auto it = pending_.changes.find(key); it != pending_.changes.end()) pending_.changes.erase(it);
        values_.insert_or_assign(key, value);
        held_.insert(key);
        heldKeys.push_back(key);
    }
    return heldKeys;
}

}  // namespace eng::save
