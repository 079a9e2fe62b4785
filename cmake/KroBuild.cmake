# Common build rules: one output folder for every shared library (so that
# libraries loaded by name are found beside the platform core), hidden
# visibility by default, warnings on, ccache when present; install rules that
# every library made with kro_add_library gets.
#
# Installed layout (the same relative layout as the build tree's, so that
# libraries loaded by name and the message catalogs are found the same way):
#   lib/                     shared libraries, with version and SOVERSION
#   lib/cmake/<Project>/     package configuration, version file, targets
#                            (namespace <Project>::)
#   lib/pkgconfig/<lib>.pc   one pkg-config file per library
#   include/<lib>/           public headers of each library
#   resources/msgcatalog/    message catalogs
include(CMakePackageConfigHelpers)
set(KRO_INSTALL_LIBDIR lib)
set(KRO_INSTALL_INCLUDEDIR include)
set(KRO_INSTALL_RESOURCEDIR resources)
set(KRO_INSTALL_CMAKEDIR ${KRO_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})
set(KRO_EXPORT_SET ${PROJECT_NAME}Targets)

find_program(KRO_CCACHE ccache)
find_program(KRO_ENV env)
if(KRO_CCACHE AND KRO_ENV)
  # The test programs share one precompiled GoogleTest header (below); the
  # cache serves compilations that use it only with these sloppinesses (the
  # header is made during the build, and its macros are checked by the
  # compiler itself, which refuses a header built with other ones).
  set(kro_sloppiness pch_defines,time_macros,include_file_mtime,include_file_ctime)
  set(kro_launcher "${KRO_ENV}" "CCACHE_SLOPPINESS=${kro_sloppiness}" "${KRO_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${kro_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${kro_launcher})
elseif(KRO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${KRO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${KRO_CCACHE}")
endif()

set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_SKIP_BUILD_RPATH OFF)
set(CMAKE_INSTALL_RPATH "$ORIGIN")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# CI builds treat warnings in our code as errors (outside headers are system
# includes, so their warnings are not ours).
if(KRO_WERROR)
  add_compile_options(-Werror)
endif()
# Source positions (__FILE__ in error raises and traces) relative to the
# source tree, never the absolute path of the machine that built the library.
# A build folder inside the tree gets source paths relative to itself
# ("../Platform/..."), mapped the same way.
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
file(RELATIVE_PATH kro_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
string(REGEX REPLACE "/$" "" kro_source_from_build "${kro_source_from_build}")
if(kro_source_from_build MATCHES "^\\.\\.(/\\.\\.)*$")
  add_compile_options("-fmacro-prefix-map=${kro_source_from_build}/=")
endif()

# Sanitizers (KRO_SANITIZE): ON or "address" builds everything with
# AddressSanitizer (LeakSanitizer included) and UBSan, "thread" with
# ThreadSanitizer. Every program and library of the build is instrumented,
# the processes the tests start included.
if(KRO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(KRO_SANITIZE)
  # A Debug build at -O1 runs the instrumented tests two to three times
  # faster than at -O0 and keeps stacks readable (frame pointers, no inlining
  # across files); other build types keep their own optimisation.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      $<$<CONFIG:Debug>:-O1>)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Relative to the build folder, where the compiler runs, so that the
    # command line does not name the clone's folder (compiler-cache hits).
    file(RELATIVE_PATH kro_ignorelist "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}/cmake/KroSanitizerIgnore.txt")
    add_compile_options("-fsanitize-ignorelist=${kro_ignorelist}")
  endif()
endif()

# OCCT geometry toolkits only. Used by Platform targets, never by the system.
if(NOT TARGET kro_occt)
  find_path(KRO_OCCT_INCLUDE_DIR Standard_Real.hxx PATH_SUFFIXES opencascade REQUIRED)
  add_library(kro_occt INTERFACE)
  target_include_directories(kro_occt SYSTEM INTERFACE "${KRO_OCCT_INCLUDE_DIR}")
  foreach(tk TKGeomAlgo TKGeomBase TKG3d TKG2d TKMath TKernel)
    find_library(KRO_OCCT_${tk} ${tk} REQUIRED)
    target_link_libraries(kro_occt INTERFACE "${KRO_OCCT_${tk}}")
  endforeach()
endif()

# The options a test program's own code is compiled with: a short build, the
# work the tests run being in the libraries, which keep the build type's
# optimisation. -O1 keeps the compiler's flow analysis (its warnings) in the
# optimised build; the sanitizer build, already at -O1 for the libraries,
# takes the test code at -O0, which halves its compile time. The
# undefined-behaviour checks stay in the libraries, where the work runs: in a
# test program's own code (mostly GoogleTest's assertions) they cost a third
# of its compile time for nothing; the address sanitizer keeps watching it.
function(_kro_test_options target)
  if(KRO_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  elseif(KRO_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0> -fno-sanitize=undefined)
  else()
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  endif()
  # GoogleTest's assertion macros expand to an if/else, which gcc takes for a
  # dangling else under an unbraced if of the test's own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
endfunction()

if(KRO_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # GoogleTest's header is most of a small test file's compile time: it is
  # parsed once into a precompiled header that every test program reuses
  # (same options as theirs).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KRO_SANITIZE OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(kro_gtest_pch "${CMAKE_CURRENT_LIST_DIR}/KroTestHeader.cpp")
    _kro_test_options(kro_gtest_pch)
    target_link_libraries(kro_gtest_pch PRIVATE GTest::gtest GTest::gtest_main pthread)
    target_precompile_headers(kro_gtest_pch PRIVATE <gtest/gtest.h>)
  endif()
  # Clang's header records the folder it was written in, so the compiler
  # cache, which hashes the header, would miss every test file of a clone in
  # another folder. The cache reads instead a checksum written beside the
  # header (its pch_external_checksum setting): of the compiler, of the
  # header's options less those naming the clone's folders, and of
  # GoogleTest's text as preprocessed with them; a clone in any folder gets
  # the same checksum, and any change to what the header holds changes it.
  if(TARGET kro_gtest_pch AND CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND KRO_CCACHE)
    target_compile_options(kro_gtest_pch PRIVATE -Xclang -fno-pch-timestamp)
    set(kro_pch "${CMAKE_BINARY_DIR}/CMakeFiles/kro_gtest_pch.dir/cmake_pch.hxx.pch")
    string(TOUPPER "${CMAKE_BUILD_TYPE}" kro_config)
    set(kro_pch_options "$<TARGET_PROPERTY:kro_gtest_pch,COMPILE_OPTIONS>")
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/kro_gtest_pch.options"
         CONTENT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${kro_config}} -std=c++${CMAKE_CXX_STANDARD}
$<JOIN:$<FILTER:${kro_pch_options},EXCLUDE,prefix-map>,\n>
$<JOIN:$<TARGET_PROPERTY:kro_gtest_pch,COMPILE_DEFINITIONS>,\n>
")
    add_custom_command(OUTPUT "${kro_pch}.sum"
                       COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
                               -DOPTIONS=${CMAKE_BINARY_DIR}/kro_gtest_pch.options -DOUT=${kro_pch}.sum
                               -P ${CMAKE_CURRENT_LIST_DIR}/KroPchChecksum.cmake
                       DEPENDS "${kro_pch}" "${CMAKE_BINARY_DIR}/kro_gtest_pch.options"
                               ${CMAKE_CURRENT_LIST_DIR}/KroPchChecksum.cmake
                       COMMENT "Checksum of the precompiled GoogleTest header")
    add_custom_target(kro_gtest_pch_checksum DEPENDS "${kro_pch}.sum")
    add_dependencies(kro_gtest_pch_checksum kro_gtest_pch)
    set(CMAKE_C_COMPILER_LAUNCHER ${KRO_ENV} "CCACHE_SLOPPINESS=${kro_sloppiness}" CCACHE_PCH_EXTSUM=true
                                  ${KRO_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
  endif()
endif()

# kro_add_library(<target> [OUTPUT <name>] DIRS <dir>... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]
#                 [DEFINES ...])
# One shared library from the given folders. In each folder:
#   include/   public headers: visible to every target that links the library;
#   internal/  headers shared inside the platform layer: visible to the library,
#              to its own tests and to the Platform targets that link it (even
#              through other libraries), never to system code;
#   src/       sources and private headers: visible to the library only.
# Sources are every .cpp and .c below src/.
function(kro_add_library target)
  cmake_parse_arguments(A "" "OUTPUT" "DIRS;PUBLIC_DEPS;PRIVATE_DEPS;DEFINES" ${ARGN})
  set(srcs)
  set(incs)
  set(internals)
  set(privates)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS "${d}/src/*.cpp" "${d}/src/*.c")
    list(APPEND srcs ${s})
    if(EXISTS "${d}/include")
      list(APPEND incs "${d}/include")
    endif()
    if(EXISTS "${d}/internal")
      list(APPEND internals "${d}/internal")
    endif()
    if(EXISTS "${d}/src")
      list(APPEND privates "${d}/src")
    endif()
  endforeach()
  if(NOT srcs)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${stub}" "// no sources yet\n")
    set(srcs "${stub}")
  endif()
  add_library(${target} SHARED ${srcs})
  if(A_OUTPUT)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT})
  endif()
  foreach(i ${incs})
    target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${i}>")
  endforeach()
  target_include_directories(${target} PRIVATE ${internals} ${privates})
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${target} PRIVATE ${A_DEFINES})
  # The internal headers, as a target the library's tests and the platform's
  # dependent libraries link.
  if(internals)
    add_library(${target}_internal INTERFACE)
    target_include_directories(${target}_internal INTERFACE ${internals})
    target_link_libraries(${target}_internal INTERFACE ${target})
  endif()
  _kro_is_platform(platform ${A_DIRS})
  if(platform)
    _kro_link_internals(${target} ${A_PUBLIC_DEPS} ${A_PRIVATE_DEPS})
  endif()
  _kro_finish_library(${target} "${incs}" "${A_PUBLIC_DEPS}" "${A_PRIVATE_DEPS}")
endfunction()

# What every shared library of ours gets once its sources and headers are set:
# the language level, version, run path, the properties the other rules read
# (KRO_DEPS, KRO_HOME) and the install rules of its public headers <incs>.
function(_kro_finish_library target incs public_deps private_deps)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
                        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  set_property(TARGET ${target} PROPERTY KRO_DEPS ${public_deps} ${private_deps})
  set_property(TARGET ${target} PROPERTY KRO_HOME "${CMAKE_CURRENT_SOURCE_DIR}")
  _kro_install_library(${target} "${incs}" "${public_deps}")
endfunction()

# Install rules of one library: the shared object, its public headers under
# include/<target>/, its pkg-config file; the package exports its target.
function(_kro_install_library target incs public_deps)
  target_include_directories(${target} INTERFACE "$<INSTALL_INTERFACE:${KRO_INSTALL_INCLUDEDIR}/${target}>")
  install(TARGETS ${target} EXPORT ${KRO_EXPORT_SET}
          LIBRARY DESTINATION ${KRO_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${KRO_INSTALL_LIBDIR})
  foreach(i ${incs})
    install(DIRECTORY "${i}/" DESTINATION ${KRO_INSTALL_INCLUDEDIR}/${target}
            FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.hxx")
  endforeach()
  # pkg-config: the library's public dependencies among ours are required
  # packages, other names are linked as they are.
  set(requires)
  set(libs "-L\${libdir} -l$<TARGET_FILE_BASE_NAME:${target}>")
  foreach(dep ${public_deps})
    if(TARGET ${dep})
      get_target_property(home ${dep} KRO_HOME)
      if(home)
        list(APPEND requires ${dep})
      endif()
    elseif(NOT dep MATCHES "^-")
      string(APPEND libs " -l${dep}")
    else()
      string(APPEND libs " ${dep}")
    endif()
  endforeach()
  list(JOIN requires ", " requires)
  set(pc "${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc")
  file(GENERATE OUTPUT "${pc}" CONTENT "prefix=\${pcfiledir}/../..
libdir=\${prefix}/${KRO_INSTALL_LIBDIR}
includedir=\${prefix}/${KRO_INSTALL_INCLUDEDIR}

Name: ${target}
Description: ${PROJECT_NAME} library ${target}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Libs: ${libs}
Cflags: -I\${includedir}/${target}
")
  install(FILES "${pc}" DESTINATION ${KRO_INSTALL_LIBDIR}/pkgconfig)
  set_property(GLOBAL APPEND PROPERTY KRO_INSTALLED_LIBRARIES ${target})
endfunction()

# The package configuration, written once every library is known (deferred to
# the end of the top-level folder).
function(_kro_install_package)
  get_property(libs GLOBAL PROPERTY KRO_INSTALLED_LIBRARIES)
  if(NOT libs)
    return()
  endif()
  install(EXPORT ${KRO_EXPORT_SET} NAMESPACE ${PROJECT_NAME}:: DESTINATION ${KRO_INSTALL_CMAKEDIR})
  list(JOIN libs " " KRO_PACKAGE_LIBRARIES)
  configure_package_config_file("${CMAKE_SOURCE_DIR}/cmake/KroPackageConfig.cmake.in"
                                "${CMAKE_BINARY_DIR}/package/${PROJECT_NAME}Config.cmake"
                                INSTALL_DESTINATION ${KRO_INSTALL_CMAKEDIR})
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/package/${PROJECT_NAME}ConfigVersion.cmake"
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES "${CMAKE_BINARY_DIR}/package/${PROJECT_NAME}Config.cmake"
                "${CMAKE_BINARY_DIR}/package/${PROJECT_NAME}ConfigVersion.cmake"
          DESTINATION ${KRO_INSTALL_CMAKEDIR})
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _kro_install_package)

# Sets <out> to TRUE when every folder given lies in the platform layer.
function(_kro_is_platform out)
  set(r FALSE)
  foreach(d ${ARGN})
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${d}")
    if(rel MATCHES "^Platform/")
      set(r TRUE)
    else()
      set(r FALSE)
      break()
    endif()
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# Links <target> privately to the internal headers of every library among
# <deps> and below them.
function(_kro_link_internals target)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo dep)
    if(NOT TARGET ${dep} OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(type ${dep} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(below ${dep} KRO_DEPS)
    if(below)
      list(APPEND todo ${below})
    endif()
    if(TARGET ${dep}_internal)
      target_link_libraries(${target} PRIVATE ${dep}_internal)
    endif()
  endwhile()
endfunction()

# kro_add_message_catalogs(<folder>): copies every <Catalog>.msgcat of a folder
# into the build's resource folder (lib/../resources/msgcatalog), where the
# message catalogs look for them beside the libraries, and installs them there.
function(kro_add_message_catalogs folder)
  file(GLOB cats CONFIGURE_DEPENDS "${folder}/*.msgcat")
  foreach(c ${cats})
    get_filename_component(n ${c} NAME)
    configure_file(${c} "${CMAKE_BINARY_DIR}/resources/msgcatalog/${n}" COPYONLY)
  endforeach()
  if(cats)
    install(FILES ${cats} DESTINATION ${KRO_INSTALL_RESOURCEDIR}/msgcatalog)
  endif()
endfunction()
# kro_capability(<library> <folder> <header> "<capability>")
# kro_capability(TO_COME "<capability>")
# Declares what a host comes for: the library it links, the folder (relative
# to this CMakeLists.txt) holding the capability, and the installed header it
# includes from that folder's include/; or a capability still to come.
# tools/walls/module_graph.py writes the README's capability table from these
# declarations and fails when the README differs.
function(kro_capability first)
  if(first STREQUAL "TO_COME")
    return()
  endif()
  if(NOT ARGC EQUAL 4)
    message(FATAL_ERROR "kro_capability(${first} ...): give <library> <folder> <header> \"<capability>\"")
  endif()
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${ARGV1}/include/${ARGV2}")
    message(FATAL_ERROR "kro_capability \"${ARGV3}\": no installed header ${ARGV1}/include/${ARGV2}")
  endif()
endfunction()


# kro_add_tests(<name> DIRS <dir>... DEPS <targets>... [LABELS <labels>...])
# One GoogleTest executable from every .cpp in the given test folders. The
# tests see the public headers of what they link, and the internal headers of
# the libraries whose CMake folder holds them (their own library); a library's src/
# stays private to it. Shared fixtures come from linking KroFixtures or
# KroOperatorFixtures (Platform/TestSupport/fixtures).
function(kro_add_tests name)
  if(NOT KRO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS "${d}/*.cpp")
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  _kro_test_options(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main pthread)
  if(TARGET kro_gtest_pch)
    target_precompile_headers(${name} REUSE_FROM kro_gtest_pch)
  endif()
  if(TARGET kro_gtest_pch_checksum)
    add_dependencies(${name} kro_gtest_pch_checksum)
  endif()
  foreach(dep ${A_DEPS})
    if(TARGET ${dep} AND TARGET ${dep}_internal)
      get_target_property(home ${dep} KRO_HOME)
      set(own FALSE)
      foreach(td ${A_DIRS})
        file(RELATIVE_PATH rel "${home}" "${td}")
        if(NOT rel MATCHES "^\\.\\.")
          set(own TRUE)
        endif()
      endforeach()
      if(own)
        target_link_libraries(${name} PRIVATE ${dep}_internal)
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/../lib")
  # The discovery script of this CMake splits a list given as one property, so
  # the first label goes with the tests and any further ones label the folder
  # (every test defined in it).
  list(POP_FRONT A_LABELS first)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${first}" TIMEOUT 300)
  if(A_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABELS})
  endif()
endfunction()

# kro_fuzzer_options(<target>)
# A fuzzer is built with libFuzzer, the address sanitizer and the undefined-
# behaviour sanitizer; undefined behaviour stops the run like a crash (without
# it the fuzzer only prints and goes on, and the pass stays green), and the
# checks left out in outside libraries' headers are those the sanitizer build
# leaves out.
function(kro_fuzzer_options target)
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  # Named from the build folder, where the compiler runs, so that a clone in
  # another folder still hits the compiler cache.
  file(RELATIVE_PATH ignorelist "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}/cmake/KroSanitizerIgnore.txt")
  target_compile_options(${target} PRIVATE ${flags} -fsanitize-ignorelist=${ignorelist})
  target_link_options(${target} PRIVATE ${flags})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib")
endfunction()
