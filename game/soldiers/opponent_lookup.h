#pragma once
// What a soldier asks of its battlefield about the other side. The scene's
// battle arena answers; a soldier finds it as the first active component
// that implements this.

#include <cstdint>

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

}  // namespace game
