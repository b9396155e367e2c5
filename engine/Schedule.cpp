// The choice of the next picture and the change schedule.

#include "WallpaperEngine.h"

namespace kelvanor {

namespace {
constexpr std::int64_t kMinuteMs = 60000;
constexpr int kLastDayCode = 5;
} // namespace

void WallpaperEngine::NextPosition()
{
    const std::int32_t old = FPosition;
    const int n = FBildListe.count();
    do {
        if (FBildZufall) {
            FPosition = n > 0 ? std::uniform_int_distribution<int>(0, n - 1)(random_) : 0;
        } else {
            // 64-bit so that a hand-written Position of INT_MAX cannot overflow.
            const std::int64_t next = static_cast<std::int64_t>(FPosition) + 1;
            FPosition = next < n ? static_cast<std::int32_t>(next) : 0;
        }
    } while (FPosition == old && n > 1);
}

void WallpaperEngine::TimerTimer()
{
    if (FWechselzeit > kLastDayCode)
        services_.timer.setInterval(static_cast<std::int64_t>(FWechselzeit) * kMinuteMs);
    if (FWechselzeit <= kLastDayCode) {
        services_.timer.setEnabled(false);
        // Both dates go through their text, as the settings file keeps them.
        const std::optional<QDate> today = formats_.parseDate(formats_.formatDate(services_.clock.now().date()));
        const QDate todayDate = today.value_or(services_.clock.now().date());
        const qint64 days = FLWechsel.daysTo(todayDate);
        if (days < FWechselzeit)
            return;
        FLWechsel = todayDate;
    }
    NextPosition();
    ChangeWallpaper();
}

void WallpaperEngine::M_WechselClick()
{
    NextPosition();
    ChangeWallpaper();
}

void WallpaperEngine::LVDblClick(int selectedIndex)
{
    if (selectedIndex >= 0)
        FPosition = selectedIndex;
    ChangeWallpaper();
}

} // namespace kelvanor
