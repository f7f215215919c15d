#pragma once
// The program's wiring of the character library and the character and
// weapon definitions to the shell (see charglue.cpp).

// Gives the character library's start-up hooks ("Init CharBase", the
// "ModCreTypes.cfg" read) and the CREATURE, Weapon and ForceProjectiles rows
// of the main configuration their readers, and the definitions the shell's
// memory and configuration strings; once, before GameMain.
void CharGlueInstall();

// The game services the character library asks for while a level plays
// (the clock, the HUD's weapon display, the level record's loaded list and
// scene objects, muzzle particles, projectile types and sounds, unlimited
// ammo) and the character services as the shell names them (definitions by
// index, the memory slots now and through the background loader, the
// animation switch, the controller screen's models); called by
// CharGlueInstall (charglue_game.cpp).
void CharGlueGameInstall();
