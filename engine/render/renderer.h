#pragma once
// What an object looks like: its mesh (MeshFilter) and how it is drawn
// (Renderer). Plain data; the window draws it, tests read it.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <memory>
#include <string>

namespace eng::render {

// Objects on this layer are drawn as a white flash.
inline constexpr int kFlashLayer = 9;
// Objects on this layer are blob shadows: drawn dark and see-through, as
// strong as their colour's alpha (which the shadow casters fade).
inline constexpr int kShadowLayer = 8;

class MeshFilter : public Component {
  public:
    // The shared mesh (a built-in primitive named by the authored `mesh`
    // field, or one set by code). Null when none.
    const MeshPtr& SharedMesh() const { return shared_; }
    void SetSharedMesh(MeshPtr mesh);
    // This filter's own copy, made from the shared mesh on first call, so
    // edits never reach other users of the shared one.
    Mesh& GetMesh();
    // What is drawn: the own copy when there is one, else the shared mesh.
    const Mesh* CurrentMesh() const { return own_ ? own_.get() : shared_.get(); }
    const MeshPtr& CurrentMeshShared() const { return own_ ? own_ : shared_; }
    // The own copy as a shared pointer (null until GetMesh was called).
    const MeshPtr& OwnMesh() const { return own_; }
    bool HasOwnCopy() const { return own_ != nullptr; }

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    void OnDestroyed() override;

  private:
    // The renderers of this object draw from what changed.
    void Changed();
    std::string mesh;  // built-in primitive name
    MeshPtr shared_;
    MeshPtr own_;
};

class Renderer : public Component {
  public:
    // The shared material asset; may be null.
    Material* SharedMaterial() const { return material; }
    // Drops any own copy.
    void SetSharedMaterial(Material* shared);
    // This renderer's own copy of the shared material, made on first access
    // (a blank white material when there is no shared one).
    Material& GetMaterial();
    // What is drawn: the own copy when there is one, else the shared material.
    const Material* CurrentMaterial() const { return own_ ? own_.get() : material; }
    bool HasOwnMaterial() const { return own_ != nullptr; }

    // Shorthands over GetMaterial() for writes and CurrentMaterial() for reads.
    Color GetColor(std::string_view name = kColorProperty) const;
    void SetColor(std::string_view name, Color value) { GetMaterial().SetColor(name, value); }
    void SetColor(Color value) { GetMaterial().SetColor(value); }
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { GetMaterial().SetFloat(name, value); }

    // Whether it is drawn: enabled, on an active object.
    bool IsVisible() const { return IsActiveAndEnabled(); }

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabledChanged() override;

  private:
    // What this renderer draws changed.
    void Changed();
    Material* material = nullptr;
    std::unique_ptr<Material> own_;
};

}  // namespace eng::render
