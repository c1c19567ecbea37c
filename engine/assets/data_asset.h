#pragma once
// Data assets: shared, mutable records loaded from assets/resources/. One
// instance per asset for the whole run, so two fields that name the same asset
// hold the same pointer.

#include <optional>
#include <string>

namespace eng {

class FieldVisitor;

class DataAsset {
public:
    DataAsset() = default;
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    // The file's stem ("SpeedUpgrade"), or what a blank asset was given.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Path under resources/ without ".json" ("Upgrades/SpeedUpgrade"); empty
    // for a blank asset.
    const std::string& Path() const { return path_; }
    // The registered class named in the file.
    const std::string& ClassName() const { return className_; }

    // Authored fields; call the base class first.
    virtual void Describe(FieldVisitor& v) { (void)v; }

    // What makes the loaded values unusable, checked once the fields have
    // loaded: the loader refuses the asset with this message on that field.
    struct Problem {
        std::string field;
        std::string message;
    };
    virtual std::optional<Problem> Validate() const { return std::nullopt; }

private:
    friend struct AssetCacheAccess;
    std::string name_;
    std::string path_;
    std::string className_;
};

}  // namespace eng
