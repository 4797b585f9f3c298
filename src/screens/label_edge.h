#pragma once
// A thin darker edge around a label in a light colour, so that a map name keeps its map's
// colour and still reads on white, and a white number reads on a light map colour. The
// behaviour sits on the label's node and mirrors its text, size and colour into copies
// drawn over it: a ring of darker copies, then the label's own colour on top. Whoever
// changes the label (its text, colour or size) or its ground calls `Refresh`; a new theme
// refreshes it by itself.
#include <vector>

#include "engine/node.h"

namespace game {

class LabelEdge : public engine::Behaviour {
  public:
    // `width` in design units; `shade` scales the label's colour for the edge (0..1).
    LabelEdge(float width, float shade) : width_(width), shade_(shade) {}
    // With a `ground` (the image under the label), the edge is a deeper shade of the
    // ground's colour, drawn only while the label is lighter than the ground.
    LabelEdge(float width, float shade, engine::Node* ground)
        : width_(width), shade_(shade), ground_(ground) {}
    const char* TypeName() const override { return "LabelEdge"; }
    void Awake() override;
    void OnStyleTableChanged() override { Refresh(); }
    void Refresh();

  private:
    float width_, shade_;
    engine::Node* ground_ = nullptr;
    engine::Color lastGround_;
    std::vector<engine::Node*> edges_;
    engine::Node* core_ = nullptr;
};

}  // namespace game
