#pragma once
// A debugging aid: gives money on request.

#include "engine/core/component.h"

namespace game {

class MoneyDebug : public eng::Component {
public:
    void GiveMoney(int amount);
};

}  // namespace game
