#include "services/CrashlyticsTester.h"

#include <stdexcept>

namespace {
constexpr int kStepsBetweenErrors = 60;
}  // namespace

void CrashlyticsTester::OnStart() {
    updatesBeforeException = 0;
}

void CrashlyticsTester::OnUpdate(float /*dt*/) {
    --updatesBeforeException;
    if (updatesBeforeException < 0) {
        updatesBeforeException = kStepsBetweenErrors;
        // The engine ends this step, logs the error and runs the rest of the frame.
        throw std::runtime_error("test exception please ignore");
    }
}
