# The peer modeler (OCCT's topology and data exchange) for the timing programs
# and the tests' peer programs only: included from bench folders, never linked
# into a library.
# kro_add_occt_peer(<target> <source> TOOLKITS <toolkit>...)
# A program of the peer modeler (OCCT's topology or data exchange, never
# linked into a library), made only when every toolkit is installed. Sets
# <target>_FOUND and <target>_LIBS (the toolkits' files) in the caller's scope.
function(kro_add_occt_peer target source)
  cmake_parse_arguments(A "" "" "TOOLKITS" ${ARGN})
  set(libs)
  foreach(tk IN LISTS A_TOOLKITS)
    find_library(KRO_OCCT_LIB_${tk} ${tk})
    if(NOT KRO_OCCT_LIB_${tk})
      set(${target}_FOUND FALSE PARENT_SCOPE)
      return()
    endif()
    list(APPEND libs ${KRO_OCCT_LIB_${tk}})
  endforeach()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${libs} kro_occt)
  set(${target}_FOUND TRUE PARENT_SCOPE)
  set(${target}_LIBS ${libs} PARENT_SCOPE)
endfunction()

# kro_link_occt_topology(<target>)
# Links the peer modeler's topology toolkits into a timing program that runs
# it beside ours (never into a library). Some packagings leave out a header
# the topology headers include: the kernel booleans' timings hold a stand-in.
function(kro_link_occt_topology target)
  foreach(tk TKBO TKBool TKPrim TKTopAlgo TKBRep)
    find_library(KRO_PEER_${tk} ${tk} REQUIRED)
    target_link_libraries(${target} PRIVATE "${KRO_PEER_${tk}}")
  endforeach()
  target_link_libraries(${target} PRIVATE kro_occt)
  find_file(KRO_PEER_ALIASED_ARRAY NCollection_AliasedArray.hxx PATHS ${KRO_OCCT_INCLUDE_DIR} NO_DEFAULT_PATH)
  if(NOT KRO_PEER_ALIASED_ARRAY)
    target_include_directories(${target} SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/Platform/TopoOps/bench/peer)
  endif()
endfunction()
