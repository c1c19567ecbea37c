/*
 * Lists the asset fields under their names for a visitor, and looks sprites up by index with a
 * range check.
 */
#include "engine/ui/sprite.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"

namespace eng::ui {

void Sprite::Describe(FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("image", image);
    v.Field("rect", rect);
}

Sprite* SpriteSet::At(int index) const {
    // The sign is tested before the cast, since -1 would become a huge size_t.
    if (index < 0 || index >= Count()) return nullptr;
    return sprites[static_cast<std::size_t>(index)];
}

void SpriteSet::Describe(FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("sprites", sprites);
}

void SignalStream::Describe(FieldVisitor& v) { DataAsset::Describe(v); }

}  // namespace eng::ui
