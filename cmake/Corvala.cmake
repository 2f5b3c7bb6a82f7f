# corvala_platform_lib(<name> DEPS <targets...>)
# Builds platform/<name>/*.cpp into the static library platform_<name>.
function(corvala_platform_lib name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  add_library(platform_${name} STATIC ${srcs})
  target_include_directories(platform_${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
  target_compile_options(platform_${name} PRIVATE ${CORVALA_WARNINGS})
  target_link_libraries(platform_${name} PUBLIC ${ARG_DEPS})
endfunction()

# corvala_test(<name> <dir> [LIBS <targets...>] [ENV <NAME=value...>]): every .cpp below <dir>
# becomes one GoogleTest program. ENV entries replace the tests' environment entries of the same
# names for this program only.
function(corvala_test name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY CORVALA_TEST_PROGRAMS test_${name})
  target_compile_options(test_${name} PRIVATE ${CORVALA_WARNINGS})
  if(CORVALA_SANITIZE)
    # Test files are mostly assertions, and optimising them takes over half their compile time;
    # the code they test keeps -O1, so the sanitizer runs keep their speed.
    target_compile_options(test_${name} PRIVATE -O0)
  endif()
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
  # The discovered tests' properties pass through a flat list that splits the environment's
  # entries apart, so the environment is set by a file that CTest reads after the tests.
  set(env ${CORVALA_TEST_ENV})
  foreach(entry ${ARG_ENV})
    string(REGEX REPLACE "=.*" "" key "${entry}")
    list(FILTER env EXCLUDE REGEX "^${key}=")
    list(APPEND env "${entry}")
  endforeach()
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_environment.cmake)
  file(WRITE ${env_file}
    "if(test_${name}_TESTS)\n"
    "  set_tests_properties(\${test_${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# corvala_test_properties(<program> <regex> <property> <value> ...): sets CTest properties on the
# tests of test_<program> (of every test program for ALL) whose names match <regex>. The tests
# are only known once their program has listed them, so the properties are set by a file that
# CTest reads after them.
function(corvala_test_properties program regex)
  if(program STREQUAL "ALL")
    get_property(programs GLOBAL PROPERTY CORVALA_TEST_PROGRAMS)
  else()
    set(programs test_${program})
  endif()
  set(lists "")
  foreach(p ${programs})
    string(APPEND lists " ${p}_TESTS")
  endforeach()
  get_property(n GLOBAL PROPERTY CORVALA_TEST_PROPERTY_FILES)
  math(EXPR n "${n} + 1")
  set_property(GLOBAL PROPERTY CORVALA_TEST_PROPERTY_FILES ${n})
  string(REPLACE "\\" "\\\\" regex "${regex}")
  string(JOIN " " properties ${ARGN})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/test_properties_${n}.cmake)
  file(WRITE ${file}
    "foreach(test IN LISTS${lists})\n"
    "  if(test MATCHES \"${regex}\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES ${properties})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
