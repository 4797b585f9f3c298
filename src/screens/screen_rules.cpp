// The four rules pages shown after the tutorial board.
#include <string>
#include <vector>

#include "screens/scene_screens.h"
#include "screens/scene_widgets.h"
#include "screens/ui_manager.h"

namespace game {

using namespace scene;

namespace {

constexpr Vec2 kRuleCard{312, 340};

}  // namespace

void BuildRulesScreen(UiManager* ui, Node* root, std::vector<Node*>& panels) {
    ui->RuleBg = Member(FullScreen(root, "RuleBg", kDim, panels), "RuleBg");
    Node* ruleCard =
        Card(ui->RuleBg, "RuleCard", {0.5f, 0.5f}, {0, 0}, kRuleCard)->children().front().get();
    ui->RuleTitle = Member(Text(ruleCard, "RuleTitle", {0.5f, 0.0f}, {0, 40}, {280, 32},
                                "Rules (1 / 4)", 22, engine::FontStyle::Bold, kText),
                           "RuleTitle");
    const char* pages[4] = {
        "Press a numbered dot and pull.\nEach step lays one more dot,\nand the number counts "
        "down.",
        "A dot showing N fills exactly\nN cells, itself included.\nA diagonal pull fills the\n"
        "corner cell as well.",
        "Dots colored the same\nshould not touch, unless\nthey follow each other\non one path.",
        "Cover every cell to finish\nthe level. Undo takes back\nyour last move.",
    };
    for (int i = 0; i < 4; ++i) {
        std::string name = "RuleImg" + std::to_string(i);
        ui->RuleImgs.push_back(Member(Text(ruleCard, name, {0.5f, 0.5f}, {0, -6}, {280, 180},
                                           pages[i], 16, engine::FontStyle::Regular, kText),
                                      name));
    }
    ui->RuleOkBtn = Pill(ruleCard, "RuleOkBtn", {0.5f, 1.0f}, {0, -48}, "OK", kChromePill,
                         kOnChrome, "ClickRuleOkBtn", [ui] { ui->ClickRuleOkBtn(); });
    ui->RuleBg->SetActive(false);
}

}  // namespace game
