#pragma once
// A fingerprint of what a scene is at this moment: every node's tag, place,
// rotation, scale, opacity, visibility and order, depth first. Two runs
// that end on the same hash ended on the same screen in the same state (a
// replay checks itself against its recording with it).
#include <cstdint>

namespace engine {
class Node;
}

// FNV-1a over the tree under root; a null root hashes as an empty tree.
uint64_t sceneHash(const engine::Node* root);
