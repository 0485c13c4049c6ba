# The product's facts come from one table, install/resource_sets.toml: tools/facts/facts.py makes
# from it the installer's table and headers (in generated/) and the lists that scripts read (in
# facts/: the media's files, the plans, the update versions, the temporary files' name). It runs
# when the tree is configured, so that a script finds the lists in any configured tree before
# anything is built, and again whenever the table or the generator changes.
set(PRODUCT_FACTS_TABLE ${CMAKE_SOURCE_DIR}/install/resource_sets.toml)
set(PRODUCT_FACTS_GENERATOR ${CMAKE_SOURCE_DIR}/tools/facts/facts.py)
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)
execute_process(
  COMMAND ${Python3_EXECUTABLE} -B ${PRODUCT_FACTS_GENERATOR} ${PRODUCT_FACTS_TABLE}
          ${CMAKE_BINARY_DIR}/generated ${CMAKE_BINARY_DIR}/facts
  RESULT_VARIABLE facts_result)
if(NOT facts_result EQUAL 0)
  message(FATAL_ERROR "install/resource_sets.toml: the product's facts could not be made from it")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PRODUCT_FACTS_TABLE} ${PRODUCT_FACTS_GENERATOR})
