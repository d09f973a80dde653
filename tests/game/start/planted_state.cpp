/*
 * Defines the accessors that the header declares, each returning one planted counter, so this
 * library itself holds every kind of variable.
 */
#include "tests/game/start/planted_state.h"

int plantedGlobalCounter = 0;

namespace planted {
namespace {

int fileLocalCounter = 0;

}  // namespace

int& InlineCounter() { return inlineCounter; }
int& InlineFunctionStatic() { return InlineFunctionCounter(); }
int& TemplateMember() { return TemplateHolder<void>::counter; }
int& FileLocalCounter() { return fileLocalCounter; }
int& GlobalCounter() { return plantedGlobalCounter; }

}  // namespace planted
