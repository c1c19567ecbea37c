#pragma once
// One finger on the screen, from its down to its up. Positions are screen
// pixels, origin at the bottom left, y up.

#include "engine/render/camera_math.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace eng::input {

class Touch;

class Finger {
public:
    // The id the platform (or a test) gave the finger.
    int Index() const { return index_; }
    glm::vec2 ScreenPosition() const { return position_; }
    glm::vec2 LastScreenPosition() const { return lastPosition_; }
    glm::vec2 StartScreenPosition() const { return startPosition_; }
    // Movement since the previous frame.
    glm::vec2 ScreenDelta() const { return position_ - lastPosition_; }
    // Movement since the down.
    glm::vec2 SwipeScreenDelta() const { return position_ - startPosition_; }
    // Seconds held; 0 in the frame of the down.
    float Age() const { return age_; }
    // Over an active UI control (not in a hidden or hiding view), as of the
    // latest update; StartedOverUI keeps the answer at the down.
    bool IsOverUI() const { return overUI_; }
    bool StartedOverUI() const { return startedOverUI_; }
    // True from the up until the finger leaves the active list.
    bool IsUp() const { return up_; }
    // From the main camera through the finger's current position.
    render::Ray GetRay() const;

private:
    friend class Touch;
    const Touch* touch_ = nullptr;
    int index_ = 0;
    glm::vec2 position_{0.0f};
    glm::vec2 lastPosition_{0.0f};
    glm::vec2 startPosition_{0.0f};
    float age_ = 0.0f;
    bool overUI_ = false;
    bool startedOverUI_ = false;
    bool up_ = false;
};

// When an up counts as a tap or a swipe. A tap is short and still; a swipe is
// short and long enough in distance; a finger can be neither.
struct GestureSettings {
    float tapMaxSeconds = 0.3f;
    float tapMaxPixels = 20.0f;
    float swipeMaxSeconds = 0.5f;
    float swipeMinPixels = 60.0f;
};

bool IsTap(const Finger& f, const GestureSettings& s);
bool IsSwipe(const Finger& f, const GestureSettings& s);

}  // namespace eng::input
