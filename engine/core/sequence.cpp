/*
 * Resumes the innermost waiting coroutine, clearing its old wait first so it can record another.
 */
#include "engine/core/sequence.h"

namespace iw {

void Sequence::resume() {
    WaitState& w = waitState();
    std::coroutine_handle<> point = w.resumePoint ? w.resumePoint : handle;
    w.kind = WaitState::Kind::None;
    w.resumePoint = {};
    w.condition = nullptr;
    point.resume();
}

}  // namespace iw
