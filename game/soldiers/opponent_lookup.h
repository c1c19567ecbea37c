#pragma once
// What a soldier asks of its battlefield about the other side. The scene's
// battle arena answers; a soldier finds it as the first active component
// that implements this.

#include <cstdint>

namespace eng {
class Component;
}

namespace game {

class Soldier;

class IOpponentLookup {
  public:
    virtual ~IOpponentLookup() = default;
    // Whether the side opposite `ownerId` still has a listed soldier.
    virtual bool DoesOpponentHaveAliveSoldier(std::uint32_t ownerId) = 0;
    // The nearest listed soldier of the other side, or null.
    virtual Soldier* GetClosestOpponent(Soldier& soldier) = 0;
};

// A component that answers files itself as it is created, so that soldiers
// find it without a search of every object of the scene (thousands in a big
// battle); one that does not is still found by the search.
void FileOpponentLookup(eng::Component& component, IOpponentLookup& lookup);

}  // namespace game
