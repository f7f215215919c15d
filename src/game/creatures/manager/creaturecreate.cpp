// Creature creation and teardown over a pool slot: the character kind is
// decided from the character's name alone, and with it the vehicle form,
// the tuning factors, the weapons and the first state.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "chardef/animinstance.h"
#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/states/creaturestate.h"
#include "game/creatures/states/statefactory.h"
#include "chardef/weapondef.h"
#include "game/shell/altskins.h"
#include "game/shell/soundmgr.h"
#include "game/shell/gamestate.h"
#include "game/shell/helpmanager.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

struct KindRow {
    const char* name;
    s32 kind;
    s32 cameraClass;
    s32 formKind;  // -1: none
    f32 shakeScale, reachScale;
    s32 sizeClass;
};

// In the order the names are compared; the first equal index decides.
const KindRow kKinds[] = {
    {"AldrixSovra", 1, 1, 0, 2.0f, 2.0f, 5},
    {"Grundel", 2, 0, 13, 1.3f, 1.0f, 3},
    {"WexBolt", 3, 2, 1, 1.0f, 1.0f, 3},
    {"WexBolt07", 4, 2, 2, 1.0f, 1.0f, 3},
    {"Tamber", 5, 3, 3, 1.0f, 1.0f, 2},
    {"Kettrin", 6, 0, 4, 1.0f, 1.0f, 3},
    {"Corvath", 7, 4, 5, 2.0f, 0.9f, 4},
    {"Draxmoor", 8, 5, 6, 2.0f, 2.0f, 5},
    {"Velkrys", 9, 6, 7, 2.0f, 2.0f, 4},
    {"Murkan", 10, 7, 8, 2.0f, 2.0f, 4},
    {"Sentrax", 11, 8, 9, 1.2f, 1.0f, 3},
    {"Quillax", 12, 9, 10, 1.0f, 1.0f, 2},
    {"Zibbet", 13, 0, 11, 1.0f, 1.0f, 3},
    {"Hackmaw", 14, 0, 12, 2.0f, 2.0f, 4},
    {"Wrenl", 15, 0, 14, 2.0f, 1.0f, 4},
    {"WrenlTurret", 16, 0, -1, 2.0f, 1.0f, 4},
    {"VyriumDrone", 17, 0, -1, 1.0f, 1.0f, 1},
    {"DroneDefault", 18, 0, 19, 1.0f, 1.0f, 2},
    {"DroneDefault_a", 19, 0, 19, 1.0f, 1.0f, 2},
    {"DroneForkLift", 20, 0, 20, 1.0f, 1.0f, 1},
    {"DroneForklift_a", 21, 0, 20, 1.0f, 1.0f, 1},
    {"DroneMig", 22, 0, 22, 1.6f, 1.0f, 3},
    {"DroneMig_a", 23, 0, 22, 1.6f, 1.0f, 3},
    {"DroneCement", 24, 0, 21, 1.8f, 1.0f, 4},
    {"DroneCement_a", 25, 0, 21, 1.8f, 1.0f, 4},
    {"DronePickupTruck", 26, 0, 24, 1.6f, 1.0f, 2},
    {"DronePickupTruck_a", 27, 0, 24, 1.6f, 1.0f, 2},
    {"DroneArmouredCar", 28, 0, 23, 1.0f, 1.0f, 4},
    {"DroneArmouredCar_a", 29, 0, 23, 1.0f, 1.0f, 4},
    {"DroneTowTruck", 30, 0, 25, 1.4f, 1.0f, 3},
    {"DroneTowTruck_a", 31, 0, 25, 1.4f, 1.0f, 3},
};
const KindRow kNoKind = {"", 0, 0, 0, 1.0f, 1.0f, 3};

