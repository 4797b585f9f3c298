/*
 * Changes single properties of nodes for the screen code, passing over a null node or one that
 * lacks the part concerned. Button and switch states go through SetStyleState, so the theme
 * decides how they look, while Tint writes a colour directly. ReadableOn works out a text colour
 * from contrast ratios and touches no node.
 */
#include "screens/ui_helpers.h"

#include <cmath>

#include "engine/log.h"

namespace game::ui {

namespace {

// Relative luminance of an sRGB colour, for picking readable text on a tinted pill.
float Luminance(engine::Color c) {
    // Undoes the sRGB curve per channel, because the weights below apply to linear light: 255
    // gives 1, and 7 gives about 0.002 on the straight part.
    auto lin = [](uint8_t v) {
        float f = static_cast<float>(v) / 255.0f;
        return f <= 0.04045f ? f / 12.92f : std::pow((f + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

}  // namespace

void Diagnostic(const engine::Engine* engine, std::string_view line) {
    if (auto* log = engine ? engine->platform.log : nullptr) log->Write(line);
}

void Show(engine::Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(engine::Node* n, const std::string& text) {
    // Equal text is left alone, so repeated calls do not mark the node changed.
    if (n && n->label() && n->label()->text != text) {
        n->EditLabel()->text = text;
        n->MarkChanged();
    }
}

void SetWorking(engine::Node* icon, bool working) {
    if (!icon) return;
    const engine::State state = working ? engine::State::Normal : engine::State::Disabled;
    icon->SetStyleState(state);
    // The rim is a sibling of the icon, found by its style token.
    if (engine::Node* button = icon->parent())
        for (auto& part : button->children())
            if (part.get() != icon && part->style().token == engine::Token::Rim)
                part->SetStyleState(state);
}

void ShowSwitch(engine::Node* icon, const engine::PictureRef& picture, bool on) {
    if (!icon) return;
    SetPicture(icon, picture);
    const engine::State state = on ? engine::State::Selected : engine::State::Normal;
    icon->SetStyleState(state);
    if (engine::Node* face = icon->parent()) face->SetStyleState(state);
}

void Tint(engine::Node* n, engine::Color c) {
    if (n && n->sprite()) n->EditSprite()->color = c;
}

void SetPicture(engine::Node* n, const engine::PictureRef& picture) {
    if (n && n->sprite() && picture) n->EditSprite()->picture = picture;
}

void SetClickable(engine::Node* n, bool on) {
    if (n && n->button()) n->EditButton()->interactable = on;
}

void PlayAnim(engine::Node* n, const std::string& state) {
    if (n && n->animator()) n->EditAnimator()->Play(state);
}

std::string ScoreText(int32_t score) {
    return "Score: " + std::to_string(score);
}

engine::Color ReadableOn(engine::Color fill) {
    constexpr engine::Color kLight{255, 255, 255, 255};
    constexpr engine::Color kDark{33, 35, 38, 255};
    float l = Luminance(fill);
    // Contrast ratios, lighter over darker, each with 0.05 added. For (219, 80, 7) the luminance
    // is about 0.21, giving 4.1 with white and 3.9 with the dark, so white wins.
    float withLight = 1.05f / (l + 0.05f);
    float withDark = (l + 0.05f) / (Luminance(kDark) + 0.05f);
    return withLight >= withDark ? kLight : kDark;
}

}  // namespace game::ui
