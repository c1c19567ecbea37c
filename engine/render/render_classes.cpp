/*
 * Registers the render module's components, assets and feedback types with the context's class
 * registry under string names, then registers the methods that can be called by name. Content
 * refers to these strings, so renaming one breaks whatever uses it.
 */
#include "engine/render/render_classes.h"

#include "engine/core/app_context.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/ground_plate_mesh.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace eng::render {

void RegisterRenderClasses(AppContext& context) {
    ClassRegistry& classes = context.Classes();
    classes.RegisterComponent<MeshFilter>("MeshFilter");
    classes.RegisterComponent<Renderer>("Renderer");
    classes.RegisterComponent<Camera>("Camera");
    classes.RegisterComponent<VirtualCamera>("VirtualCamera");
    // The second type argument names the base class, here VirtualCamera, which is itself
    // registered just above.
    classes.RegisterComponent<FixedCamera, VirtualCamera>("FixedCamera");
    classes.RegisterComponent<FollowCamera, VirtualCamera>("FollowCamera");
    classes.RegisterComponent<ParticleEffect>("ParticleEffect");
    classes.RegisterComponent<FloatingText>("FloatingText");
    classes.RegisterComponent<FeedbackPlayer>("FeedbackPlayer");
    // Names MeshFilter because the plate's OnCreated looks for one on its object and skips the
    // mesh hand-over when there is none.
    classes.RegisterComponent<GroundPlateMesh>("GroundPlateMesh", {"MeshFilter"});
    classes.Register<Material, DataAsset>("Material");
    classes.Register<Feedback, Feedback>("Feedback");
    classes.Register<CameraShakeFeedback, Feedback>("CameraShakeFeedback");
    classes.Register<ScalePunchFeedback, Feedback>("ScalePunchFeedback");
    classes.Register<ParticlesFeedback, Feedback>("ParticlesFeedback");

    // Bound calls are registered per class, so two classes can both offer "Play".
    BoundCallRegistry& calls = context.BoundCalls();
    calls.Register<ParticleEffect>("Play", &ParticleEffect::Play);
    calls.Register<ParticleEffect>("Stop", &ParticleEffect::Stop);
    calls.Register<FeedbackPlayer>("Play", &FeedbackPlayer::Play);
}

}  // namespace eng::render
