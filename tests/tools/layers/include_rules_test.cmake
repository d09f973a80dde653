# The include check (scripts/check_includes.cmake) over a tree of one file per
# case: each include must pass or fail as the case says.
#   cmake -DCHECK=<check_includes.cmake> -DWORK=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

# Each case: the including file | the include line | pass or fail.
set(cases
  "game/screens/a.cpp|#include \"game/screens/title_menu.h\"|pass"
  "game/screens/a.cpp|#include <vector>|pass"
  "game/screens/a.cpp|#include <SDL2/SDL.h>|pass"
  "game/screens/a.cpp|#include \"../screens/title_menu.h\"|fail"
  "game/screens/a.cpp|#include \"game//screens/title_menu.h\"|fail"
  "game/screens/a.cpp|#include \"platform/sdl/window.h\"|fail"
  "tests/a.cpp|#include \"platform/sdl/window.h\"|pass"
  # An angle-bracket include is looked for under the include roots, where a
  # ".." after a layer's link climbs out into the whole source tree.
  "game/screens/a.cpp|#include <game/characters/../screens/title_menu.h>|fail"
  "game/flow/a.h|#include <engine/core/../../platform/d3d/raster.h>|fail"
  "tests/a.cpp|  #  include <../x.h>|fail"
  "game/screens/a.cpp|#include <a..b/c.h>|pass")

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  set(tree ${WORK}/case${index})
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DSTAMP=${tree}/stamp -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${file}: ${line}: expected ${expected}, the check gave ${got}\n${output}")
    math(EXPR failures "${failures} + 1")
  elseif(got STREQUAL "fail" AND NOT output MATCHES "${file}: ")
    message(SEND_ERROR "${file}: ${line}: refused without naming the file\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${index} include cases went wrong")
endif()
