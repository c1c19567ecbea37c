#pragma once
// A fresh application context and world with the UI registered; Step runs
// whole frames of 0.1 s, Log records what happened in order.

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

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng::ui::testing {

struct ContextReset {
    ContextReset() {
        AppContext::ResetForTests();
        RegisterUiClasses(AppContext::Get());
    }
};

class UiTest : public ::testing::Test, private ContextReset {
protected:
    UiTest() {
        world.SetRethrowExceptions(true);
        screen().SetSize(1000, 2000);
    }

    Screen& screen() { return world.GetModule<Screen>(); }
    input::Touch& touch() { return world.GetModule<input::Touch>(); }
    UiModule& ui() { return world.GetModule<UiModule>(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            world.Frame(0.1f);
        }
    }

    // An element with a rect at (x, y, w, h) on the screen.
    template <typename T>
    T* Make(const std::string& name, PixelRect r, SceneObject* parent = nullptr) {
        SceneObject* o = world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->layout.anchorMin = rt->layout.anchorMax = {0, 0};
        rt->layout.pivot = {0, 0};
        const PixelRect p = rt->ParentRect();
        rt->layout.anchoredPosition = {r.x - p.x, r.y - p.y};
        rt->layout.sizeDelta = {r.width, r.height};
        if constexpr (std::is_same_v<T, RectTransform>) return rt;
        else return o->AddComponent<T>();
    }

    void Record(Signal<>& s, std::string what) {
        s.Connect([this, what] { log.push_back(std::to_string(frame) + ":" + what); });
    }

    std::string Joined() const {
        std::string out;
        for (const auto& s : log) out += (out.empty() ? "" : " ") + s;
        return out;
    }

    World world;
    int frame = 0;
    std::vector<std::string> log;
};

}  // namespace eng::ui::testing
