#pragma once

#include <memory>

// A module's state struct made afresh in its own place, as at program start:
// every member back at its default, padding and the payload of an emptied
// optional included, which an assignment would leave as they were. It also
// serves structs whose members cannot be assigned (resource lists, threads,
// atomics).
template <class State>
void MakeFresh(State& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}
