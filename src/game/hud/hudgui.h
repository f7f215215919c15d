#pragma once
// The HUD's GUI functions: the queries through which the HUD's GUI windows
// read the texts and values the HUD keeps, and the draw actions that draw
// the HUD's panels inside their GUI windows. Registered by name with the
// GUI system's own registration, once, after the GUI manager is made and
// before any GUI file is read (the files bind the names as they load).
//
// Queries: GetHUDMsg, GetHUDMsg2 (the message texts), GetHudMsgAlpha,
// GetHudMsgAlpha2 (their alphas into the element's alpha), GetTimerText,
// GetGABIScoreText, GetSubMissionItemCount, GetMissionItemPanelText (texts
// of the panels), GetResponseStyle (the response level's style into the
// element's styles). Actions: DrawTimer, DrawMissionItemPanel,
// DrawDestructionMeter, DrawOnScreenIndicator, RenderSpeedometer,
// DrawRewardHeads, DrawRewardHeadSlots. Each does nothing without a GUI
// manager, an element or the HUD's window.

// Nothing before the GUI manager exists.
void HudRegisterGuiFunctions();

// The radar's layers, the health bars, the dialog text, the sub-mission
// offer's buttons, the response meter's pieces, the nitro and ammunition
// bars, the combo texts, and the queries that read the HUD windows and
// the HUD's text block (hudguidraw.cpp).
void HudRegisterDrawActions();
