#pragma once
// The rows a player starts with (three worlds, fifteen levels each, one settings row) and the
// one transaction that adds whichever of them a file lacks. A first launch killed half way, a
// copy of the game started twice at once or a hand-edited file all end up with every row once
// more: rows that are there are never touched, and a row stored twice is read once.

namespace kobrisk {

/// Adds the missing `worlds` rows (ids 1..3, world 1 open), the missing `levels` rows (15 per
/// world in the table, level 1 open) and the `config` row when there is none, all in one
/// transaction. Nothing is written (and nothing logged) when every row is there. Tables that
/// cannot be read are left alone. False when the write failed (logged).
bool storeMissingStartingProgress();

}  // namespace kobrisk
