#pragma once
// Shadow maps switched on for a test: the level state's shadow view, the PC
// settings that choose shadow maps and the renderer's shadow entries, the
// box test answering with the test's function and every caster mask handed
// to the renderer recorded in order. All is put back as it goes.
#include <vector>

#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "pc/pcconfig.h"

namespace shadowtest {

class ShadowMapsOn {
public:
    using BoxTest = u32 (*)(VxShadowMapSet* view, const VxVec* lo, const VxVec* hi);
    explicit ShadowMapsOn(BoxTest test) : render_(g_shellRender) {
        Current() = this;
        ShellRenderHooks r = render_;
        r.shadowViewIsOn = [](VxShadowMapSet*) { return 1; };
        r.shadowTestBox = test;
        r.shadowDrawCasters = [](VxShadowMapSet*, u32 mask) { Current()->masks.push_back(mask); };
        ShellSetRenderHooks(&r);
        g_levelState.shadowView = reinterpret_cast<VxShadowMapSet*>(&view_);  // a stand-in the hooks never read
        VxPcConfig.ShadowsEnabled = 1;
        VxPcConfig.ShadowMethod = 2;
    }
    ~ShadowMapsOn() {
        VxPcConfig.ShadowsEnabled = enabled_;
        VxPcConfig.ShadowMethod = method_;
        g_levelState.shadowView = shadowView_;
        ShellSetRenderHooks(&render_);
        Current() = nullptr;
    }
    ShadowMapsOn(const ShadowMapsOn&) = delete;
    ShadowMapsOn& operator=(const ShadowMapsOn&) = delete;

    // The settings switch shadow maps off (and on again).
    static void Enable(bool on) { VxPcConfig.ShadowsEnabled = on ? 1 : 0; }
    // The scope's recorder, for a draw hook that marks its place among the masks.
    static ShadowMapsOn*& Current() {
        static ShadowMapsOn* current = nullptr;
        return current;
    }

    std::vector<u32> masks;

private:
    ShellRenderHooks render_;
    u8 enabled_ = VxPcConfig.ShadowsEnabled;
    s32 method_ = VxPcConfig.ShadowMethod;
    VxShadowMapSet* shadowView_ = g_levelState.shadowView;
    int view_ = 0;
};

}  // namespace shadowtest
