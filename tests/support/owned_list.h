#pragma once
// A list of resources that a test made and owns: its end releases them, which
// an engine list's end never does (resource.h).
#include "engine/core/resource.h"

namespace test {

struct OwnedList : ResourceList {
    OwnedList() = default;
    ~OwnedList() { ReleaseAll(); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
};

}  // namespace test
