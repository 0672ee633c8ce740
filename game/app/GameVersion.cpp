namespace kobrisk {
/// The game's version, as the build names it.
const char* gameVersion() { return "0.1.0"; }
}
