#pragma once
// Registers the render components, materials and feedback classes (and their
// bound calls) so that scenes and data assets can name them.

namespace eng {
class AppContext;
}

namespace eng::render {

void RegisterRenderClasses(AppContext& context);

}  // namespace eng::render
