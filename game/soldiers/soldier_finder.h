#pragma once
// Marks the collider through which scans and triggers find a soldier (on a
// child tagged "SoldierFinder" in the soldier-finder layer).

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class Soldier;

class SoldierFinder : public eng::Component {
  public:
    eng::Handle<Soldier> soldier;

    Soldier* GetSoldier() const { return soldier.Get(); }
    void Describe(eng::FieldVisitor& v) override;

    // The finder on an object, as GetComponent<SoldierFinder> gives it, from
    // a table the finders keep (scans meet hundreds of them per frame).
    static SoldierFinder* On(const eng::SceneObject& object);

  private:
    void OnCreated() override;
    void OnDestroyed() override;
};

}  // namespace game
