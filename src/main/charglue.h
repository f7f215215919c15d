#pragma once
// The program's wiring of the character library and the character and
// weapon definitions to the shell (see charglue.cpp).

// Gives the character library's start-up hooks ("Init CharBase", the
// "ModCreTypes.cfg" read) and the CREATURE, Weapon and ForceProjectiles rows
// of the main configuration their readers, and the definitions the shell's
// memory and configuration strings; once, before GameMain.
void CharGlueInstall();
