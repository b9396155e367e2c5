#include "FixedFrame.h"

namespace kelvanor {

// Windows draws a caption without the system menu and the buttons from the
// window flags alone.
void askForFixedFrame(QWindow&)
{
}

} // namespace kelvanor
