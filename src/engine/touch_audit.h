#pragma once
// Which shown node covers the screen, and what lies beneath it: the touch audit that the
// harnesses use to check that nothing under a menu, a dialog or an advert takes a touch.
#include "engine/layout.h"
#include "engine/viewport.h"

namespace engine {

class Node;

// The topmost shown canvas node of the pass that takes touches and fills the whole column
// (a cover: a menu panel, a dialog's backdrop, an advert); null when none is shown.
const Node* TopCover(const Layout& canvas, const Viewport& viewport);
// Whether `node` lies beneath `cover`: a world node, or a canvas node drawn before the
// cover (in the tree under `canvasRoot`) that is not inside it.
bool IsBeneath(const Node& canvasRoot, const Node& node, const Node& cover);

}  // namespace engine
