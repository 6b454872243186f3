#pragma once

#include <QString>

namespace platform::ads {

// One advertisement of the local house-ad provider: the app's own promotions, shown full-screen for a
// fixed number of seconds.
struct HouseAd {
    QString id;
    QString title;
    QString message;
    int durationSeconds = 5;
};

} // namespace platform::ads