struct WeaponRow {
    u32 type;
    const char* name;
};
const WeaponRow kWeapons[] = {
    {0, "Bullet"}, {1, "PoliceCarBullet"}, {2, "Missile"}, {3, "QuillaxMissile"}, {4, "MissileWL"},
    {5, "Grenade"}, {6, "Laser"}, {7, "LaserX2"}, {8, "EnemyLaser"}, {9, "Missile"},
    {15, "WL_Artillery"}, {19, "MortarShell"}, {21, "WexBoltMachineGun"}, {22, "WexBoltPlasma"},
    {23, "MurkanStar"}, {24, "MurkanDisk"}, {27, "SentraxPrimary"}, {28, "SentraxSecondary"},
    {29, "HackMawPrimary"}, {30, "HackMawSecondary"}, {31, "GrundelPrimary"}, {32, "GrundelSecondary"},
    {33, "TamberPrimary"}, {34, "TamberSecondary"}, {35, "DraxmoorPrimary"}, {36, "DraxmoorSecondary"},
    {39, "AldrixPrimary"}, {40, "AldrixSecondary"}, {41, "VelkrysPrimary"}, {42, "VelkrysSecondary"},
    {45, "CorVathPrimary"}, {46, "CorVathSecondary"}, {47, "QuillaxPrimary"}, {48, "QuillaxSecondary"},
    {49, "DroneForkliftPrimary"}, {50, "DroneForkliftSecondary"}, {51, "DroneDefaultPrimary"},
    {52, "DroneDefaultSecondary"}, {53, "DroneTowTruckPrimary"}, {54, "DroneTowTruckSecondary"},
    {55, "DronePickupTruckPrimary"}, {56, "DronePickupTruckSecondary"}, {57, "DroneArmoredCarPrimary"},
    {58, "DroneArmoredCarSecondary"}, {59, "DroneCementMixerPrimary"}, {60, "DroneCementMixerSecondary"},
    {61, "DroneMigJetPrimary"}, {62, "DroneMigJetSecondary"}, {63, "DroneVyriumPrimary"},
    {64, "DroneVyriumSecondary"}, {65, "W9Jeep"}, {66, "TracerShilkaTank"}, {67, "DroneMigFlame"},
    {68, "DraxmoorFlame"},
};

const KindRow& RowOfIndex(s32 index) {
    CharacterDefTable* table = CharacterDefTableGet();
    if (!table || index == CREATMAN_DEFAULT_CHARACTER) return kNoKind;
    for (const KindRow& row : kKinds) {
        const int i = CharacterDefIndex(table, AlternateSkinName(row.name));
        if (i >= 0 && i == index) return row;
    }
    return kNoKind;
}

CharacterDef* DefaultDef(CharacterDefTable* table) {
    const LevelRecord* r = g_currentLevel;
    if (!table || !r || !r->defaultCharacters[0]) return nullptr;
    return CharacterDefFind(table, r->defaultCharacters[0]);
}

f32 SizeScaleOf(s32 sizeClass) {
    switch (sizeClass) {
        case 2: return 1.25f;
        case 3: return 1.5f;
        case 4: return 1.75f;
        case 5: return 2.0f;
        default: return 1.0f;
    }
}

// The vehicle-form kind a row builds, with the alternate skins of the two
// robots whose forms change with them.
s32 FormKindOf(const KindRow& row) {
    if (row.kind == KIND_ALDRIXSOVRA && g_alternateSkins[0].unlocked) return 26;
    if (row.kind == KIND_DRAXMOOR) {
        const char* base = nullptr;
        const char* alternate = nullptr;
        if (AlternateSkinFind(row.name, &base, &alternate)) return 27;
    }
    return row.formKind;
}

// The help hint a non-player robot of a kind asks for: the target hint for
// the two shockwave robots, the block hint for the guard; -1 none.
int HintOfKind(s32 kind) {
    if (kind == KIND_WEXBOLT || kind == KIND_WEXBOLT2) return HINT_TARGET;
    if (kind == KIND_SENTRAX) return HINT_BLOCK;
    return -1;
}

