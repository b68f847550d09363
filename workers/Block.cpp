#include "workers/Block.h"

#include "engine/SceneObject.h"

void Block::OnCreate() {
    if (!meshRenderer) meshRenderer = object().GetComponent<engine::MeshRenderer>();
}

void Block::UpdateMaterial() {
    // Stairs are repainted before they were ever shown, so the renderer may not be looked up yet.
    if (!meshRenderer) meshRenderer = object().GetComponent<engine::MeshRenderer>();
    if (meshRenderer && defaultMaterialAfterPaint) meshRenderer->SetMaterial(*defaultMaterialAfterPaint);
    for (Block* other : otherObjects)
        if (other) other->UpdateMaterial();
}
