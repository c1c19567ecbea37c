/*
 * Loads UI scenes from JSON text and checks that the components, their assets and their bound
 * calls arrive as authored. The fixture points the asset root at the test data, Load parses the
 * text into the active scene, and Find fetches a component by object name. An object has to be
 * created before Load, because that is what gives the world an active scene. Bad data must come
 * back as an error result that names the scene file and the field at fault.
 */
#include "ui_fixture.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/ui/sprite.h"

#include <nlohmann/json.hpp>

namespace eng::ui::testing {
namespace {

class LoadTest : public UiTest {
protected:
    LoadTest() { AppContext::Get().SetAssetsRoot("tests/engine/ui/data"); }

    // The active scene is dereferenced without a check, so one must exist. The text comes from the
    // argument; "Menu.json" serves as the name that error messages carry. Malformed JSON would
    // throw in parse instead of giving an error result.
    assets::Result<std::vector<SceneObject*>> Load(const char* text) {
        return assets::LoadSceneJson(world, *world.Scenes().ActiveScene(), nlohmann::json::parse(text),
                                     "Menu.json");
    }
    template <typename T>
    T* Find(const char* name) {
        // Null means that either the object or the component on it was not found, so callers
        // assert on the result before using it.
        SceneObject* o = world.FindObjectByName(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(LoadTest, ComponentsAndAssetsLoadFromJson) {
    world.CreateObject("Anchor");  // makes the active scene
    // The call list refers to its target by "id" ("menu"), whereas the lookups below go by "name"
    // ("Menu").
    auto loaded = Load(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"id": "menu", "name": "Menu",
         "components": [{"class": "View", "startHidden": true, "showDuration": 0.2, "hideDuration": 0.1,
                         "showTransition": "SlideUp", "hideTransition": "None",
                         "autoHide": true, "autoHideDelay": 3}],
         "children": [
          {"name": "Close", "components": [
             {"class": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
              "anchoredPosition": [-10, -10], "sizeDelta": [80, 80]},
             {"class": "Button", "interactable": false,
              "onClick": [{"target": "menu", "component": "View", "method": "Hide"}]}]},
          {"name": "Icon", "components": [{"class": "Image", "sprite": "Sprites/Coin", "fillAmount": 0.25,
                                            "fillMethod": "Radial", "raycastTarget": true, "color": "#ff000080"}]},
          {"name": "Text", "components": [{"class": "Label", "text": "<sprite=1> 12",
                                            "spriteSet": "Sprites/Icons", "fontSize": 48}]},
          {"name": "Stick", "components": [{"class": "Joystick", "radius": 50}]}]}]}]})");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().Text();

    View* menu = Find<View>("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsHidden());
    EXPECT_EQ(menu->showTransition, ViewTransition::SlideUp);
    EXPECT_EQ(menu->hideTransition, ViewTransition::None);
    EXPECT_FLOAT_EQ(menu->timing.showDuration, 0.2f);
    EXPECT_TRUE(menu->timing.autoHide);
    EXPECT_FLOAT_EQ(menu->timing.autoHideDelay, 3.0f);

    Button* close = Find<Button>("Close");
    ASSERT_NE(close, nullptr);
    // The anchor is the top right corner of the 1000 by 2000 screen. The offset puts the pivot at
    // (990, 1990), and taking off the 80 px size gives (910, 1910).
    EXPECT_EQ(close->ScreenRect(), (PixelRect{910, 1910, 80, 80}));
    EXPECT_FALSE(close->interactable);
    ASSERT_EQ(close->onClickCalls.size(), 1u);
    // A button inside a hidden view refuses clicks, so the menu has to be shown first, and the
    // authored "interactable": false lifted as well.
    menu->Show();
    Step(3);
    ASSERT_TRUE(menu->IsVisible());
    close->interactable = true;
    EXPECT_TRUE(close->Click());
    EXPECT_TRUE(menu->IsHiding()) << "the authored call hid the menu";

    Image* icon = Find<Image>("Icon");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->sprite, nullptr);
    EXPECT_EQ(icon->sprite->image, "icons.png");
    EXPECT_EQ(icon->sprite->Rect(), (PixelRect{0, 64, 32, 32}));
    EXPECT_FLOAT_EQ(icon->FillAmount(), 0.25f);
    EXPECT_EQ(icon->fillMethod, FillMethod::Radial);
    EXPECT_TRUE(icon->raycastTarget);
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.5.
    EXPECT_NEAR(icon->color.a, 128.0f / 255.0f, 1e-6f);

    Label* text = Find<Label>("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->SpriteAt(1)->Rect(), (PixelRect{32, 64, 32, 32}));
    // Pointers are compared here: the image and the sprite set refer to the same loaded sprite,
    // not to equal copies.
    EXPECT_EQ(text->SpriteAt(0), icon->sprite) << "one instance per asset";
    EXPECT_FLOAT_EQ(text->fontSize, 48.0f);

    EXPECT_FLOAT_EQ(Find<Joystick>("Stick")->EffectiveRadius(), 50.0f);
    auto* ready = assets::Load<SignalStream>("Ready");
    ASSERT_NE(ready, nullptr);
}

TEST_F(LoadTest, BadDataNamesTheFileAndField) {
    world.CreateObject("Anchor");
    // Each fragment is the field the message must mention. The cases are an unknown transition
    // name, a call target whose id no object has, a sprite asset with a fault in its own "rect",
    // and a number where a name belongs.
    const struct {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"({"objects": [{"name": "V", "components": [{"class": "View", "showTransition": "Spin"}]}]})",
         "showTransition"},
        {R"({"objects": [{"name": "B", "components": [{"class": "Button",
            "onClick": [{"target": "b", "component": "View", "method": "Hide"}]}]}]})",
         "onClick"},
        {R"({"objects": [{"name": "I", "components": [{"class": "Image", "sprite": "Sprites/Broken"}]}]})",
         "rect"},
        {R"({"objects": [{"name": "I", "components": [{"class": "Image", "fillMethod": 7}]}]})", "fillMethod"},
    };
    for (const auto& c : cases) {
        auto loaded = Load(c.json);
        // An assertion that stops the test is needed here, since the error text read below exists
        // only for a failed load.
        ASSERT_FALSE(loaded.Ok()) << c.json;
        // The scene file is named even when the fault lies in a sprite asset that it refers to.
        EXPECT_NE(loaded.Error().Text().find("Menu.json"), std::string::npos) << loaded.Error().Text();
        EXPECT_NE(loaded.Error().Text().find(c.fragment), std::string::npos) << loaded.Error().Text();
    }
}

}  // namespace
}  // namespace eng::ui::testing
