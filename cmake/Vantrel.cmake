# Shared helpers for the project's CMake files.

# vantrel_library(name DIR dir [EXCLUDE file...] DEPS lib...)
# A static library from every .cpp in the folder, so new files need no CMake edit.
function(vantrel_library name)
  cmake_parse_arguments(A "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# vantrel_tests(name LIBS lib...): one GoogleTest program from every .cpp of the
# calling folder; each test case is its own CTest entry.
function(vantrel_tests name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} vt_testsupport GTest::gtest GTest::gmock
                        Threads::Threads)
  # NO_PRETTY_VALUES: parameter values would make test names of hundreds of characters.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "VANTREL_DATA=${CMAKE_SOURCE_DIR}/data")
endfunction()

# vantrel_fuzz(name SOURCE file LIBS lib...): a libFuzzer target when VANTREL_FUZZ is on;
# otherwise the same entry point linked with a driver that replays the corpus
# folder fuzz/corpus/<name>, run as an ordinary test.
function(vantrel_fuzz name)
  cmake_parse_arguments(A "" "SOURCE" "LIBS" ${ARGN})
  set(target fuzz_${name})
  if(VANTREL_FUZZ)
    add_executable(${target} ${A_SOURCE})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${A_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME fuzz_replay.${name}
             COMMAND ${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()
