# Walls between the modules of one shared library.
#
# A library made of modules (TopologicalOperators/ for BrepOps) builds each
# module as an object library and links every module's objects into the one
# shared library. In each module folder:
#   include/   headers other modules above it and hosts may use; installed;
#   internal/  headers shared with the modules above it and with the module's
#              tests, never installed;
#   src/       sources and private headers: visible to the module only.
# A module compiles against its own folders, the include/ and internal/
# folders of the modules it declares below it (and of the modules those
# declare, since their headers include them), the library's shared private
# headers (PrivateInterfaces/) and the library's platform dependencies;
# nothing else of the library. A module can only declare modules declared
# before it, so the module graph cannot hold a cycle.

# kro_begin_modules(<library> [PRIVATE_HEADERS <folder>] [PUBLIC_DEPS <targets>...])
# Starts the list of modules of <library>; kro_add_module adds to it and
# kro_end_modules makes the shared library.
function(kro_begin_modules lib)
  cmake_parse_arguments(A "" "PRIVATE_HEADERS" "PUBLIC_DEPS" ${ARGN})
  set_property(GLOBAL PROPERTY KRO_MODULES_${lib})
  set_property(GLOBAL PROPERTY KRO_MODULES_${lib}_PRIVATE_HEADERS "${A_PRIVATE_HEADERS}")
  set_property(GLOBAL PROPERTY KRO_MODULES_${lib}_DEPS "${A_PUBLIC_DEPS}")
endfunction()

# kro_add_module(<library> <module> [DEPS <module>...] [PROBE <source>])
# Module <module> of <library> from the folder of that name: every .cpp below
# its src/ becomes an object of the library. With PROBE, a scratch target
# that compiles one source with the module's walls and joins nothing (built
# only on request, by the tests of the walls).
function(kro_add_module lib name)
  cmake_parse_arguments(A "" "PROBE" "DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  foreach(d ${A_DEPS})
    if(NOT TARGET ${lib}_${d}_headers)
      message(FATAL_ERROR "Module ${name} of ${lib} declares ${d} below it, but ${d} is no module declared "
                          "before it")
    endif()
  endforeach()
  get_property(private GLOBAL PROPERTY KRO_MODULES_${lib}_PRIVATE_HEADERS)
  get_property(libdeps GLOBAL PROPERTY KRO_MODULES_${lib}_DEPS)
  if(A_PROBE)
    add_library(${lib}_${name} OBJECT EXCLUDE_FROM_ALL "${A_PROBE}")
  else()
    # The headers this module shares upward, for the modules above it and the
    # module's tests.
    add_library(${lib}_${name}_headers INTERFACE)
    foreach(f include internal)
      if(EXISTS "${dir}/${f}")
        target_include_directories(${lib}_${name}_headers INTERFACE "${dir}/${f}")
      endif()
    endforeach()
    foreach(d ${A_DEPS})
      target_link_libraries(${lib}_${name}_headers INTERFACE ${lib}_${d}_headers)
    endforeach()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/src/*.cpp" "${dir}/src/*.c")
    if(NOT srcs)
      set(srcs "${CMAKE_CURRENT_BINARY_DIR}/${lib}_${name}_empty.cpp")
      file(WRITE "${srcs}" "// no sources yet\n")
    endif()
    add_library(${lib}_${name} OBJECT ${srcs})
    target_link_libraries(${lib}_${name} PRIVATE ${lib}_${name}_headers)
    if(EXISTS "${dir}/src")
      target_include_directories(${lib}_${name} PRIVATE "${dir}/src")
    endif()
    set_property(GLOBAL APPEND PROPERTY KRO_MODULES_${lib} ${name})
  endif()
  foreach(d ${A_DEPS})
    target_link_libraries(${lib}_${name} PRIVATE ${lib}_${d}_headers)
  endforeach()
  if(private)
    target_include_directories(${lib}_${name} PRIVATE "${private}")
  endif()
  # The platform libraries the library builds against (their usage
  # requirements only: an object library links nothing).
  target_link_libraries(${lib}_${name} PRIVATE ${libdeps})
  target_compile_features(${lib}_${name} PRIVATE cxx_std_17)
endfunction()

# kro_end_modules(<library>): the shared library from the objects of every
# module added; the include/ folders of its modules are its public headers,
# in the build tree and installed.
function(kro_end_modules lib)
  get_property(modules GLOBAL PROPERTY KRO_MODULES_${lib})
  get_property(libdeps GLOBAL PROPERTY KRO_MODULES_${lib}_DEPS)
  set(objs)
  set(incs)
  foreach(m ${modules})
    list(APPEND objs $<TARGET_OBJECTS:${lib}_${m}>)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${m}/include")
      list(APPEND incs "${CMAKE_CURRENT_SOURCE_DIR}/${m}/include")
    endif()
  endforeach()
  add_library(${lib} SHARED ${objs})
  foreach(i ${incs})
    target_include_directories(${lib} PUBLIC "$<BUILD_INTERFACE:${i}>")
  endforeach()
  target_link_libraries(${lib} PUBLIC ${libdeps})
  _kro_finish_library(${lib} "${incs}" "${libdeps}" "")
endfunction()

# kro_add_module_tests(<library> <module> DIRS <dir>... DEPS <targets>... [LABELS ...])
# The tests of one module: they see the library's public headers and the
# internal headers of the module and of the modules below it.
function(kro_add_module_tests lib name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(view)
  if(TARGET ${lib}_${name}_headers)
    set(view ${lib}_${name}_headers)
  endif()
  kro_add_tests(${lib}_${name}_tests DIRS ${A_DIRS} DEPS ${lib} ${view} ${A_DEPS} LABELS ${A_LABELS})
endfunction()