// The models a robot shows in its vehicle form and while it transforms,
// by kind, from its character's name (after the alternate skin for the
// robots whose skins change their vehicle). The ambulance forms of kinds 6
// and 13 show their vehicle's own model: none here.
struct ModelNames {
    char vehicle[CHARACTER_NAME_MAX + 8] = {};
    char vehicle2[CHARACTER_NAME_MAX + 8] = {};
    char transform[CHARACTER_NAME_MAX + 8] = {};
};

ModelNames ModelNamesOf(s32 kind, const char* name) {
    ModelNames m;
    const auto put = [](char* out, const char* format, const char* n) {
        std::snprintf(out, CHARACTER_NAME_MAX + 8, format, n);
    };
    switch (kind) {
    case 2: case 3: case 4: case 11: case 14: case 18: case 19: case 20: case 21:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
        put(m.vehicle, "%sCar", name), put(m.transform, "%sTran", name);
        break;
    case 1: case 5: case 8: case 9:
        put(m.vehicle, "%sCar", AlternateSkinName(name)), put(m.transform, "%sTran", AlternateSkinName(name));
        break;
    case 7: case 22: case 23:
        put(m.vehicle, "%sVeh", name), put(m.transform, "%sTran", name);
        break;
    case 10:
        put(m.vehicle, "%sHeli", name), put(m.transform, "%sTran", name);
        break;
    case 12:
        put(m.vehicle, "%s", "Quillax"), put(m.transform, "%s", "Quillax");
        break;
    case 15:
        put(m.vehicle, "%s", "WrenlHeli"), put(m.vehicle2, "%s", "WrenlTurret"), put(m.transform, "%s", "WrenlTran");
        break;
    case 16:
        put(m.vehicle, "%s", "WrenlTurret");
        break;
    default:
        break;
    }
    return m;
}

// A model set by name and an instance of it; none when the set is not
// defined or its data is not loaded.
AnimInstance* ModelInstance(const char* name, AnimSet** set) {
    *set = name[0] ? charbaseFindCharacter(name) : nullptr;
    AnimInstance* in = *set ? charbaseCreateInstance(*set) : nullptr;
    if (!in) *set = nullptr;
    return in;
}

// The model plays a group by name (or its first group); the group's index.
s32 PlayGroup(AnimInstance* in, const AnimSet* set, const char* group) {
    if (!in) return -1;
    const s32 g = group ? charbaseFindAnimGroup(set, group) : (set->groupCount > 0 ? 0 : -1);
    if (g >= 0) charbaseSetAnim(in, g, CB_ANIM_IMMEDIATE | CB_ANIM_RESTART);
    return g;
}

void LoadModels(Creature* c, s32 kind, const char* name) {
    if (!name) return;
    const ModelNames n = ModelNamesOf(kind, name);
    CreatureModels& m = c->models;
    m.vehicleModelInstance = ModelInstance(n.vehicle, &m.vehicleModelSet);
    m.vehicle2ModelInstance = ModelInstance(n.vehicle2, &m.vehicle2ModelSet);
    m.transformModelInstance = ModelInstance(n.transform, &m.transformModelSet);
    m.vehicleEntry = PlayGroup(m.vehicleModelInstance, m.vehicleModelSet, kind == 16 ? nullptr : "idle");
    m.vehicle2Entry = PlayGroup(m.vehicle2ModelInstance, m.vehicle2ModelSet, "idle");
    m.transformEntry = PlayGroup(m.transformModelInstance, m.transformModelSet, "transformfromrobot");
}

void ReleaseModels(Creature* c) {
    CreatureModels& m = c->models;
    for (AnimInstance** in : {&c->animInstance, &m.vehicleModelInstance, &m.vehicle2ModelInstance,
                              &m.transformModelInstance}) {
        if (*in) charbaseReleaseInstance(*in);
        *in = nullptr;
    }
    m.vehicleModelSet = m.vehicle2ModelSet = m.transformModelSet = nullptr;
}

