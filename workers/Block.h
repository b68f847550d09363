// One building piece of a work site: hidden until a worker paints it, then given its final look.
#pragma once
#include <vector>

#include "engine/Render.h"

/// A block of a site; painting it gives it (and the blocks it lists) the final material.
class Block : public engine::Component {
  public:
    /// The block's own renderer; looked up on first need, since a hidden block is not created yet.
    engine::MeshRenderer* meshRenderer = nullptr;
    /// Further blocks that take their final material together with this one.
    std::vector<Block*> otherObjects;
    /// The final (painted) material.
    const engine::Material* defaultMaterialAfterPaint = nullptr;

    /// Gives this block and, depth first, every block in `otherObjects` the final material.
    void UpdateMaterial();

  protected:
    void OnCreate() override;
};
