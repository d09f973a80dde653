#pragma once
// A variable of each kind that a layer's library may hold, in a library of
// the tests' own that the reset check reads as it reads the game's and the
// engine's (tests/CMakeLists.txt): the check's own test changes each one and
// expects it named (state_reset_test.cpp).
namespace planted {

inline int inlineCounter = 0;

inline int& InlineFunctionCounter() {
    static int counter = 0;
    return counter;
}

template <typename Tag>
struct TemplateHolder {
    static int counter;
};
template <typename Tag>
int TemplateHolder<Tag>::counter = 0;

// Each variable, reached through the library's own code, so that the library
// defines it (an inline variable or a template's member is emitted where it
// is used).
int& InlineCounter();
int& InlineFunctionStatic();
int& TemplateMember();
int& FileLocalCounter();
int& GlobalCounter();

}  // namespace planted
