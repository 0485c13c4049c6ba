# The test layers that scripts run, each one CTest test named after its layer. A build tree
# registers the layers that run against its programs, named by its preset in TEST_LAYERS. Each test
# is labelled with its layer's name and with what it needs or costs (wine, release, root, slow), so
# that a test preset or `ctest -L` picks a layer or a kind of layer.
set(TEST_LAYERS "" CACHE STRING "The layers run by scripts that this build tree registers with CTest")
set(RELEASE_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/release" CACHE PATH
    "The build of the shipped installer, which the vm layer runs beside this tree's tests")

# test_layer(NAME TIMEOUT SECONDS [LABELS LABEL...] COMMAND ARG...)
function(test_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "TIMEOUT" "LABELS;COMMAND")
  if(NOT name IN_LIST TEST_LAYERS)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${layer_COMMAND} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${name};${layer_LABELS}" TIMEOUT ${layer_TIMEOUT})
endfunction()

# The time-outs leave room for a machine shared with other builds (the README has the
# measured times); the vm layer's covers building the guest image on a busy machine.
set(scripts ${CMAKE_SOURCE_DIR}/scripts)
test_layer(bench-report TIMEOUT 120 COMMAND python3 -B -m unittest discover -s tools/bench -p *_test.py)
test_layer(tally TIMEOUT 120 COMMAND python3 -B -m unittest discover -s tools/test_tally -p *_test.py)
# Every shell script of the repository, its warnings and errors (.shellcheckrc holds the settings).
test_layer(shellcheck TIMEOUT 120 COMMAND bash -c "find scripts .ci -type f ! -name '*.py' -exec shellcheck -S warning {} +")
# Every C++ file of the repository as clang-format would write it (.clang-format holds the style).
test_layer(format TIMEOUT 120 COMMAND bash -c "git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror")
test_layer(win32 TIMEOUT 900 LABELS wine COMMAND ${scripts}/win32-tests ${CMAKE_BINARY_DIR})
test_layer(ui TIMEOUT 3600 LABELS wine slow COMMAND ${scripts}/ui-tests ${CMAKE_BINARY_DIR})
test_layer(interference TIMEOUT 1800 LABELS wine slow COMMAND ${scripts}/interference-tests ${CMAKE_BINARY_DIR})
test_layer(check-exe TIMEOUT 600 LABELS release COMMAND ${scripts}/check-exe $<TARGET_FILE:installer>)
test_layer(dist TIMEOUT 3600 LABELS release slow COMMAND python3 -B tools/pe_check/dist_test.py ${CMAKE_BINARY_DIR})
test_layer(reproducible TIMEOUT 1200 LABELS release COMMAND ${scripts}/reproducible-tests)
test_layer(vm TIMEOUT 5400 LABELS root slow COMMAND ${scripts}/vm-tests ${RELEASE_BUILD_DIR} ${CMAKE_BINARY_DIR})
test_layer(crash TIMEOUT 5400 LABELS root slow COMMAND ${scripts}/crash-tests ${CMAKE_SOURCE_DIR}/build/crash-release)
