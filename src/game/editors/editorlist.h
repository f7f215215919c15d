#pragma once
// The editor list file: what the level editor's editors keep of a level,
// written and read as a tree of sections (see editorlist.cpp).
#include "game/editors/classregistry.h"
#include "game/editors/editorstream.h"

class LevelEditorEditor;

// The level editor's words of the file.
struct EditorListInfo {
    s32 saveCounter;
    f32 setting;      // 1.0 by default
    s32 flagSetting;  // 1 by default
};

// One object's "Object" section: its fields in order (nested ones as their
// own sections), then the class's extra data.
void EditorSerialiseObject(EditorStream* stream, const ClassEditorClass* cls, void* object);

// The class editor's part: "TypeList", "ClassList" and one "ObjectList" per
// class written. Reading builds the saved registry in the stream's registry
// area and loads the objects into the live classes, matching classes and
// fields by name; a dry stream parses everything and changes nothing.
void ClassEditorWriteLists(EditorStream* stream, ClassEditorRegistry* live);
void ClassEditorReadLists(EditorStream* stream, ClassEditorRegistry* live);

// The whole file: "StreamInfo", "FileInfo", "Settings" and "Editors" with a
// section per editor named by its name. Reading gives each section to the
// editor of that name (unknown ones are passed over) and fills info.
void EditorListWrite(EditorStream* stream, const EditorListInfo* info, LevelEditorEditor* const* editors, int count);
void EditorListRead(EditorStream* stream, EditorListInfo* info, LevelEditorEditor* const* editors, int count);

// A file's bytes into the editors: first checked whole by a dry read, so a
// damaged file is refused (0, one warning naming it) before anything
// changes; then read. scratch is memory for the saved registry (reused by
// both passes), lasting the area read strings stay in.
int EditorListLoadBytes(const char* fileName, const u8* bytes, u32 size, EditorListInfo* info,
                        LevelEditorEditor* const* editors, int count, u8* scratch, u32 scratchSize,
                        EditorMemArea* lasting);
// The file written into buffer: the bytes written, 0 when they did not fit.
u32 EditorListSaveBytes(u8* buffer, u32 capacity, const EditorListInfo* info, LevelEditorEditor* const* editors,
                        int count);
