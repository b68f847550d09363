#include "services/LoadingAnimation.h"

engine::Ref<LoadingAnimation> LoadingAnimation::Instance;

void LoadingAnimation::OnCreate() {
    if (Instance) {
        engine().Destroy(object());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(object());
}

void LoadingAnimation::EnableMe() {
    if (pnLoading) pnLoading->SetActive(true);
}

void LoadingAnimation::DisableMe() {
    if (pnLoading) pnLoading->SetActive(false);
}
