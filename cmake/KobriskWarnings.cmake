# The warnings every build of ours compiles with (the desktop, the sanitizer and fuzzing builds,
# the arm64 cross build and the NDK's).
add_compile_options(-Wall -Wextra -Wshadow -Woverloaded-virtual)
