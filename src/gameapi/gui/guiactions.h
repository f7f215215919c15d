#pragma once
// The GUI's own actions and queries: page changes, back-outs, list
// scrolling and highlighting, sliders, focus, targets, arrows and the
// language choice, and their registration in the built-in order (see
// guiactions.cpp). Registering a function by name is guievent.h's.

// The built-in actions and queries, registered when the manager is created.
void GuiRegisterActions();
void GuiRegisterQueries();

// Registered by GuiRegisterActions in the built-in order: the page actions
// right after Dummy, the others after StartEditor.
void GuiRegisterPageActions();
void GuiRegisterPartActions();
// Registered by GuiRegisterQueries after GetTooltip.
void GuiRegisterPartQueries();
