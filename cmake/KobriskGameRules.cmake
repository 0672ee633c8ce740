# The level count, for the build steps that make one file per level, read from the game's own
# home of it (game/model/GameRules.h) so that the two cannot drift apart.
file(STRINGS ${CMAKE_SOURCE_DIR}/game/model/GameRules.h _kobrisk_rules
     REGEX "^inline constexpr int (kLevelsPerWorld|kWorldCount) = [0-9]+;")
foreach(_line ${_kobrisk_rules})
  if(_line MATCHES "(kLevelsPerWorld|kWorldCount) = ([0-9]+);")
    set(_kobrisk_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT _kobrisk_kLevelsPerWorld OR NOT _kobrisk_kWorldCount)
  message(FATAL_ERROR "game/model/GameRules.h: kLevelsPerWorld and kWorldCount not found")
endif()
math(EXPR KOBRISK_LEVEL_COUNT "${_kobrisk_kLevelsPerWorld} * ${_kobrisk_kWorldCount}")
