#pragma once
// A service that takes part in Game::Initialize: it subscribes to
// BeforeInitializeEvent when constructed, adds itself to the event's list,
// and is then asked for its initialization.

#include "engine/task/task.h"

namespace toolbox {

class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual eng::task::Task<void> Initialize() = 0;
};

}  // namespace toolbox
