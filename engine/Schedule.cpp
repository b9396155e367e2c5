// The choice of the next picture and the change schedule.

#include "WallpaperEngine.h"

#include <utility>

namespace kelvanor {

namespace {
constexpr std::int64_t kMinuteMs = 60000;
constexpr int kLastDayCode = 5;
} // namespace

void WallpaperEngine::NextPosition()
{
    // A random choice drawn ahead for this very state is the draw of this change.
    const std::optional<AheadChoice> ahead = std::exchange(aheadChoice_, std::nullopt);
    if (ahead && ahead->random && FBildZufall && ahead->from == FPosition && ahead->count == FBildListe.count()) {
        FPosition = ahead->position;
        return;
    }
    FPosition = positionAfter(FPosition);
}

std::int32_t WallpaperEngine::positionAfter(std::int32_t old)
{
    const int n = FBildListe.count();
    std::int32_t position = old;
    do {
        if (FBildZufall) {
            position = n > 0 ? std::uniform_int_distribution<int>(0, n - 1)(random_) : 0;
        } else {
            // 64-bit so that a hand-written Position of INT_MAX cannot overflow.
            const std::int64_t next = static_cast<std::int64_t>(position) + 1;
            position = next < n ? static_cast<std::int32_t>(next) : 0;
        }
    } while (position == old && n > 1);
    return position;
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
