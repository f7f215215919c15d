# The built-in font's packed image (data/fonts, made by brindlemark-mkfont)
# made into a source file of one byte array, for the renderer's library and
# the fuzz build's copy of it.
function(bm_builtin_font_source font out)
  file(READ ${font} font_hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," font_bytes "${font_hex}")
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Made by the build from data/fonts/default_pc.fnt.
#include \"vx2api/vx3d/vxfont.h\"

namespace {
alignas(32) const u8 kImage[] = {${font_bytes}};
}

const u8* VxFontBuiltinImage() { return kImage; }
u32 VxFontBuiltinImageSize() { return (u32)sizeof kImage; }
")
endfunction()
