#pragma once
// The character viewer: a level module ("CView") that shows the robots a
// level names on a turntable, filtered by faction, zoomed and transformed
// between robot and vehicle form (see cview.cpp).
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct AnimInstance;
struct AnimSet;
struct VxCamera;

constexpr int kCViewModels = 16;
constexpr int kCViewNameSize = 32;
constexpr f32 kCViewSpacing = 8.5f;
constexpr f32 kCViewDrop = 4.0f;
constexpr s32 kCViewTurnRate = 1820;  // 1/65536 turn a second
constexpr f32 kCViewZoomRate = 4.0f;
constexpr f32 kCViewNear = 12.0f, kCViewFar = 55.0f, kCViewStart = 22.0f;

// One model of the list the level's LUMARI and MORVAI keywords fill.
struct CViewModel {
    AnimInstance* current;  // the instance drawn
    AnimInstance* second;   // the vehicle form, when the model has one
    AnimSet* currentSet;
    AnimSet* secondSet;
    char name[kCViewNameSize];
    char displayName[kCViewNameSize];
    u32 sideMask;  // 1 faction A, 2 faction B
    s32 fromRobot;    // the group "transformfromrobot", -1 none
    s32 fromVehicle;  // "transformfromvehicle"
};
extern CViewModel g_cviewModels[kCViewModels];
extern s32 g_cviewModelCount;
// A model the level names (faction 0 A, 1 B); a full list drops it.
void CViewRosterAdd(int faction, const char* name);
void CViewRosterClear();

// The viewer's turntable and camera.
struct CViewState {
    f32 xOffset;
    s32 angle;
    VuVec cameraOffset;
    VuVec cameraTarget;
    s32 pitch;
    s32 yaw;
};
extern CViewState g_cviewState;

class CView : public thing {
public:
    CView();
    ~CView() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    int ReleaseModel(void* a, int b) override { return (void)a, (void)b, 1; }
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;

    // One frame's input (the pad's newly pressed and held words).
    void Step(u32 pressed, u32 held, f32 dt);
    void NextMode();
    // The next (+1) or previous (-1) model of the mode; stays when none.
    void StepModel(int step);
    bool InMode(s32 index) const;

    s16 titleIndex = 2;
    s32 currentModel = 0;
    u8 showAll = 1;
    VxCamera* camera = nullptr;
    u32 modeMask = 3;
};
extern CView* g_cview;

// Registers the viewer's factory for the module name "CView".
void CViewInstall();
