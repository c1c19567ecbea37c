#pragma once
// Particle effects, floating-text popups and feedback players, as plain data
// that the window draws and tests read. Each keeps a recorder of what it
// showed, in order.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/recorder.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class World;
class SceneObject;
}  // namespace eng

namespace eng::render {

class FeedbackPlayer;

// A burst or stream of particles. Playing again restarts it.
class ParticleEffect : public Component {
  public:
    float duration = 1.0f;
    bool loop = false;
    bool playOnCreate = true;
    // Destroys the object `duration` seconds after a (non-looping) play.
    bool autoDestroy = false;
    // For the window.
    Color color = Color::White();
    int count = 20;
    float size = 0.2f;
    float speed = 2.0f;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds since the last play (0 when never played).
    float Age() const;

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;

  private:
    bool playing_ = false;
    bool played_ = false;
    double startTime_ = 0.0;
};

struct ParticlePlay {
    int64_t frame = 0;
    double time = 0.0;
    std::string object;
    glm::vec3 position{0.0f};
};

struct FeedbackPlay {
    int64_t frame = 0;
    double time = 0.0;
    std::string object;
    std::vector<std::string> feedbacks;  // class names, in list order
};

// Per world: the recorders and the running scale punches (a late system at
// order 290, before the camera rig).
class Effects {
  public:
    explicit Effects(World& world);
    Effects(Effects&&) = delete;

    const Recorder<ParticlePlay>& ParticlePlays() const { return particlePlays_; }
    const Recorder<FeedbackPlay>& FeedbackPlays() const { return feedbackPlays_; }

    // Scales the object's local scale up by `amount` (relative) and back
    // over `duration`; a new punch on the same object starts from its rest scale.
    void PunchScale(SceneObject& object, float amount, float duration);
    bool IsPunching(const SceneObject& object) const;

    void Update(float dt);

    void RecordParticlePlay(ParticlePlay play) { particlePlays_.Add(std::move(play)); }
    void RecordFeedbackPlay(FeedbackPlay play) { feedbackPlays_.Add(std::move(play)); }

  private:
    struct Punch {
        Handle<SceneObject> object;
        glm::vec3 rest;
        float amount, duration, elapsed;
    };
    World* world_;
    DisposablePtr system_;
    Recorder<ParticlePlay> particlePlays_;
    Recorder<FeedbackPlay> feedbackPlays_;
    std::vector<Punch> punches_;
};

// ---------------------------------------------------------------------------
// Floating text

struct PopupStyle {
    Color color = Color::White();
    float lifetime = 1.0f;  // seconds
    float rise = 1.5f;      // world units risen over the lifetime
    float scale = 1.0f;
    void Describe(FieldVisitor& v);
};

struct Popup {
    std::string text;
    glm::vec3 origin{0.0f};
    PopupStyle style;
    double startTime = 0.0;
    int64_t frame = 0;

    // 0 at the start, 1 at the end of its lifetime.
    float Progress(double now) const;
    glm::vec3 Position(double now) const;  // rises linearly
    float Alpha(double now) const;         // fades linearly to 0
};

class Popups {
  public:
    explicit Popups(World& world) : world_(&world) {}
    Popups(Popups&&) = delete;

    void Show(std::string text, glm::vec3 position, const PopupStyle& style = {});
    // Whole numbers without decimals, others in their shortest exact form.
    void ShowNumber(double value, glm::vec3 position, const PopupStyle& style = {});

    // Popups still alive now, oldest first; valid until the next Show or Active.
    std::vector<const Popup*> Active() const;
    // Every popup shown, in order (the recorder).
    const Recorder<Popup>& Shown() const { return shown_; }

  private:
    void PruneExpired() const;

    World* world_;
    Recorder<Popup> shown_;
    // Alive or not yet found expired; pruned at every Show and Active.
    mutable std::deque<Popup> alive_;
};

// An authored popup style on an object (a template the game clones).
class FloatingText : public Component {
  public:
    PopupStyle style;
    glm::vec3 offset{0.0f, 1.0f, 0.0f};

    void Show(std::string text);  // at the object's position plus offset
    void Show(std::string text, glm::vec3 position);
    void ShowNumber(double value);

    void Describe(FieldVisitor& v) override;
};

// ---------------------------------------------------------------------------
// Feedbacks

class Feedback {
  public:
    virtual ~Feedback() = default;
    float delay = 0.0f;  // seconds after the player's Play
    virtual void Play(FeedbackPlayer& player) = 0;
    virtual void Describe(FieldVisitor& v);
};

class CameraShakeFeedback : public Feedback {
  public:
    float amplitude = 0.3f;
    float duration = 0.3f;
    float frequency = 25.0f;
    void Play(FeedbackPlayer& player) override;
    void Describe(FieldVisitor& v) override;
};

class ScalePunchFeedback : public Feedback {
  public:
    Handle<SceneObject> target;  // empty: the player's own object
    float amount = 0.2f;
    float duration = 0.25f;
    void Play(FeedbackPlayer& player) override;
    void Describe(FieldVisitor& v) override;
};

class ParticlesFeedback : public Feedback {
  public:
    Handle<ParticleEffect> effect;  // empty: the first effect on the player's object
    void Play(FeedbackPlayer& player) override;
    void Describe(FieldVisitor& v) override;
};

class FeedbackPlayer : public Component {
  public:
    std::vector<std::unique_ptr<Feedback>> feedbacks;

    // Plays every feedback in list order (delayed ones later, unless the
    // player is destroyed first).
    void Play();

    void Describe(FieldVisitor& v) override;
};

}  // namespace eng::render
