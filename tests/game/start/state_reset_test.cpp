// The reset check sees a variable of every kind a layer may define: a
// planted one of each, changed, is named until it holds its program-start
// value again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/start/planted_state.h"
#include "tests/support/program_start_state.h"

namespace {

struct PlantedCase {
    const char* kind;
    int& (*variable)();
    const char* named;  // as the check names it
};

const PlantedCase kPlanted[] = {
    {"a global", planted::GlobalCounter, "plantedGlobalCounter"},
    {"a file-local variable", planted::FileLocalCounter,
     "planted_state.cpp: planted::(anonymous namespace)::fileLocalCounter"},
    {"an inline variable", planted::InlineCounter, "planted::inlineCounter"},
    {"a static of an inline function", planted::InlineFunctionStatic, "planted::InlineFunctionCounter()::counter"},
    {"a template's static member", planted::TemplateMember, "planted::TemplateHolder<void>::counter"},
};

TEST(StateResetCheck, NamesAChangedVariableOfEveryKindUntilItIsBack) {
    for (const PlantedCase& planted : kPlanted) {
        SCOPED_TRACE(planted.kind);
        int& variable = planted.variable();
        ASSERT_THAT(test::GlobalsNotAsAtProgramStart(), testing::Not(testing::Contains(planted.named)));
        ++variable;
        EXPECT_THAT(test::GlobalsNotAsAtProgramStart(), testing::Contains(planted.named));
        --variable;
        EXPECT_THAT(test::GlobalsNotAsAtProgramStart(), testing::Not(testing::Contains(planted.named)));
    }
}

}  // namespace