// Each transforming part, and the part that goes with the vehicle model,
// takes a record of the manager's pool with an instance of its model. With
// the pool used up a part goes without: its layer stays unbound.
void TakeBodyParts(Creature* c) {
    const CharacterDef* d = c->characterDef;
    CreatMan* m = g_creatMan;
    if (!d || !m) return;
    for (s32 i = 0; i < CHARACTER_BODY_PARTS_MAX && i < d->bodyPartCount; ++i) {
        const BodyPart* part = d->bodyParts[i];
        BodyPartRecord* r = part ? m->TakeBodyPart() : nullptr;
        if (!r) continue;
        r->entry = part;
        r->instance = CreatureBodyPartInstance(part);
        c->bodyPartRecords[i] = r;
        CreatureBindBodyPart(&c->bodyParts[i], part, r->instance);
    }
    if (const BodyPart* part = d->vehicleWeaponPart) {
        if (BodyPartRecord* r = m->TakeBodyPart()) {
            r->entry = part;
            r->instance = CreatureBodyPartInstance(part);
            c->extraBodyPartRecord = r;
            c->extraPart.instance = r->instance;
        }
    }
}

void ReleaseBodyParts(Creature* c) {
    for (s32 i = 0; i < CHARACTER_BODY_PARTS_MAX; ++i) {
        BodyPartRecord*& r = c->bodyPartRecords[i];
        if (!r) continue;
        if (r->instance) charbaseReleaseInstance(r->instance);
        if (c->bodyParts[i].instance == r->instance) c->bodyParts[i].instance = nullptr;
        if (g_creatMan) g_creatMan->ReturnBodyPart(r);
        r = nullptr;
    }
    if (BodyPartRecord*& r = c->extraBodyPartRecord) {
        if (r->instance) charbaseReleaseInstance(r->instance);
        if (c->extraPart.instance == r->instance) c->extraPart.instance = nullptr;
        if (g_creatMan) g_creatMan->ReturnBodyPart(r);
        r = nullptr;
    }
}

}  // namespace

s32 CreatureKindOfIndex(s32 characterIndex) { return RowOfIndex(characterIndex).kind; }

const char* CreatureWeaponName(u32 type) {
    for (const WeaponRow& w : kWeapons)
        if (w.type == type) return w.name;
    return nullptr;
}

