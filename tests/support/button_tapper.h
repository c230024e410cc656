#pragma once
// An input device for tests that presses virtual buttons for exactly one frame, as a finger
// tapping them would: queued names go down in the next input read and up in the one after.

#include "engine/input/input.h"

#include <string>
#include <vector>

namespace iw::test {

class ButtonTapper : public InputSource {
public:
    std::vector<std::string> queued, held;
    void poll(Input& input) override {
        for (auto& name : held) input.setButton(name, false);
        held = std::move(queued);
        queued.clear();
        for (auto& name : held) input.setButton(name, true);
    }
};

}  // namespace iw::test
