include_guard(GLOBAL)
# The product's facts come from one table, install/resource_sets.toml, and the host's registry that
# tests and tools write from another, tests/host_registry.toml, and the colour schemes that the ui
# layer and the demo set from a third, tests/colour_schemes.toml: tools/facts/facts.py makes from them
# the installer's table and headers (in generated/) and the lists that scripts read (in facts/:
# the media's files, the plans, the update versions, the temporary files' name, the host's
# registry, the schemes). It runs when the tree is configured, so that a script finds the lists in any
# configured tree before anything is built, and again whenever a table or the generator changes.
# The tools project includes it too, for the installer's copy that it builds.
get_filename_component(product_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(PRODUCT_FACTS_TABLES ${product_root}/install/resource_sets.toml ${product_root}/tests/host_registry.toml
                         ${product_root}/tests/colour_schemes.toml)
set(PRODUCT_FACTS_GENERATOR ${product_root}/tools/facts/facts.py)
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)
execute_process(
  COMMAND ${Python3_EXECUTABLE} -B ${PRODUCT_FACTS_GENERATOR} ${CMAKE_BINARY_DIR}/generated ${CMAKE_BINARY_DIR}/facts
  RESULT_VARIABLE facts_result)
if(NOT facts_result EQUAL 0)
  message(FATAL_ERROR "the product's facts could not be made from their tables")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PRODUCT_FACTS_TABLES} ${PRODUCT_FACTS_GENERATOR})
