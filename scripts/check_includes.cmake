# The include rules that the include roots of the layer libraries cannot
# enforce on their own, checked over every source of the tree before anything
# compiles (target include_rules, CMakeLists.txt):
#
# 1. A quoted include names its header by its path from the source root
#    ("game/screens/title_menu.h"): no "." or ".." step and no empty step. A
#    quoted include is first looked for beside the including file, so a
#    relative one ("../screens/title_menu.h") would reach a folder that its
#    layer's library does not see.
# 2. No include, quoted or in angle brackets, has a ".." step: an angle-bracket
#    one is looked for under the include roots, where a ".." after a layer's
#    link (<game/characters/../screens/title_menu.h>) climbs out of the layer
#    into the whole source tree.
# 3. Above the platform only its headers (platform/*.h) are included, never a
#    backend's (platform/sdl/..., platform/d3d/...); the platform's own
#    sources and the tests (tests/, fuzz/) may.
#
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P check_includes.cmake
# Names every include that breaks a rule and fails; writes STAMP when none does.
cmake_minimum_required(VERSION 3.25)

set(top_folders platform engine game apps tools tests bench fuzz)
set(backend_users platform tests fuzz)
set(globs)
foreach(folder ${top_folders})
  list(APPEND globs ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${globs})

set(include_regex "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
set(broken 0)
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "${include_regex}")
  if(NOT includes)
    continue()
  endif()
  string(REGEX MATCH "^[^/]*" source_top ${source})
  foreach(line ${includes})
    string(REGEX REPLACE "${include_regex}.*" "\\1" delimiter "${line}")
    string(REGEX REPLACE "${include_regex}.*" "\\2" path "${line}")
    string(REGEX MATCH "^[^/]*" include_top "${path}")
    set(problem "")
    if(delimiter STREQUAL "<")
      if(path MATCHES "(^|/)\\.\\.(/|$)")
        set(problem "no include has a \"..\" step: under an include root it climbs out of \
the layer's link into folders the layer may not use (docs/architecture.md, Layers)")
      endif()
    elseif(path MATCHES "(^|/)\\.\\.?(/|$)" OR path MATCHES "//" OR NOT include_top IN_LIST top_folders)
      set(problem "a quoted include names its header by its path from the source root \
(e.g. \"game/screens/title_menu.h\"), with no \".\", \"..\" or empty step: one relative to the \
including file reaches folders its layer may not use (docs/architecture.md, Layers)")
    elseif(path MATCHES "^platform/[^/]+/" AND NOT source_top IN_LIST backend_users)
      set(problem "above the platform only its own headers (platform/*.h) may be included, \
never a backend's (platform/<backend>/...) (platform/README.md)")
    endif()
    if(problem)
      message(SEND_ERROR "${source}: ${line}: ${problem}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the layer rules")
endif()
file(TOUCH ${STAMP})
