// The test world of the render module: a fresh world with a Display of the default size and
// the scene's render settings.
#pragma once

#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "tests/support/test_world.h"

#include <memory>

namespace iw::test {

class RenderWorld : public TestWorld {
protected:
    RenderWorld()
        : display(world.addService(std::make_unique<Display>())),
          settings(world.addService(std::make_unique<RenderSettings>())) {}

    Display& display;
    RenderSettings& settings;
};

}  // namespace iw::test
