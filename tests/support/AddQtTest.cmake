# add_qt_test(<name> SOURCES <files…> [LIBS <targets…>] [TIMEOUT <seconds>] [CORE])
#
# One executable per area: every test class in SOURCES registers itself with
# PIMBROOK_TEST_CLASS (tests/support/test_registry.h) and the shared main runs
# them all. Tests run offscreen, so no display is needed. CORE runs them on a QCoreApplication without
# Qt Widgets (test_support_core) instead of a QApplication (test_support).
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
  # Tests moc their own files (#include "….moc"), so moc's collecting file is mostly empty; with the
  # precompiled header it would still take seconds and a megabyte of debug information, per executable.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  pimbrook_unity_batches(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
