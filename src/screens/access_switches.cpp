#include "screens/access_switches.h"

#include <string>

#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game::scene {

Node* SwitchCaption(Node* card, const std::string& name, int column, const std::string& text) {
    const Vec2 at = SwitchAt(column);
    return Text(card, name, {0.5f, 0.5f}, {at.x, at.y + kSwitchCaptionDrop}, {kSwitchPitch, 16},
                text, 12, engine::FontStyle::Bold, engine::Role::Caption);
}

void StyleSwitch(Node* face, Node* icon) {
    if (face && face->sprite())
        face->EditSprite()->size = {kSwitchFace / kBarTouch, kSwitchFace / kBarTouch};
    Styled(face, engine::Role::Switch, engine::Token::Fill);
    Styled(icon, engine::Role::Switch, engine::Token::Text);
}

void AddAccessSwitches(UiManager* ui, Node* card, bool firstScreen) {
    const std::string f = firstScreen ? "F" : "";
    auto add = [&](const std::string& name, Vec2 at, const std::string& handler,
                   void (UiManager::*click)(), const std::string& icon) {
        Node* btn =
            ButtonNode(card, f + name + "Btn", {0.5f, 0.5f}, at, {kBarTouch, kBarTouch},
                       Picture::MakeCircle(), kPanel, handler, [ui, click] { (ui->*click)(); });
        Node* i = Icon(btn, f + name + "BtnIcon", icon, UiManager::kIconWorking);
        StyleSwitch(btn, i);
        return i;
    };
    SwitchCaption(card, f + "SoundBtnTxt", 0, "Sound");
    SwitchCaption(card, f + "MusicBtnTxt", 1, "Music");
    SwitchCaption(card, f + "VibrateBtnTxt", 2, "Vibration");
    SwitchCaption(card, f + "ColorAidBtnTxt", 3, "Symbols");
    SwitchCaption(card, f + "DarkBtnTxt", 4, "Dark");
    SwitchCaption(card, f + "ReducedMotionBtnTxt", 5, "Motion");
    Node* aid =
        add("ColorAid", SwitchAt(3), "ClickColorAidBtn", &UiManager::ClickColorAidBtn, "aid_off");
    Node* vibrate =
        add("Vibrate", SwitchAt(2), "ClickVibrateBtn", &UiManager::ClickVibrateBtn, "vibrate_on");
    Node* dark = add("Dark", SwitchAt(4), "ClickDarkBtn", &UiManager::ClickDarkBtn, "dark_off");
    Node* motion = add("ReducedMotion", SwitchAt(5), "ClickReducedMotionBtn",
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
