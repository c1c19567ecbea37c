/*
 * Ties one button and its label to one entry of SoldierBag. Clicks write the kind into the bag's
 * selection; in the other direction the entry's count drives the label and, on reaching zero,
 * shuts the control and clears the selection. The count is wired up only on a Drawing phase, since
 * the bag fills its entries then.
 */
#include "game/battle/soldier_button.h"

#include <stdexcept>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "engine/text/format.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "toolbox/config/service_locator.h"
#include "game/battle/soldier_bag.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/identifiers/id.h"

namespace game {

void SoldierButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    // "id" names the component itself in authored data, so the kind goes under its property's name.
    v.Field("Id", id);
    v.Field("button", button);
    v.Field("soldierCountText", soldierCountText);
}

void SoldierButton::OnStarted() {
    // Checked before any wiring, because HandleInteraction dereferences the button without a test
    // of its own.
    if (!id || !button || !soldierCountText)
        throw std::logic_error("SoldierButton on '" + Object().Name() +
                               "': id, button and soldierCountText are required");
    // Made now if the scene holds none, so it has counted before the delayed view looks.
    SoldierBag::Instance(&GetWorld());
    HandleView();
    HandleInteraction();
}

void SoldierButton::ShowCount(int count) {
    if (eng::ui::Label* text = soldierCountText.Get()) text->SetText(eng::text::Format("{0}", count));
}

void SoldierButton::HandleView() {
    auto phases = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    // One frame late, so the bag has counted the drawing phase's soldiers.
    auto drawing = phases->ObservePhase().Where([](const Phase& phase) { return phase == Phase::Drawing; }) |
                   eng::rx::DelayFrames(1, &GetWorld());
    eng::AddTo(drawing.Subscribe([this](const Phase&) {
        const auto& counts = SoldierBag::Instance(&GetWorld())->CollectedSoldiersDict();
        auto entry = counts.find(id);
        if (entry == counts.end()) {
            Object().SetActive(false);
            return;
        }
        std::shared_ptr<eng::rx::ReactiveProperty<int>> count = entry->second;
        if (eng::ui::Label* text = soldierCountText.Get()) text->Object().SetActive(true);
        if (eng::ui::Button* ui = button.Get()) ui->interactable = true;
        ShowCount(count->Value());
        eng::AddTo(count->Subscribe([this](const int& value) { ShowCount(value); }), this);
        // First ends the watch after one zero, so the closing steps run once per subscription.
        // Clearing the selection matters beyond the view: SoldierCreator sees it empty and drops
        // its prefab, so no further soldier can be placed until another kind is picked.
        eng::AddTo(count->AsObservable()
                       .First([](const int& value) { return value == 0; })
                       .Subscribe([this](const int&) {
                           if (eng::ui::Label* text = soldierCountText.Get()) text->Object().SetActive(false);
                           if (eng::ui::Button* ui = button.Get()) ui->interactable = false;
                           SoldierBag::Instance(&GetWorld())->RemoveSelectedId();
                           Object().SetActive(false);
                       }),
                   this);
    }),
               this);
}

void SoldierButton::HandleInteraction() {
    eng::ui::Button* ui = button.Get();
    // The connection is tied to this component's lifetime because the handler captures this. A
    // click on the kind already picked changes nothing, as SelectId ignores an equal id.
    GetLifetime().Add(ui->OnClick().Connect([this] { SoldierBag::Instance(&GetWorld())->SelectId(id); }));
}

}  // namespace game
