#pragma once
// Everything one run of the program keeps between calls: the values set at
// start-up, the network-error flag, the exit clean-up, and the state of the
// layers above (the engine's work areas, the browse views, the instance
// folder), each created on first use. It is one object so that a new run in
// the same process, as every test is, starts from nothing with reset().

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vardo {

// Values the whole run reads, set at start-up.
struct RunValues {
    std::string PRG_ID = "KOBA_Software_VARDO!"; // program identifier and file marker
    std::string PATH;                            // folder proposed by the next file dialog
    std::string ACS_USER = "USER";               // base name of the recent-files file
    std::string ACS_TEMP; // the instance folder, with a closing "/"; empty until it exists
};

class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    ~RunState() { reset(); }

    RunValues values;
    // Set quietly by the error handler when an open or append failed because
    // another user holds the table.
    bool netErr = false;
    // The exit clean-up registered by start-up.
    std::function<void()> exitCleanup;

    // The state a layer above keeps for the run (a default-constructible
    // type of its own), created on first use and dropped by reset().
    template <class State> State& part() {
        static const size_t slot = newSlot();
        if (slot >= parts_.size()) parts_.resize(slot + 1);
        std::shared_ptr<void>& held = parts_[slot];
        if (!held) {
            held = std::make_shared<State>();
            created_.push_back(slot);
        }
        return *static_cast<State*>(held.get());
    }

    // Drops the state of every layer, the latest created first (the engine
    // closes its tables as it goes), and sets every value back to its start.
    void reset();

private:
    static size_t newSlot();

    std::vector<std::shared_ptr<void>> parts_;
    std::vector<size_t> created_;
};

RunState& runState();

} // namespace vardo
