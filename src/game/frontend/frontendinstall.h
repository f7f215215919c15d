#pragma once
// The frontend folder's entries in the shell's hook tables (see
// frontendinstall.cpp). Called once from the program's glue.

void FrontendInstallHooks();
