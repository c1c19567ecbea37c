/*
 * Gives UI tests a simulated screen of 1000 by 2000, helpers that place elements on it, and a log
 * of raised signals. A test builds elements with Make, connects their signals through Record,
 * advances time with Step, then compares Joined with one expected string. Frames run only when
 * Step is called, so the test decides what happens between them.
 */
#pragma once
// The shared frame harness with the UI registered; Step runs frames of
// 0.1 s, `events` (strings "<frame>:<what>") records what happened in order.

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/view.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng::ui::testing {

class UiTest : public ::testing::Test, public test::FrameHarness {
protected:
    UiTest() {
        RegisterUiClasses(AppContext::Get());
        screen().SetSize(1000, 2000);
    }

    Screen& screen() { return world.GetModule<Screen>(); }
    input::Touch& touch() { return world.GetModule<input::Touch>(); }
    UiModule& ui() { return world.GetModule<UiModule>(); }

    void Step(int frames = 1) { FrameHarness::Step(frames, 0.1f); }

    // An element with a rect at (x, y, w, h) on the screen.
    template <typename T>
    T* Make(const std::string& name, PixelRect r, SceneObject* parent = nullptr) {
        SceneObject* o = world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->layout.anchorMin = rt->layout.anchorMax = {0, 0};
        rt->layout.pivot = {0, 0};
        // The rect is given in screen coordinates, but the layout takes an offset from the
        // parent's corner: (110, 220) under a parent at (100, 200) becomes (10, 20). This relies
        // on the zero anchors and pivot above.
        const PixelRect p = rt->ParentRect();
        rt->layout.anchoredPosition = {r.x - p.x, r.y - p.y};
        rt->layout.sizeDelta = {r.width, r.height};
        if constexpr (std::is_same_v<T, RectTransform>) return rt;
        else return o->AddComponent<T>();
    }

    void Record(Signal<>& s, std::string what) {
        // The frame number is read when the signal fires, not when it is connected.
        s.Connect([this, what] { events.push_back(std::to_string(frame()) + ":" + what); });
    }

    std::string Joined() const {
        std::string out;
        for (const auto& s : events) out += (out.empty() ? "" : " ") + s;
        return out;
    }

    // Bound before the constructor body runs, so screen() already works there.
    World& world = FrameHarness::world();
    std::vector<std::string> events;
};

}  // namespace eng::ui::testing