Creature* CreatureCreate(Creature* c, s32 index, s32 isPlayer, s32 slot) {
    c->next = c->prev = nullptr;
    for (s32& id : c->effectIds) id = -1;
    for (WeaponDef& w : c->weapons) w.SetDefaults();
    c->attack.attackSlot = c->attack.attackersHead = CREATURE_ATTACK_SLOT_NONE;
    c->sizeScale = c->attackScale = 1.0f;
    c->creatureMask = 0;
    c->airFlags |= CREATURE_TOUCHED_GROUND;
    if (isPlayer) {
        c->team = 1;
        g_gameState.player = c;
        c->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
        c->aiBody.flags |= 0x4002;
        c->aiBody.flags2 |= AI_BODY2_PAD | CREATURE_AI_ACTIVE;
        c->flags3 |= CREATURE_PAD_CONTROL;
    } else {
        c->aiBody.flags |= 0x4400;
    }

    CharacterDefTable* table = CharacterDefTableGet();
    CharacterDef* def = nullptr;
    if (index == CREATMAN_DEFAULT_CHARACTER)
        def = DefaultDef(table);
    else if (table && index >= 0 && index < CHARACTER_DEFS_MAX)
        def = CharacterDefGet(table, index);
    if (def && def->animSet && def->loadState != CHARACTER_LOADED) def = DefaultDef(table);
    if (!def) return c;  // not created: the manager frees the slot
    c->characterDef = def;
    // The sounds its animations play are kept resident from now on.
    if (def->animSet) SoundPreloadCharacter(def);

    c->aiBody.flags2 |= AI_BODY2_CAN_LEAD | CREATURE_AI_ACTIVE;
    // The AI character's two flag words: line of sight required (the
    // RequiresLOS flag), and path tracking over every path, changing paths
    // by their exits.
    c->ai.moveFlags |= AI_MOVE_NEEDS_LOS;
    c->ai.trackFlags |= AI_TRACK_ALL_PATHS | AI_TRACK_EXITS;
    c->aiBody.owner = c;
    c->aiBody.ai = &c->ai;
    c->ai.body = &c->aiBody;  // the AI reads its creature through its body
    c->aiBody.slot = (u8)(slot < 0 ? 255 : slot);
    c->aiBody.index = 255;
    c->aiBody.attachWord = 0xFFFF;

    c->body.Init(c, def->mass > 0.0f ? def->mass : 100.0f, 1.0f, 1.0f);
    c->notPlayer = isPlayer ? 0 : 1;
    c->gravity = CREATURE_GRAVITY;
    c->flags2 |= 0x22000;
    c->vehicleForm1 = c->vehicleForm2 = nullptr;
    c->vehicleFormSelector = 0;
    c->flags &= ~(CREATURE_HAS_VEHICLE_FORM | CREATURE_VEHICLE_FORM | 0x80000u);
    if (isPlayer) c->flags2 |= CREATURE_CREATED_AS_PLAYER;
    else c->flags2 &= ~CREATURE_CREATED_AS_PLAYER;
    if (isPlayer) SoundPlayerReset();

    const KindRow& row = RowOfIndex(index);
    c->characterKind = row.kind;
    c->cameraClass = row.cameraClass;
    c->shakeScale = row.shakeScale;
    c->reachScale = row.reachScale;
    c->sizeClass = row.sizeClass;
    c->slopeFriction = row.kind == KIND_VELKRYS ? 3.0f : CREATURE_SLOPE_FRICTION;
    c->attackScale = row.kind == KIND_MURKAN ? 1.3f : 1.0f;
    if (row.kind >= 1 && row.kind <= 16) c->flags |= CREATURE_NAMED_ROBOT;
    const s32 formKind = FormKindOf(row);
    if (formKind >= 0 && g_creatManLinks.newForm) {
        if (VehicleForm* f = g_creatManLinks.newForm(formKind)) {
            c->vehicleForm1 = f;
            c->flags |= CREATURE_HAS_VEHICLE_FORM;
        }
    }
    if (row.kind != KIND_NONE) c->body.physObj.SetSide(isPlayer ? 1 : 2);
    if (row.kind == KIND_CORVATH && !isPlayer) WeaponFind(&c->weapons[2], "CorvathAAGun", nullptr);
    // The robots that fight the player in ways worth a hint ask for it.
    if (!isPlayer && g_helpManager && HintOfKind(row.kind) >= 0) g_helpManager->ShowHint(HintOfKind(row.kind));

    // The player's car shrugs off special hits.
    if (isPlayer && c->vehicleForm1)
        if (PhysObj* o = c->vehicleForm1->GetPhysObj()) o->scalars.SetSpecial(0.1f);

    c->attackScale2 = 1.0f;
    c->maxEnergy = (f32)def->energy;
    CreatureScaleMaxEnergy(c, 1.0f);
    c->impactScalars().SetExplosion(0.5f);
    if (isPlayer && (c->flags & CREATURE_HAS_VEHICLE_FORM))
        if (VehicleForm* f = CreatureGetVehicleForm(c))
            if (PhysObj* o = f->GetPhysObj()) o->scalars.SetMeleeWeapon(0.25f);
    if (!isPlayer) {
        CreatureApplyDamagePreset(c);
        // A blocker that shots cannot hurt tells its script when they reflect.
        if ((def->abilities & ABILITY_BLOCK) && c->impactScalars().IsRangedImmune()) c->hitEventFlags |= 0x4;
    }
    c->sizeScale = SizeScaleOf(c->sizeClass);
    CreatureSetEnergyAllForms(c, c->maxEnergy);
    if (!isPlayer && g_gameState.player && g_gameState.player != c) {
        RigidBody* own = c->body.rigidBody();
        RigidBody* player = g_gameState.player->body.rigidBody();
        if (own && player) PhysRestoreCollision(own, player);
    }

    for (int k = 0; k < CREATURE_WEAPONS; ++k) {
        const s32 type = def->weaponTypes[2 * k + (isPlayer ? 0 : 1)];
        const char* name = type >= 0 ? CreatureWeaponName((u32)type) : nullptr;
        if (name) WeaponFind(&c->weapons[k], name, c);
    }
    if (row.kind == 15 || (row.kind >= 18 && row.kind <= 21) || row.kind >= 24)
        c->weapons[0].postFireDelay = c->weapons[1].postFireDelay = 1.0f;
    if (row.kind == KIND_QUILLAX) c->flags |= CREATURE_DIGS;
    LoadModels(c, row.kind, def->name);
    c->models.modelVecA = VuVec::FromVxVec(VxVec{def->vehicleOffset.x, def->vehicleOffset.y, def->vehicleOffset.z});
    c->models.modelVecB = VuVec::FromVxVec(VxVec{def->transformOffset.x, def->transformOffset.y, def->transformOffset.z});
    TakeBodyParts(c);
    c->bodyPartMode[0] = c->bodyPartMode[1] = 6;
    if (def->name) {
        const int named = CharacterNameToKind(def->name);
        if (named > 0 && named < NAMED_ROBOTS) NamedRobotTable[named] = c;
    }
    std::memset(c->stateStorage, 0, sizeof c->stateStorage);
    // The states of its kind, every transition open, then state 0.
    c->stateFactory = CreatureStateFactoryFor(c->characterKind);
    c->transitionMaskSource = 0x7ff;
    CreatureSetState(c, CREATURE_STATE_IDLE, nullptr);
    if (c->currentState) c->currentState->Release();
    // The HUD's health bar follows the new player.
    if (isPlayer && g_shellHud.healthWindowBind) g_shellHud.healthWindowBind();
    c->animSpeed = 1.0f;
    c->animRequest = CreatureAnimRequest{};
    CreatureLookUpEffects(c);
    return c;
}

