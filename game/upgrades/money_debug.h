#pragma once
// A debugging aid: gives money on request.

#include "engine/core/component.h"

namespace game {

class MoneyDebug : public eng::Component {
private:
    // For a debugger's call; no code calls it.
    void GiveMoney(int amount);
};

}  // namespace game
