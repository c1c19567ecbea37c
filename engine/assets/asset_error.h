#pragma once
// What went wrong loading an asset: the file, the field inside it, and why.

#include <optional>
#include <string>
#include <utility>

namespace eng::assets {

struct AssetError {
    std::string file;     // as shown to authors, e.g. "assets/scenes/Level01.json"
    std::string field;    // e.g. "objects[2].components[0] (Rigidbody).mass"; may be empty
    std::string message;  // e.g. "expected a number, got \"heavy\""

    // "file: field: message" (the field part left out when empty).
    std::string Text() const;
};

// A value or the error that kept it from loading.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
    Result(AssetError error) : error_(std::move(error)) {}  // NOLINT

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }
    T& Value() { return value_; }
    const T& Value() const { return value_; }
    const AssetError& Error() const { return *error_; }

private:
    T value_{};
    std::optional<AssetError> error_;
};

}  // namespace eng::assets
