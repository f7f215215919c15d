// Weapon definitions and the per-copy weapon operations.
//
// A Weapon block takes the first empty of 90 table slots, a cleared record
// from the game's heap with the defaults, and its name from the
// configuration string store; its lines set the clip, timers, muzzle effects
// and projectile until EndWeapon. A table past 90 definitions refuses the
// block with a warning (its lines still pass through the block's table).
// WeaponFind copies a definition (or the defaults, for a name no block
// defined) into a user's record; from then on the copy is the weapon: shots
// count rounds and arm the fire timer, the per-frame step runs the refill
// timers (one round per ReloadTime, the whole clip after FastReloadTime, held
// full while the owner has its most live projectiles), and each shot starts
// the muzzle particles and VFX into eight handle slots. A refill time of 0
// or less refills at once, and a refill never passes the clip.
#include "chardef/weapondef.h"

#include <cmath>
#include <cstring>

#include "chardef/characterdef.h"
#include "chardef/chargameint.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

using namespace chargame;

namespace {

WeaponDef* g_table[WEAPON_DEFS_MAX];
// Null between blocks and while a refused block is read. Each row handler reaches the definition
// through W() and leaves everything unchanged when it is null.
WeaponDef* g_filling;
s32 g_forceProjectiles;
int g_muzzleRunning;

// The order carries meaning: WeaponOnFired takes the icon from the parity of the row, 1 for an
// even row and 0 for an odd one. GRUNDELPRIMARY at row 16 gives 17 % 2 = 1, GRUNDELSECONDARY at
// row 17 gives 0. Inserting a single name would flip the icon of every row behind it.
const char* const kIconNames[WEAPON_ICON_ROWS] = {
    "WexBoltMachineGun", "WexBoltPlasma", "laser", "laserX2", "bullet", "missile", "grenade", "MurkanStar",
    "MurkanDisk", "QuillaxMissile", "MURKANHELIPRIMARY", "MURKANHELISECONDARY", "SENTRAXPRIMARY",
    "SENTRAXSECONDARY", "HACKMAWPRIMARY", "HACKMAWSECONDARY", "GRUNDELPRIMARY", "GRUNDELSECONDARY",
    "TAMBERPRIMARY", "TAMBERSECONDARY", "DRAXMOORPRIMARY", "DRAXMOORSECONDARY", "ALDRIXPRIMARY",
    "ALDRIXSECONDARY", "VELKRYSPRIMARY", "VELKRYSSECONDARY", "VELKRYSPLANEPRIMARY", "VELKRYSPLANESECONDARY",
    "CORVATHPRIMARY", "CORVATHSECONDARY", "QUILLAXPRIMARY", "QUILLAXSECONDARY",
};

// A missing name, an unset hook and an index out of range all come back as VFX_NONE, so the code
// that starts effects has one value to test.
int VfxIndex(const char* name) {
    const CharGameHooks& h = Hooks();
    if (!name || !h.vfxRemapIndex) return VFX_NONE;
    const int i = h.vfxRemapIndex(name);
    return i >= 0 && i < VFX_NONE ? i : VFX_NONE;
}

int PfxIndex(const char* name) {
    const CharGameHooks& h = Hooks();
    if (!name || !h.pfxFind) return PFX_NONE;
    const int i = h.pfxFind(name);
    return i >= 0 && i < (int)PFX_NONE ? i : PFX_NONE;
}

WeaponDef* W() { return g_filling; }

// A count of the packed word from data: one outside 0..most is clamped,
// with a warning naming the weapon, rather than wrapped by the mask.
u32 CountWord(const char* what, s32 n, s32 most) {
    // A ClipSize of 600 is kept as 511; the nine-bit mask alone would have turned it into 88.
    if (n >= 0 && n <= most) return (u32)n;
    const s32 kept = n < 0 ? 0 : most;
    VX_WARNING("weapon %s: %s %d outside 0..%d; %d kept", W() && W()->name ? W()->name : "?", what, n, most, kept);
    return (u32)kept;
}

// A time, rate or size from data: no number, or a negative one, is refused with
// a warning and the value before it kept.
bool AmountWord(const char* what, f32 v) {
    // The finite test matters for the timers: a NaN PostFireDelay would reach fireTimer, where
    // neither > 0 nor <= 0 holds, so it would not count down and WeaponCanFire would stay false.
    if (std::isfinite(v) && v >= 0.0f) return true;
    VX_WARNING("weapon %s: %s is no finite amount of 0 or more; refused", W() && W()->name ? W()->name : "?", what);
    return false;
}

void CmdClipSize(VxFPar* p, void*) {
    // The argument is read before the null test, here and in the other handlers that take one, so
    // a refused block's lines are read the same way as an accepted block's.
    const s32 n = Int(p);
    if (!W()) return;
    W()->SetClipSize(CountWord("ClipSize", n, 0x1FF));
    // Rounds start at 1 and are only ever lowered here, for a clip of 0. A larger clip is filled
    // by the copy's first WeaponUpdate, whose zeroed fastReloadTimer counts as elapsed unless a
    // shot or the live-projectile limit has armed it first.
    if (W()->Rounds() > W()->ClipSize()) W()->SetRounds(W()->ClipSize());
}
void CmdPostFireDelay(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("PostFireDelay", v)) W()->postFireDelay = v;
}
void CmdReloadTime(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("ReloadTime", v)) W()->reloadTime = v;
}
void CmdFastReloadTime(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("FastReloadTime", v)) W()->fastReloadTime = v;
}
void CmdMuzzleParticle(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!W()) return;
    // Each line takes the first open entry, so two names fit and a further one is dropped. A name
    // that does not resolve stores PFX_NONE, which leaves the entry open for the next line.
    for (s32& m : W()->muzzleParticles)
        if (m == PFX_NONE) {
            m = PfxIndex(w);
            return;
        }
}
void CmdMuzzleVfx(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!W()) return;
    for (s32& m : W()->muzzleVfx)
        if (m == VFX_NONE) {
            m = VfxIndex(w);
            return;
        }
}
void CmdProjectileVfx(VxFPar* p, void*) {
    const char* w = Word(p);
    if (W()) W()->projectileVfx = VfxIndex(w);
}
void CmdProjectile(VxFPar* p, void*) {
    const char* w = Word(p);
    if (!W()) return;
    const CharGameHooks& h = Hooks();
    const int t = (w && h.projectileTypeFind) ? h.projectileTypeFind(w) : PROJECTILE_NONE;
    W()->projectile = t >= 0 && t < PROJECTILE_NONE ? t : PROJECTILE_NONE;
}
void CmdTracerRate(VxFPar* p, void*) {
    const s32 n = Int(p);
    if (W()) W()->tracerRate = (u8)CountWord("TracerRate", n, 0xFF);
}
void CmdBulletsPerShot(VxFPar* p, void*) {
    const s32 n = Int(p);
    if (W()) W()->SetBulletsPerShot(CountWord("BulletsPerShot", n, 0xF));
}
void CmdMaxActiveBullets(VxFPar* p, void*) {
    const s32 n = Int(p);
    if (W()) W()->SetMaxActiveBullets(CountWord("MaxActiveBullets", n, 0xF));
}
void CmdHoldBurst(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("HoldBurst", v)) W()->holdBurst = v;
}
void CmdCloseDamage(VxFPar*, void*) {
    if (W()) W()->SetCloseDamage(true);
}
void CmdCloseDamageForce(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("CloseDamageForce", v)) W()->closeDamageForce = v;
}
void CmdCloseDamageRadius(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("CloseDamageRadius", v)) W()->closeDamageRadius = v;
}
void CmdRotaryRadius(VxFPar* p, void*) {
    const f32 v = Float(p);
    if (W() && AmountWord("RotaryRadius", v)) W()->rotaryRadius = v;
}
void CmdEndWeapon(VxFPar* p, void*) {
    // ForceProjectiles is consulted here but names no step for a definition
    // without a projectile; the definition is left as written.
    g_filling = nullptr;
    // Balances the push in WeaponBlockRead, which happens for refused blocks too, so the pop must
    // not depend on g_filling.
    VxFParPopCommands(p);
}

