// Particle file writer: version 37 only, the layout the loader reads back
// (parfile.cpp). A file goes through the stream's atomic writer, so a failed
// save leaves the old file as it was.
#include "gameapi/particle/parwriter.h"

#include <cstring>

#include "gameapi/edtools/eduifile.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticle.h"

namespace {

void WriteF32(f32 v) { eduiFileWriteF32(v); }

// Every point is written, used or not, so an envelope takes the same room in each record.
void WritePoints(const VxParticlePoint* p) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) {
        WriteF32(p[i].time);
        WriteF32(p[i].value);
    }
}

// A name field: the text, zero-filled to 16 bytes (a 16-character name fills
// it without a terminator).
void WriteName(const char* name) {
    // The field is zeroed first so that no stray stack bytes reach the file after a short name.
    char field[VX_PARTICLE_NAME_SIZE] = {0};
    if (name)
        for (int i = 0; i < VX_PARTICLE_NAME_SIZE && name[i]; ++i) field[i] = name[i];
    eduiFileWrite(field, VX_PARTICLE_NAME_SIZE);
}

}  // namespace

// The record has no tags or lengths: the order and width of these writes are the format, and a
// field moved here must move in the loader too. Only the sound list makes its length vary.
void ParFileWriteType(const VxParticleType* t) {
    WriteName(t->name);
    eduiFileWriteU16((u16)t->particlesPerSecond);
    eduiFileWriteU16((u16)t->particleCount);
    WriteF32(t->time0);
    WriteF32(t->onTime);
    WriteF32(t->randomOnTime);
    WriteF32(t->offTime);
    WriteF32(t->randomOffTime);
    eduiFileWriteU8(t->sortType);
    eduiFileWriteU8(t->generatorCode);
    eduiFileWriteU8(t->disableInCutScenes);
    eduiFileWriteU8(t->blendMode);
    // The carried fields are written just as the type holds them; leaving one out would shift
    // everything behind it.
    eduiFileWriteU8(t->carriedByte);
    WriteF32(t->carriedFloat);
    WriteF32(t->cutOnRadius);
    WriteF32(t->cutOffRadius);
    WriteF32(t->drawCutOffRadius);
    WriteF32(t->soundCutOffRadius);
    WriteF32(t->cameraCutOffRadius);
    WriteF32(t->emitterVelocity);
    eduiFileWriteVec3(&t->variation.x);
    eduiFileWriteVec3(&t->start.x);
    eduiFileWriteVec3(&t->velocity.x);
    for (f32 f : t->carriedFloats) WriteF32(f);
    WriteF32(t->gravity);
    WriteF32(t->life);
    eduiFileWriteU16(t->carriedValue);
    eduiFileWriteU8(t->carriedBytes[0]);
    eduiFileWriteU8(t->carriedBytes[1]);
    WriteF32(t->carriedFloat2);
    for (f32 f : t->jibber) WriteF32(f);
    // A colour point has its own alpha byte, written here besides the separate alpha envelope that
    // follows.
    for (const VxParticleColourPoint& c : t->colour) {
        WriteF32(c.time);
        eduiFileWriteU8(c.red);
        eduiFileWriteU8(c.green);
        eduiFileWriteU8(c.blue);
        eduiFileWriteU8(c.alpha);
    }
    WritePoints(t->alpha);
    WriteF32(t->distortion[0]);
    WriteF32(t->distortion[1]);
    WriteF32(t->minSize);
    WriteF32(t->maxSize);
    WritePoints(t->width);
    WritePoints(t->height);
    WriteF32(t->minRotation);
    WriteF32(t->maxRotation);
    WritePoints(t->rotation);
    WritePoints(t->carriedEnvelopes[0]);
    WritePoints(t->carriedEnvelopes[1]);
    for (f32 f : t->textureRect) WriteF32(f);
    WritePoints(t->collision);
    eduiFileWriteU8(t->sphereCount);
    eduiFileWriteU8(t->drawFlag);
    eduiFileWriteU8(t->damageFlags);
    eduiFileWriteU8(t->repeatFlag);
    eduiFileWriteVec3(&t->repeatBox.x);
    WriteF32(t->maxThinning);
    WriteF32(t->torusMajor);
    WriteF32(t->torusMinor);
    WriteF32(t->torusLife);
    WritePoints(t->torusMajorEnvelope);
    WritePoints(t->torusMinorEnvelope1);
    WritePoints(t->torusMinorEnvelope2);
    // The count goes ahead of the entries, so it must use the same test as the loop below. Empty
    // slots are dropped and the rest close up: a lone sound in the third slot is written as the
    // first entry.
    s32 sounds = 0;
    for (const VxParticleSoundSlot& s : t->sounds) sounds += s.index != -1;
    eduiFileWriteI32(sounds);
    for (const VxParticleSoundSlot& s : t->sounds) {
        if (s.index == -1) continue;
        // A sound is stored by name, not by its table index. Without a name function the field is
        // sixteen zero bytes, and the entry still keeps its size.
        WriteName(g_parSoundTable.name ? g_parSoundTable.name(s.index) : nullptr);
        eduiFileWriteI32(s.control);
        eduiFileWriteI32(s.parameter);
    }
    eduiFileWriteI32(t->ghosts);
    WriteF32(t->ghostSeparation);
    eduiFileWriteI32(t->starPoints);
    WriteF32(t->starRadiusRatio);
    WriteF32(t->rampTime);
}

