/*
 * Routes fingers to UI elements and runs the views once a frame. A finger down is hit-tested and
 * either grabs a joystick or is remembered as a press; a finger up over the same button queues a
 * click, which the input stage runs later. The late pass drops dead handles and then steps each
 * view. All lists hold handles, so an element may be destroyed at any time and is found null on
 * the next use.
 */
#include "engine/ui/ui_module.h"

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/view.h"

#include <algorithm>

namespace eng::ui {

namespace {

// Draw order: roots by creation, then children in sibling order; a parent
// is drawn before (under) its children.
std::vector<uint64_t> DrawKey(const SceneObject& object) {
    // Collects sibling indices from the object upwards, then the root's id, and reverses them. The
    // second child of the first child of root 7 gets {7, 0, 1}; its parent's key {7, 0} is a
    // prefix and so compares lower.
    std::vector<uint64_t> key;
    const Transform* t = &object.GetTransform();
    for (; t->Parent(); t = t->Parent()) key.push_back(static_cast<uint64_t>(t->SiblingIndex()));
    key.push_back(t->Object().Id());
    std::reverse(key.begin(), key.end());
    return key;
}

template <typename T>
void DropDead(std::vector<Handle<T>>& list) {
    std::erase_if(list, [](const Handle<T>& h) { return !h; });
}

}  // namespace

UiModule::UiModule(World& world) : world_(world) {
    auto& touch = world.GetModule<input::Touch>();
    // The handlers capture this. lifetime_ is the last member, so it is destroyed before the lists
    // they use.
    lifetime_.Add(touch.FingerDown().Connect([this](const input::Finger& f) { OnFingerDown(f); }));
    lifetime_.Add(touch.FingerUpdate().Connect([this](const input::Finger& f) { OnFingerUpdate(f); }));
    lifetime_.Add(touch.FingerUp().Connect([this](const input::Finger& f) { OnFingerUp(f); }));
    touch.SetOverUiTest([this](glm::vec2 p) { return IsOverUI(p); });
    lifetime_.Add(world.AddSystem(FrameStage::Input, kInputOrderUiClicks, [this](float) { RunClicks(); }));
    lifetime_.Add(world.AddSystem(FrameStage::LateUpdate, kLateOrderViews, [this](float) { RunViews(); }));
}

void UiModule::AddView(View& view) { views_.emplace_back(&view); }

void UiModule::AddElement(UiElement& element) {
    elements_.emplace_back(&element);
    // A joystick goes in both lists: elements_ serves drawing and hit tests, joysticks_ lets
    // finger events find it without a scan of everything.
    if (auto* stick = dynamic_cast<Joystick*>(&element)) joysticks_.emplace_back(stick);
}

std::vector<View*> UiModule::Views() const {
    std::vector<View*> out;
    for (const auto& h : views_)
        if (View* v = h.Get()) out.push_back(v);
    return out;
}

std::vector<UiElement*> UiModule::ElementsInDrawOrder() const {
    std::vector<std::pair<std::vector<uint64_t>, UiElement*>> keyed;
    for (const auto& h : elements_) {
        if (UiElement* e = h.Get(); e && e->IsActiveAndEnabled()) keyed.emplace_back(DrawKey(e->Object()), e);
    }
    // Only the keys are compared; a stable sort keeps elements with equal keys, such as two on one
    // object, in the order they were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<UiElement*> out;
    for (auto& [key, e] : keyed) out.push_back(e);
    return out;
}

UiElement* UiModule::HitTest(glm::vec2 p) const {
    UiElement* best = nullptr;
    std::vector<uint64_t> bestKey;
    for (const auto& h : elements_) {
        UiElement* e = h.Get();
        // The cheap tests come before the rect, which is worked out through the ancestors on each
        // call.
        if (!e || !e->IsTouchTarget() || !e->IsLive() || !e->ScreenRect().Contains(p)) continue;
        std::vector<uint64_t> key = DrawKey(e->Object());
        if (!best || key > bestKey) {
            best = e;
            bestKey = std::move(key);
        }
    }
    return best;
}

void UiModule::OnFingerDown(const input::Finger& f) {
    UiElement* hit = HitTest(f.ScreenPosition());
    // Only the topmost target is looked at, so a target that is neither button nor joystick still
    // blocks a button beneath it.
    if (auto* button = dynamic_cast<Button*>(hit)) {
        presses_.push_back({f.Index(), Handle<Button>(button)});
    } else if (auto* stick = dynamic_cast<Joystick*>(hit)) {
        // A second finger on a held stick is ignored.
        if (!stick->IsHeld()) stick->Grab(f.Index(), f.ScreenPosition());
    }
}

void UiModule::OnFingerUpdate(const input::Finger& f) {
    for (const auto& h : joysticks_) {
        Joystick* stick = h.Get();
        if (!stick || stick->OwnerFinger() != f.Index()) continue;
        if (stick->IsLive()) {
            stick->Follow(f.ScreenPosition());
        } else {
            stick->Release();  // its view began hiding
        }
    }
}

void UiModule::OnFingerUp(const input::Finger& f) {
    for (const auto& h : joysticks_) {
        if (Joystick* stick = h.Get(); stick && stick->OwnerFinger() == f.Index()) stick->Release();
    }
    for (auto it = presses_.begin(); it != presses_.end();) {
        if (it->finger != f.Index()) {
            ++it;
            continue;
        }
        if (Button* b = it->button.Get(); b && b->ScreenRect().Contains(f.ScreenPosition())) {
            clicks_.push_back(it->button);
        }
        // The press is erased whether or not it became a click: lifting the finger outside the
        // button cancels it.
        it = presses_.erase(it);
    }
}

void UiModule::RunClicks() {
    std::vector<Handle<Button>> due;
    // Taking the queue first leaves clicks_ free to grow while handlers run; a click queued by a
    // handler waits for the next run.
    due.swap(clicks_);
    for (const auto& h : due) {
        // Usability is judged now: a view that began hiding this frame wins.
        if (Button* b = h.Get()) world_.Guarded("button click", [b] { b->Click(); });
    }
}

void UiModule::RunViews() {
    // The lists shrink only here, before the loop, so the indices used below stay valid while
    // handlers add views.
    DropDead(views_);
    DropDead(elements_);
    DropDead(joysticks_);
    // Views created by a handler during the pass start next frame; the list
    // only grows here, so it is indexed rather than copied each frame.
    const std::size_t count = views_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (View* v = views_[i].Get()) v->LatePass();
    }
}

void RegisterUiClasses(AppContext& app) {
    ClassRegistry& c = app.Classes();
    c.RegisterComponent<RectTransform>("RectTransform");
    c.RegisterComponent<Canvas>("Canvas", {"RectTransform"});
    c.RegisterComponent<View>("View");
    c.RegisterComponent<UiElement>("UiElement", {"RectTransform"});
    c.RegisterComponent<Button, UiElement>("Button", {"RectTransform"});
    c.RegisterComponent<Image, UiElement>("Image", {"RectTransform"});
    c.RegisterComponent<Label, UiElement>("Label", {"RectTransform"});
    c.RegisterComponent<Joystick, UiElement>("Joystick", {"RectTransform"});
    c.Register<Sprite, DataAsset>("Sprite");
    c.Register<SpriteSet, DataAsset>("SpriteSet");
    c.Register<SignalStream, DataAsset>("SignalStream");
    app.BoundCalls().Register<View>("Show", &View::Show);
    app.BoundCalls().Register<View>("Hide", &View::Hide);
}

}  // namespace eng::ui
