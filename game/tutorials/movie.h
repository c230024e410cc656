// The full-screen intro film of the submarine level, on black; a touch ends it.
#pragma once

#include "engine/core/component.h"

class Movie : public iw::Component {
public:
    static constexpr const char* typeName = "Movie";
    static void describe(iw::TypeBuilder&) {}

    static constexpr const char* kFile = "Submarine.mp4";

    void onStart() override;
};
