# The layers' libraries and the check of what each of their objects read.

# A static library of every .cpp below its layer's folders, linking the
# libraries of the layers it may use:
#   add_layer_library(name FOLDERS folder... [LINKS library...] [TOP_HEADERS_ONLY])
# Its users see the folders' headers only through an include root of the
# library's own (links to the folders under build/layers/<name>/), so a file
# may include the headers of its own layer and of the libraries its library
# links, and an include of any other folder fails the build with "No such
# file or directory". With TOP_HEADERS_ONLY (the platform) its users' root
# holds links to the headers at the top of each folder alone, not to its
# subfolders (the backends); its own sources see the whole folders through
# build/layers/<name>_own/. The folders and the flag stay on the target for
# add_include_rules.
function(add_layer_library name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "TOP_HEADERS_ONLY" "" "FOLDERS;LINKS")
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  set(own_root ${root})
  if(layer_TOP_HEADERS_ONLY)
    set(own_root ${CMAKE_BINARY_DIR}/layers/${name}_own)
  endif()
  set(sources)
  foreach(folder ${layer_FOLDERS})
    collect_sources(found ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
    get_filename_component(parent ${own_root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${own_root}/${folder} SYMBOLIC)
    if(layer_TOP_HEADERS_ONLY)
      file(MAKE_DIRECTORY ${root}/${folder})
      file(GLOB stale LIST_DIRECTORIES false ${root}/${folder}/*)
      if(stale)
        file(REMOVE ${stale})
      endif()
      file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
      foreach(header ${headers})
        get_filename_component(header_name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${header_name} SYMBOLIC)
      endforeach()
    endif()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PRIVATE ${own_root} INTERFACE ${root})
  target_link_libraries(${name} PUBLIC ${layer_LINKS})
  set_target_properties(${name} PROPERTIES LAYER_FOLDERS "${layer_FOLDERS}"
                        LAYER_TOP_HEADERS_ONLY ${layer_TOP_HEADERS_ONLY})
endfunction()

# Collects the sources of one library folder; each subsystem folder globs its own
# files so that adding a file never needs an edit here.
function(collect_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets of `dir` and its subfolders whose type is one of `types`.
function(collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type IN_LIST ARGN)
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdir ${subdirs})
    collect_targets(${subdir} more ${ARGN})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project's libraries that `target` links, the whole way down.
function(collect_project_links target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      if(TARGET ${link} AND NOT link IN_LIST seen)
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND seen ${link})
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The include rule, checked from what the compiler really read: once every
# object of the tree is compiled, the checker (tests/tools/layers/
# layer_includes.cpp) reads each object's dependency list from ninja's deps
# log and fails the build naming each file an object read past its layer's
# doors. It waits for every compiled target, so that it reads the log (as a
# dry run, which writes nothing) when no compile is still writing to it.
# Called last, when every target of the tree exists:
#   add_include_rules(CHECKER program BACKEND_USERS folder...)
# BACKEND_USERS: the top folders whose sources may include the files below a
# TOP_HEADERS_ONLY layer's top headers (the platform's backends).
function(add_include_rules)
  cmake_parse_arguments(PARSE_ARGV 0 rules "" "CHECKER" "BACKEND_USERS")
  if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
    message(FATAL_ERROR "The include rule reads ninja's dependency lists: configure with -G Ninja")
  endif()
  collect_targets(${CMAKE_SOURCE_DIR} compiled STATIC_LIBRARY SHARED_LIBRARY MODULE_LIBRARY OBJECT_LIBRARY EXECUTABLE)
  set(manifest "source ${CMAKE_SOURCE_DIR}\nbuild ${CMAKE_BINARY_DIR}\nninja ${CMAKE_MAKE_PROGRAM}\n")
  list(JOIN rules_BACKEND_USERS " " backend_users)
  string(APPEND manifest "backend-users ${backend_users}\n")
  foreach(target ${compiled})
    get_target_property(folders ${target} LAYER_FOLDERS)
    if(folders)
      get_target_property(top_only ${target} LAYER_TOP_HEADERS_ONLY)
      set(kind whole)
      if(top_only)
        set(kind top)
      endif()
      list(JOIN folders " " folders)
      collect_project_links(${target} uses)
      list(JOIN uses " " uses)
      string(APPEND manifest "layer ${target} ${kind} ${folders}\nuses ${target} ${uses}\n")
    endif()
    set(objects $<TARGET_OBJECTS:${target}>)
    string(APPEND manifest "$<$<BOOL:${objects}>:object ${target} $<JOIN:${objects},\nobject ${target} >\n>")
  endforeach()
  set(manifest_file ${CMAKE_BINARY_DIR}/include_rules_manifest.txt)
  file(GENERATE OUTPUT ${manifest_file} CONTENT "${manifest}")
  set(stamp ${CMAKE_BINARY_DIR}/include_rules.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${rules_CHECKER} ${manifest_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${rules_CHECKER} ${compiled} ${manifest_file}
    COMMENT "Checking what every object read against the layers' doors"
    VERBATIM)
  add_custom_target(include_rules ALL DEPENDS ${stamp})
endfunction()
