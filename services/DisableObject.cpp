/*
 * Enabling arms a timer; `isDestroy` is read when it fires, not when armed.
 */
#include "services/DisableObject.h"

void DisableObject::OnEnable() {
    engine().scheduler.Invoke(this, deactiveTime, [this] { DisableStep(); });
}

void DisableObject::DisableStep() {
    if (isDestroy)
        engine().Destroy(object());
    else
        object().SetActive(false);
}
