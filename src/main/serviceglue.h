#pragma once
// Fills the shell's entries for the engine's smaller services (textures, 2D
// materials, fonts, time bars, the camera view, GUI windows and language,
// the button prompts, the input layer's start-up step) and the real-time
// lights' time bars; called from GameGlueInstall after the folders.
void ServiceGlueInstall();
