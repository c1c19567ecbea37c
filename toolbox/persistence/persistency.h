/*
 * Lets callers write int, float and string values under a key; reading back is not part of the
 * interface.
 */
#pragma once
// A key-value persistence service.

#include <string_view>

namespace toolbox {

class IPersistency {
public:
    virtual ~IPersistency() = default;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
};

}  // namespace toolbox
