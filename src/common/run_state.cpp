#include "common/run_state.h"

namespace vardo {

size_t RunState::newSlot() {
    static size_t next = 0;
    return next++;
}

void RunState::reset() {
    while (!created_.empty()) {
        // Taken out of the list first: a state that reaches for another while
        // it goes finds that one still there, or creates it afresh.
        std::shared_ptr<void> dropped = std::move(parts_[created_.back()]);
        created_.pop_back();
        dropped.reset();
    }
    values = {};
    netErr = false;
    exitCleanup = nullptr;
}

RunState& runState() {
    static RunState state;
    return state;
}

} // namespace vardo
