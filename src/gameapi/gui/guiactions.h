#pragma once
// The GUI's own actions and queries: page changes, back-outs, list
// scrolling and highlighting, sliders, focus, targets, arrows and the
// language choice (see guiactions.cpp).

// Registered by GuiRegisterActions in the built-in order: the page actions
// right after Dummy, the others after StartEditor.
void GuiRegisterPageActions();
void GuiRegisterPartActions();
// Registered by GuiRegisterQueries after GetTooltip.
void GuiRegisterPartQueries();
