# The example content as an installed package, run at build time:
#   cmake -DEXAMPLE=<folder> -DPACK=<orv-pack> -DSTAGE=<folder> -DZIP=<file> -P AssembleExample.cmake
# STAGE receives the example's files as they are, without its bundle source (bundles/) and its
# packaged text resources (resources/), plus the bundles and manifest orv-pack builds from that
# source; ZIP is STAGE packed as a package, with resources/ beside its asset folder.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${EXAMPLE}/" DESTINATION "${STAGE}" REGEX "^${EXAMPLE}/(bundles|resources)(/.*)?$" EXCLUDE)
if(IS_DIRECTORY "${EXAMPLE}/bundles")
  execute_process(COMMAND "${PACK}" bundles "${EXAMPLE}/bundles" "${STAGE}" RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "orv-pack could not build the bundles of ${EXAMPLE}")
  endif()
endif()
set(resources)
if(IS_DIRECTORY "${EXAMPLE}/resources")
  set(resources "${EXAMPLE}/resources")
endif()
execute_process(COMMAND "${PACK}" package "${STAGE}" "${ZIP}" ${resources} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "orv-pack could not pack ${STAGE}")
endif()
