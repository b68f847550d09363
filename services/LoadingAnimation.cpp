/*
 * Shows and hides one panel through an instance kept across scenes; without a panel both calls do
 * nothing.
 */
#include "services/LoadingAnimation.h"

engine::Ref<LoadingAnimation> LoadingAnimation::Instance;

void LoadingAnimation::OnCreate() {
    engine::KeepFirstAcrossScenes(Instance, *this);
}

void LoadingAnimation::EnableMe() {
    if (pnLoading) pnLoading->SetActive(true);
}

void LoadingAnimation::DisableMe() {
    if (pnLoading) pnLoading->SetActive(false);
}
