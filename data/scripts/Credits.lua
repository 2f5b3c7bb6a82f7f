-- The credits roll of the main menu: titles, names, texts, pictures and spaces from the top
-- down. Each call adds one element below the last; the texts are keys of data/loca/credits.txt.

SetScrollSpeed(40)

AddImage("images/interface/mainmenu_title.yor", 10)
AddText("IDCV_CREDITS_GAME_TEXT")
AddSpace(60)

AddTitle("IDCV_CREDITS_MADE")
AddName("IDCV_CREDITS_TEAM")
AddSpace(8)
AddText("IDCV_CREDITS_TEAM_TEXT")
AddSpace(60)

AddTitle("IDCV_CREDITS_ART")
AddImage("images/interface/windrose.yor", 12)
AddSubTitle("IDCV_CREDITS_ART_PICTURES")
AddSpace(10)
AddImage("images/Minimap_BG.yor", 6)
AddText("IDCV_CREDITS_ART_CHART")
AddSpace(10)
AddSubTitle("IDCV_CREDITS_ART_SOUND")
AddSubTitle("IDCV_CREDITS_ART_MESHES")
AddSpace(60)

AddTitle("IDCV_CREDITS_LIBRARIES")
AddText("IDCV_CREDITS_LIB_TEXT")
AddSpace(12)
local libraries = {
  "IDCV_CREDITS_LIB_SDL", "IDCV_CREDITS_LIB_GL", "IDCV_CREDITS_LIB_LUA", "IDCV_CREDITS_LIB_PHYSFS",
  "IDCV_CREDITS_LIB_SIGC", "IDCV_CREDITS_LIB_GLM", "IDCV_CREDITS_LIB_PUGI", "IDCV_CREDITS_LIB_VORBIS",
  "IDCV_CREDITS_LIB_FONTS", "IDCV_CREDITS_LIB_TESTS", "IDCV_CREDITS_LIB_DEBIAN",
}
for _, key in ipairs(libraries) do
  AddName(key)
end
AddSpace(60)

AddImage("images/interface/nation00.yor", 8)
AddTitle("IDCV_CREDITS_THANKS")
AddName("IDCV_CREDITS_THANKS_TEXT")
AddSpace(120)
