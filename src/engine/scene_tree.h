#pragma once
// The scene tree: the world and canvas roots, the registered scenes and the swap between
// them, nodes kept across scenes, deferred destruction, and the queues of behaviours to
// wake (Awake) and to start (Start).
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/change_sink.h"
#include "engine/node.h"

namespace engine {

class SceneTree {
  public:
    // Builds a scene's nodes (its engine bound in).
    using Builder = std::function<void()>;
    // Tells `changes` of scene swaps and destruction. Its owner binds the roots to itself,
    // so that every node below them reaches it.
    explicit SceneTree(ChangeSink& changes);
    ~SceneTree() { TearDown(); }
    // Frees every node, children before their roots; the tree is gone afterwards.
    void TearDown();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node& world() { return *world_; }
    Node& canvas() { return *canvas_; }
    const Node& world() const { return *world_; }
    const Node& canvas() const { return *canvas_; }

    // ---- scenes
    void Register(int buildIndex, Builder builder);
    void RequestLoad(int buildIndex) { pending_ = buildIndex; }
    bool loadRequested() const { return pending_ >= 0; }
    int index() const { return index_; }
    // Replaces the scene with the requested one: everything not kept is destroyed and
    // swept, the builder runs, and what it made is woken.
    void SwapScene();
    void Keep(Node* node);

    // ---- lifetimes
    // Inactive and unreachable at once, swept by `Sweep`.
    void Destroy(Node* node);
    // Takes destroyed nodes out of the tree (OnDestroy, children first) and frees them.
    void Sweep();

    // ---- behaviours
    void OnBehaviourAdded(Behaviour* b);
    // A subtree just attached from outside the tree: its behaviours not yet woken or
    // started are queued as if they had been added here.
    void Adopt(Node& subtree);
    void AwakePending();
    // Wakes and starts what was added, until starting adds nothing more.
    void StartNew();
    bool startsWaiting() const { return !toStart_.empty(); }
    // Behaviour and list updates, then animations, on active nodes.
    void Update(float dt);
    void Animate(float dt);
    void ForEachNode(const std::function<void(Node&)>& fn) const;

  private:
    void UpdateNode(Node& n, float dt);

    ChangeSink& changes_;
    std::shared_ptr<Node> world_, canvas_;
    std::vector<std::shared_ptr<Node>> keptWorld_, keptCanvas_;
    std::map<int, Builder> scenes_;
    int index_ = -1;
    int pending_ = -1;
    std::vector<std::weak_ptr<Node>> toStart_;
    std::vector<std::weak_ptr<Node>> toAwake_;
    std::vector<std::shared_ptr<Node>> graveyard_;
    bool doomed_ = false;  // a node was destroyed since the last sweep: there is work
};

}  // namespace engine
