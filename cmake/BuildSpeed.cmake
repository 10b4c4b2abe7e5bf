# Compiler cache and precompiled headers: repeated builds (CI, a second clone, a branch switch) compile
# the heavy Qt, QCoro and standard headers once.
#
# ccache is used when installed; PIMBROOK_CCACHE=0 in the environment (at configure time) turns it off.
# Hits are shared between clones in different folders: paths under the source tree are hashed relative to
# it, and the build folder is not part of the hash.
# PIMBROOK_PCH=OFF turns the precompiled headers off (for checking that every file includes what it uses).

find_program(PIMBROOK_CCACHE_PROGRAM ccache)
if(PIMBROOK_CCACHE_PROGRAM AND NOT "$ENV{PIMBROOK_CCACHE}" STREQUAL "0")
  set(CMAKE_CXX_COMPILER_LAUNCHER
    env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${PIMBROOK_CCACHE_PROGRAM})
endif()

# A target's moc step reads the headers of the libraries it uses, not the built libraries, so it need not
# wait for them: a test's files compile while the libraries are still being built.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

option(PIMBROOK_PCH "Precompile the heavy third-party headers" ON)

# Four header sets, each compiled once by a small owner target and reused by every target of its kind.
# A precompiled header is only valid where the compile definitions are a superset of its owner's, so each
# owner links the fewest Qt modules its consumers all have. Project headers stay out: they change often.
set(PIMBROOK_PCH_CORE_HEADERS
  <algorithm> <functional> <memory> <optional> <utility> <vector>
  <QtCore/QCoreApplication> <QtCore/QDate> <QtCore/QMetaType> <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QTime>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QHash> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
  <QtCore/QUrl> <QtCore/QUrlQuery> <QtCore/QVariant>
  <QCoroTask>)
set(PIMBROOK_PCH_UI_HEADERS ${PIMBROOK_PCH_CORE_HEADERS}
  <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QPixmap>
  <QtWidgets/QBoxLayout> <QtWidgets/QFrame> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QScrollArea> <QtWidgets/QStackedWidget> <QtWidgets/QToolButton>
  <QtWidgets/QWidget>)
set(PIMBROOK_PCH_TEST_HEADERS ${PIMBROOK_PCH_UI_HEADERS}
  <QtTest/QSignalSpy> <QtTest/QTest>)
# Tests of the core library link no Qt Widgets: their header set leaves the widget headers out (Gui stays:
# the core has it, and QtTest's headers read its marker).
set(PIMBROOK_PCH_CORE_TEST_HEADERS ${PIMBROOK_PCH_CORE_HEADERS}
  <QtTest/QSignalSpy> <QtTest/QTest>)

# Qt's test module defines the test's build and source folders as absolute paths, different in every clone
# and every test folder: they would defeat both the cache and the shared header. No test looks data up
# through them (QFINDTESTDATA), so only the module's own marker stays.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

function(pimbrook_pch_owner name headers)
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Holds the shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${${headers}})
endfunction()

if(PIMBROOK_PCH)
  pimbrook_pch_owner(pimbrook_pch_core PIMBROOK_PCH_CORE_HEADERS Qt6::Core QCoro6::Core)
  pimbrook_pch_owner(pimbrook_pch_ui PIMBROOK_PCH_UI_HEADERS Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
  # QtTest adds its network helpers when the network module is there: every test links it (test_support).
  pimbrook_pch_owner(pimbrook_pch_test PIMBROOK_PCH_TEST_HEADERS
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test QCoro6::Core)
  pimbrook_pch_owner(pimbrook_pch_core_test PIMBROOK_PCH_CORE_TEST_HEADERS
    Qt6::Core Qt6::Gui Qt6::Network Qt6::Test QCoro6::Core)
endif()

# pimbrook_use_pch(<target> CORE|UI|TEST|CORE_TEST): the target compiles with that kind's precompiled header.
function(pimbrook_use_pch target kind)
  if(PIMBROOK_PCH)
    string(TOLOWER ${kind} kind)
    target_precompile_headers(${target} REUSE_FROM pimbrook_pch_${kind})
  endif()
endfunction()

# Linking is a large share of a build: some thirty test executables each take in the libraries with
# their debug information. lld links them several times faster than the default linker; without it the
# default one is used. PIMBROOK_LLD=OFF keeps the default linker.
find_program(PIMBROOK_LLD_PROGRAM ld.lld)
option(PIMBROOK_LLD "Link with lld when it is installed" ON)
if(PIMBROOK_LLD AND PIMBROOK_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# moc reads every header a file includes, Qt's and the system's too, to learn macros and classes that our
# files never need from there: run through cmake/moc-project-includes.in it reads only ours, which takes
# most of the moc steps' time away. The generated code is the same, save moc's copy of an include Qt's own
# headers ask for. PIMBROOK_FAST_MOC=OFF gives moc every include folder.
option(PIMBROOK_FAST_MOC "Give moc only the project's include folders" ON)

# Unity batches: the files of one target compile a few at a time, so each batch parses the heavy headers
# (Qt, QCoro, the server, the screens, the providers) and instantiates and emits their templates, coroutine
# frames and debug information once instead of in every file.
# Files of one batch share their anonymous namespaces, statics and using-directives: two file-local helpers,
# constants, types or aliases of the same name in files of one target fail with "redefinition of
# … {anonymous}::name" in Unity/unity_N_cxx.cxx, and a file-local helper named like a visible namespace's
# makes its calls ambiguous in batch mates (so does a Q_DECLARE_METATYPE of one type in two files: declare it
# in a shared header). Give the newer one a name saying what it is, or fold real copies into a shared
# function. Which files share a batch shifts as files are added, so any two files of one target must not
# clash, not only batch mates.
# -DPIMBROOK_UNITY=OFF compiles every file on its own (faster when editing one file over and over).
option(PIMBROOK_UNITY "Compile the files of each library and test executable together, a few at a time" ON)
# Sixteen files to a unit cost a quarter less compiler time than eight (the screens' and providers'
# templates, coroutine frames and debug information are made once per unit) and still leave some thirty
# library units and as many test units to share out between the cores; a whole folder in one unit saves a
# little more but makes one unit of seventy widgets, which a single edit compiles again and which finishes
# last on two cores.
set(PIMBROOK_UNITY_BATCH_SIZE 16 CACHE STRING "Test files compiled together in one unit")
set(PIMBROOK_UNITY_LIBRARY_BATCH_SIZE 16 CACHE STRING "Library files compiled together in one unit")

# pimbrook_unity_batches(<target> [<files per unit>]): the target compiles in unity batches (of
# PIMBROOK_UNITY_BATCH_SIZE files when no size is given).
function(pimbrook_unity_batches target)
  if(NOT PIMBROOK_UNITY)
    return()
  endif()
  set(size ${PIMBROOK_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${size})
  # GCC takes a file included into a batch for a header and warns that a coroutine frame holding a
  # file-local type "has no linkage"; each file is still in exactly one unit, so nothing is shared.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# pimbrook_fast_moc(): every target with AUTOMOC below the current folder uses that moc; called once, at
# the end of the top-level CMakeLists.txt, when every target exists.
function(pimbrook_fast_moc)
  if(NOT PIMBROOK_FAST_MOC)
    return()
  endif()
  get_target_property(PIMBROOK_REAL_MOC Qt6::moc LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/moc-project-includes)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-project-includes.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()
