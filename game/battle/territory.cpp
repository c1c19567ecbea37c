/*
 * Turns the authored isEnemy flag into an owner id once, at creation; later flag changes leave
 * that id alone.
 */
#include "game/battle/territory.h"

#include "engine/assets/fields.h"
#include "game/config/constants.h"

namespace game {

void Territory::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("isEnemy", isEnemy);
}

void Territory::OnCreated() {
    ownerId_ = isEnemy ? OwnerIds::EnemyId : OwnerIds::PlayerId;
}

}  // namespace game
