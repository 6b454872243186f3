#include "platform/ads/AdPresenter.h"

namespace platform::ads::KeyWindow {

namespace {
AdPresenter*& slot()
{
    static AdPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

AdPresenter* rootPresenter() { return slot(); }
void setRootPresenter(AdPresenter* presenter) { slot() = presenter; }

} // namespace platform::ads::KeyWindow
