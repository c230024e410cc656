// A test world with input and the video service: what a played film needs, with the input's
// frames written by the test (to touch, click or press a key during a film).
#pragma once

#include "engine/input/input.h"
#include "engine/services/video.h"
#include "tests/engine/input/frame_writes.h"
#include "tests/support/test_world.h"

namespace iw::test {

class VideoWorld : public TestWorld {
protected:
    VideoWorld() {
        input = &world.addService(std::make_unique<Input>());
        writes = static_cast<FrameWrites*>(&input->addSource(std::make_unique<FrameWrites>()));
        video = &world.addService(std::make_unique<Video>());
    }
    Input* input = nullptr;
    FrameWrites* writes = nullptr;
    Video* video = nullptr;
};

}  // namespace iw::test