const VxFParCmd kWeaponTable[] = {
    {"ClipSize", CmdClipSize},
    {"PostFireDelay", CmdPostFireDelay},
    {"ReloadTime", CmdReloadTime},
    {"FastReloadTime", CmdFastReloadTime},
    {"MuzzleParticle", CmdMuzzleParticle},
    {"MuzzleVFX", CmdMuzzleVfx},
    {"ProjectileVFX", CmdProjectileVfx},
    {"Projectile", CmdProjectile},
    {"Explosion", nullptr},
    {"TracerRate", CmdTracerRate},
    {"BulletsPerShot", CmdBulletsPerShot},
    {"MaxActiveBullets", CmdMaxActiveBullets},
    {"HoldBurst", CmdHoldBurst},
    {"CloseDamage", CmdCloseDamage},
    {"CloseDamageForce", CmdCloseDamageForce},
    {"CloseDamageRadius", CmdCloseDamageRadius},
    {"RotaryRadius", CmdRotaryRadius},
    {"EndWeapon", CmdEndWeapon},
    {nullptr, nullptr},
};

void RequestSound(s32 id) {
    if (id != WEAPON_SOUND_NONE && id >= 0) AudioVisitSound(id, AudioRequestSound);
}

}  // namespace

// Zeroing comes first because it would wipe the markers set below. Those are needed since 0 is a
// valid effect index and not the free-handle value. Zeroed timers mean ready to fire, and
// fireTimerRate must be 1 because a rate of 0 would stop fireTimer from ever running down.
void WeaponDef::SetDefaults() {
    std::memset(this, 0, sizeof *this);
    SetClipSize(1);
    SetRounds(1);
    SetBulletsPerShot(1);
    SetHudSlot(WEAPON_HUD_SLOT_UNKNOWN);
    fireTimerRate = 1.0f;
    muzzleParticles[0] = muzzleParticles[1] = PFX_NONE;
    muzzleVfx[0] = muzzleVfx[1] = VFX_NONE;
    for (u16& h : muzzleEffectHandles) h = WEAPON_HANDLE_FREE;
    projectileVfx = VFX_NONE;
    projectile = PROJECTILE_NONE;
}

