// The configuration and About dialogs' logic (see config_dialog.h).
//
// [SECTION] Templates and text helpers
// [SECTION] About dialog
// [SECTION] Configuration dialog: initialisation and Restore Defaults
// [SECTION] Configuration dialog: user actions
#include "app/config_dialog.h"

#include <cctype>
#include <cstdio>

#include "log/log.h"
#include "platform/registry_store.h"
#include "render/render_device.h"

namespace ids = config_ids;

// [SECTION] Templates and text helpers

const DialogTemplate& ConfigDialogTemplate() {
  using K = ControlKind;
  // Built once, on first use, by an immediately invoked lambda; every caller gets a reference to
  // the same template.
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.controls = {
        // Graphics, left half.
        {ids::kGraphics, K::kGroupBox, 0, 0, 2},
        {ids::kVideoModeLabel, K::kLabel, 0, 1},
        {ids::kVideoModes, K::kDropDown, 1, 1},
        {ids::kUseDesktop, K::kCheckBox, 0, 2, 2},
        {ids::kGammaLabel, K::kLabel, 0, 3},
        {ids::kGamma, K::kSlider, 1, 3},
        {ids::kFullscreenAALabel, K::kLabel, 0, 4},
        {ids::kAntiAliasing, K::kDropDown, 1, 4},
        {ids::kFrameCapLabel, K::kLabel, 0, 5},
        {ids::kFrameCap, K::kSpin, 1, 5},
        // Sound.
        {ids::kSoundControl, K::kGroupBox, 0, 6, 2},
        {ids::kMusicVolumeLabel, K::kLabel, 0, 7},
        {ids::kMusicVolume, K::kSlider, 1, 7},
        {ids::kSoundVolumeLabel, K::kLabel, 0, 8},
        {ids::kSoundVolume, K::kSlider, 1, 8},
        // Options, right half.
        {ids::kMiscOptions, K::kGroupBox, 2, 0, 2},
        {ids::kShowFps, K::kCheckBox, 2, 1, 2},
        {ids::kShowTime, K::kCheckBox, 2, 2},
        {ids::kClockType, K::kDropDown, 3, 2},
        {ids::kExitMouseMove, K::kCheckBox, 2, 3, 2},
        {ids::kScreenPicture, K::kPicture, 2, 4, 2, 3},
        {ids::kProducts, K::kGroupBox, 2, 7, 2},
        {ids::kVisitSite, K::kLabel, 2, 8},
        {ids::kVisit, K::kButton, 3, 8},
        // Buttons.
        {ids::kAbout, K::kButton, 0, 9},
        {ids::kRestoreDefaults, K::kButton, 1, 9},
        {ids::kOk, K::kButton, 2, 9},
        {ids::kCancel, K::kButton, 3, 9},
    };
    t.defaultButton = ids::kOk;
    t.cancelButton = ids::kCancel;
    return t;
  }();
  return dialog;
}

const DialogTemplate& AboutDialogTemplate() {
  using K = ControlKind;
  static const DialogTemplate dialog = [] {
    DialogTemplate t;
    t.controls = {
        {ids::kAboutCredits, K::kLabel, 0, 0},
        {ids::kAboutLogo, K::kLogo, 1, 0},
        {ids::kAboutButton, K::kButton, 1, 1},
    };
    // The one button is both the default and the cancel button, and OnCommand ends the dialog with
    // its id.
    t.defaultButton = ids::kAboutButton;
    t.cancelButton = ids::kAboutButton;
    return t;
  }();
  return dialog;
}

// Turns every '%' of a copy into a newline, so "Code%Art" becomes two lines. credits must not be
// null, since a std::string cannot be built from a null pointer.
std::string CreditsWithLineBreaks(const char* credits) {
  std::string text = credits;
  for (char& ch : text)
    if (ch == '%') ch = '\n';
  return text;
}

