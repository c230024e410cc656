// An input source for tests: writes queued by the test run at the next read of the input, as
// a device's would.
#pragma once

#include "engine/input/input.h"

#include <functional>
#include <vector>

namespace iw::test {

class FrameWrites : public InputSource {
public:
    std::vector<std::function<void(Input&)>> queued;

    void poll(Input& input) override {
        auto writes = std::move(queued);
        queued.clear();
        for (auto& w : writes) w(input);
    }
};

}  // namespace iw::test