const VxFParCmd* WeaponBlockTable() { return kWeaponTable; }
s32 WeaponForceProjectiles() { return g_forceProjectiles; }

void WeaponDefsClear() {
    std::memset(g_table, 0, sizeof g_table);
    g_filling = nullptr;
    g_forceProjectiles = 0;
}

void WeaponBlockRead(VxFPar* p, void*) {
    // Cleared before anything can fail, so that the lines of a refused block cannot write into an
    // earlier definition that was left without its EndWeapon.
    g_filling = nullptr;
    // Pushed ahead of the early returns: a block with no slot or no memory still needs its rows
    // recognised and its EndWeapon matched by a table to pop.
    VxFParPushCommands(p, kWeaponTable);
    int slot = -1;
    for (int i = 0; i < WEAPON_DEFS_MAX && slot < 0; ++i)
        if (!g_table[i]) slot = i;
    const char* w = Word(p);
    if (slot < 0) {
        VX_WARNING("Weapon %.32s left out: the table holds %d definitions", w ? w : "", WEAPON_DEFS_MAX);
        return;
    }
    WeaponDef* d = static_cast<WeaponDef*>(HeapAlloc(sizeof(WeaponDef), true, "Weapon block"));
    if (!d) return;
    d->SetDefaults();
    const CharGameHooks& h = Hooks();
    d->name = (w && h.configStringStore) ? h.configStringStore(w) : nullptr;
    g_table[slot] = d;
    g_filling = d;
}

void ForceProjectilesRead(VxFPar* p, void*) { g_forceProjectiles = Int(p); }

WeaponDef* WeaponDefFind(const char* name) {
    if (!name) return nullptr;
    // Case is ignored and the lowest slot wins, so a second block with the same name takes a slot
    // but is not found by name. Definitions without a name are skipped.
    for (WeaponDef* d : g_table)
        if (d && d->name && VxStrICmp(d->name, name) == 0) return d;
    return nullptr;
}

