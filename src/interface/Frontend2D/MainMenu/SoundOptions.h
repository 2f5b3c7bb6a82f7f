#pragma once
// The sound page: five sliders for the volumes of the effects, the music, the ambience, the
// video sound and the voices, and a toggle that switches all sound off. Every change goes to
// the music and effect managers at once; the options gather the volumes when the options pages
// are left. While the sound is off a slider still stores its volume, which is heard once the
// sound is on again.

#include <cstdint>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"

namespace NPlexa {
class CButton;
class CSlider;
}  // namespace NPlexa

class CSoundOptions : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "OPTIONEN_SOUNDEINSTELLUNGEN_800x600.screen";
  static constexpr int32_t kDefaultVolume = 80;

  // Loads the screen and binds the five sliders and the toggle (the CreateControl exception for
  // a missing or mistyped one).
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // While shown: the sliders at the managers' volumes, the toggle down while muted.
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // The volumes of the music configuration's [DefaultVol] (80 for a missing key), sound on.
  void SetDefaults();

  NPlexa::CSlider* Slider(int category) const { return m_sliders[category]; }
  NPlexa::CButton* SoundOff() const { return m_soundOff; }

 private:
  void OnSliderMoved(int category, int value);
  void OnSoundSwitch(bool down);

  NPlexa::CSlider* m_sliders[IFrontEndSound::VOLUME_COUNT] = {};
  NPlexa::CButton* m_soundOff = nullptr;
};
