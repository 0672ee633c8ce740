# Every third-party library comes from Debian packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(SQLiteCpp REQUIRED)

# Chipmunk2D ships neither a CMake config nor a pkg-config file on Debian.
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(kobrisk_chipmunk INTERFACE)
target_include_directories(kobrisk_chipmunk INTERFACE ${CHIPMUNK_INCLUDE_DIR}/chipmunk)
target_link_libraries(kobrisk_chipmunk INTERFACE ${CHIPMUNK_LIBRARY} m)

# stb is header-only under /usr/include/stb; only the asset checks read images with it.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(kobrisk_stb INTERFACE)
target_include_directories(kobrisk_stb INTERFACE ${STB_INCLUDE_DIR})

if(KOBRISK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KOBRISK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