void CreatureDestroy(Creature* c) {
    if (!c) return;
    if (!(c->flags2 & CREATURE_CREATED_AS_PLAYER) && g_helpManager && HintOfKind(c->characterKind) >= 0)
        g_helpManager->hintMask &= ~(1u << HintOfKind(c->characterKind));
    if (c->characterDef && c->characterDef->name) {
        const int named = CharacterNameToKind(c->characterDef->name);
        if (named > 0 && named < NAMED_ROBOTS && NamedRobotTable[named] == c) NamedRobotTable[named] = nullptr;
    }
    // The state lets go of what it holds (a victim's collisions, borrowed
    // weapons, a captor) while the body and the forms still stand.
    if (c->currentState) c->currentState->Exit(c);
    c->currentState = nullptr;
    if (c->heldBody || c->heldObj) CreatureDropHeld(c, 0);
    ReleaseBodyParts(c);
    // Its robot and form models go back to the instance pool.
    ReleaseModels(c);
    c->body.RemoveFromScene();
    c->body.owner = nullptr;
    for (VehicleForm** f : {&c->vehicleForm1, &c->vehicleForm2}) {
        if (*f && g_creatManLinks.releaseForm) g_creatManLinks.releaseForm(*f);
        *f = nullptr;
    }
    c->flags &= ~CREATURE_HAS_VEHICLE_FORM;
    if (g_gameState.player == c) g_gameState.player = nullptr;
}