bool IsWebAddress(const std::string& address) {
  auto startsWith = [&](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (address.size() <= n) return false;  // a scheme with nothing after it
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // Every byte is checked, scheme included; bytes from 0x80 up are let through.
  for (unsigned char ch : address)
    if (ch <= 0x20 || ch == 0x7F) return false;
  return true;
}

// [SECTION] About dialog

void AboutDialog::OnInit(DialogControls& c) {
  c.SetTitle(texts_.Get(TextId::AboutCaption));
  c.SetText(ids::kAboutCredits, CreditsWithLineBreaks(texts_.Get(TextId::AboutCredits)));
  c.SetText(ids::kAboutButton, texts_.Get(TextId::AboutButton));
  // Without a loaded logo, the picture control is left as it is.
  if (logo_.IsLoaded()) {
    std::vector<uint32_t> pixels;
    logo_.ToArgb(pixels);
    c.SetPicture(ids::kAboutLogo, pixels.data(), logo_.Width(), logo_.Height());
  }
}

void AboutDialog::OnCommand(DialogControls& c, int id) {
  if (id == ids::kAboutButton) c.EndDialog(id);
}

// [SECTION] Configuration dialog: initialisation and Restore Defaults

namespace {

// Fails without a word: a missing member or an unreadable BMP leaves the picture unloaded, and
// ShowPicture then skips it.
void LoadPicture(PackView pack, const char* member, DibPicture& picture) {
  std::vector<uint8_t> bytes;
  if (MediaPack::Extract(member, pack, bytes)) picture.LoadFromMemory(bytes.data(), bytes.size());
}

void ShowPicture(DialogControls& c, int id, const DibPicture& picture) {
  if (!picture.IsLoaded()) return;
  std::vector<uint32_t> pixels;
  picture.ToArgb(pixels);
  c.SetPicture(id, pixels.data(), picture.Width(), picture.Height());
}

}  // namespace

// Keeps references only, so pack, settings, store, device and host must outlive the dialog.
ConfigDialog::ConfigDialog(const PackSettings& pack, PackView packData, SaverSettings& settings,
                           RegistryStore& store, RenderDevice& device, ConfigDialogHost& host)
    : pack_(pack), packData_(packData), settings_(settings), store_(store), device_(device), host_(host) {}

// The order matters. The store fills the settings before MatchDisplayMode adjusts them to the
// device, and the lists are filled from the matched values so the right entries get selected.
// SetControls and SetTexts run last, on the filled controls.
void ConfigDialog::OnInit(DialogControls& c) {
  // Both pictures load once per dialog; each About dialog then borrows logo_.
  LoadPicture(packData_, "Data/Bitmap/screen_settings.bmp", screenPicture_);
  LoadPicture(packData_, "Data/Bitmap/Logo.bmp", logo_);
  ShowPicture(c, ids::kScreenPicture, screenPicture_);
  c.SetTitle(pack_.texts.Get(TextId::OptionsCaption));

  ReadRegistrySettings(store_, pack_.regPath, settings_);
  host_.OnDefaultsRestored();
  host_.OnRunStart();
  TheLog().Write("Read settings from reg complete.");

  MatchDisplayMode();
  FillLists(c);
  TheLog().Write("Video mode controls init complete.");
  host_.OnDialogListsFilled();
  TheLog().Write("Dialog controls init complete.");

  SetControls(c);
  TheLog().Write("Def Dialog controls init complete.");
  TheLog().Write("Create Config Window complete.");
  SetTexts(c);
}

void ConfigDialog::MatchDisplayMode() {
  // Without an adapter there is nothing to match against: the settings stay
  // as read rather than taking the device's empty values.
  if (device_.AdapterCount() == 0) return;
  // Asks the device for the stored mode and sample type, then copies the device's resulting values
  // back. The lists and OK then both see the device's values, not the stored ones.
  device_.SetDisplayMode(static_cast<uint32_t>(settings_.Width), static_cast<uint32_t>(settings_.Height),
                         static_cast<uint32_t>(settings_.BitCount), static_cast<uint32_t>(settings_.FSAA));
  settings_.Width = static_cast<int32_t>(device_.Width);
  settings_.Height = static_cast<int32_t>(device_.Height);
  // The back-buffer format becomes a bit count again through FormatBitCount.
  settings_.BitCount = FormatBitCount(device_.BackBufferFormat);
  settings_.FSAA = static_cast<int32_t>(device_.MultiSampleType);
}

// Both lists are cleared first. A call without an adapter leaves them empty, and a second call
// from Restore Defaults does not add duplicates.
void ConfigDialog::FillLists(DialogControls& c) {
  c.ListClear(ids::kVideoModes);
  c.ListClear(ids::kAntiAliasing);
  if (device_.AdapterCount() == 0) return;
  const AdapterRecord& adapter = device_.Adapter(device_.ChosenAdapter());
  const char* bits = pack_.texts.Get(TextId::Bits);
  char text[TextTable::kSlotSize + 64];
  int index = 0;
  // Each item's value is the adapter's mode index, which OnSelEndOk uses to find the mode again.
  // index is the item's position in the list, and here it always equals i.
  for (int i = 0; i < adapter.modeCount; ++i) {
    const DisplayModeEntry& m = adapter.modes[i];
    int bitCount = FormatBitCount(m.format);
    // Every format that is not 32 bits is shown as 16, followed by the text table's Bits text.
    std::snprintf(text, sizeof(text), "%ld x %ld %s %s", static_cast<long>(m.width), static_cast<long>(m.height),
                  bitCount == 32 ? "32" : "16", bits);
    c.ListAdd(ids::kVideoModes, text, i);
    // A match needs width, height and bit count together; without one, nothing is selected here.
    if (static_cast<int32_t>(m.width) == settings_.Width && static_cast<int32_t>(m.height) == settings_.Height &&
        bitCount == settings_.BitCount)
      c.ListSelect(ids::kVideoModes, index);
    ++index;
  }
  index = 0;
  // Slot 0 means no anti-aliasing, and slot i is shown as i+1 samples, so slot 3 reads "4
  // samples". Slots the adapter lacks are left out, so index counts only listed entries while the
  // item value keeps the slot.
  for (int i = 0; i < 16; ++i) {
    if (!adapter.multisample[i]) continue;
    if (i == 0)
      std::snprintf(text, sizeof(text), "%s", pack_.texts.Get(TextId::AANone));
    else
      std::snprintf(text, sizeof(text), "%i %s", i + 1, pack_.texts.Get(TextId::AASamples));
    c.ListAdd(ids::kAntiAliasing, text, i);
    // FSAA 4 selects slot 3's entry; FSAA 0 and 1 both select slot 0.
    if ((i == 0 && settings_.FSAA == 0) || settings_.FSAA == i + 1) c.ListSelect(ids::kAntiAliasing, index);
    ++index;
  }
}

// The gamma text is followed by the value and a percent sign, which %% prints: a Gamma of 100 ends
// in " 100%".
void ConfigDialog::SetGammaLabel(DialogControls& c) {
  char text[TextTable::kSlotSize + 32];
  std::snprintf(text, sizeof(text), "%s %i%%", pack_.texts.Get(TextId::Gamma), settings_.Gamma);
  c.SetText(ids::kGammaLabel, text);
}

// Also runs after Restore Defaults, so it resets the check marks, the enable states, the slider
// positions and the clock list.
void ConfigDialog::SetControls(DialogControls& c) {
  c.SetCheck(ids::kShowFps, settings_.ShowFPS);
  c.SetCheck(ids::kExitMouseMove, settings_.ExitOnMouseMove);
  c.SetCheck(ids::kUseDesktop, settings_.UseDesktopSettings);
  // The video mode list works only while the desktop's settings are off; OnCommand keeps this in
  // step on each toggle.
  c.Enable(ids::kVideoModes, !settings_.UseDesktopSettings);
  c.SetCheck(ids::kShowTime, settings_.ShowTime);
  for (int id : {ids::kClockType, ids::kClockExtra1, ids::kClockExtra2}) c.Enable(id, settings_.ShowTime);

  // Gamma runs from 10 to 200, the volumes from 1 to 100, and the frame cap from 0 to
  // kMaxFrameCap.
  c.SetRange(ids::kGamma, 10, 200, 1);
  c.SetPos(ids::kGamma, settings_.Gamma);
  SetGammaLabel(c);
  c.SetRange(ids::kMusicVolume, 1, 100, 10);
  c.SetPos(ids::kMusicVolume, settings_.MusicVolume);
  c.SetRange(ids::kSoundVolume, 1, 100, 10);
  c.SetPos(ids::kSoundVolume, settings_.SoundVolume);
  c.SetRange(ids::kFrameCap, 0, static_cast<int>(kMaxFrameCap), 10);
  c.SetPos(ids::kFrameCap, settings_.FrameCap);

  // Cleared first because this also runs on Restore Defaults. The item values 0, 1 and 2 are the
  // ClockType values, the same numbers the hosted -clock-type options 12h, 24h and analog set.
  c.ListClear(ids::kClockType);
  c.ListAdd(ids::kClockType, pack_.texts.Get(TextId::clck_12h), 0);
  c.ListAdd(ids::kClockType, pack_.texts.Get(TextId::clck_24h), 1);
  c.ListAdd(ids::kClockType, pack_.texts.Get(TextId::clck_analog), 2);
  // A ClockType outside 0 to 2 passes -1 instead of an index.
  c.ListSelect(ids::kClockType, settings_.ClockType >= 0 && settings_.ClockType <= 2 ? settings_.ClockType : -1);
}

void ConfigDialog::SetTexts(DialogControls& c) {
  const TextTable& t = pack_.texts;
  const std::pair<int, TextId> texts[] = {
      {ids::kVideoModeLabel, TextId::VideoModeSelection},
      {ids::kUseDesktop, TextId::UseDesktop},
      {ids::kSoundControl, TextId::SoundControl},
      {ids::kMusicVolumeLabel, TextId::MusicVolume},
      {ids::kSoundVolumeLabel, TextId::SoundVolume},
      {ids::kEnableMusic, TextId::EnableMusic},
      {ids::kEnableSfx, TextId::EnableSFX},
      {ids::kGraphics, TextId::Graphics},
      {ids::kFullscreenAALabel, TextId::FullscreenAA},
      {ids::kMiscOptions, TextId::MiscOptions},
      {ids::kShowFps, TextId::ShowFPS},
      {ids::kShowTime, TextId::ShowTime},
      {ids::kExitMouseMove, TextId::ExitMouseMove},
      {ids::kProducts, TextId::Products},
      {ids::kVisitSite, TextId::Visitsite},
      {ids::kVisit, TextId::Visit},
      {ids::kAbout, TextId::About},
      {ids::kRestoreDefaults, TextId::RestoreDef},
      {ids::kOk, TextId::Ok},
      {ids::kCancel, TextId::Cancel},
  };
  for (const auto& [id, text] : texts) c.SetText(id, t.Get(text));
  c.SetText(ids::kFrameCapLabel, kFrameCapFallbackLabel);
}

// [SECTION] Configuration dialog: user actions

void ConfigDialog::OnCommand(DialogControls& c, int id) {
  // Flips the settings field and shows it on the control that was clicked, whose id is the
  // captured one.
  auto toggle = [&](bool& field) {
    field = !field;
    c.SetCheck(id, field);
  };
  switch (id) {
    case ids::kShowFps: toggle(settings_.ShowFPS); break;
    case ids::kExitMouseMove: toggle(settings_.ExitOnMouseMove); break;
    case ids::kUseDesktop:
      toggle(settings_.UseDesktopSettings);
      c.Enable(ids::kVideoModes, !settings_.UseDesktopSettings);
      break;
    case ids::kShowTime:
      toggle(settings_.ShowTime);
      for (int other : {ids::kClockType, ids::kClockExtra1, ids::kClockExtra2}) c.Enable(other, settings_.ShowTime);
      break;
    // Only OK writes settings_ to the store. Cancel leaves the store as it was, though settings_,
    // which is edited in place, keeps the changes.
    case ids::kOk:
      WriteRegistrySettings(store_, pack_.regPath, settings_);
      host_.OnSettingsWritten();
      TheLog().Write("Write settings to reg complete.");
      // The log is closed before the dialog ends, on OK and on Cancel alike.
      TheLog().Close();
      c.EndDialog(kEndedOk);
      break;
    case ids::kCancel:
      TheLog().Close();
      c.EndDialog(kEndedCancel);
      break;
    // Tells the host before settings_ takes the pack's defaults, then repeats OnInit's matching,
    // list filling and control setup without reading the store. Nothing is written until OK.
    case ids::kRestoreDefaults:
      host_.OnDefaultsRestored();
      settings_ = pack_.defaults;
      MatchDisplayMode();
      FillLists(c);
      host_.OnDialogListsFilled();
      SetControls(c);
      break;
    case ids::kAbout: {
      // A new About dialog on each click, borrowing the texts and the logo loaded in OnInit.
      AboutDialog about(pack_.texts, logo_);
      c.RunChild(AboutDialogTemplate(), about);
      break;
    }
    case ids::kVisit: Visit(); break;
    default: break;
  }
}

void ConfigDialog::Visit() {
  const std::string& address = pack_.webSiteUrl;
  // An address that fails IsWebAddress goes to the log and to stderr and is never handed on.
  if (!IsWebAddress(address)) {
    TheLog().Write("Visit: \"%s\" is not an http or https address; not opened.", address.c_str());
    std::fprintf(stderr, "ketra3d-saver: the web site address \"%s\" is not an http or https address; not opened\n",
                 address.c_str());
    return;
  }
  // An unset openAddress is treated like one that failed to start.
  if (!openAddress || !openAddress(address)) TheLog().Write("Visit: cannot start xdg-open for %s", address.c_str());
}

void ConfigDialog::OnScroll(DialogControls& c, int id, int code) {
  // The volumes follow their sliders whatever moved them: keyboard steps
  // included, so that what the user sees is what OK writes.
  if (c.Has(ids::kMusicVolume)) settings_.MusicVolume = c.GetPos(ids::kMusicVolume);
  if (c.Has(ids::kSoundVolume)) settings_.SoundVolume = c.GetPos(ids::kSoundVolume);
  switch (code) {
    // Line steps and Home/End leave gamma and its label for the end-of-track
    // code that follows when the key is released.
    case kScrollPageUp:
    case kScrollPageDown:
    case kScrollThumbPosition:
    case kScrollThumbTrack:
    case kScrollEndTrack:
      // Gamma is read back from its slider, and its label redrawn, on page steps, on thumb moves
      // and at the end of a drag or key press.
      settings_.Gamma = c.GetPos(ids::kGamma);
      SetGammaLabel(c);
      break;
    default: break;
  }
  // The frame cap is read only when the event came from its own control.
  if (id == ids::kFrameCap) settings_.FrameCap = c.GetPos(ids::kFrameCap);
}

void ConfigDialog::OnSelEndOk(DialogControls& c, int id) {
  int selection = c.ListSelection(id);
  // A negative selection means none, and nothing changes.
  if (selection < 0) return;
  switch (id) {
    case ids::kVideoModes: {
      if (device_.AdapterCount() == 0) return;
      const AdapterRecord& adapter = device_.Adapter(device_.ChosenAdapter());
      intptr_t mode = c.ListValue(id, selection);
      // The item value is the mode index that FillLists stored; a value outside the adapter's
      // modes is ignored.
      if (mode < 0 || mode >= adapter.modeCount) return;
      const DisplayModeEntry& m = adapter.modes[mode];
      settings_.Width = static_cast<int32_t>(m.width);
      settings_.Height = static_cast<int32_t>(m.height);
      settings_.BitCount = FormatBitCount(m.format);
      break;
    }
    case ids::kAntiAliasing: {
      intptr_t flag = c.ListValue(id, selection);
      // The item value is the multisample slot: slot 0 stores 0 and slot i stores i+1, matching
      // the labels FillLists wrote.
      settings_.FSAA = flag == 0 ? 0 : static_cast<int32_t>(flag + 1);
      break;
    }
    // The list position is the clock type itself, since the items were added as 0, 1 and 2.
    case ids::kClockType: settings_.ClockType = selection; break;
    default: break;
  }
}
