#include "ui_fixture.h"

namespace eng::ui::testing {
namespace {

class ViewTest : public UiTest {
protected:
    // Built in two passes like a loaded scene, so the authored fields are in
    // place when the view is created.
    View* MakeView(bool startHidden, float autoHideDelay = -1.0f) {
        TreeBuilder build = world.BeginBuild();
        SceneObject* o = build.CreateObject("Screen");
        view = o->AddComponent<View>();
        view->startHidden = startHidden;
        view->timing.showDuration = 0.5f;
        view->timing.hideDuration = 0.3f;
        view->timing.autoHide = autoHideDelay >= 0.0f;
        view->timing.autoHideDelay = autoHideDelay;
        build.Finish();
        Record(view->OnShow(), "show");
        Record(view->OnVisible(), "visible");
        Record(view->OnHide(), "hide");
        Record(view->OnHidden(), "hidden");
        return view;
    }
    View* view = nullptr;
};

// Commands are given between frames: after frame N, at its game time.
struct Command {
    int afterFrame;
    bool show;
};

struct ViewCase {
    const char* name;
    bool startHidden;
    float autoHideDelay;  // < 0: no auto-hide
    std::vector<Command> commands;
    int frames;
    const char* expected;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ViewEvents : public ViewTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewEvents, OverTime) {
    const ViewCase& c = GetParam();
    MakeView(c.startHidden, c.autoHideDelay);
    EXPECT_EQ(view->IsHidden(), c.startHidden);
    for (int f = 0; f <= c.frames; ++f) {
        for (const Command& cmd : c.commands) {
            if (cmd.afterFrame != f) continue;
            const size_t before = events.size();
            cmd.show ? view->Show() : view->Hide();
            EXPECT_EQ(events.size(), before) << "raised inside the command";
        }
        if (f < c.frames) Step();
    }
    EXPECT_EQ(Joined(), c.expected);
}

const ViewCase kViewCases[] = {
    {"ShowFromHidden", true, -1, {{0, true}}, 8, "1:show 5:visible"},
    {"HideFromVisible", false, -1, {{0, false}}, 8, "1:hide 3:hidden"},
    {"RepeatsDoNothing", true, -1, {{0, true}, {2, true}, {6, true}, {7, false}, {8, false}, {12, false}}, 14,
     "1:show 5:visible 8:hide 10:hidden"},
    {"ShowOnVisibleHideOnHidden", false, -1, {{0, true}, {3, false}, {6, false}}, 8, "4:hide 6:hidden"},
    // 40% shown after 0.2 s: hides in 40% of 0.3 s.
    {"HideDuringShowing", true, -1, {{0, true}, {2, false}}, 8, "1:show 3:hide 4:hidden"},
    // A third hidden after 0.2 s: shows in two thirds of 0.5 s.
    {"ShowDuringHiding", false, -1, {{0, false}, {2, true}}, 8, "1:hide 3:show 6:visible"},
    {"ShowAndHideInOneFrame", true, -1, {{0, true}, {0, false}}, 4, "1:show 1:hide 1:hidden"},
    {"AutoHideOnceVisible", true, 0.2f, {{0, true}}, 12, "1:show 5:visible 7:hide 10:hidden"},
    {"AutoHideOfAnAuthoredVisibleView", false, 0.35f, {}, 8, "4:hide 7:hidden"},
};
INSTANTIATE_TEST_SUITE_P(Table, ViewEvents, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, NeverRaisedInsideTheCommand) {
    MakeView(true);
    view->timing.showDuration = 0.0f;
    // A handler that commands its own view sees the next event only after it returns.
    view->OnShow().Connect([this] {
        events.push_back("show handler begins");
        view->Hide();
        events.push_back("show handler ends");
    });
    view->Show();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(view->IsShowing());
    Step(4);  // fully shown at once, so the hide takes its whole 0.3 s
    EXPECT_EQ(Joined(), "1:show show handler begins show handler ends 1:hide 4:hidden");
}

TEST_F(ViewTest, ProgressAndStateQueries) {
    MakeView(true);
    view->Show();
    Step(2);  // 0.2 s of 0.5
    EXPECT_TRUE(view->IsShowing());
    EXPECT_NEAR(view->Progress(), 0.4f, 1e-5f);
    Step(3);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FLOAT_EQ(view->Progress(), 1.0f);
    view->Hide();
    EXPECT_TRUE(view->IsHiding());
    EXPECT_TRUE(view->BlocksInput());
}

}  // namespace
}  // namespace eng::ui::testing
