# Compiles a one-line file that includes HEADER with the include folders of the game library
# LIBRARY (read from FLAGS, one folder a line) and checks the outcome against EXPECT: "builds", or
# "fails" because the header is not found from that library.
#
#   cmake -DCXX=<compiler> -DFLAGS=<file> -DLIBRARY=<name> -DHEADER=<path> -DEXPECT=builds|fails
#         -DWORK=<folder> -P IncludeBoundary.cmake
file(STRINGS ${FLAGS} folders)
set(args -std=c++20 -fsyntax-only)
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  # The compiler's own system folder stays last, where its standard headers expect it.
  if(NOT folder MATCHES "^/usr/include/?$")
    list(APPEND args -I${folder})
  endif()
endforeach()
string(MAKE_C_IDENTIFIER "${LIBRARY}-${HEADER}" probe)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/${probe}.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} ${args} ${WORK}/${probe}.cpp RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} should include ${HEADER}, but it does not build:\n${out}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} includes ${HEADER}, against the direction of the game's libraries")
elseif(NOT out MATCHES "${HEADER}" OR NOT out MATCHES "No such file|file not found")
  message(FATAL_ERROR "${LIBRARY} including ${HEADER} fails, but not for want of the header:\n${out}")
endif()
