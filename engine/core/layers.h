// Every scene object carries one of kLayerCount layers, which the project table numbers and
// names; physics filters collisions and rays by them.
#pragma once

namespace iw {

constexpr int kLayerCount = 32;

}  // namespace iw