void ParFileWritePlacement(const ParInstance* p) {
    eduiFileWriteVec3(&p->position.x);
    eduiFileWriteU16(p->rotZ);
    eduiFileWriteU16(p->rotY);
    eduiFileWriteU16(p->emitRotZ);
    eduiFileWriteU16(p->emitRotY);
    eduiFileWriteU16(p->emitRotX);
    WriteF32(p->startOffset);
    // The name comes from the live type where there is one, so a placement follows a renamed type.
    // With index 0 or below, or an emptied slot, the name kept in the placement is written
    // instead.
    const VxParticleType* t = p->typeIndex > 0 ? VxParticleTypeGet(p->typeIndex) : nullptr;
    WriteName(t ? t->name : p->typeName);
    eduiFileWriteI32(p->switchType);
    eduiFileWriteI32(p->switchId);
    WriteF32(p->switchValue);
    eduiFileWriteU16(p->reflectAngle[0]);
    eduiFileWriteU16(p->reflectAngle[1]);
    WriteF32(p->planeOffset);
    WriteF32(p->bounceFactor);
    eduiFileWriteU16(p->groupId);
    eduiFileWriteU16(p->basePriority);
    eduiFileWriteU8(p->dynamicPriority);
    eduiFileWriteU8(p->detailMask);
}

namespace {

// Counts and records come from separate passes over the same tables, so both passes need the same
// condition or the count would not match what follows. Slot 0, the template, is left out by
// starting at 1.
void WriteBody(u8 kind) {
    s32 count = 0;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (VxParticleTypes[i] && VxParticleTypes[i]->listKind == kind) ++count;
    eduiFileWriteI32(PAR_FILE_VERSION);
    eduiFileWriteI32(count);
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (VxParticleTypes[i] && VxParticleTypes[i]->listKind == kind) ParFileWriteType(VxParticleTypes[i]);
    // For a kind without placements the file ends after its types, with no zero count. Otherwise
    // the whole placement array is scanned, so gaps between placements in use do not matter.
    if (ParListHasPlacements(kind)) {
        s32 placements = 0;
        for (const ParInstance& p : ParInstances) placements += p.handle != PAR_HANDLE_FREE;
        eduiFileWriteI32(placements);
        for (const ParInstance& p : ParInstances)
            if (p.handle != PAR_HANDLE_FREE) ParFileWritePlacement(&p);
    }
}

}  // namespace

int ParFileWrite(const char* path, u8 kind) {
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    if (!path || !eduiFileOpen(path, EDUI_FILE_WRITE)) {
        eduiFileClose();
        return 0;
    }
    // The body reports no errors of its own; a write that fails part way shows only in the result
    // of the close.
    WriteBody(kind);
    // The close commits the new file; a failed write keeps the old one.
    return eduiFileClose();
}

int ParFileWriteImage(u8 kind, u8* buffer, u32 capacity, u32* size) {
    // The size is cleared before anything can fail, so a caller that gets 0 back never reads an
    // old length.
    if (size) *size = 0;
    // The stream takes its capacity as an int, so a buffer above 0x7FFFFFFF bytes is refused
    // rather than turned negative by the cast.
    if (!buffer || capacity > 0x7FFFFFFFu || !eduiFileOpenMemory(buffer, (int)capacity)) return 0;
    WriteBody(kind);
    const int ok = eduiFileClose();
    if (ok && size) *size = (u32)eduiFileMemoryWritten();
    return ok;
}