const WeaponDef* WeaponDefGet(int slot) { return slot >= 0 && slot < WEAPON_DEFS_MAX ? g_table[slot] : nullptr; }

void WeaponFind(WeaponDef* out, const char* name, const void* owner) {
    if (!out) return;
    if (const WeaponDef* d = WeaponDefFind(name)) *out = *d;
    else out->SetDefaults();
    // Set last because both branches above overwrite the whole record, owner included.
    out->owner = owner;
}

u32 WeaponGetRounds(const WeaponDef* w) { return w ? w->Rounds() : 0; }

bool WeaponCanFire(const WeaponDef* w, u32 n) { return w && w->Rounds() >= n && w->fireTimer <= 0.0f; }

bool WeaponIsTracerShot(const WeaponDef* w) {
    if (!w || w->tracerRate == 0) return false;
    // With a rate of 5 the counts 30, 25, 20 and so on down to 0 are tracers. The answer therefore
    // depends on whether it is asked before or after WeaponOnFired takes the rounds off.
    return w->Rounds() % w->tracerRate == 0;
}

void WeaponOnFired(WeaponDef* w, u32 n) {
    if (!w) return;
    const CharGameHooks& h = Hooks();
    w->shotCounter = (s8)((w->shotCounter + 1) % 10);
    // This tiny delay survives only when the shot empties the clip; otherwise postFireDelay
    // replaces it below. Being above 0, it makes the next WeaponUpdate rearm both refill timers,
    // unless the live-projectile limit holds it back. A shot from an already empty clip leaves
    // fireTimer alone and does not restart the refill.
    if (w->Rounds() != 0) w->fireTimer = 0.0001f;
    // Rounds are unsigned, so the comparison keeps a cost above the remaining count from wrapping:
    // 3 rounds less 5 gives 0.
    if (!(h.unlimitedAmmo && h.unlimitedAmmo())) w->SetRounds(w->Rounds() > n ? w->Rounds() - n : 0);
    if (w->Rounds() > 0) w->fireTimer = w->postFireDelay;
    if (!w->owner || !h.playerCreature || w->owner != h.playerCreature()) return;
    // An icon of 0 means both not yet looked up and an odd row, so odd-row and unlisted weapons
    // repeat the search on each shot.
    if (w->HudIcon() == 0 && w->name)
        for (int i = 0; i < WEAPON_ICON_ROWS; ++i)
            if (VxStrICmp(kIconNames[i], w->name) == 0) {
                w->SetHudIcon((u32)((i + 1) % 2));
                break;
            }
    // The slot is cached in the copy once the hook answers 0 to 3. Until then it stays unknown,
    // and that value is what the HUD hook receives.
    if (w->HudSlot() == WEAPON_HUD_SLOT_UNKNOWN && h.creatureWeaponIndex) {
        const int k = h.creatureWeaponIndex(w->owner, w);
        if (k >= 0 && k < WEAPON_HUD_SLOT_UNKNOWN) w->SetHudSlot((u32)k);
    }
    if (h.hudSetWeaponSlot) h.hudSetWeaponSlot((int)w->HudSlot());
    if (h.hudSetWeaponIcon) h.hudSetWeaponIcon((int)w->HudIcon());
}

