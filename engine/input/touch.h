#pragma once
// Fingers on the screen, per world. Platform input (the window host) and
// tests queue raw downs, moves and ups; the input step of the next frame
// applies them and raises, in this order: downs, updates for every finger on
// the screen, ups, then taps and swipes. A finger joins the active list with
// its down and leaves it after its up's tap and swipe events.

#include "engine/core/signal.h"
#include "engine/input/finger.h"
#include "engine/render/camera_math.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace eng {
class World;
}

namespace eng::input {

using render::Ray;

class Touch {
public:
    explicit Touch(World& world);
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // Raw input, applied at the next input step in the order queued.
    void InjectDown(int id, float x, float y);
    void InjectMove(int id, float x, float y);
    void InjectUp(int id, float x, float y);
    void InjectUp(int id);  // at the finger's last position

    Signal<const Finger&>& FingerDown() { return down_; }
    Signal<const Finger&>& FingerUpdate() { return update_; }
    Signal<const Finger&>& FingerUp() { return up_; }
    Signal<const Finger&>& FingerTap() { return tap_; }
    Signal<const Finger&>& FingerSwipe() { return swipe_; }

    // On the screen, in the order they went down. A finger that went up this
    // frame is still listed (IsUp) until the end of the input step.
    const std::vector<Finger*>& Fingers() const { return active_; }
    const Finger* FindFinger(int id) const;

    GestureSettings& Gestures() { return gestures_; }

    // The UI answers whether a screen point is over one of its live controls.
    void SetOverUiTest(std::function<bool(glm::vec2)> test) { overUi_ = std::move(test); }
    bool IsOverUI(glm::vec2 screenPoint) const { return overUi_ && overUi_(screenPoint); }

    // The ray from the main camera through a screen point. A provider set
    // here replaces the camera (scripted input); with neither, a ray along +z
    // from the point on the z = 0 plane.
    void SetRayProvider(std::function<Ray(glm::vec2)> provider) { ray_ = std::move(provider); }
    Ray GetRay(const Finger& finger) const;
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;

    // The input step; the world calls it, tests through the frame.
    void Step(float dt);

private:
    enum class Kind { Down, Move, Up, UpInPlace };
    struct Raw {
        Kind kind;
        int id;
        glm::vec2 position;
    };

    Finger* Find(int id);
    void Raise(Signal<const Finger&>& signal, const Finger& f);

    World& world_;
    std::vector<Raw> queued_;
    std::vector<std::unique_ptr<Finger>> fingers_;  // owns; same order as active_
    std::vector<Finger*> active_;
    // Fingers that left in the previous step; freed one step later, so a
    // pointer taken in a handler stays valid until the next input step.
    std::vector<std::unique_ptr<Finger>> leaving_;
    GestureSettings gestures_;
    std::function<bool(glm::vec2)> overUi_;
    std::function<Ray(glm::vec2)> ray_;
    Signal<const Finger&> down_, update_, up_, tap_, swipe_;
};

}  // namespace eng::input
