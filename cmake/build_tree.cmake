# build-tree.env: what the scripts need to know of this build tree, so that none reads the CMake
# cache. One NAME=VALUE a line, the value being the rest of the line as it is: every build setting
# (the INSTALLER_ cache variables) and the path of every program the tree builds, under its target's
# name (installer, window_driver, replay_log, ...). scripts/lib/build-tree.sh and
# tools/pe_check/build_tree.py read it.

# build_tree_programs(DIRECTORY OUT_VAR): the executable targets of DIRECTORY and the directories
# below it.
function(build_tree_programs directory out_var)
  set(programs "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    build_tree_programs(${subdirectory} below)
    list(APPEND programs ${below})
  endforeach()
  set(${out_var} ${programs} PARENT_SCOPE)
endfunction()

function(write_build_tree_env)
  set(lines "")
  get_cmake_property(variables CACHE_VARIABLES)
  list(FILTER variables INCLUDE REGEX "^INSTALLER_")
  list(SORT variables)
  foreach(variable IN LISTS variables)
    string(APPEND lines "${variable}=${${variable}}\n")
  endforeach()
  build_tree_programs(${CMAKE_SOURCE_DIR} programs)
  list(SORT programs)
  foreach(program IN LISTS programs)
    string(APPEND lines "${program}=$<TARGET_FILE:${program}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/build-tree.env CONTENT "${lines}")
endfunction()

write_build_tree_env()
