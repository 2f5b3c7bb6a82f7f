/*
 * Binds the sound page's five volume sliders and its sound-off toggle to the front end's sound
 * service, which is looked up anew on every use and may be absent. Each slider changes its
 * category's volume at once through OnSliderMoved, and the toggle mutes through OnSoundSwitch.
 * Update reads the service back into the controls. SetDefaults writes the music configuration's
 * defaults to the service and then calls Update.
 */
#include "Frontend2D/MainMenu/SoundOptions.h"

#include <algorithm>

#include "Base/SfxPlayer.h"
#include "plexa/Button.h"
#include "plexa/IniFile.h"
#include "plexa/Slider.h"

namespace {
constexpr int kClickSound = 90;
// The sliders by volume category, and the keys of the music configuration's [DefaultVol].
constexpr const char* kSliderNames[IFrontEndSound::VOLUME_COUNT] = {"OSE_SliderSounds", "OSE_SliderMusic", "OSE_SliderAtmo",
                                                                    "OSE_SliderVideo", "OSE_SliderVoice"};
constexpr const char* kDefaultKeys[IFrontEndSound::VOLUME_COUNT] = {"Sound", "Music", "Atmo", "Video", "Voice"};

IFrontEndSound* Sound() { return GetFrontEndServices().sound; }
}  // namespace

void CSoundOptions::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  for (int category = 0; category < IFrontEndSound::VOLUME_COUNT; ++category) {
    NPlexa::CSlider* slider = FindControl<NPlexa::CSlider>(kSliderNames[category], "CSlider");
    m_sliders[category] = slider;
    // The range matches the 0 to 100 volume that the handlers clamp to.
    slider->SetRange(0, 100);
    // The lambda keeps the slider's category, so one handler serves all five sliders.
    slider->SignalValueChanged().connect([this, category](int value) { OnSliderMoved(category, value); });
    // Where a slider has arrow buttons, they play the same click as the toggle.
    for (NPlexa::CButton* arrow : {slider->DecreaseButton(), slider->IncreaseButton()})
      if (arrow) arrow->ConnectClicked([] { PlaySfx(kClickSound); });
  }
  m_soundOff = FindControl<NPlexa::CButton>("OSE_Btn_NoSound", "CButton");
  m_soundOff->SetToggle(true);
  m_soundOff->SignalToggled().connect(sigc::mem_fun(*this, &CSoundOptions::OnSoundSwitch));
  m_soundOff->ConnectClicked([] { PlaySfx(kClickSound); });
  Update();
}

void CSoundOptions::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CSoundOptions::ResetControls() {
  for (NPlexa::CSlider*& slider : m_sliders) slider = nullptr;
  m_soundOff = nullptr;
  CBaseControl::ResetControls();
}

void CSoundOptions::ObjectGone(NPlexa::CObject* object) {
  for (NPlexa::CSlider*& slider : m_sliders) Forget(slider, object);
  Forget(m_soundOff, object);
  CBaseControl::ObjectGone(object);
}

void CSoundOptions::OnSliderMoved(int category, int value) {
  // A value outside 0..100 is clamped before the narrowing to uint8_t, so 130 is sent as 100
  // rather than wrapping.
  if (IFrontEndSound* sound = Sound()) sound->SetCategoryVolume(category, uint8_t(std::clamp(value, 0, 100)));
}

void CSoundOptions::OnSoundSwitch(bool down) {
  if (IFrontEndSound* sound = Sound()) sound->SetMute(down);
}

void CSoundOptions::Update() {
  // A hidden page is left as it is, and the next Update while it is shown brings it up to date.
  if (!IsShown()) return;
  IFrontEndSound* sound = Sound();
  for (int category = 0; category < IFrontEndSound::VOLUME_COUNT; ++category) {
    NPlexa::CSlider* slider = m_sliders[category];
    if (!slider) continue;
    // Without a sound service every slider goes to 0 and the toggle goes up.
    const int volume = sound ? sound->GetCategoryVolume(category) : 0;
    slider->SetValue(std::clamp(volume, slider->Min(), slider->Max()));
  }
  if (m_soundOff) m_soundOff->SetChecked(sound && sound->IsMuted());
}

void CSoundOptions::SetDefaults() {
  NPlexa::CIniFile ini;
  ini.Load(kMusicConfigFile);
  if (IFrontEndSound* sound = Sound()) {
    // The effects first, as the manager's own start-up sets them.
    for (int category = 0; category < IFrontEndSound::VOLUME_COUNT; ++category) {
      // A missing key gives kDefaultVolume, and an entry of 150 is clamped to 100.
      const int volume = ini.GetPrivateProfileIntA("DefaultVol", kDefaultKeys[category], kDefaultVolume);
      sound->SetCategoryVolume(category, uint8_t(std::clamp(volume, 0, 100)));
    }
    // Defaults always leave the sound on.
    sound->SetMute(false);
  }
  Update();
}
