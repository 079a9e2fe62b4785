# Builds one scratch target of a build tree and checks the outcome:
#   cmake -DBUILD=<build folder> -DTARGET=<target> -DEXPECT=built|refused
#         [-DHEADER=<header the compiler must fail to find>] -P check_wall.cmake
# A refused build passes only when the compiler says it did not find HEADER,
# so that a build failing for another reason is not taken for a wall.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target "${TARGET}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "built")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${out}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but it includes ${HEADER} past the walls")
  endif()
  string(REPLACE "." "\\." h "${HEADER}")
  if(NOT out MATCHES "${h}'?:? (No such file|file not found)")
    message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be built or refused")
endif()
