# The include rule (add_include_rules, cmake/layers.cmake) over a small
# layered tree (fixture/) with a file per case, built as the project is:
# the build must fail at the rule naming every compiled case that reads past
# a layer's doors, however its include is written, and none of the others;
# once those files are gone, the same build passes; an object it has no
# dependency list for fails it.
#   cmake -DCHECKER=<layer_includes> -DLAYERS=<layers.cmake> -DFIXTURE=<fixture folder> -DCOMPILER=<c++>
#         -DNINJA=<ninja> -DWORK=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tree ${WORK}/tree)
set(build ${WORK}/build)
# Each case: a file of the tree | its text | "pass" or "fail" for a compiled
# file, "-" for one that only others include. In the fixture game_flow is
# below game_screens, and only the platform and the tests may include the
# platform's backend (platform/sdl/).
set(cases
  "game/screens/lower_layers.cpp|#include <game/flow/flow.h>\n#include \"engine/core/core.h\"|pass"
  # What the compiler reads decides, not how the include is spelled.
  "game/flow/relative_in_layer.cpp|#include \"../flow/flow.h\"|pass"
  "game/flow/comment_in_directive.cpp|#/**/include \"../screens/screens.h\"|fail"
  "game/flow/continued_line.cpp|#include \\\n    \"../screens/screens.h\"|fail"
  "game/flow/macro.cpp|#define HIGHER \"../screens/screens.h\"\n#include HIGHER|fail"
  "game/flow/include_next.cpp|#include_next \"../screens/screens.h\"|fail"
  "game/flow/import.cpp|#import \"../screens/screens.h\"|fail"
  "game/flow/part.inc|#include \"../screens/screens.h\"|-"
  "game/flow/reads_inc.cpp|#include \"game/flow/part.inc\"|fail"
  "game/flow/part.hpp|#include \"${tree}/game/screens/screens.h\"|-"
  "game/flow/reads_hpp.cpp|#include <game/flow/part.hpp>|fail"
  "game/flow/angle_climb.cpp|#include <game/flow/../screens/screens.h>|fail"
  "game/flow/tests_header.cpp|#include \"../../tests/support.h\"|fail"
  "tests/support.h|#pragma once\n#define TESTS_SUPPORT|-"
  "engine/core/backend.cpp|#include \"../../platform/sdl/backend.h\"|fail"
  "tools/backend.cpp|#include \"platform/sdl/backend.h\"|fail")

file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${tree})
# The fixture's own sources keep to their doors.
file(GLOB_RECURSE keeping RELATIVE ${FIXTURE} ${FIXTURE}/*.cpp)
set(breaching)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  file(WRITE ${tree}/${file} "${text}\n")
  if(expected STREQUAL "fail")
    list(APPEND breaching ${file})
  elseif(expected STREQUAL "pass")
    list(APPEND keeping ${file})
  endif()
endforeach()

# Configures and builds the tree. The build's programs (cmake, ninja, the
# compiler) are the system's: the sanitizer runtime that a sanitizer run
# preloads into the tests is no part of them.
function(build out)
  set(system ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD ${CMAKE_COMMAND})
  execute_process(COMMAND ${system} -S ${tree} -B ${build} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
                          -DCMAKE_CXX_COMPILER=${COMPILER} -DLAYERS=${LAYERS} -DCHECKER=${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    execute_process(COMMAND ${system} --build ${build}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  set(${out}_result ${result} PARENT_SCOPE)
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

build(first)
if(first_result EQUAL 0 OR NOT first MATCHES "read past the layers' doors")
  message(FATAL_ERROR "the fixture did not build up to the include rule, or the rule let it pass:\n${first}")
endif()
set(failures 0)
foreach(file IN LISTS breaching keeping)
  string(FIND "${first}" "\n${file} (" at)
  if(file IN_LIST breaching AND at EQUAL -1)
    message(SEND_ERROR "${file}: reads past a layer's doors, but the rule did not name it")
    math(EXPR failures "${failures} + 1")
  elseif(file IN_LIST keeping AND NOT at EQUAL -1)
    message(SEND_ERROR "${file}: keeps to its layer's doors, but the rule named it")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include case(s) went wrong; the rule said:\n${first}")
endif()

list(TRANSFORM breaching PREPEND ${tree}/)
file(REMOVE ${breaching})
build(second)
if(NOT second_result EQUAL 0)
  message(FATAL_ERROR "without the breaching files the rule still failed the build:\n${second}")
endif()

# An object without a dependency list in the deps log (never built, or built
# by another tool) fails the rule rather than passing unread.
file(READ ${build}/include_rules_manifest.txt manifest)
file(WRITE ${WORK}/unbuilt.txt "${manifest}object tools_sources ${build}/never_built.o\n")
execute_process(COMMAND ${CHECKER} ${WORK}/unbuilt.txt RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_QUIET)
if(NOT result EQUAL 2 OR NOT output MATCHES "no current dependency list for [^\n]*never_built.o")
  message(FATAL_ERROR "an object without a dependency list gave status ${result}:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
