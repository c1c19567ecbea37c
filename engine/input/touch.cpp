/*
 * Turns queued raw touch events into finger state and signals, one batch per input step. Step
 * first sorts out which fingers appear, move and leave, then raises the events in phases, changing
 * positions between phases so a handler sees the state that fits its event. Handlers run inside
 * Step, and what they inject waits for the next one.
 */
#include "engine/input/touch.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace eng::input {

namespace {
// Age is a sum of float frame times, so rounding could push a finger held for exactly the limit
// just past it.
constexpr float kTimeTolerance = 1e-6f;
}

bool IsTap(const Finger& f, const GestureSettings& s) {
    return f.Age() <= s.tapMaxSeconds + kTimeTolerance &&
           glm::length(f.SwipeScreenDelta()) <= s.tapMaxPixels;
}

bool IsSwipe(const Finger& f, const GestureSettings& s) {
    return f.Age() <= s.swipeMaxSeconds + kTimeTolerance &&
           glm::length(f.SwipeScreenDelta()) >= s.swipeMinPixels;
}

Touch::Touch(World& world) : world_(world) {
    world.AddSystem(FrameStage::Input, 0, [this](float dt) { Step(dt); });
}

void Touch::InjectDown(int id, float x, float y) { queued_.push_back({Kind::Down, id, {x, y}}); }
void Touch::InjectMove(int id, float x, float y) { queued_.push_back({Kind::Move, id, {x, y}}); }
void Touch::InjectUp(int id, float x, float y) { queued_.push_back({Kind::Up, id, {x, y}}); }
void Touch::InjectUp(int id) { queued_.push_back({Kind::UpInPlace, id, {0.0f, 0.0f}}); }

Finger* Touch::Find(int id) {
    for (Finger* f : active_) {
        if (f->index_ == id) return f;
    }
    return nullptr;
}

const Finger* Touch::FindFinger(int id) const {
    for (const Finger* f : active_) {
        if (f->Index() == id) return f;
    }
    return nullptr;
}

Ray Touch::ScreenPointToRay(glm::vec2 p) const {
    if (ray_) return ray_(p);
    if (render::Camera* main = render::Camera::Main(world_)) return main->ScreenPointToRay(p);
    return Ray{{p.x, p.y, 0.0f}, {0.0f, 0.0f, 1.0f}};
}

Ray Finger::GetRay() const { return touch_ ? touch_->GetRay(*this) : Ray{}; }

Ray Touch::GetRay(const Finger& finger) const { return ScreenPointToRay(finger.ScreenPosition()); }

void Touch::Raise(Signal<const Finger&>& signal, const Finger& f) {
    // One failing handler must not stop the rest of the step.
    world_.Guarded("finger event handler", [&] { signal.Emit(f); });
}

void Touch::Step(float dt) {
    leaving_.clear();
    for (Finger* f : active_) {
        f->lastPosition_ = f->position_;
        // Ageing comes before new fingers are made, so a finger created in this step does not get
        // this dt added.
        f->age_ += dt;
    }

    std::vector<Raw> batch;
    // The swap empties the queue, so an event injected during the step cannot disturb the loop
    // over the batch.
    batch.swap(queued_);
    std::vector<Raw> deferred;
    std::vector<int> closed;  // ids that went up in this batch
    std::vector<Finger*> downs;
    std::vector<Finger*> ups;
    struct Pending {
        Finger* finger;
        glm::vec2 position;
    };
    std::vector<Pending> moves, upAt;

    auto isClosed = [&](int id) { return std::find(closed.begin(), closed.end(), id) != closed.end(); };
    for (const Raw& raw : batch) {
        // A finger id reused after its up in the same frame starts next frame.
        if (isClosed(raw.id)) {
            deferred.push_back(raw);
            continue;
        }
        Finger* f = Find(raw.id);
        if (raw.kind == Kind::Down) {
            if (f) {
                log::Warning("finger {} went down twice; the second down is ignored", raw.id);
                continue;
            }
            auto owned = std::make_unique<Finger>();
            f = owned.get();
            f->touch_ = this;
            f->index_ = raw.id;
            f->position_ = f->lastPosition_ = f->startPosition_ = raw.position;
            fingers_.push_back(std::move(owned));
            active_.push_back(f);
            downs.push_back(f);
            continue;
        }
        if (!f) {
            log::Warning("finger {} moved or went up without a down; ignored", raw.id);
            continue;
        }
        if (raw.kind == Kind::Move) {
            moves.push_back({f, raw.position});
        } else {
            // NaN marks an up with no position of its own; the finger then stays where its last
            // move left it.
            upAt.push_back({f, raw.kind == Kind::Up ? raw.position : glm::vec2(NAN)});
            ups.push_back(f);
            closed.push_back(raw.id);
        }
    }
    // Deferred events are older than anything queued since the swap, so they go in front.
    deferred.insert(deferred.end(), queued_.begin(), queued_.end());
    queued_.swap(deferred);

    for (Finger* f : downs) {
        f->overUI_ = f->startedOverUI_ = IsOverUI(f->position_);
        Raise(down_, *f);
    }
    // With Down (10, 10), Move (14, 10) and Up (20, 10) in one batch, the down handler sees x =
    // 10, the update 14 and the up 20. Of several moves the last wins, with a single update.
    for (const Pending& m : moves) m.finger->position_ = m.position;
    // A handler may add fingers (by injection only, so not now) but not
    // remove them: the list is stable through the updates, so it is indexed
    // rather than copied.
    for (std::size_t i = 0, n = active_.size(); i < n; ++i) {
        Finger* f = active_[i];
        f->overUI_ = IsOverUI(f->position_);
        Raise(update_, *f);
    }
    for (const Pending& u : upAt) {
        if (!std::isnan(u.position.x)) u.finger->position_ = u.position;
        u.finger->up_ = true;
    }
    for (Finger* f : ups) Raise(up_, *f);
    // A second loop, so that every up is raised before the first tap or swipe. The two tests are
    // independent: one finger can raise both if the settings overlap.
    for (Finger* f : ups) {
        if (IsTap(*f, gestures_)) Raise(tap_, *f);
        if (IsSwipe(*f, gestures_)) Raise(swipe_, *f);
    }

    // Removal waits until here so that tap and swipe handlers still find the finger listed; erase
    // keeps the rest in order.
    for (Finger* f : ups) {
        active_.erase(std::find(active_.begin(), active_.end(), f));
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [f](const std::unique_ptr<Finger>& p) { return p.get() == f; });
        leaving_.push_back(std::move(*it));
        fingers_.erase(it);
    }
}

}  // namespace eng::input
