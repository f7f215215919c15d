# bm_embed_font(FONT OUT): writes OUT, a source file holding the packed font
# image FONT as the byte array behind VxFontBuiltinImage(). Used by the
# renderer's library and by the fuzz build, which compiles it on its own.
function(bm_embed_font font out)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "the built-in font ${font} is missing: make it with brindlemark-mkfont")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${font})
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
