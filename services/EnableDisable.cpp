/*
 * Mirrors this component's enabled state, inverted, onto a partner object; a null partner is
 * skipped.
 */
#include "services/EnableDisable.h"

void EnableDisable::OnEnable() {
    if (auto* o = emptyObject.get()) o->SetActive(false);
}

void EnableDisable::OnDisable() {
    if (auto* o = emptyObject.get()) o->SetActive(true);
}
