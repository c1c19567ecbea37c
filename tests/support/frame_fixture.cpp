/*
 * Drives a world frame by frame for a test and notes which hooks ran and when. The harness points
 * a file-wide slot at its own log; a recorder copies that slot as it is constructed, and its hooks
 * then add their lines through Record.
 */
#include "tests/support/frame_fixture.h"

#include <fmt/format.h>

namespace eng::test {

namespace {
// Picked up by the next recorder constructed, since an active object's
// created hook runs inside AddComponent, before fields could be set.
EventLog* g_nextLog = nullptr;
std::string g_nextWho;
}  // namespace

HookRecorder::HookRecorder() : log(g_nextLog), who(g_nextWho) {}

void EventLog::Add(int64_t frame, std::string_view who, std::string_view what) {
    // Both lists grow together, so Only and Of can match entries_[i] and return lines_[i].
    lines_.push_back(fmt::format("{} {} {}", frame, who, what));
    entries_.push_back(Entry{std::string(who), std::string(what)});
}

std::vector<std::string> EventLog::Only(std::string_view what) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (entries_[i].what == what) out.push_back(lines_[i]);
    return out;
}

std::vector<std::string> EventLog::Of(std::string_view who) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (entries_[i].who == who) out.push_back(lines_[i]);
    return out;
}

void HookRecorder::Record(std::string_view what) {
    if (!log) return;
    // Without a `who`, the object's name is read at each hook, so a rename shows in later lines.
    log->Add(GetWorld().GetTime().FrameCount(), who.empty() ? std::string_view(Object().Name()) : who, what);
}

FrameHarness::FrameHarness() {
    AppContext::ResetForTests();
    world_ = std::make_unique<World>();
    world_->SetRethrowExceptions(true);
    scene_ = world_->Scenes().CreateScene("Test");
    AppContext::Get().Classes().RegisterComponent<HookRecorder>("HookRecorder");
    g_nextLog = &log;
    g_nextWho.clear();
}

FrameHarness::~FrameHarness() {
    // Hooks that run as the world goes still write to `log`, so it goes first, while `log` and the
    // context are there.
    world_.reset();
    if (g_nextLog == &log) g_nextLog = nullptr;
    AppContext::ResetForTests();
}

void FrameHarness::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world_->Frame(dt);
}

SceneObject* FrameHarness::Create(std::string name, SceneObject* parent) {
    return parent ? world_->CreateObject(std::move(name), parent) : world_->CreateObject(std::move(name), *scene_);
}

HookRecorder* FrameHarness::Record(SceneObject* object, std::string who) {
    g_nextWho = std::move(who);
    HookRecorder* r = object->AddComponent<HookRecorder>();
    // Left set, the name would also go to the next recorder made without this method.
    g_nextWho.clear();
    return r;
}

}  // namespace eng::test
