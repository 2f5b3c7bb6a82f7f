/*
 * Turns a virtual-key code into a display text. A code in kNamedKeys returns that entry's
 * string-table text. Any other code goes through the current keyboard state and layout to a
 * character, which is upper-cased and put into "IDCV_VK_UNKOWN_KEY". IsReservedKey uses the same
 * character lookup, so a key that types a digit 1 to 9 is reserved whatever its code.
 */
#include "Base/KeyName.h"

#include "plexa/StringManager.h"
#include "win/Keys.h"

namespace {
struct SNamedKey {
  int32_t code;
  const char* key;
};
constexpr SNamedKey kNamedKeys[] = {
    {8, "IDCV_VK_BACK"},    {9, "IDCV_VK_TAB"},     {13, "IDCV_VK_RETURN"},  {16, "IDCV_VK_SHIFT"},
    {17, "IDCV_VK_CONTROL"}, {19, "IDCV_VK_PAUSE"},  {27, "IDCV_VK_ESCAPE"},  {32, "IDCV_VK_SPACE"},
    {33, "IDCV_VK_PRIOR"},  {34, "IDCV_VK_NEXT"},   {35, "IDCV_VK_END"},     {36, "IDCV_VK_HOME"},
    {37, "IDCV_VK_LEFT"},   {38, "IDCV_VK_UP"},     {39, "IDCV_VK_RIGHT"},   {40, "IDCV_VK_DOWN"},
    {45, "IDCV_VK_INSERT"}, {46, "IDCV_VK_DELETE"}, {112, "IDCV_VK_F1"},     {113, "IDCV_VK_F2"},
    {114, "IDCV_VK_F3"},    {115, "IDCV_VK_F4"},    {116, "IDCV_VK_F5"},     {117, "IDCV_VK_F6"},
    {118, "IDCV_VK_F7"},    {119, "IDCV_VK_F8"},    {120, "IDCV_VK_F9"},     {121, "IDCV_VK_F10"},
    {122, "IDCV_VK_F11"},   {123, "IDCV_VK_F12"},
};

// The character of the key on the current layout; a key that gives none stands for itself, as
// the letters' and digits' codes are their characters. A code that is no key gives none at all.
char16_t KeyCharacter(int32_t virtualKey) {
  // Only codes 1 to 255 are looked up. Anything else returns 0, which KeyName passes on as an
  // empty text and IsReservedKey treats as no digit.
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  win::BYTE state[256];
  win::GetKeyboardState(state);
  win::WORD character = 0;
  // A result other than exactly one character falls back to the code itself, so a letter key with
  // code 65 still gives u'A'.
  if (win::ToAscii(win::UINT(virtualKey), 0, state, &character, 0) != 1) character = win::WORD(virtualKey);
  return char16_t(character);
}

char16_t Upper(char16_t c) {
  // ASCII and Latin-1 lower-case letters move down by 0x20, with 0xF7 (the division sign)
  // excluded: u'a' gives u'A', and 0xE9 gives 0xC9.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
  return c;
}
}  // namespace

std::u16string KeyName(int32_t virtualKey) {
  for (const SNamedKey& named : kNamedKeys)
    if (named.code == virtualKey) return NPlexa::g_pStringMgr->GetText(named.key);
  const char16_t character = Upper(KeyCharacter(virtualKey));
  return NPlexa::g_pStringMgr->Format("IDCV_VK_UNKOWN_KEY", {character ? std::u16string(1, character) : std::u16string()});
}

bool IsReservedKey(int32_t virtualKey) {
  // The 97 to 105 range is matched by code alone, before any layout lookup.
  if (virtualKey >= 97 && virtualKey <= 105) return true;
  if (virtualKey == 42 || virtualKey == 44 || virtualKey == 91) return true;
  const char16_t character = KeyCharacter(virtualKey);
  return character >= u'1' && character <= u'9';
}
