/*
 * Fills the card of either settings panel with six captions and four round switches. One lambda
 * builds each button with its icon and binds the press to a UiManager method; node names start
 * with "F" on the first screen's panel. The icon nodes then go into the UiManager fields of the
 * panel being built. The on and off pictures have one set of fields, filled only by the call for
 * the other panel.
 */
#include "screens/access_switches.h"

#include <string>

#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game::scene {

Node* SwitchCaption(Node* card, const std::string& name, int column, const std::string& text) {
    // Column 0, for example, is centred at x = -2.5 * 53.33 = -133.3, and its caption at y = -9 +
    // 33 = 24, since y grows downwards.
    const Vec2 at = SwitchAt(column);
    return Text(card, name, {0.5f, 0.5f}, {at.x, at.y + kSwitchCaptionDrop}, {kSwitchPitch, 16},
                text, 12, engine::FontStyle::Bold, engine::Role::Caption);
}

void StyleSwitch(Node* face, Node* icon) {
    if (face) face->EditRect().size = {kSwitchTouch, kSwitchTouch};
    // The sprite's size is a fraction of the rect: 46 / 52, about 0.88, so the plate is drawn
    // smaller than the area that takes the touch.
    if (face && face->sprite())
        face->EditSprite()->size = {kSwitchFace / kSwitchTouch, kSwitchFace / kSwitchTouch};
    Styled(face, engine::Role::Switch, engine::Token::Fill);
    Styled(icon, engine::Role::Switch, engine::Token::Text);
}

void AddAccessSwitches(UiManager* ui, Node* card, bool firstScreen) {
    const std::string f = firstScreen ? "F" : "";
    auto add = [&](const std::string& name, Vec2 at, const std::string& handler,
                   void (UiManager::*click)(), const std::string& icon) {
        // The press closure copies `ui` and `click` because it outlives this call; `ui` must stay
        // valid for as long as the button can be pressed.
        Node* btn =
            ButtonNode(card, f + name + "Btn", {0.5f, 0.5f}, at, {kSwitchTouch, kSwitchTouch},
                       Picture::MakeCircle(), kPanel, handler, [ui, click] { (ui->*click)(); });
        Node* i = Icon(btn, f + name + "BtnIcon", icon, UiManager::kIconWorking);
        StyleSwitch(btn, i);
        return i;
    };
    SwitchCaption(card, f + "SoundBtnTxt", kSoundColumn, "Sound");
    SwitchCaption(card, f + "MusicBtnTxt", kMusicColumn, "Music");
    SwitchCaption(card, f + "VibrateBtnTxt", kVibrateColumn, "Vibration");
    SwitchCaption(card, f + "DarkBtnTxt", kDarkColumn, "Dark");
    SwitchCaption(card, f + "ColorAidBtnTxt", kColorAidColumn, "Symbols");
    SwitchCaption(card, f + "ReducedMotionBtnTxt", kReducedMotionColumn, "Motion");
    Node* aid = add("ColorAid", SwitchAt(kColorAidColumn), "ClickColorAidBtn",
                    &UiManager::ClickColorAidBtn, "aid_off");
    Node* vibrate = add("Vibrate", SwitchAt(kVibrateColumn), "ClickVibrateBtn",
                        &UiManager::ClickVibrateBtn, "vibrate_on");
    Node* dark =
        add("Dark", SwitchAt(kDarkColumn), "ClickDarkBtn", &UiManager::ClickDarkBtn, "dark_off");
    // "motion_on" is the picture for reduced motion being off, the reverse of the other switches'
    // icon names.
    Node* motion = add("ReducedMotion", SwitchAt(kReducedMotionColumn), "ClickReducedMotionBtn",
                       &UiManager::ClickReducedMotionBtn, "motion_on");
    if (firstScreen) {
        ui->FColorAidBtnIcon = aid;
        ui->FVibrateBtnIcon = vibrate;
        ui->FDarkBtnIcon = dark;
        ui->FReducedMotionBtnIcon = motion;
        return;
    }
    ui->ColorAidBtnIcon = aid;
    ui->VibrateBtnIcon = vibrate;
    ui->DarkBtnIcon = dark;
    ui->ReducedMotionBtnIcon = motion;
    ui->spColorAidOn = Picture::MakeIcon("aid_on");
    ui->spColorAidOff = Picture::MakeIcon("aid_off");
    ui->spDarkOn = Picture::MakeIcon("dark_on");
    ui->spDarkOff = Picture::MakeIcon("dark_off");
    ui->spVibrateOn = Picture::MakeIcon("vibrate_on");
    ui->spVibrateOff = Picture::MakeIcon("vibrate_off");
    // Reduced motion on: the motion icon struck through.
    ui->spReducedMotionOn = Picture::MakeIcon("motion_off");
    ui->spReducedMotionOff = Picture::MakeIcon("motion_on");
}

}  // namespace game::scene
