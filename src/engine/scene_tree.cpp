/*
 * Runs the life of two node trees, one per root, from scene building to teardown. A behaviour
 * added to a node puts that node in the wake and start queues, which AwakePending and StartNew
 * empty before Update reaches it. Destroy just marks a node; Sweep later notifies, unlinks and
 * frees it. SwapScene joins these steps: it destroys what is not kept, sweeps, builds the
 * requested scene and wakes it.
 */
#include "engine/scene_tree.h"

#include <algorithm>
#include <utility>

#include "engine/animator.h"

namespace engine {

SceneTree::SceneTree(ChangeSink& changes) : changes_(changes) {
    world_ = std::make_shared<Node>("World", Space::World);
    canvas_ = std::make_shared<Node>("Canvas", Space::Canvas);
}

void SceneTree::TearDown() {
    if (!world_) return;
    toStart_.clear();
    toAwake_.clear();
    // Children go first, while their roots are whole: a behaviour's destructor may still
    // reach its engine through the tree.
    for (auto* root : {world_.get(), canvas_.get()}) {
        // The list is moved out first, so destructors that look at the root find it without
        // children. Kept nodes outlive this loop through the kept lists and go when those are
        // cleared, still before the roots.
        auto children = std::move(root->mutableChildren());
        root->mutableChildren().clear();
        children.clear();
    }
    keptWorld_.clear();
    keptCanvas_.clear();
    graveyard_.clear();
    world_.reset();
    canvas_.reset();
}

void SceneTree::Register(int buildIndex, Builder builder) {
    scenes_[buildIndex] = std::move(builder);
}

void SceneTree::Keep(Node* node) {
    Node* root = node;
    // Climbs to the ancestor directly under a root, so keeping a nested node keeps its whole
    // branch. `node` must not be null.
    while (root->parent() && root->parent() != world_.get() && root->parent() != canvas_.get())
        root = root->parent();
    auto& kept = root->space() == Space::World ? keptWorld_ : keptCanvas_;
    for (auto& k : kept)
        if (k.get() == root) return;
    kept.push_back(root->shared_from_this());
}

void SceneTree::SwapScene() {
    int index = pending_;
    // Reset before the builder runs: a load requested by the builder or by an Awake then stays
    // pending for the next swap.
    pending_ = -1;
    auto isKept = [&](Node* n) {
        for (auto& k : keptWorld_)
            if (k.get() == n) return true;
        for (auto& k : keptCanvas_)
            if (k.get() == n) return true;
        return false;
    };
    for (auto* root : {world_.get(), canvas_.get()}) {
        for (auto& child : std::vector<std::shared_ptr<Node>>(root->children()))
            if (!isKept(child.get())) Destroy(child.get());
    }
    // Sweeping before building runs the old nodes' OnDestroy before new ones exist. `index_`
    // changes before the builder too, so the builder and Awake read the new index; an unregistered
    // index leaves just the kept nodes.
    Sweep();
    index_ = index;
    auto it = scenes_.find(index);
    if (it != scenes_.end()) it->second();
    AwakePending();
    changes_.MarkChanged();
}

void SceneTree::Destroy(Node* node) {
    if (!node || node->destroyed()) return;
    node->MarkDestroyed();
    doomed_ = true;
    changes_.MarkChanged();
}

void SceneTree::Sweep() {
    // Only a destroyed node is swept out: a frame without one walks no tree.
    if (!doomed_) return;
    // Cleared before OnDestroy runs, so a Destroy called from there raises it again and the next
    // sweep does the work.
    doomed_ = false;
    std::function<void(Node&)> sweep = [&](Node& n) {
        auto& kids = n.mutableChildren();
        for (size_t i = 0; i < kids.size();) {
            if (kids[i]->destroyed()) {
                std::shared_ptr<Node> dead = kids[i];
                // OnDestroy for the whole subtree, children first.
                std::function<void(Node&)> notify = [&](Node& d) {
                    for (auto& c : d.children()) notify(*c);
                    for (auto& b : d.behaviours()) b->OnDestroy();
                };
                notify(*dead);
                // The index stays put after an erase, as the next sibling slides into it. The
                // graveyard holds the dead node until both trees are walked, so it is not freed
                // mid-walk.
                kids.erase(kids.begin() + static_cast<long>(i));
                graveyard_.push_back(std::move(dead));
            } else {
                sweep(*kids[i]);
                ++i;
            }
        }
    };
    sweep(*world_);
    sweep(*canvas_);
    auto dropDead = [](std::vector<std::shared_ptr<Node>>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](auto& n) { return n->destroyed(); }),
                v.end());
    };
    dropDead(keptWorld_);
    dropDead(keptCanvas_);
    graveyard_.clear();
}

