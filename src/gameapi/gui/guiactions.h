#pragma once
// The GUI's own actions and queries: page changes, back-outs, list
// scrolling and highlighting, sliders, focus, targets, arrows and the
// language choice, and their registration in the built-in order (see
// guiactions.cpp). Registering a function by name is guievent.h's.

class GuiManager;

// The manager with the built-in actions and queries registered: how the
// program and its tests make the GUI (GuiManager::Create alone makes it with
// empty lists). Later calls return the manager that exists.
GuiManager* GuiStart(int databankCount);

// The built-in actions and queries, registered by GuiStart.
void GuiRegisterActions();
void GuiRegisterQueries();

// Registered by GuiRegisterActions in the built-in order: the page actions
// right after Dummy, the others after StartEditor.
void GuiRegisterPageActions();
void GuiRegisterPartActions();
// Registered by GuiRegisterQueries after GetTooltip.
void GuiRegisterPartQueries();
