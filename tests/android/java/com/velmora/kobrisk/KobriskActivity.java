package com.velmora.kobrisk;

/**
 * Stands in for the game's activity: the native side keeps the class loader of this object's
 * class and finds the other application classes through it, from any thread.
 */
public class KobriskActivity {}
