#pragma once
// Shared by the editors' tests: an editable test class (markers with a field
// of every built-in type, a nested record and an unsaved word), a registry
// of its own, and the editors' state put back as the program starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/editors/classedit.h"
#include "game/editors/classregistry.h"
#include "game/editors/editorcamera.h"
#include "game/editors/editorhost.h"
#include "game/editors/editorlistfuzzinput.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorspecial.h"
#include "game/editors/editorspline.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/editorworld.h"
#include "game/editors/leveleditor.h"
#include "game/editors/propertytool.h"
#include "game/editors/transformmodes.h"
#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace edtest {

using editorlistfuzz::Inner;
using editorlistfuzz::InnerDesc;
using editorlistfuzz::Marker;
using editorlistfuzz::MarkerClass;
using editorlistfuzz::MarkerDesc;

// A registry of its own over a memory block (not the class editor's).
struct OwnRegistry {
    std::vector<u8> memory = std::vector<u8>(256 * 1024);
    EditorMemArea area{memory.data(), memory.data() + memory.size()};
    ClassEditorRegistry registry{};
    OwnRegistry(s32 types = kClassEditorLiveTypes, s32 classes = kClassEditorLiveClasses) {
        EXPECT_EQ(ClassEditorRegistryInit(&registry, &area, types, classes), 1);
        EXPECT_EQ(ClassEditorRegisterBuiltInTypes(&registry), 1);
    }
};

// Warnings are kept, not printed.
inline std::vector<std::string> g_warnings;
inline void KeepReport(VxReportKind, const char* text) { g_warnings.push_back(text ? text : ""); }

// The editors as the program starts, before the install.
inline void EditorsReset() {
    // The classes' records go back while their memory is there.
    TheSplineClass().Reset();
    TheSpecialClass().Reset();
    TheClassEditor().Forget();
    TheLevelEditor().Reset();
    EditorHostClear();
    EditorsRegistrationsClear();
    EditorsRegisteredClassesClear();
    EditorModulesSetActive(nullptr);
    eduiPointerSetMode(0);
    EditorSetCollisionGeom(nullptr);
    EditorSetCameraOps(nullptr);
    EditorSetDrawOps(nullptr);
    EditorSetSceneOps(nullptr);
    g_gizmoSize = kGizmoSizeDefault;
    g_selectHandler = SelectHandler{};
    g_moveHandler = MoveHandler{};
    g_rotateHandler = RotateHandler{};
    g_scaleHandler = ScaleHandler{};
    eduiCameraReset();
    eduiSetCamera(nullptr);
    g_warnings.clear();
}

}  // namespace edtest
