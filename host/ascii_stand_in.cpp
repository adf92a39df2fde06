#include "host/ascii_stand_in.h"

#include <string_view>

namespace host {
namespace {

// Bytes 1 to 31: the control glyphs (smileys, card suits, arrows ...).
constexpr std::string_view kControls = "oOv****#o#mfdd*><|!PS_|^v><L-^v";
// Bytes 128 to 255.
constexpr std::string_view kHigh =
    "CueaaaaceeeiiiAA"  // 128 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"  // 144 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"  // 160 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ":%#|++++++|+++++"  // 176 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"  // 192 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#_[]^"  // 208 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "asGpSsutFOOd8fen"  // 224 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // 240 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
static_assert(kControls.size() == 31);
static_assert(kHigh.size() == 128);

}  // namespace

char AsciiStandIn(uint8_t byte) {
  if (byte == 0) return ' ';
  if (byte < 32) return kControls[byte - 1u];
  if (byte < 127) return static_cast<char>(byte);
  if (byte == 127) return '^';  // the house glyph
  return kHigh[byte - 128u];
}

}  // namespace host
