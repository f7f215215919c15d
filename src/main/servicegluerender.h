#pragma once
// The shell's render entries for the loading screen (its label texts, its
// lights, the spinning faction model), the start-up's materials of a class
// and its texture-animation reset, and the flag bits of a scene's display;
// filled by ServiceGlueInstall where the folders left them empty.

struct ShellRenderHooks;

// Fills those entries of a render table that are still empty.
void ServiceGlueRenderFill(ShellRenderHooks* r);