void WeaponUpdate(WeaponDef* w, f32 dt) {
    if (!w) return;
    const CharGameHooks& h = Hooks();
    const u32 most = w->MaxActiveBullets();
    // A limit of 0 means no limit. At the limit fireTimer is not advanced either, so a delay still
    // running resumes only once the live count drops.
    if (most > 0 && h.projectileCountLive && (u32)h.projectileCountLive(w->projectile, w->owner) >= most) {
        w->reloadTimer = w->reloadTime;
        w->fastReloadTimer = w->reloadTime;
    } else {
        if (w->reloadTimer > 0.0f) w->reloadTimer -= dt;
        if (w->fastReloadTimer > 0.0f) w->fastReloadTimer -= dt;
        // Rearming both timers while the fire delay runs makes the refill count from the end of
        // that delay. A fireTimerRate of 2 halves the wait.
        if (w->fireTimer > 0.0f) {
            w->reloadTimer = w->reloadTime;
            w->fastReloadTimer = w->fastReloadTime;
            w->fireTimer -= dt * w->fireTimerRate;
        }
    }
    const u32 clip = w->ClipSize();
    if (w->Rounds() < clip) {
        // A FastReloadTime left at 0 is rearmed to 0 above, so such a weapon fills its clip even
        // while fireTimer is still running.
        if (w->fastReloadTimer <= 0.0f || w->reloadTime <= 0.0f) {
            w->SetRounds(clip);
        } else if (w->reloadTimer <= 0.0f) {
            u32 rounds = w->Rounds();
            // Pays out every round due in a long frame and carries the remainder over. With
            // reloadTime 0.1 and reloadTimer at -0.25, the timer steps through -0.15 and -0.05 to
            // 0.05, giving three rounds unless the clip fills first.
            do {
                w->reloadTimer += w->reloadTime;
                ++rounds;
            } while (w->reloadTimer <= 0.0f && rounds < clip);
            w->SetRounds(rounds < clip ? rounds : clip);
        }
    }
    s32 sound = WEAPON_SOUND_NONE, explosion = WEAPON_SOUND_NONE;
    if (h.projectileSounds && h.projectileSounds(w->projectile, &sound, &explosion)) {
        RequestSound(sound);
        RequestSound(explosion);
    }
}

void WeaponStartMuzzleEffects(WeaponDef* w, const VxVec* point, const VxVec* direction, int kindBit, int muzzle,
                              u32* sequence) {
    if (!w || !point || !direction) return;
    const CharGameHooks& h = Hooks();
    VuMtx m;
    const VxVec target = {point->x + direction->x, point->y + direction->y, point->z + direction->z};
    const VxVec up = {0.0f, 1.0f, 0.0f};
    VxMtxLookAt(&m, point, &target, &up);
    // Particles come before the owner test below, so a weapon without an owner still emits them
    // but starts no VFX.
    for (s32 p : w->muzzleParticles)
        if (p != PFX_NONE && h.particleEmit) h.particleEmit(p, point);
    int slot = -1;
    for (int i = 0; i < WEAPON_MUZZLE_SLOTS && slot < 0; ++i)
        if (w->muzzleEffectHandles[i] == WEAPON_HANDLE_FREE) slot = i;
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < WEAPON_MUZZLE_SLOTS; ++i)
            if (w->muzzleEffectUsed[i]) {
                slot = i;
                break;
            }
        // The player number sits above the ten low bits of the handle; see the packing below.
        const int player = w->muzzleEffectHandles[slot] >> 10;
        if (h.vfxIsPlaying && h.vfxIsPlaying(player)) {
            if (h.vfxStop) h.vfxStop(player);
            --g_muzzleRunning;
        }
        w->muzzleEffectHandles[slot] = WEAPON_HANDLE_FREE;
        w->muzzleEffectUsed[slot] = 0;
    }
    if (!w->owner) return;
    for (s32 v : w->muzzleVfx) {
        if (v == VFX_NONE) continue;
        const int player = h.vfxRemapPlay ? h.vfxRemapPlay(v, &m, 1.0f) : -1;
        if (player < 0) break;
        ++g_muzzleRunning;
        u32 seq = sequence ? *sequence : 0;
        // Wraps from 63 to 0 to fit six bits. Without a caller's counter the value is 1 each time.
        seq = (seq + 1) & 63;
        if (sequence) *sequence = seq;
        const u32 index = muzzle >= 0 && muzzle < 8 ? (u32)muzzle : 0;
        // From the low end: six bits of sequence, one of kindBit, three of muzzle, then the
        // player, which has six bits left and so must be 0 to 63. Player 5, muzzle 2, kindBit 1
        // and sequence 7 give 5447, and 5447 >> 10 is 5 again.
        w->muzzleEffectHandles[slot] = (u16)((((((u32)player * 8) | index) * 2 | (u32)(kindBit & 1)) * 64) | seq);
        w->muzzleEffectUsed[slot] = 1;
    }
}

int WeaponMuzzleVfxRunning() { return g_muzzleRunning; }
