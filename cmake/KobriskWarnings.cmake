# The warnings every build of ours compiles with (the desktop, the sanitizer and fuzzing builds,
# the arm64 cross build and the NDK's). KOBRISK_WERROR makes them errors: CI turns it on for the
# compilers it runs (g++ 12 and clang 14); it stays off by default, so that a newer compiler's
# new warnings do not stop anyone's build.
option(KOBRISK_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow -Woverloaded-virtual)
if(KOBRISK_WERROR)
  add_compile_options(-Werror)
endif()
