/*
 * Keeps the draw registry in step with what an object's mesh filter and renderer give it to draw.
 * Both hold a shared asset and, once a caller asks to edit it, an own copy that takes its place
 * until a new shared one is set. Such swaps, like layer and enabled changes, end in TellRegistry,
 * which passes on the object's id and not the new state.
 */
#include "engine/render/renderer.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/draw_list.h"

namespace eng::render {

namespace {
// The draw registry keeps what each renderer of an object draws: it is told
// when that may have changed (before creation nothing is registered yet).
void TellRegistry(const Component& c) {
    if (c.IsCreated()) c.GetWorld().GetModule<DrawRegistry>().Changed(c.Object().Id());
}
}  // namespace

void MeshFilter::Changed() { TellRegistry(*this); }

void MeshFilter::SetSharedMesh(MeshPtr m) {
    shared_ = std::move(m);
    own_.reset();
    Changed();
}

Mesh& MeshFilter::GetMesh() {
    if (!own_) {
        own_ = shared_ ? std::make_shared<Mesh>(*shared_) : std::make_shared<Mesh>();
        // A copy of "Cube" is named "Cube (own)"; with no shared mesh an empty one named "Mesh
        // (own)" is made.
        own_->SetName((shared_ ? shared_->Name() : std::string("Mesh")) + " (own)");
        Changed();
    }
    return *own_;
}

void MeshFilter::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("mesh", mesh);
}

void MeshFilter::OnCreated() {
    // A renderer made before this filter is to find it.
    Changed();
    // A mesh set by code before creation wins over the authored name.
    if (shared_ || mesh.empty()) return;
    shared_ = BuiltinMesh(mesh);
    if (!shared_)
        log::Error("MeshFilter on '{}': unknown mesh '{}' (known: Cube, Sphere, Cylinder, Capsule, Plane)",
                   Object().Name(), mesh);
}

void MeshFilter::OnDestroyed() { Changed(); }

void Renderer::Changed() { TellRegistry(*this); }

void Renderer::SetSharedMaterial(Material* shared) {
    // Held as a bare pointer, so the asset must outlive its use here. Dropping the own copy ends
    // references GetMaterial gave out.
    material = shared;
    own_.reset();
    Changed();
}

Material& Renderer::GetMaterial() {
    if (!own_) {
        own_ = material ? material->Copy() : std::make_unique<Material>();
        if (!material) own_->SetName("Default");
        Changed();
    }
    return *own_;
}

Color Renderer::GetColor(std::string_view name) const {
    const Material* m = CurrentMaterial();
    return m ? m->GetColor(name) : Color::White();
}

float Renderer::GetFloat(std::string_view name) const {
    const Material* m = CurrentMaterial();
    return m ? m->GetFloat(name) : 0.0f;
}

void Renderer::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("material", material);
    Changed();  // the visitor may write the field
}

void Renderer::OnCreated() {
    GetWorld().GetModule<DrawRegistry>().Add(*this);
    // The handler captures this, so the connection is tied to the component's lifetime.
    GetLifetime().Add(Object().LayerChanged().Connect([this] { Changed(); }));
}

void Renderer::OnEnabledChanged() { Changed(); }

}  // namespace eng::render
