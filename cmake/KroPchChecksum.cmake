# Writes the checksum the compiler cache reads for the precompiled GoogleTest
# header of a clang build (see KroBuild.cmake):
#   cmake -DCOMPILER=<c++ compiler> -DOPTIONS=<file of the header's options> -DOUT=<header>.sum
#         -P KroPchChecksum.cmake
# The checksum covers the compiler's identity, the options and GoogleTest's
# text preprocessed with them (every header it reaches, every macro the
# options set), none of which names the build or source folder.
execute_process(COMMAND "${COMPILER}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMPILER} --version failed")
endif()
file(READ "${OPTIONS}" options)
string(REGEX REPLACE "[ \n]+" ";" args "${options}")
list(FILTER args EXCLUDE REGEX "^$")
file(WRITE "${OUT}.in.cpp" "#include <gtest/gtest.h>\n")
execute_process(COMMAND "${COMPILER}" ${args} -E -P -x c++ "${OUT}.in.cpp" OUTPUT_VARIABLE text RESULT_VARIABLE rc
                ERROR_VARIABLE err)
file(REMOVE "${OUT}.in.cpp")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "preprocessing GoogleTest's header failed:\n${err}")
endif()
string(SHA256 sum "${version}\n${options}\n${text}")
file(WRITE "${OUT}.new" "${sum}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