void SceneTree::OnBehaviourAdded(Behaviour* b) {
    // Weak entries let a node be freed while it waits. A node with two behaviours is queued twice,
    // which the awoken and started flags make harmless.
    toAwake_.push_back(b->node->Weak());
    toStart_.push_back(b->node->Weak());
}

void SceneTree::Adopt(Node& subtree) {
    std::function<void(Node&)> visit = [&](Node& n) {
        bool toWake = false, toStart = false;
        for (const auto& b : n.behaviours()) {
            toWake = toWake || !b->awoken;
            toStart = toStart || !b->started;
        }
        if (toWake) toAwake_.push_back(n.Weak());
        if (toStart) toStart_.push_back(n.Weak());
        for (const auto& c : n.children()) visit(*c);
    };
    visit(subtree);
}

void SceneTree::AwakePending() {
    for (int guard = 0; guard < 8 && !toAwake_.empty(); ++guard) {
        // Awake may queue more nodes, so the batch is taken out first and up to eight rounds
        // follow; what remains waits for the next call. Behaviours are read by index because Awake
        // may add to the same list.
        auto batch = std::exchange(toAwake_, {});
        for (auto& weak : batch) {
            auto n = weak.lock();
            if (!n) continue;
            for (size_t i = 0; i < n->behaviours().size(); ++i) {
                Behaviour* b = n->behaviours()[i].get();
                if (!b->awoken) {
                    b->awoken = true;
                    b->Awake();
                }
            }
        }
    }
}

void SceneTree::StartNew() {
    AwakePending();
    // Starting may create more behaviours (templates): keep going until none are new.
    for (int guard = 0; guard < 8 && !toStart_.empty(); ++guard) {
        auto batch = std::exchange(toStart_, {});
        for (auto& weak : batch) {
            auto n = weak.lock();
            if (!n || n->destroyed()) continue;
            for (auto& b : n->behaviours())
                if (!b->started && !n->destroyed()) {
                    b->started = true;
                    b->Start();
                }
        }
    }
}

void SceneTree::UpdateNode(Node& n, float dt) {
    if (!n.active() || n.destroyed()) return;
    for (size_t i = 0; i < n.behaviours().size(); ++i) {
        auto& b = n.behaviours()[i];
        if (b->started) b->Update(dt);
    }
    if (n.scroll_) n.scroll_->Update(dt);
    // Children may be added during updates; iterate over a snapshot of the count.
    size_t count = n.children().size();
    for (size_t i = 0; i < count && i < n.children().size(); ++i) {
        // The copy keeps the child alive if its update takes it out of the list.
        std::shared_ptr<Node> child = n.children()[i];
        UpdateNode(*child, dt);
    }
}

void SceneTree::Update(float dt) {
    UpdateNode(*world_, dt);
    UpdateNode(*canvas_, dt);
}

void SceneTree::Animate(float dt) {
    // Animations run on active nodes only, like everything else that moves.
    std::function<void(Node&)> animate = [&](Node& n) {
        if (!n.active() || n.destroyed()) return;
        if (n.animator_) n.animator_->Update(dt);
        for (auto& c : n.children()) animate(*c);
    };
    animate(*world_);
    animate(*canvas_);
}

void SceneTree::ForEachNode(const std::function<void(Node&)>& fn) const {
    std::function<void(Node&)> visit = [&](Node& n) {
        fn(n);
        for (size_t i = 0; i < n.children().size(); ++i) visit(*n.children()[i]);
    };
    if (world_) visit(*world_);
    if (canvas_) visit(*canvas_);
}

}  // namespace engine
