# add_qt_tests_per_folder(<prefix> LIBS <targets…>)
# Every sub-folder of the current source folder that holds test sources becomes one
# executable named <prefix>_<folder>, so adding a test file needs no CMake change.
function(add_qt_tests_per_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${child}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${child}/*.h)
      if(sources)
        add_qt_test(${prefix}_${child} SOURCES ${sources} LIBS ${ARG_LIBS})
      endif()
    endif()
  endforeach()
endfunction()
