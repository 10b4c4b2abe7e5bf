# add_qt_test(<name> SOURCES <files…> [LIBS <targets…>] [TIMEOUT <seconds>] [CORE])
#
# One executable per area: every test class in SOURCES registers itself with
# PIMBROOK_TEST_CLASS (tests/support/test_registry.h) and the shared main runs
# them all. Tests run offscreen, so no display is needed. CORE runs them on a QCoreApplication without
# Qt Widgets (test_support_core) instead of a QApplication (test_support).
option(PIMBROOK_UNITY "Compile the test files of one executable together, a few at a time" ON)
set(PIMBROOK_UNITY_BATCH_SIZE 8 CACHE STRING "Test files compiled together in one unit")

# Test files are small and share heavy headers (the server, the screens, the providers): compiled a few
# at a time, each batch parses those headers and instantiates their templates once.
# Files of one batch share their anonymous namespaces and using-directives: two helpers of the same name
# and signature, two constants or two fixtures of the same name in files of one executable fail with
# "redefinition of … {anonymous}::name" in Unity/unity_N_cxx.cxx, and a file-local helper named like a
# fixture header's makes that helper's calls ambiguous in batch mates that use the fixture's namespace. Rename the newer one, move it to a shared fixture header,
# or list the file with pimbrook_own_unit() in its area's CMakeLists.txt. Which files share a batch
# shifts as files are added, so any two files of one executable must not clash, not only batch mates.
# -DPIMBROOK_UNITY=OFF compiles every file on its own (faster when editing one test over and over).
function(pimbrook_unity_batches target)
  if(PIMBROOK_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${PIMBROOK_UNITY_BATCH_SIZE})
  endif()
endfunction()

# pimbrook_own_unit(<files…>): these test files (paths relative to the calling CMakeLists.txt) compile on
# their own, outside the batches, because a file-local name of theirs is also defined by another file of
# the same executable.
function(pimbrook_own_unit)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(add_qt_test name)
  cmake_parse_arguments(ARG "CORE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_CORE)
    set(support test_support_core)
    set(pch CORE_TEST)
  else()
    set(support test_support)
    set(pch TEST)
  endif()
  target_link_libraries(${name} PRIVATE ${support} Qt6::Test ${ARG_LIBS})
  pimbrook_use_pch(${name} ${pch})
  pimbrook_unity_batches(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
