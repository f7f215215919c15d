#pragma once
// The "PART Editor": an in-game editor that places, moves, turns and
// deletes PART emitters at the editor camera's pivot, edits every setting of
// the PART types of the general and level lists and saves and loads the
// PART files, while PARTs keep being thrown. See parteditor.cpp.
#include "game/world/records/parttypes.h"
#include "gameapi/edtools/eduieditor.h"

struct eduiMenu;
struct VxPad;

// Pad bits the editor reads.
constexpr u32 PARTED_PAD_NEXT = 0x8, PARTED_PAD_PREVIOUS = 0x2, PARTED_PAD_MENU = 0x80, PARTED_PAD_PLACE = 0x40,
              PARTED_PAD_DRAG = 0x20, PARTED_PAD_TURN_X = 0x400, PARTED_PAD_ZERO_ANGLES = 0x200,
              PARTED_PAD_DELETE = 0x10, PARTED_PAD_SELECT = 0x100, PARTED_PAD_LEAVE = 0x800;

struct PartEditorState {
    VxVec cursor;
    s32 angles[3];  // about z, y, x
    s32 highlighted;
    s32 currentType;
    u8 currentList;
    u8 filterOn;
    char filter[PART_NAME_SIZE];
    s32 superScale;
    f32 scaleFactor;
    s32 orphans, duplicates;
    eduiMenu* mainMenu;
    u8 cameraPlaced;
    s32 debrisField;  // the debris slot the open "Debris Type" menu writes
    s32 soundSlot;    // the sound slot the open sound menus write
    u8 nullInstance;  // the toggle's byte
};

extern PartEditorState g_partEditor;
extern const EditorDescriptor g_partEditorDescriptor;

void PartEdInit();
void PartEdShutdown();
void PartEdEnter();
int PartEdUpdate(f32 frameTime, VxPad* pad);
void PartEdDraw();
void PartEdPickEmitter(f32 limit);
void PartEdDrawSelection(const VxVec* at, f32 halfSize);
// The defaults "Add Type" gives a slot (other fields keep what it held).
void PartEdTypeDefaults(PartType* type);

// What the menus do, callable without the menus (tests, the Data Menu).
s32 PartEdAddType(u8 list);
s32 PartEdCopyType();
void PartEdDeleteType();
void PartEdMoveType();
void PartEdRenameType(const char* name);
// The save commands' message ("Saved OK" ...) and whether it counts as success.
const char* PartEdSave(int general, int level, int* ok);
void PartEdLoadAll();
// The file name of a list from the particle data paths.
void PartEdFileName(char* out, int size, int general);
// The highlighted type's orphans and duplicates recounted.
void PartEdCountOrphans();
// The value a value item shows for a field of a type, and the field set
// from what the item holds (gravity shows half; angles show degrees).
f32 PartEdFieldShown(const PartType& type, int field);
void PartEdFieldSet(PartType* type, int field, f32 shown);
// Every emitter of the highlighted emitter's type takes the type's has-sounds.
void PartEdRefreshSounds();
// Field ids of the value items.
enum PartEdField : int {
    PARTED_BASE_LIFE, PARTED_RANDOM_LIFE, PARTED_ROT_X, PARTED_ROT_Y, PARTED_ROT_Z, PARTED_VAR_X, PARTED_VAR_Y,
    PARTED_VAR_Z, PARTED_TINT_R, PARTED_TINT_G, PARTED_TINT_B, PARTED_INSTANCE_SCALE, PARTED_EMITTER_VEL,
    PARTED_GRAVITY, PARTED_BOUNCE, PARTED_START_X, PARTED_START_Y, PARTED_START_Z, PARTED_EMIT_X, PARTED_EMIT_Y,
    PARTED_EMIT_Z, PARTED_EMITS, PARTED_ON, PARTED_RANDOM_ON, PARTED_OFF, PARTED_RANDOM_OFF, PARTED_CUTOFF,
    PARTED_TRAIL1_RATE, PARTED_TRAIL2_RATE, PARTED_DEBRIS_SCALE, PARTED_FIELDS
};
// A field's range for the current super scale (minimum, maximum).
void PartEdFieldRange(int field, f32* minimum, f32* maximum);
